// The data-bound editors over memory tables and the clinical summary record: reading the current
// row as the dataset opens, moves and changes; writing user edits without being called back;
// widths, locking and flagging.
#include "datetext.h"
#include "dbeditors.h"
#include "testdb.h"

#include <QCalendarWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

// Qt Test fixture whose init and cleanup slots build a fresh parent widget and a two-row memory
// dataset around every test function (and every data row), so no test sees another's edits, cursor
// position or shown windows.
class TestDbEditors : public QObject {
    Q_OBJECT

    std::unique_ptr<Dataset> rows;
    // Parent for every editor the tests create. Widgets made with new and parented here are
    // destroyed when it is reset.
    std::unique_ptr<QWidget> host;

    // Two rows of a memory table.
    void makeRows()
    {
        // Seven fields are declared, but only six are filled below, so TEMP starts null on both
        // rows. NOTE's varchar(12) supplies the width of 12 that the width and memo tests rely on.
        rows = std::make_unique<Dataset>(
            QStringLiteral("tb_rows"), DatasetKind::Memory, QStringList(), -1,
            parseFields(QStringLiteral("NAME:varchar(10), FLAG:char(1), SEEN:datetime, CODE:char(1), WHO:int, NOTE:varchar(12), TEMP:float")));
        QVERIFY(rows->open());
        // Row one (ALPHA) holds a value in every filled field. Row two (BETA) leaves SEEN, WHO and
        // NOTE null, so moving to it gives the tests their empty cases.
        const QList<QVariantList> data = {
            {"ALPHA", "Y", QDateTime(QDate(2026, 3, 14), QTime(0, 0)), "N", 2, "first"},
            {"BETA", "N", QVariant(), "P", QVariant(), QVariant()},
        };
        for (const QVariantList &d : data) {
            QVERIFY(rows->append());
            // The names follow the order of each data list, so d[i] lands in field f[i]. TEMP is
            // left out, which is why it stays null.
            const QStringList f{"NAME", "FLAG", "SEEN", "CODE", "WHO", "NOTE"};
            for (int i = 0; i < f.size(); ++i)
                QVERIFY(rows->setValue(f[i], d[i]));
            QVERIFY(rows->post());
        }
        // Returns to ALPHA, because appending leaves the dataset on the last row while the tests
        // expect ALPHA's values as soon as an editor is built.
        QVERIFY(rows->first());
    }

    // Sends a synthetic focus-out straight to the widget. This lets a test end an edit as if the
    // user had tabbed away, without showing a window or moving real focus.
    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

private slots:
    // Runs before each test function and each data row.
    void init()
    {
        host = std::make_unique<QWidget>();
        makeRows();
    }
    void cleanup()
    {
        // The host goes first, so child editors bound to the dataset are deleted while the dataset
        // still exists.
        host.reset();
        rows.reset();
    }

    // Covers the editor following the dataset: moving rows, another writer's change, cancel, close
    // and reopen.
    void textEditFollowsTheDataset()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        QCOMPARE(edit.text(), QStringLiteral("ALPHA"));
        QCOMPARE(edit.fieldName(), QStringLiteral("NAME"));
        QVERIFY(rows->next());
        QCOMPARE(edit.text(), QStringLiteral("BETA"));
        QVERIFY(rows->setValue(QStringLiteral("NAME"), QStringLiteral("GAMMA"))); // someone else writes
        QCOMPARE(edit.text(), QStringLiteral("GAMMA"));
        // Cancel drops the pending GAMMA, and the editor shows the row's stored BETA again.
        rows->cancel();
        QCOMPARE(edit.text(), QStringLiteral("BETA"));
        rows->close();
        QCOMPARE(edit.text(), QString());
        QVERIFY(rows->open()); // a memory table reopens empty
        QCOMPARE(edit.text(), QString());
    }

    // Two editors on one field. Typing into the first writes each keystroke to the dataset, and
    // the dataset then refreshes the second editor.
    void typingWritesEachChangeWithoutResettingTheCursor()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NOTE"), host.get());
        DbTextEdit twin(rows.get(), QStringLiteral("NOTE"), host.get());
        QSignalSpy edited(edit.link(), &FieldLink::edited);
        // The cursor sits between "fi" and "rst", so typing XY gives "fiXYrst" with the cursor at
        // 2 + 2 = 4. The write-back does not move the cursor.
        edit.setCursorPosition(2);
        QTest::keyClicks(&edit, QStringLiteral("XY"));
        QCOMPARE(edit.text(), QStringLiteral("fiXYrst"));
        QCOMPARE(edit.cursorPosition(), 4);
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("fiXYrst"));
        QCOMPARE(twin.text(), QStringLiteral("fiXYrst"));
        // One edited signal per keystroke: X and Y make two.
        QCOMPARE(edited.count(), 2);
        // The first keystroke put the row into Edit state without an explicit edit call.
        QCOMPARE(rows->state(), DatasetState::Edit);

        // Deleting the whole selection leaves an empty text, which is written as null rather than
        // as an empty string.
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QVERIFY(rows->value(QStringLiteral("NOTE")).isNull()); // an emptied text is no value
    }

    void numberTypedDigitByDigit()
    {
        // "36." is stored as 36; the editor keeps showing what was typed.
        DbTextEdit edit(rows.get(), QStringLiteral("TEMP"), host.get());
        // Each keystroke writes on its own, so the field passes through 3, 36, 36 and 36.5 while
        // the text keeps the point typed at the third step.
        QTest::keyClicks(&edit, QStringLiteral("36.5"));
        QCOMPARE(edit.text(), QStringLiteral("36.5"));
        QCOMPARE(rows->value(QStringLiteral("TEMP")).toDouble(), 36.5);
        // Posting, leaving the row and coming back makes the editor reread the stored 36.5 instead
        // of keeping its typed text.
        QVERIFY(rows->post());
        QVERIFY(rows->next());
        QVERIFY(rows->first());
        QCOMPARE(edit.text(), QStringLiteral("36.5"));
    }

    // Covers widths: the default width comes from the field, setLimit overrides it, and
    // setUpperCase capitalises typed letters.
    void textEditWidthAndCapitals()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NOTE"), host.get());
        QCOMPARE(edit.maxLength(), 12);
        edit.setLimit(4);
        QCOMPARE(edit.maxLength(), 4);
        edit.setUpperCase(true);
        // Clearing first means the typed text alone has to fit within the new limit of 4.
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("ab1cd"));
        // "ab1cd" is five characters. The limit of 4 drops the final d, and upper-casing turns ab
        // and c into capitals while leaving the digit alone.
        QCOMPARE(edit.text(), QStringLiteral("AB1C"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("AB1C"));

        DbTextEdit number(rows.get(), QStringLiteral("WHO"), host.get());
        // 32767 is QLineEdit's default maxLength, so no width was applied for the int field.
        QCOMPARE(number.maxLength(), 32767); // numbers have no width of their own
    }

    void widthsComeFromTheSchema()
    {
        // Editors declared after db are destroyed before it, in reverse order, so none outlives
        // the schema datasets it reads.
        TestDb db;
        Dataset &rfa = db.dm().ds(QStringLiteral("qry_RFA"));
        DbTextEdit gravidity(&rfa, QStringLiteral("GRAVIDITY"), host.get());
        DbTextEdit site(&rfa, QStringLiteral("PAIN_SITE"), host.get());
        QCOMPARE(gravidity.maxLength(), 10);
        QCOMPARE(site.maxLength(), 100);
        // DbMemo takes its width from the schema the same way DbTextEdit does.
        DbMemo complaint(&db.dm().ds(QStringLiteral("qry_HospRec")), QStringLiteral("CHIEFCOMPLAINT"), host.get());
        QCOMPARE(complaint.maxLength(), 255);
        DbMemo others(&rfa, QStringLiteral("HEENOTH"), host.get());
        QCOMPARE(others.maxLength(), 0); // long text: no limit
    }

    void memoWritesAndRefusesOverlongInput()
    {
        DbMemo memo(rows.get(), QStringLiteral("NOTE"), host.get());
        // Watches editingFinished, which the test expects only once focus leaves the memo.
        QSignalSpy left(memo.link(), &FieldLink::editingFinished);
        QCOMPARE(memo.toPlainText(), QStringLiteral("first"));
        memo.moveCursor(QTextCursor::End);
        QTest::keyClicks(&memo, QStringLiteral(" line"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("first line"));
        QTest::keyClicks(&memo, QStringLiteral("XYZ")); // 13 characters would not fit in 12
        // "first line" is 10 characters. X and Y bring it to the 12-character limit, and the Z is
        // dropped while the accepted characters are still written.
        QCOMPARE(memo.toPlainText(), QStringLiteral("first lineXY"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("first lineXY"));
        memo.insertPlainText(QStringLiteral("a pasted text")); // refused as a whole
        QCOMPARE(memo.toPlainText(), QStringLiteral("first lineXY"));
        // Typing alone has not finished the edit. Only the focus-out below does.
        QCOMPARE(left.count(), 0);
        leave(&memo);
        QCOMPARE(left.count(), 1);
        // BETA's NOTE is null, so the memo empties.
        QVERIFY(rows->next());
        QCOMPARE(memo.toPlainText(), QString());
    }

    void checkBoxShowsAndWritesFlags_data()
    {
        // The stored flag and whether the box should show it as checked.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        // Only "Y" checks the box. "N", an empty string, null and any other code all show
        // unchecked.
        QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << true;
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("other") << QVariant(QStringLiteral("P")) << false;
    }
    // Whatever the starting value, the first click writes the opposite of what was shown ("Y" when
    // unchecked, "N" when checked), and the second click writes the other code back.
    void checkBoxShowsAndWritesFlags()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        // The value is set before the box is built, so the box has to read it on construction.
        QVERIFY(rows->setValue(QStringLiteral("FLAG"), stored));
        DbCheckBox box(QStringLiteral("Flag"), rows.get(), QStringLiteral("FLAG"), host.get());
        QCOMPARE(box.isChecked(), checked);
        QString seen;
        // Captures the field at the moment edited fires. This proves the dataset already holds the
        // new code when listeners are told.
        connect(box.link(), &FieldLink::edited, this, [&] { seen = rows->value(QStringLiteral("FLAG")).toString(); });
        box.click();
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), checked ? QStringLiteral("N") : QStringLiteral("Y"));
        QCOMPARE(seen, rows->value(QStringLiteral("FLAG")).toString()); // written before edited()
        box.click();
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), checked ? QStringLiteral("Y") : QStringLiteral("N"));
    }

    void lockedEditorsRefuseTheUser()
    {
        DbCheckBox box(QStringLiteral("Flag"), rows.get(), QStringLiteral("FLAG"), host.get());
        // The unshown box has no size until resized, and the click needs a point inside its area.
        box.resize(box.sizeHint());
        // A locked box ignores both the mouse click and the Space key below.
        box.setLocked(true);
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        QTest::keyClick(&box, Qt::Key_Space);
        // ALPHA's FLAG is "Y", so the box stays checked and the field is unchanged.
        QVERIFY(box.isChecked());
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), QStringLiteral("Y"));
        box.setLocked(false);
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        // Once unlocked, the same click toggles "Y" to "N" and writes it.
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), QStringLiteral("N"));

        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        edit.setLocked(true);
        QTest::keyClicks(&edit, QStringLiteral("Z"));
        // Keys typed into a locked text editor reach neither its text nor the record.
        QCOMPARE(rows->value(QStringLiteral("NAME")).toString(), QStringLiteral("ALPHA"));
    }

    // A posted record is read, not edited: locked (and disabled) editors keep dark text, and a
    // locked one shows a tinted background instead of white.
    void lockedEditorsStayLegible_data()
    {
        // One row for each editor kind, built in the test body.
        QTest::addColumn<QString>("kind");
        for (const char *k : {"text", "memo", "date", "check"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void lockedEditorsStayLegible()
    {
        QFETCH(QString, kind);
        QWidget *w = nullptr;
        // Each editor is parented to the host, so cleanup deletes it.
        if (kind == QLatin1String("text"))
            w = new DbTextEdit(rows.get(), QStringLiteral("NAME"), host.get());
        else if (kind == QLatin1String("memo"))
            w = new DbMemo(rows.get(), QStringLiteral("NOTE"), host.get());
        else if (kind == QLatin1String("date"))
            w = new DbDateEdit(rows.get(), QStringLiteral("SEEN"), host.get());
        else
            w = new DbCheckBox(QStringLiteral("Flag"), rows.get(), QStringLiteral("FLAG"), host.get());
        // dbEditor gives a widget's DbEditor interface, or null for a plain widget, so locking can
        // be driven the same way for all four kinds.
        DbEditor *e = dbEditor(w);
        QVERIFY(e);
        // Saved before locking so the test can check that unlocking restores the exact editable
        // background.
        const QColor editableBase = w->palette().color(QPalette::Active, QPalette::Base);
        e->setLocked(true);
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), lockedBackground());
        QVERIFY(lockedBackground() != editableBase);
        w->setEnabled(false); // the page states disable what they lock
        const QPalette p = w->palette();
        // QColor lightness runs from 0 to 255. Under 100 counts as dark text, and above 200 counts
        // as a light background, in the Disabled colour group.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            QVERIFY2(p.color(QPalette::Disabled, role).lightness() < 100,
                     qPrintable(p.color(QPalette::Disabled, role).name()));
        QVERIFY(p.color(QPalette::Disabled, QPalette::Base).lightness() > 200);
        w->setEnabled(true);
        e->setLocked(false);
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), editableBase);
    }

    void lockedTextIsDrawnDark()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        // A fixed size gives grab() a stable image to scan.
        edit.resize(160, 26);
        edit.setLocked(true);
        edit.setEnabled(false);
        // grab() renders the widget into a pixmap without showing it.
        const QImage shot = edit.grab().toImage();
        int darkest = 255;
        // The scan skips 4 pixels at the top and bottom and 6 at the left, so the frame is not
        // counted, and covers only the left half, where the left-aligned "ALPHA" is drawn.
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 6; x < shot.width() / 2; ++x)
                darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
        // Failing prints the darkest lightness found, for diagnosis.
        QVERIFY2(darkest < 90, qPrintable(QString::number(darkest)));
    }

    // Dates and times are shown one way everywhere: month/day/year and a 12-hour clock with AM or
    // PM in English, whatever the workstation's language; editors over date-time fields too.
    void oneDateAndTimeFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        // Hour 0 is shown as 12 AM.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 8), QTime(0, 5)) << "12/08/2026 12:05 AM";
        // Seconds are dropped: 11:13:59 shows as 11:13.
        QTest::newRow("morning, seconds dropped") << QDateTime(QDate(2026, 12, 8), QTime(11, 13, 59)) << "12/08/2026 11:13 AM";
        // Hour 12 is PM.
        QTest::newRow("noon") << QDateTime(QDate(2026, 1, 31), QTime(12, 0)) << "01/31/2026 12:00 PM";
        // Hour 15 becomes 03 PM, with a leading zero.
        QTest::newRow("evening") << QDateTime(QDate(2021, 9, 2), QTime(15, 45)) << "09/02/2021 03:45 PM";
        // An invalid date-time shows as empty text.
        QTest::newRow("none") << QDateTime() << "";
    }
    void oneDateAndTimeFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // Saves the current default locale so it can be put back.
        const QLocale before;
        // A German default would produce a different date order and no AM or PM if the formatting
        // followed the locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString shown = displayDateTime(when);
        QCOMPARE(displayValue(when.isValid() ? QVariant(when) : QVariant()), text);
        QVERIFY(rows->setValue(QStringLiteral("SEEN"), when.isValid() ? QVariant(when) : QVariant()));
        DbTextEdit edit(rows.get(), QStringLiteral("SEEN"), host.get());
        const QString inEditor = edit.text();
        // Restored before any QCOMPARE, because a failing compare returns from the test at once
        // and would leave German as the default for the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
        QCOMPARE(inEditor, text);
        // The first 10 characters are the date part, for example "12/08/2026". For the empty row
        // both sides are empty.
        QCOMPARE(displayDate(when.date()), text.left(10));
    }

    void dateEditCanBeEmpty()
    {
        DbDateEdit edit(rows.get(), QStringLiteral("SEEN"), host.get());
        // ALPHA's midnight date-time shows as the date alone.
        QCOMPARE(edit.value(), QDate(2026, 3, 14));
        QVERIFY(rows->next());
        QVERIFY(edit.isEmpty());
        QVERIFY(!edit.value().isValid());
        // Reaching a null field leaves it null and the dataset in Browse, so showing a value never
        // starts an edit.
        QVERIFY(rows->isNull(QStringLiteral("SEEN"))); // showing an empty field writes nothing
        QCOMPARE(rows->state(), DatasetState::Browse);

        // The date is written as a date-time at midnight.
        edit.setDate(QDate(2025, 12, 1)); // as the calendar does
        QCOMPARE(rows->value(QStringLiteral("SEEN")).toDateTime(), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        // Delete empties the editor and writes null at once.
        QTest::keyClick(&edit, Qt::Key_Delete);
        QVERIFY(edit.isEmpty());
        QVERIFY(rows->isNull(QStringLiteral("SEEN")));
    }

    // A typed date as the physician types it: a click into the box, the keys, Tab to the next
    // field. What the box shows afterwards and what the record holds.
    void typedDates_data()
    {
        // The date already in the record, which may be invalid for none.
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QString>("typed");
        // The text after Tab: reformatted when valid, left exactly as typed when invalid.
        QTest::addColumn<QString>("shown");
        // The date the record and value() hold afterwards. For invalid input this is the earlier
        // stored date.
        QTest::addColumn<QDate>("kept");
        // Whether the editor marks the text as invalid.
        QTest::addColumn<bool>("invalid");
        const QDate none, stored(2026, 3, 5);
        QTest::newRow("slashes") << none << "03/05/2026" << "03/05/2026" << QDate(2026, 3, 5) << false;
        // One-digit month and day are padded to two digits on display.
        QTest::newRow("one-digit month and day") << none << "3/5/2026" << "03/05/2026" << QDate(2026, 3, 5) << false;
        QTest::newRow("dashes") << none << "3-5-2026" << "03/05/2026" << QDate(2026, 3, 5) << false;
        // Eight digits with no separators are read as MMDDYYYY.
        QTest::newRow("no separators") << none << "03052026" << "03/05/2026" << QDate(2026, 3, 5) << false;
        QTest::newRow("leap day") << none << "2/29/2028" << "02/29/2028" << QDate(2028, 2, 29) << false;
        QTest::newRow("over a stored date") << stored << "04/06/2026" << "04/06/2026" << QDate(2026, 4, 6) << false;
        QTest::newRow("over a stored date, no separators") << stored << "12312025" << "12/31/2025" << QDate(2025, 12, 31) << false;
        // The two-digit year 26 becomes 2026, and 98 becomes 1998 in the next row.
        QTest::newRow("two-digit year") << none << "3/5/26" << "03/05/2026" << QDate(2026, 3, 5) << false;
        QTest::newRow("two-digit year, last century") << none << "12/25/98" << "12/25/1998" << QDate(1998, 12, 25) << false;
        // Six digits with no separators are read as MMDDYY.
        QTest::newRow("two-digit year, no separators") << stored << "070125" << "07/01/2025" << QDate(2025, 7, 1) << false;
        QTest::newRow("month 13") << stored << "13/05/2026" << "13/05/2026" << stored << true;
        QTest::newRow("day 30 of February") << stored << "02/30/2026" << "02/30/2026" << stored << true;
        QTest::newRow("day 0") << none << "3/0/2026" << "3/0/2026" << none << true;
        // Day-first input is refused because 25 is no month.
        QTest::newRow("day first") << stored << "25/12/2026" << "25/12/2026" << stored << true;
        QTest::newRow("month and day only") << stored << "3/5" << "3/5" << stored << true;
        QTest::newRow("three-digit year") << stored << "03/05/202" << "03/05/202" << stored << true;
        // Seven digits match neither the six- nor the eight-digit form.
        QTest::newRow("seven digits") << none << "3052026" << "3052026" << none << true;
        QTest::newRow("mixed separators") << stored << "3/5-2026" << "3/5-2026" << stored << true;
        QTest::newRow("words") << stored << "next week" << "next week" << stored << true;
        QTest::newRow("too many digits") << none << "030520261" << "030520261" << none << true;
    }
    void typedDates()
    {
        QFETCH(QDate, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QDate, kept);
        QFETCH(bool, invalid);
        // Seeds SEEN with the row's stored date as midnight, or with null.
        QVERIFY(rows->setValue(QStringLiteral("SEEN"), stored.isValid() ? QVariant(QDateTime(stored, QTime(0, 0))) : QVariant()));
        // A second, focusable field gives Tab somewhere to go.
        auto *layout = new QVBoxLayout(host.get());
        auto *edit = new DbDateEdit(rows.get(), QStringLiteral("SEEN"), host.get());
        auto *next = new QLineEdit(host.get());
        layout->addWidget(edit);
        layout->addWidget(next);
        // A shown, active window is needed for real focus changes and for Tab to move between
        // widgets.
        host->show();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QCOMPARE(edit->text(), displayDate(stored));

        // Clicks in the left third of the box to give it focus the way a mouse user would.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 3, edit->height() / 2));
        QCOMPARE(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, typed);
        // Leaving the box with Tab is what commits the typed text.
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next); // Tab leaves the editor

        QCOMPARE(edit->text(), shown);
        const QVariant held = rows->value(QStringLiteral("SEEN"));
        QCOMPARE(held.isNull() ? QDate() : held.toDateTime().date(), kept);
        QCOMPARE(edit->value(), kept);
        QCOMPARE(edit->hasInvalidText(), invalid);
        // The invalid mark is a child widget named invalidFrame, visible only while the text is
        // invalid.
        auto *frame = edit->findChild<QWidget *>(QStringLiteral("invalidFrame"));
        QCOMPARE(frame && frame->isVisible(), invalid);
        // Only when invalid does the tooltip name the expected month/day/year order.
        QCOMPARE(edit->toolTip().contains(QStringLiteral("month/day/year")), invalid);
        if (invalid) {
            // Another field of the record written meanwhile leaves the typed text (and the mark) be.
            QVERIFY(rows->setValue(QStringLiteral("NAME"), QStringLiteral("GAMMA")));
            QCOMPARE(edit->text(), shown);
            QVERIFY(edit->hasInvalidText());
            // Corrected: stored, shown in the program's format, the mark gone.
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(edit, QStringLiteral("8/9/2026"));
            QTest::keyClick(edit, Qt::Key_Tab);
            QCOMPARE(edit->text(), QStringLiteral("08/09/2026"));
            QCOMPARE(rows->value(QStringLiteral("SEEN")).toDateTime().date(), QDate(2026, 8, 9));
            QVERIFY(!edit->hasInvalidText());
            QVERIFY(!frame->isVisible());
            QVERIFY(!edit->toolTip().contains(QStringLiteral("month/day/year")));
        }
    }

    // Emptying a date by deleting its whole text (from a stored date and from invalid text), and
    // the calendar of an empty editor opening on the admission's month.
    void dateEditClearsAndOpensItsCalendar()
    {
        auto *layout = new QVBoxLayout(host.get());
        auto *edit = new DbDateEdit(rows.get(), QStringLiteral("SEEN"), host.get());
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(host.get()));
        host->show();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        QCOMPARE(edit->text(), QStringLiteral("03/14/2026"));

        QTest::mouseClick(edit, Qt::LeftButton);
        // Ctrl+A selects the whole text, so the Backspace below empties it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // the whole text
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Emptying writes null at once, without waiting for focus to leave.
        QCOMPARE(edit->text(), QString());
        QVERIFY(rows->isNull(QStringLiteral("SEEN")));

        // Day first again, so 14 is refused as a month. Enter marks the text invalid and leaves
        // the record null.
        QTest::keyClicks(edit, QStringLiteral("14/3/2026"));
        QTest::keyClick(edit, Qt::Key_Enter);
        QVERIFY(edit->hasInvalidText());
        QVERIFY(rows->isNull(QStringLiteral("SEEN")));
        // Deleting the whole invalid text clears the mark, and the field stays null.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(!edit->hasInvalidText());
        QVERIFY(rows->isNull(QStringLiteral("SEEN")));

        // Empty: the calendar opens on today's month, or on the admission's where the window has one.
        edit->showCalendar();
        // Compares against the current date. A run that crosses midnight at a month's end could
        // see two different months.
        QCOMPARE(edit->calendarWidget()->monthShown(), QDate::currentDate().month());
        QCOMPARE(edit->calendarWidget()->yearShown(), QDate::currentDate().year());
        QTest::keyClick(edit->calendarWidget(), Qt::Key_Escape);
        QVERIFY(!edit->calendarWidget()->isVisible());
        // Gives the host window a start date that the calendars of its empty editors open on.
        DbDateEdit::setCalendarStart(host.get(), QDate(2025, 11, 20));
        edit->showCalendar();
        QCOMPARE(edit->calendarWidget()->monthShown(), 11);
        QCOMPARE(edit->calendarWidget()->yearShown(), 2025);
        // Emitting clicked stands in for the user picking a day. The popup closes and the pick is
        // written as the field's date.
        emit edit->calendarWidget()->clicked(QDate(2025, 11, 22)); // the physician picks a day
        QVERIFY(!edit->calendarWidget()->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("11/22/2025"));
        QCOMPARE(rows->value(QStringLiteral("SEEN")).toDateTime().date(), QDate(2025, 11, 22));
        // A stored date's calendar opens on that date.
        QVERIFY(rows->next());
        QVERIFY(rows->setValue(QStringLiteral("SEEN"), QDateTime(QDate(2024, 2, 10), QTime(0, 0))));
        edit->showCalendar();
        // With a stored date, the calendar selects that date instead of a start date.
        QCOMPARE(edit->calendarWidget()->selectedDate(), QDate(2024, 2, 10));
        QTest::keyClick(edit->calendarWidget(), Qt::Key_Escape);
    }

    // An unbound editor whose date may not be empty (the main window's search period): emptying
    // it is invalid text, Delete leaves it, a typed date becomes its date.
    void dateThatMayNotBeEmpty()
    {
        auto *layout = new QVBoxLayout(host.get());
        // An unbound editor: it has no dataset, and its date lives in the widget.
        auto *edit = new DbDateEdit(host.get());
        edit->setAllowEmpty(false);
        auto *next = new QLineEdit(host.get());
        layout->addWidget(edit);
        layout->addWidget(next);
        edit->setDate(QDate(2021, 6, 1));
        // Spying after setDate keeps the initial date out of the count.
        QSignalSpy changed(edit, &DbDateEdit::dateChanged);
        host->show();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));

        edit->setFocus(Qt::TabFocusReason);
        // Delete with no selection leaves the full text in place.
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("06/01/2021"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // Emptying the whole text is what an editor that disallows empty dates marks as invalid.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QVERIFY(edit->hasInvalidText());
        QVERIFY(!edit->toolTip().contains(QStringLiteral("empty")));
        // The last accepted date is kept, and no dateChanged fires for the refused text.
        QCOMPARE(edit->date(), QDate(2021, 6, 1));
        QCOMPARE(changed.count(), 0);

        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("7-1-2021"));
        // Enter commits the way Tab does. The dashes are reformatted with slashes.
        QTest::keyClick(edit, Qt::Key_Enter);
        QCOMPARE(edit->text(), QStringLiteral("07/01/2021"));
        QVERIFY(!edit->hasInvalidText());
        QCOMPARE(edit->date(), QDate(2021, 7, 1));
        // Exactly one dateChanged, carrying the new date.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDate(), QDate(2021, 7, 1));
    }

    void radioGroupWritesCodes()
    {
        DbRadioGroup group(QStringLiteral("Status"), host.get());
        group.setObjectName(QStringLiteral("grp"));
        // Each pair is a button label followed by the code written to the field.
        group.setItems({{QStringLiteral("W/ BP"), QStringLiteral("W")},
                        {QStringLiteral("N/A"), QStringLiteral("N")},
                        {QStringLiteral("Palpatory"), QStringLiteral("P")}},
                       3);
        // Binding reads the current row: ALPHA's CODE "N" matches the second item, index 1.
        group.bind(rows.get(), QStringLiteral("CODE"));
        QCOMPARE(group.itemIndex(), 1);
        QSignalSpy edited(group.link(), &FieldLink::edited);
        // Clicking the third button writes its code "P" and emits edited once.
        group.button(2)->click();
        QCOMPARE(rows->value(QStringLiteral("CODE")).toString(), QStringLiteral("P"));
        QCOMPARE(edited.count(), 1);
        QVERIFY(rows->setValue(QStringLiteral("CODE"), QStringLiteral("X"))); // no item's code
        // An unknown code selects no button, which reports index -1.
        QCOMPARE(group.itemIndex(), -1);
        QVERIFY(rows->next());
        // BETA's stored "P" selects index 2.
        QCOMPARE(group.itemIndex(), 2);
        // Button object names are the group's name plus an underscore and the index.
        QCOMPARE(group.button(0)->objectName(), QStringLiteral("grp_0"));
    }

    void lookupListsAnotherDataset()
    {
        Dataset people(QStringLiteral("tb_people"), DatasetKind::Memory, QStringList(), -1,
                       parseFields(QStringLiteral("ID:int, NAME:varchar(60)")));
        QVERIFY(people.open());
        // Two people are stored, with keys 1 and 2, as the list source.
        for (const auto &[id, name] : {std::pair{1, "ANA REYES"}, std::pair{2, "BEN SANTOS"}}) {
            QVERIFY(people.append());
            QVERIFY(people.setValue(QStringLiteral("ID"), id));
            QVERIFY(people.setValue(QStringLiteral("NAME"), QString::fromLatin1(name)));
            QVERIFY(people.post());
        }
        DbLookupCombo combo(host.get());
        combo.bind(rows.get(), QStringLiteral("WHO"));
        // The list source is set after binding, and the combo still shows the current row's key 2
        // as BEN SANTOS.
        combo.setListSource(&people, QStringLiteral("ID"), QStringLiteral("NAME"));
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("BEN SANTOS"));
        QCOMPARE(combo.currentKey().toInt(), 2);
        QVERIFY(rows->next());
        // BETA's WHO is null, which matches no key, so no item is current.
        QCOMPARE(combo.currentIndex(), -1);

        QSignalSpy closed(&combo, &DbLookupCombo::closedUp);
        // Opening the popup, choosing an index, closing it and emitting activated together
        // reproduce the user picking from the list. activated is what writes the chosen key.
        combo.showPopup();
        combo.setCurrentIndex(0); // the user's choice in the list
        combo.hidePopup();
        emit combo.activated(0);
        QCOMPARE(rows->value(QStringLiteral("WHO")).toInt(), 1);
        // closedUp is awaited with a wait of up to 1000 ms rather than checked at once.
        QVERIFY(closed.wait(1000));
        QCOMPARE(combo.currentText(), QStringLiteral("ANA REYES"));

        combo.setLocked(true);
        // Once locked, an activation leaves the field at 1.
        emit combo.activated(1);
        QCOMPARE(rows->value(QStringLiteral("WHO")).toInt(), 1);

        // Closing the source dataset empties the list.
        people.close();
        QCOMPARE(combo.count(), 0);
    }

    void flaggingDrawsAFrameOverTheEditor()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        edit.resize(120, 24);
        host->show();
        QVERIFY(!edit.isFlagged());
        // No flag frame exists until the editor is first flagged.
        QVERIFY(!edit.findChild<QWidget *>(QStringLiteral("flagFrame")));
        const QSize before = edit.sizeHint();
        edit.setFlagged(true);
        QWidget *frame = edit.findChild<QWidget *>(QStringLiteral("flagFrame"));
        QVERIFY(frame);
        QVERIFY(!frame->isHidden());
        // The frame covers the whole editor and follows it on resize.
        QCOMPARE(frame->geometry(), edit.rect());
        edit.resize(200, 30);
        QCOMPARE(frame->geometry(), edit.rect());
        // Flagging does not change the editor's size hint, so layouts stay as they were.
        QCOMPARE(edit.sizeHint(), before);
        edit.setFlagged(false);
        // Unflagging hides the frame rather than deleting it.
        QVERIFY(frame->isHidden());
        QVERIFY(!edit.isFlagged());
        // dbEditor of a DbTextEdit returns the editor itself as its DbEditor.
        QCOMPARE(dbEditor(&edit), static_cast<DbEditor *>(&edit));
        QVERIFY(!dbEditor(host.get()));
    }
};

// QTEST_MAIN creates the application object that widgets require and runs every private slot. The
// moc include is needed because a Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestDbEditors)
#include "tst_dbeditors.moc"
