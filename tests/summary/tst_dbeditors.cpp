// The data-bound editors over memory tables and the clinical summary record: reading the current
// row as the dataset opens, moves and changes; writing user edits without being called back;
// widths, locking and flagging.
#include "datetext.h"
#include "dbeditors.h"
#include "testdb.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

class TestDbEditors : public QObject {
    Q_OBJECT

    std::unique_ptr<Dataset> rows;
    std::unique_ptr<QWidget> host;

    // Two rows of a memory table.
    void makeRows()
    {
        rows = std::make_unique<Dataset>(
            QStringLiteral("tb_rows"), DatasetKind::Memory, QStringList(), -1,
            parseFields(QStringLiteral("NAME:varchar(10), FLAG:char(1), SEEN:datetime, CODE:char(1), WHO:int, NOTE:varchar(12), TEMP:float")));
        QVERIFY(rows->open());
        const QList<QVariantList> data = {
            {"ALPHA", "Y", QDateTime(QDate(2026, 3, 14), QTime(0, 0)), "N", 2, "first"},
            {"BETA", "N", QVariant(), "P", QVariant(), QVariant()},
        };
        for (const QVariantList &d : data) {
            QVERIFY(rows->append());
            const QStringList f{"NAME", "FLAG", "SEEN", "CODE", "WHO", "NOTE"};
            for (int i = 0; i < f.size(); ++i)
                QVERIFY(rows->setValue(f[i], d[i]));
            QVERIFY(rows->post());
        }
        QVERIFY(rows->first());
    }

    static void leave(QWidget *w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

private slots:
    void init()
    {
        host = std::make_unique<QWidget>();
        makeRows();
    }
    void cleanup()
    {
        host.reset();
        rows.reset();
    }

    void textEditFollowsTheDataset()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        QCOMPARE(edit.text(), QStringLiteral("ALPHA"));
        QCOMPARE(edit.fieldName(), QStringLiteral("NAME"));
        QVERIFY(rows->next());
        QCOMPARE(edit.text(), QStringLiteral("BETA"));
        QVERIFY(rows->setValue(QStringLiteral("NAME"), QStringLiteral("GAMMA"))); // someone else writes
        QCOMPARE(edit.text(), QStringLiteral("GAMMA"));
        rows->cancel();
        QCOMPARE(edit.text(), QStringLiteral("BETA"));
        rows->close();
        QCOMPARE(edit.text(), QString());
        QVERIFY(rows->open()); // a memory table reopens empty
        QCOMPARE(edit.text(), QString());
    }

    void typingWritesEachChangeWithoutResettingTheCursor()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NOTE"), host.get());
        DbTextEdit twin(rows.get(), QStringLiteral("NOTE"), host.get());
        QSignalSpy edited(edit.link(), &FieldLink::edited);
        edit.setCursorPosition(2);
        QTest::keyClicks(&edit, QStringLiteral("XY"));
        QCOMPARE(edit.text(), QStringLiteral("fiXYrst"));
        QCOMPARE(edit.cursorPosition(), 4);
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("fiXYrst"));
        QCOMPARE(twin.text(), QStringLiteral("fiXYrst"));
        QCOMPARE(edited.count(), 2);
        QCOMPARE(rows->state(), DatasetState::Edit);

        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QVERIFY(rows->value(QStringLiteral("NOTE")).isNull()); // an emptied text is no value
    }

    void numberTypedDigitByDigit()
    {
        // "36." is stored as 36; the editor keeps showing what was typed.
        DbTextEdit edit(rows.get(), QStringLiteral("TEMP"), host.get());
        QTest::keyClicks(&edit, QStringLiteral("36.5"));
        QCOMPARE(edit.text(), QStringLiteral("36.5"));
        QCOMPARE(rows->value(QStringLiteral("TEMP")).toDouble(), 36.5);
        QVERIFY(rows->post());
        QVERIFY(rows->next());
        QVERIFY(rows->first());
        QCOMPARE(edit.text(), QStringLiteral("36.5"));
    }

    void textEditWidthAndCapitals()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NOTE"), host.get());
        QCOMPARE(edit.maxLength(), 12);
        edit.setLimit(4);
        QCOMPARE(edit.maxLength(), 4);
        edit.setUpperCase(true);
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("ab1cd"));
        QCOMPARE(edit.text(), QStringLiteral("AB1C"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("AB1C"));

        DbTextEdit number(rows.get(), QStringLiteral("WHO"), host.get());
        QCOMPARE(number.maxLength(), 32767); // numbers have no width of their own
    }

    void widthsComeFromTheSchema()
    {
        TestDb db;
        Dataset &rfa = db.dm().ds(QStringLiteral("qry_RFA"));
        DbTextEdit gravidity(&rfa, QStringLiteral("GRAVIDITY"), host.get());
        DbTextEdit site(&rfa, QStringLiteral("PAIN_SITE"), host.get());
        QCOMPARE(gravidity.maxLength(), 10);
        QCOMPARE(site.maxLength(), 100);
        DbMemo complaint(&db.dm().ds(QStringLiteral("qry_HospRec")), QStringLiteral("CHIEFCOMPLAINT"), host.get());
        QCOMPARE(complaint.maxLength(), 255);
        DbMemo others(&rfa, QStringLiteral("HEENOTH"), host.get());
        QCOMPARE(others.maxLength(), 0); // long text: no limit
    }

    void memoWritesAndRefusesOverlongInput()
    {
        DbMemo memo(rows.get(), QStringLiteral("NOTE"), host.get());
        QSignalSpy left(memo.link(), &FieldLink::editingFinished);
        QCOMPARE(memo.toPlainText(), QStringLiteral("first"));
        memo.moveCursor(QTextCursor::End);
        QTest::keyClicks(&memo, QStringLiteral(" line"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("first line"));
        QTest::keyClicks(&memo, QStringLiteral("XYZ")); // 13 characters would not fit in 12
        QCOMPARE(memo.toPlainText(), QStringLiteral("first lineXY"));
        QCOMPARE(rows->value(QStringLiteral("NOTE")).toString(), QStringLiteral("first lineXY"));
        memo.insertPlainText(QStringLiteral("a pasted text")); // refused as a whole
        QCOMPARE(memo.toPlainText(), QStringLiteral("first lineXY"));
        QCOMPARE(left.count(), 0);
        leave(&memo);
        QCOMPARE(left.count(), 1);
        QVERIFY(rows->next());
        QCOMPARE(memo.toPlainText(), QString());
    }

    void checkBoxShowsAndWritesFlags_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        QTest::newRow("Y") << QVariant(QStringLiteral("Y")) << true;
        QTest::newRow("N") << QVariant(QStringLiteral("N")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("other") << QVariant(QStringLiteral("P")) << false;
    }
    void checkBoxShowsAndWritesFlags()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        QVERIFY(rows->setValue(QStringLiteral("FLAG"), stored));
        DbCheckBox box(QStringLiteral("Flag"), rows.get(), QStringLiteral("FLAG"), host.get());
        QCOMPARE(box.isChecked(), checked);
        QString seen;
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
        box.resize(box.sizeHint());
        box.setLocked(true);
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        QTest::keyClick(&box, Qt::Key_Space);
        QVERIFY(box.isChecked());
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), QStringLiteral("Y"));
        box.setLocked(false);
        QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
        QCOMPARE(rows->value(QStringLiteral("FLAG")).toString(), QStringLiteral("N"));

        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        edit.setLocked(true);
        QTest::keyClicks(&edit, QStringLiteral("Z"));
        QCOMPARE(rows->value(QStringLiteral("NAME")).toString(), QStringLiteral("ALPHA"));
    }

    // A posted record is read, not edited: locked (and disabled) editors keep dark text, and a
    // locked one shows a tinted background instead of white.
    void lockedEditorsStayLegible_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"text", "memo", "date", "check"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void lockedEditorsStayLegible()
    {
        QFETCH(QString, kind);
        QWidget *w = nullptr;
        if (kind == QLatin1String("text"))
            w = new DbTextEdit(rows.get(), QStringLiteral("NAME"), host.get());
        else if (kind == QLatin1String("memo"))
            w = new DbMemo(rows.get(), QStringLiteral("NOTE"), host.get());
        else if (kind == QLatin1String("date"))
            w = new DbDateEdit(rows.get(), QStringLiteral("SEEN"), host.get());
        else
            w = new DbCheckBox(QStringLiteral("Flag"), rows.get(), QStringLiteral("FLAG"), host.get());
        DbEditor *e = dbEditor(w);
        QVERIFY(e);
        const QColor editableBase = w->palette().color(QPalette::Active, QPalette::Base);
        e->setLocked(true);
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), lockedBackground());
        QVERIFY(lockedBackground() != editableBase);
        w->setEnabled(false); // the page states disable what they lock
        const QPalette p = w->palette();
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
        edit.resize(160, 26);
        edit.setLocked(true);
        edit.setEnabled(false);
        const QImage shot = edit.grab().toImage();
        int darkest = 255;
        for (int y = 4; y < shot.height() - 4; ++y)
            for (int x = 6; x < shot.width() / 2; ++x)
                darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
        QVERIFY2(darkest < 90, qPrintable(QString::number(darkest)));
    }

    // Dates and times are shown one way everywhere: month/day/year and a 12-hour clock with AM or
    // PM in English, whatever the workstation's language; editors over date-time fields too.
    void oneDateAndTimeFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 8), QTime(0, 5)) << "12/08/2026 12:05 AM";
        QTest::newRow("morning, seconds dropped") << QDateTime(QDate(2026, 12, 8), QTime(11, 13, 59)) << "12/08/2026 11:13 AM";
        QTest::newRow("noon") << QDateTime(QDate(2026, 1, 31), QTime(12, 0)) << "01/31/2026 12:00 PM";
        QTest::newRow("evening") << QDateTime(QDate(2021, 9, 2), QTime(15, 45)) << "09/02/2021 03:45 PM";
        QTest::newRow("none") << QDateTime() << "";
    }
    void oneDateAndTimeFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString shown = displayDateTime(when);
        QCOMPARE(displayValue(when.isValid() ? QVariant(when) : QVariant()), text);
        QVERIFY(rows->setValue(QStringLiteral("SEEN"), when.isValid() ? QVariant(when) : QVariant()));
        DbTextEdit edit(rows.get(), QStringLiteral("SEEN"), host.get());
        const QString inEditor = edit.text();
        QLocale::setDefault(before);
        QCOMPARE(shown, text);
        QCOMPARE(inEditor, text);
        QCOMPARE(displayDate(when.date()), text.left(10));
    }

    void dateEditCanBeEmpty()
    {
        DbDateEdit edit(rows.get(), QStringLiteral("SEEN"), host.get());
        QCOMPARE(edit.value(), QDate(2026, 3, 14));
        QVERIFY(rows->next());
        QVERIFY(edit.isEmpty());
        QVERIFY(!edit.value().isValid());
        QVERIFY(rows->isNull(QStringLiteral("SEEN"))); // showing an empty field writes nothing
        QCOMPARE(rows->state(), DatasetState::Browse);

        edit.setDate(QDate(2025, 12, 1)); // as the calendar does
        QCOMPARE(rows->value(QStringLiteral("SEEN")).toDateTime(), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        QTest::keyClick(&edit, Qt::Key_Delete);
        QVERIFY(edit.isEmpty());
        QVERIFY(rows->isNull(QStringLiteral("SEEN")));
    }

    void radioGroupWritesCodes()
    {
        DbRadioGroup group(QStringLiteral("Status"), host.get());
        group.setObjectName(QStringLiteral("grp"));
        group.setItems({{QStringLiteral("W/ BP"), QStringLiteral("W")},
                        {QStringLiteral("N/A"), QStringLiteral("N")},
                        {QStringLiteral("Palpatory"), QStringLiteral("P")}},
                       3);
        group.bind(rows.get(), QStringLiteral("CODE"));
        QCOMPARE(group.itemIndex(), 1);
        QSignalSpy edited(group.link(), &FieldLink::edited);
        group.button(2)->click();
        QCOMPARE(rows->value(QStringLiteral("CODE")).toString(), QStringLiteral("P"));
        QCOMPARE(edited.count(), 1);
        QVERIFY(rows->setValue(QStringLiteral("CODE"), QStringLiteral("X"))); // no item's code
        QCOMPARE(group.itemIndex(), -1);
        QVERIFY(rows->next());
        QCOMPARE(group.itemIndex(), 2);
        QCOMPARE(group.button(0)->objectName(), QStringLiteral("grp_0"));
    }

    void lookupListsAnotherDataset()
    {
        Dataset people(QStringLiteral("tb_people"), DatasetKind::Memory, QStringList(), -1,
                       parseFields(QStringLiteral("ID:int, NAME:varchar(60)")));
        QVERIFY(people.open());
        for (const auto &[id, name] : {std::pair{1, "ANA REYES"}, std::pair{2, "BEN SANTOS"}}) {
            QVERIFY(people.append());
            QVERIFY(people.setValue(QStringLiteral("ID"), id));
            QVERIFY(people.setValue(QStringLiteral("NAME"), QString::fromLatin1(name)));
            QVERIFY(people.post());
        }
        DbLookupCombo combo(host.get());
        combo.bind(rows.get(), QStringLiteral("WHO"));
        combo.setListSource(&people, QStringLiteral("ID"), QStringLiteral("NAME"));
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("BEN SANTOS"));
        QCOMPARE(combo.currentKey().toInt(), 2);
        QVERIFY(rows->next());
        QCOMPARE(combo.currentIndex(), -1);

        QSignalSpy closed(&combo, &DbLookupCombo::closedUp);
        combo.showPopup();
        combo.setCurrentIndex(0); // the user's choice in the list
        combo.hidePopup();
        emit combo.activated(0);
        QCOMPARE(rows->value(QStringLiteral("WHO")).toInt(), 1);
        QVERIFY(closed.wait(1000));
        QCOMPARE(combo.currentText(), QStringLiteral("ANA REYES"));

        combo.setLocked(true);
        emit combo.activated(1);
        QCOMPARE(rows->value(QStringLiteral("WHO")).toInt(), 1);

        people.close();
        QCOMPARE(combo.count(), 0);
    }

    void flaggingDrawsAFrameOverTheEditor()
    {
        DbTextEdit edit(rows.get(), QStringLiteral("NAME"), host.get());
        edit.resize(120, 24);
        host->show();
        QVERIFY(!edit.isFlagged());
        QVERIFY(!edit.findChild<QWidget *>(QStringLiteral("flagFrame")));
        const QSize before = edit.sizeHint();
        edit.setFlagged(true);
        QWidget *frame = edit.findChild<QWidget *>(QStringLiteral("flagFrame"));
        QVERIFY(frame);
        QVERIFY(!frame->isHidden());
        QCOMPARE(frame->geometry(), edit.rect());
        edit.resize(200, 30);
        QCOMPARE(frame->geometry(), edit.rect());
        QCOMPARE(edit.sizeHint(), before);
        edit.setFlagged(false);
        QVERIFY(frame->isHidden());
        QVERIFY(!edit.isFlagged());
        QCOMPARE(dbEditor(&edit), static_cast<DbEditor *>(&edit));
        QVERIFY(!dbEditor(host.get()));
    }
};

QTEST_MAIN(TestDbEditors)
#include "tst_dbeditors.moc"
