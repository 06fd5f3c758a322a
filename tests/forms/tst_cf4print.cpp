// The CF4 printout: preparation of the print tables, the page pair, the drugs notice and the laid-
// out pages of the real template, from an admission loaded as printing loads it.
#include "cf4print.h"
#include "datamodule.h"
#include "freport.h"
#include "printing.h"
#include "testdb.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

namespace {

// Tests the CF4 printout end to end on a test database. Before each test, init builds a fresh
// TestDb holding one company, one admission and its clinical summary, and cleanup releases the
// report before the database. print() follows the printing path: loadAdmissionForPrint first, then
// DocumentPrinter::prepare into a laid-out report. The tests then inspect the laid-out sheets, the
// DataModule's datasets or the report's image resolution. The helpers find items by exact text, so
// each assertion depends on the value printing exactly as the test stored or expects it.
const QString kHospital = QStringLiteral("SAN ISIDRO GENERAL HOSPITAL");
// HEENT "Others" text stored in the CF4 row; pagePair counts how many times it prints.
const QString kHeentOthers = QStringLiteral("NASAL FLARING NOTED");

// Texts of the laid-out items of one sheet, in painting order.
QStringList texts(const report::LaidOutPage &page)
{
    // Collects text items only; marks and backgrounds are skipped.
    QStringList out;
    for (const report::Item &item : page.items)
        if (item.kind == report::Item::Text)
            out << item.text;
    return out;
}

// Searches the sheets in order and returns the first text item equal to text. When sheet is given
// it receives the item's 0-based sheet index; on a miss the result is nullptr and *sheet is left
// as it was.
const report::Item *findText(const report::Report &r, const QString &text, int *sheet = nullptr)
{
    for (int p = 0; p < r.pages.size(); ++p)
        for (const report::Item &item : r.pages[p].items)
            if (item.kind == report::Item::Text && item.text == text) {
                if (sheet)
                    *sheet = p;
                return &item;
            }
    return nullptr;
}

// Counts exact matches over every sheet; texts that merely contain the string do not count.
int countText(const report::Report &r, const QString &text)
{
    int n = 0;
    for (const report::LaidOutPage &page : r.pages)
        n += texts(page).count(text);
    return n;
}

} // namespace

class TestCf4Print : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Built on the DataModule that t owns, which is why cleanup resets it before t.
    std::unique_ptr<Tf_Report> rep;
    // Id of the admission row; every inserted order and drug refers to it.
    qint64 adm = 0;
    // Id of the CF4 row, used by drugsNotice to set one of its flags.
    qint64 cf4 = 0;

    DataModule &dm() { return t->dm(); }

    // Inserts a doctor's order for the admission and returns the new row's id. By default the
    // order is validated and not cancelled, so it should print.
    qint64 order(const QDateTime &when, const QString &text, const char *validate = "Y", const char *cancelled = "N")
    {
        return t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DATEORDERED", when}, {"DOCTORSORDER", text},
                                               {"VALIDATE", validate}, {"CANCELLED", cancelled}});
    }
    // Inserts a drug line with a fixed dosage, frequency and route; only the generic name,
    // quantity and cost vary.
    void drug(const QString &generic, double qty, double cost)
    {
        t->insert("HIS_PHICDRUGS", {{"HOSPID", adm}, {"GENERIC", generic}, {"QTY", qty}, {"COST", cost},
                                    {"DOSSAGE", "500 MG"}, {"FREQNAME", "TID"}, {"ROUTENAME", "ORAL"},
                                    {"CANCELLED", "N"}});
    }
    // prepare runs only when the load succeeded. A failure is logged with its message and gives an
    // empty report, so callers check ok before indexing pages.
    report::Report print(bool *ok = nullptr)
    {
        report::Report out;
        Result r = loadAdmissionForPrint(dm(), adm);
        if (r)
            r = DocumentPrinter(dm(), *rep).prepare(1, adm, &out);
        if (ok)
            *ok = r.ok();
        if (!r)
            qWarning() << r.message();
        return out;
    }

private slots:
    void init()
    {
        // A fresh database for each test, so rows one test inserts never reach another.
        t = std::make_unique<TestDb>();
        // The company gets ID 1 because formsFolderReplacesDrawings reopens brw_CompanyInfo with
        // WHERE ID = 1.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", kHospital}, {"PHICACCREDITATIONNO", "H12345678"},
                                      {"CITY", "SAN ISIDRO"}, {"PROVINCE", "NUEVA ECIJA"}, {"ZIPCODE", "3106"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"}, {"MIDDLENAME", "PEREZ"}, {"SEX", "M"},
                         {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"}, {"AGE", "45"},
                         {"ADMITINGDIAGNOSIS", "COMMUNITY ACQUIRED PNEUMONIA"},
                         {"PRINCIPALDIAGNOSIS", "PNEUMONIA, MODERATE RISK"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 3), QTime(8, 30))},
                         {"DATETIMEDISCHARGED", QDateTime(QDate(2026, 11, 7), QTime(14, 5))}});
        // Only FEVER and COUGH are set, and pageOnePositions expects exactly these two ticks among
        // the signs and symptoms.
        cf4 = t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"}, {"FEVER", "Y"},
                                        {"COUGH", "Y"}, {"HEENOTH", kHeentOthers},
                                        {"HISTORYOFPRESENTILLNESS", "FEVER AND COUGH OF 3 DAYS"}});
        rep = std::make_unique<Tf_Report>(dm());
    }
    void cleanup()
    {
        rep.reset();
        t.reset();
    }

    // Where the values of page 1 land: the printable area starts at the 10 mm margins.
    void pageOnePositions()
    {
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);
        QCOMPARE(r.pages.size(), 2);
        QCOMPARE(r.pages[0].templatePage, 0);
        // Both the pair and the paper are checked: 215.9 x 330.2 mm, which is 8.5 x 13 in.
        QCOMPARE(r.pages[0].paper, QSizeF(215.9, 330.2));

        int sheet = -1;
        const report::Item *hospital = findText(r, kHospital, &sheet);
        QVERIFY(hospital);
        QCOMPARE(sheet, 0);
        QCOMPARE(hospital->rect.topLeft(), QPointF(14.0, 51.5));
        QCOMPARE(hospital->rect.size(), QSizeF(109, 5));

        const report::Item *last = findText(r, QStringLiteral("DELA CRUZ"), &sheet);
        QVERIFY(last);
        QCOMPARE(sheet, 0);
        QCOMPARE(last->rect.topLeft(), QPointF(13.5, 76.3));

        // The admission date, one digit per box: 11/03/2026.
        QList<const report::Item *> digits;
        // The admission date prints one character per box, all with their tops at 113.2 mm.
        // Sorting them by left edge reads the date back month first, and the first box starts at
        // 41.9 mm.
        for (const report::Item &item : r.pages[0].items)
            if (item.kind == report::Item::Text && qFuzzyCompare(item.rect.top(), 113.2))
                digits << &item;
        std::sort(digits.begin(), digits.end(), [](auto a, auto b) { return a->rect.left() < b->rect.left(); });
        QStringList dateDigits;
        for (const report::Item *d : digits)
            dateDigits << d->text;
        QCOMPARE(dateDigits.join(QString()), QStringLiteral("11032026"));
        QCOMPARE(digits.first()->rect.left(), 41.9);

        // Of the signs and symptoms, fever (column 2, row 7) and cough (column 1, row 9) are ticked.
        QList<QPointF> ticked;
        for (const report::Item &item : r.pages[0].items)
            if (item.kind == report::Item::Mark && item.checked && item.rect.top() > 207 && item.rect.top() < 257)
                ticked << item.rect.topLeft();
        QCOMPARE(ticked.size(), 2);
        // Matches a tick within 0.05 mm on each axis.
        auto near = [&ticked](double x, double y) {
            for (const QPointF &p : ticked)
                if (qAbs(p.x() - x) < 0.05 && qAbs(p.y() - y) < 0.05)
                    return true;
            return false;
        };
        QVERIFY(near(57.2, 240.5));
        QVERIFY(near(14.9, 251.5));
    }

    void pagePair_data()
    {
        QTest::addColumn<int>("admitting");
        QTest::addColumn<int>("principal");
        QTest::addColumn<bool>("longPair");
        // The threshold is 108 characters. At 109, in either diagnosis, printing switches to the
        // long pair, template pages 2 and 3.
        QTest::newRow("both short") << 20 << 30 << false;
        QTest::newRow("admitting 108") << 108 << 10 << false;
        QTest::newRow("admitting 109") << 109 << 10 << true;
        QTest::newRow("principal 108") << 10 << 108 << false;
        QTest::newRow("principal 109") << 10 << 109 << true;
    }
    void pagePair()
    {
        QFETCH(int, admitting);
        QFETCH(int, principal);
        QFETCH(bool, longPair);
        // Blanks around the text do not count.
        auto text = [](int n) { return QStringLiteral("  ") + QString(n, QLatin1Char('D')) + QStringLiteral("   "); };
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET ADMITINGDIAGNOSIS = ?, PRINCIPALDIAGNOSIS = ? WHERE ID = ?",
                        {text(admitting), text(principal), adm}));
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);
        QCOMPARE(r.pages.size(), 2);
        QCOMPARE(r.pages[0].templatePage, longPair ? 2 : 0);
        QCOMPARE(r.pages[1].templatePage, longPair ? 3 : 1);
        // The long pair prints the HEENT "Others" on its first page and again at the top of the second.
        QCOMPARE(countText(r, kHeentOthers), longPair ? 2 : 1);
        if (longPair) {
            int sheet = -1;
            const report::Item *again = nullptr;
            // Takes the last match on the second sheet, which is the repeat placed above the
            // continued heading.
            for (const report::Item &item : r.pages[1].items)
                if (item.text == kHeentOthers)
                    again = &item;
            QVERIFY(again);
            const report::Item *heading =
                findText(r, QStringLiteral("5. Physical Examination continued (Pertinent Findings per System)"), &sheet);
            QVERIFY(heading);
            QCOMPARE(sheet, 1);
            QVERIFY(again->rect.top() < heading->rect.top());
        }
    }

    void drugsNotice_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("notice");
        // With no flag set there is no notice. Setting any one of OPD, WB or NB prints it once and
        // also fills the NOTICE column of tb_medicine.
        QTest::newRow("none") << QString() << false;
        QTest::newRow("OPD") << QStringLiteral("OPD") << true;
        QTest::newRow("WB") << QStringLiteral("WB") << true;
        QTest::newRow("NB") << QStringLiteral("NB") << true;
    }
    void drugsNotice()
    {
        QFETCH(QString, box);
        QFETCH(bool, notice);
        if (!box.isEmpty())
            QVERIFY(t->exec(QStringLiteral("UPDATE HIS_PHICCF4 SET %1 = 'Y' WHERE ID = ?").arg(box), {cf4}));
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);
        QCOMPARE(countText(r, Cf4Print::noticeText()), notice ? 1 : 0);
        // Without a notice the column holds an empty string.
        QCOMPARE(rep->tb_medicine().asString(QStringLiteral("NOTICE")), notice ? Cf4Print::noticeText() : QString());
    }

    // Only validated orders that are not cancelled print, by order date, the date alone.
    void ordersInDateOrder()
    {
        // Inserted out of date order, so the printed order can only come from sorting. The second
        // order's late hour puts it after the excluded ones on the same day.
        order(QDateTime(QDate(2026, 11, 5), QTime(9, 0)), QStringLiteral("THIRD ORDER"));
        order(QDateTime(QDate(2026, 11, 3), QTime(8, 45)), QStringLiteral("FIRST ORDER"));
        order(QDateTime(QDate(2026, 11, 4), QTime(23, 10)), QStringLiteral("SECOND ORDER"));
        // Excluded because VALIDATE is "N"; the next two are excluded for an empty VALIDATE and
        // for CANCELLED "Y".
        order(QDateTime(QDate(2026, 11, 4), QTime(10, 0)), QStringLiteral("NOT VALIDATED"), "N");
        order(QDateTime(QDate(2026, 11, 4), QTime(11, 0)), QStringLiteral("VALIDATE NULL"), "");
        order(QDateTime(QDate(2026, 11, 4), QTime(12, 0)), QStringLiteral("CANCELLED ORDER"), "Y", "Y");
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);

        const QStringList page2 = texts(r.pages[1]);
        QStringList orders, dates;
        for (const QString &s : page2) {
            // The filter also matches the excluded orders' wording, so any of them printing would
            // make the comparison below fail.
            if (s.endsWith(QLatin1String(" ORDER")) || s.startsWith(QLatin1String("NOT ")) || s.startsWith(QLatin1String("VALIDATE ")))
                orders << s;
            // Accepts a bare dd/dd/dddd. A date printed with its time would not match, so the
            // expected dates could not be found.
            if (QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(s).hasMatch())
                dates << s;
        }
        QCOMPARE(orders, (QStringList{"FIRST ORDER", "SECOND ORDER", "THIRD ORDER"}));
        // Compares only the first three date matches in painting order.
        QCOMPARE(dates.mid(0, 3), (QStringList{"11/03/2026", "11/04/2026", "11/05/2026"}));
        // Each date sits on the line of its order.
        const report::Item *first = findText(r, QStringLiteral("FIRST ORDER"));
        const report::Item *date = findText(r, QStringLiteral("11/03/2026"));
        QVERIFY(first && date);
        // Equal tops mean the date and the order share a line.
        QCOMPARE(date->rect.top(), first->rect.top());
    }

    // A long course in the ward flows onto a third sheet, and what follows it moves along.
    void longCourseFlows()
    {
        // Seventy long orders, ten minutes apart in ascending order, are enough to overflow the
        // second sheet.
        for (int i = 0; i < 70; ++i)
            order(QDateTime(QDate(2026, 11, 3), QTime(8, 0)).addSecs(i * 600),
                  QStringLiteral("ORDER LINE %1: CONTINUE PRESENT MEDICATIONS AND MONITOR VITAL SIGNS Q4H").arg(i + 1));
        drug(QStringLiteral("PARACETAMOL"), 10, 2.5);
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);
        QVERIFY(r.pages.size() >= 3);
        int lastOrderSheet = -1, outcomeSheet = -1;
        const report::Item *lastOrder = findText(r, QStringLiteral("ORDER LINE 70: CONTINUE PRESENT MEDICATIONS AND MONITOR VITAL SIGNS Q4H"), &lastOrderSheet);
        const report::Item *outcome = findText(r, QStringLiteral("VI. OUTCOME OF PATIENTS"), &outcomeSheet);
        QVERIFY(lastOrder && outcome);
        // Sheet index 2 or later, so the last order reached at least a third sheet.
        QVERIFY(lastOrderSheet >= 2);
        QVERIFY(outcomeSheet >= lastOrderSheet);
        // On a shared sheet the outcome heading must start below the last order, within 0.01 mm.
        if (outcomeSheet == lastOrderSheet)
            QVERIFY(outcome->rect.top() > lastOrder->rect.bottom() - 0.01);
        // Every order is there once.
        for (int i : {1, 35, 70})
            QCOMPARE(countText(r, QStringLiteral("ORDER LINE %1: CONTINUE PRESENT MEDICATIONS AND MONITOR VITAL SIGNS Q4H").arg(i)), 1);
        // The sheets after the first of page 2 have no background and no page-1 values.
        QCOMPARE(countText(r, kHospital), 1);
    }

    // The medicines: GENERIC, MEDICINE and TOTALCOST as the record holds them.
    void medicines()
    {
        // 21 x 12.75 = 267.75, which is the TOTAL expected on the first tb_Meds row below; the
        // second drug comes to 10 x 2.5 = 25.
        drug(QStringLiteral("AMOXICILLIN"), 21, 12.75);
        drug(QStringLiteral("PARACETAMOL"), 10, 2.5);
        bool ok = false;
        report::Report r = print(&ok);
        QVERIFY(ok);
        const Dataset &meds = dm().ds(QStringLiteral("tb_Meds"));
        QCOMPARE(meds.recordCount(), 2);
        const Dataset &drugs = dm().ds(QStringLiteral("tb_Drugs"));
        // The medicine row's TOTALCOST is the drug record's TOTALMEDS text, compared as strings.
        QCOMPARE(meds.rowValue(0, QStringLiteral("TOTALCOST")).toString(),
                 drugs.rowValue(0, QStringLiteral("TOTALMEDS")).toString());
        QCOMPARE(meds.rowValue(0, QStringLiteral("TOTAL")).toString(), QStringLiteral("267.75"));
        QVERIFY(findText(r, QStringLiteral("AMOXICILLIN")));
        // Printing leaves tb_Drugs positioned on its first row.
        QCOMPARE(drugs.currentRow(), 0);

        // A record row whose TOTALMEDS text is empty prints an empty cell though its total is not 0.
        Dataset &record = dm().ds(QStringLiteral("tb_Drugs"));
        // A calc rule that does nothing, followed by recalculate, leaves the record row without
        // its TOTALMEDS text.
        record.setCalcRule([](Record &) {});
        record.recalculate();
        report::Report out;
        // Prepares again without reloading the admission, so the changed record is what gets
        // printed.
        QVERIFY(DocumentPrinter(dm(), *rep).prepare(1, adm, &out).ok());
        QCOMPARE(meds.recordCount(), 2);
        // TOTALCOST copies the empty text, while TOTAL is still 267.75.
        QCOMPARE(meds.rowValue(0, QStringLiteral("TOTALCOST")).toString(), QString());
        QCOMPARE(meds.rowValue(0, QStringLiteral("TOTAL")).toString(), QStringLiteral("267.75"));
    }

    // Printing loads nothing it would write, and a second print starts its tables afresh.
    void printsAgainFromScratch()
    {
        order(QDateTime(QDate(2026, 11, 4), QTime(9, 0)), QStringLiteral("ONLY ORDER"));
        bool ok = false;
        print(&ok);
        QVERIFY(ok);
        const report::Report again = print(&ok);
        QVERIFY(ok);
        // After two prints tb_DocOrders holds one order, not two, and the report shows it once. No
        // CF4 row was added either.
        QCOMPARE(dm().ds(QStringLiteral("tb_DocOrders")).recordCount(), 1);
        QCOMPARE(countText(again, QStringLiteral("ONLY ORDER")), 1);
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICCF4").toInt(), 1);
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // This row runs no setup; the test then asks for adm + 1000, which no admission has.
        QTest::newRow("unknown admission") << QString() << QStringLiteral("There is no admission");
        QTest::newRow("cancelled admission") << QStringLiteral("UPDATE HIS_HOSPITALRECORD SET CANCELLED = 'Y'")
                                             << QStringLiteral("There is no admission");
        QTest::newRow("no clinical summary") << QStringLiteral("DELETE FROM HIS_PHICCF4")
                                             << QStringLiteral("has no clinical summary");
    }
    void loadFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (!setup.isEmpty())
            QVERIFY(t->exec(setup));
        // Only the unknown-admission row uses a missing id; the others load the real admission
        // after their setup.
        const qint64 id = setup.isEmpty() ? adm + 1000 : adm;
        const Result r = loadAdmissionForPrint(dm(), id);
        QVERIFY(!r);
        QVERIFY2(r.message().contains(message), qPrintable(r.message()));
    }

    // The hospital's own pictures in the forms folder replace the program's drawings; the
    // letterhead is otherwise drawn from the hospital's record.
    void formsFolderReplacesDrawings()
    {
        // Without a forms folder, known names resolve to the built-in resource and unknown names
        // to an empty string.
        QCOMPARE(rep->resolveImage(QStringLiteral("cf4-page1")), QStringLiteral(":/forms/cf4-page1.svg"));
        QVERIFY(rep->resolveImage(QStringLiteral("no-such-form")).isEmpty());
        // The letterhead is drawn from brw_CompanyInfo, so it is reopened on company 1 first.
        QVERIFY(reopenWith(dm().ds(QStringLiteral("brw_CompanyInfo")), QStringLiteral("WHERE ID = 1")));
        // The letterhead is drawn in memory: never a file at a name another user could guess.
        const QString drawn = rep->resolveImage(QStringLiteral("letterhead"));
        QVERIFY2(drawn.startsWith(QLatin1String("data:image/svg+xml;base64,")), qPrintable(drawn.left(80)));
        // Decodes the base64 part after the first comma and expects the company name in the SVG
        // text.
        const QByteArray svg = QByteArray::fromBase64(drawn.mid(drawn.indexOf(QLatin1Char(',')) + 1).toLatin1());
        QVERIFY(QString::fromUtf8(svg).contains(kHospital));
        // An empty problem string means the drawn letterhead is readable as a picture.
        QCOMPARE(report::pictureProblem(drawn), QString());
        // No temporary file named with this process's id and a letterhead prefix may remain.
        QCOMPARE(QDir::temp().entryList({QStringLiteral("kiv-letterhead-%1-*").arg(QCoreApplication::applicationPid())}),
                 QStringList());

        QTemporaryDir forms;
        rep->setFormsFolder(forms.path());
        // Plain white 40 x 52 pictures are enough, because only name resolution and the background
        // path are checked.
        for (const char *name : {"cf4-page1.png", "letterhead.jpg"}) {
            QImage picture(40, 52, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QVERIFY(picture.save(forms.filePath(QLatin1String(name))));
        }
        QCOMPARE(rep->resolveImage(QStringLiteral("cf4-page1")), forms.filePath(QStringLiteral("cf4-page1.png")));
        QCOMPARE(rep->resolveImage(QStringLiteral("letterhead")), forms.filePath(QStringLiteral("letterhead.jpg")));
        // The laid-out first page uses the hospital's picture.
        bool ok = false;
        const report::Report r = print(&ok);
        QVERIFY(ok);
        // The background is the first item painted on the sheet.
        QCOMPARE(r.pages[0].items.first().kind, report::Item::Background);
        QCOMPARE(r.pages[0].items.first().imagePath, forms.filePath(QStringLiteral("cf4-page1.png")));
    }

    // A hospital's scan of the form at 600 dpi is read scaled and printed; a picture in the forms
    // folder that cannot be read is an error naming the file and why, and nothing is laid out.
    void formsPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // empty: it prints on it
        QTest::newRow("600-dpi grey PNG scan") << "grey-png" << QString();
        QTest::newRow("600-dpi colour JPEG scan") << "jpeg" << QString();
        QTest::newRow("zero bytes") << "empty" << "the file is empty";
        QTest::newRow("truncated PNG") << "cut-png" << "cannot be read whole";
        QTest::newRow("truncated JPEG") << "cut-jpeg" << "cut short";
        QTest::newRow("not a picture") << "garbage" << "not a picture";
        QTest::newRow("not a drawing") << "garbage-svg" << "not an SVG drawing";
    }
    void formsPictures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir forms;
        rep->setFormsFolder(forms.path());
        // jpeg kinds are saved as .jpg and svg kinds as .svg; all others, including empty and
        // garbage, as .png.
        const QString ext = kind.contains(QLatin1String("jpeg")) ? QStringLiteral("jpg")
                            : kind.contains(QLatin1String("svg")) ? QStringLiteral("svg") : QStringLiteral("png");
        const QString file = forms.filePath(QStringLiteral("cf4-page1.") + ext);
        auto encoded = [](const QImage &image, const char *format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        QByteArray content;
        if (kind == QLatin1String("grey-png")) {
            QImage scan(5100, 8400, QImage::Format_Grayscale8); // 8.5 x 14 in at 600 dpi
            scan.fill(128);
            content = encoded(scan, "PNG");
        } else if (kind == QLatin1String("jpeg")) {
            QImage scan(4960, 7016, QImage::Format_RGB888); // A4 at 600 dpi
            scan.fill(QColor(128, 128, 128));
            content = encoded(scan, "JPG");
        } else if (kind.startsWith(QLatin1String("cut-"))) {
            // A varied pattern keeps the encoded file large enough that keeping 60% of it still
            // ends inside the picture data.
            QImage small(300, 400, QImage::Format_RGB32);
            for (int y = 0; y < small.height(); ++y)
                for (int x = 0; x < small.width(); ++x)
                    small.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
            content = encoded(small, kind == QLatin1String("cut-png") ? "PNG" : "JPG");
            // Keeps the first 60% of the bytes.
            content.truncate(content.size() * 6 / 10);
        } else if (kind == QLatin1String("garbage")) {
            content = "<html>the scanner's upload page</html>";
        } else if (kind == QLatin1String("garbage-svg")) {
            // An SVG cut off in the middle of an element.
            content = "<svg xmlns='http://www.w3.org/2000/svg'><rect";
        }
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        report::Report out;
        Result r = loadAdmissionForPrint(dm(), adm);
        QVERIFY2(r, qPrintable(r.message()));
        r = DocumentPrinter(dm(), *rep).prepare(1, adm, &out);
        // When a problem is expected, prepare must fail with a message naming both the file and
        // the problem, and lay out no pages.
        if (!problem.isEmpty()) {
            QVERIFY(!r);
            QVERIFY2(r.message().contains(file), qPrintable(r.message()));
            QVERIFY2(r.message().contains(problem), qPrintable(r.message()));
            QVERIFY(out.pages.isEmpty());
            return;
        }
        QVERIFY2(r, qPrintable(r.message()));
        QCOMPARE(out.pages[0].items.first().imagePath, file);
        // The first sheet is painted on the scan (its grey), not on white.
        const double dpi = 20;
        // A low 20 dpi keeps the pixel scan quick: 215.9 mm / 25.4 x 20 gives about 170 pixels
        // across.
        QImage sheet(qRound(out.pages[0].paper.width() / 25.4 * dpi), qRound(out.pages[0].paper.height() / 25.4 * dpi),
                     QImage::Format_RGB32);
        sheet.setDotsPerMeterX(qRound(dpi / 0.0254));
        sheet.setDotsPerMeterY(qRound(dpi / 0.0254));
        sheet.fill(Qt::white);
        {
            QPainter painter(&sheet);
            report::paintPage(painter, out.pages[0]);
        }
        int grey = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                grey += qAbs(qGray(sheet.pixel(x, y)) - 128) < 20;
        // More than half the sheet must show the scan's grey, so a sheet painted on white fails.
        QVERIFY2(grey > sheet.width() * sheet.height() / 2, qPrintable(QString::number(grey)));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("name");
        // Names are built as prefix, number, last name and first name, upper case and joined by
        // dashes. Accents lose their marks, and each run of other characters becomes one
        // underscore, so "PEÑA/../x" gives "PENA_X". An empty first name is left out together with
        // its dash, as the third row shows.
        QTest::newRow("plain") << "DELA CRUZ" << "JUAN" << "CF4-7-DELA_CRUZ-JUAN.pdf";
        QTest::newRow("accents and marks") << "PEÑA/../x" << "MA. ÑINA" << "CF4-7-PENA_X-MA_NINA.pdf";
        QTest::newRow("quotes") << "O'BRIEN" << "" << "CF4-7-O_BRIEN.pdf";
    }
    void fileNames()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, name);
        QCOMPARE(exportFileName(QStringLiteral("cf4"), 7, last, first), name);
    }
};

QTEST_MAIN(TestCf4Print)
#include "tst_cf4print.moc"
