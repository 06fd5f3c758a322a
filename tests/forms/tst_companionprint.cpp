// The companion documents' printouts: the discharge summary's paging, the laid-out pages of the
// four templates, the drawings of the hospital's forms they print over, and the command line.
#include "companion.h"
#include "companionprint.h"
#include "datamodule.h"
#include "formdrawing.h"
#include "freport.h"
#include "printing.h"
#include "testdb.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QtTest>

using namespace kiv;
using kiv::test::TestDb;

namespace {

// The hospital name goes into the company row in init, and the medical abstract's PDF in
// commandLine must contain it.
const QString kHospital = QStringLiteral("SAN ISIDRO GENERAL HOSPITAL");

// Walks the sheets in order and each sheet's items in order, and returns the first Text item whose
// text matches exactly. When it finds one and `sheet` is given, it stores that sheet's index
// there. When nothing matches it returns null and leaves `*sheet` as it was, so callers set it to
// -1 beforehand.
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

// Takes the first item that `page.find` returns for the name, or null if there is none; any later
// items with the same name are ignored.
const report::Item *named(const report::LaidOutPage &page, const QString &name)
{
    const QList<const report::Item *> items = page.find(name);
    return items.isEmpty() ? nullptr : items.first();
}

// Counts every exact Text match over all sheets; each matching item adds the bool as 1. The count
// shows that a value printed once and not twice.
int countText(const report::Report &r, const QString &text)
{
    int n = 0;
    for (const report::LaidOutPage &page : r.pages)
        for (const report::Item &item : page.items)
            n += item.kind == report::Item::Text && item.text == text;
    return n;
}

} // namespace

// init builds each test on a fresh database holding one admission and its companion rows, and
// cleanup tears it down, so an UPDATE made in one test never reaches another.
class TestCompanionPrint : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Supplies the templates through templ(name) and is handed to DocumentPrinter on every print.
    std::unique_ptr<Tf_Report> rep;
    // Row id of the admission inserted in init; every companion row refers to it.
    qint64 adm = 0;

    DataModule &dm() { return t->dm(); }

    // Loads the admission, then has a DocumentPrinter prepare the numbered document into `out`. If
    // either step fails it logs the message and returns whatever `out` holds, so the calling test
    // fails on its own checks. `lines` becomes the printer's courseLineCount; by default it is an
    // empty function.
    report::Report print(int document, const std::function<int(const QString &)> &lines = {})
    {
        report::Report out;
        // prepare runs only when the load succeeded, because `r` carries whichever step failed
        // first.
        Result r = loadAdmissionForPrint(dm(), adm);
        if (r) {
            DocumentPrinter printer(dm(), *rep);
            printer.courseLineCount = lines;
            r = printer.prepare(document, adm, &out);
        }
        if (!r)
            qWarning() << r.message();
        return out;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        // Company row the printouts take the hospital name from.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", kHospital}, {"CITY", "SAN ISIDRO"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "MARIA"}, {"MIDDLENAME", "SANTOS"}, {"SEX", "F"},
                         {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"}, {"AGE", "29"}, {"CASENO", "C-26-00042"},
                         {"CHIEFCOMPLAINT", "LABOR PAINS"}, {"ATNDGPHYSNAME", "DR. ROSA M. LIM"},
                         {"ADMITINGDIAGNOSIS", "G2P1 PREGNANCY UTERINE 39 WEEKS"},
                         {"PRINCIPALDIAGNOSIS", "G2P2 DELIVERED"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 3), QTime(8, 30))},
                         {"DATETIMEDISCHARGED", QDateTime(QDate(2026, 11, 6), QTime(10, 0))}});
        // CF4 row: HEENTPALE and FEVER are "Y", and clinicalRecord checks them as marks.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"}, {"KIVNAME", "JOSE M. SANTOS, MD"},
                                  {"HEENTPALE", "Y"}, {"FEVER", "Y"}, {"HEENOTH", "NO NASAL FLARING"}});
        // The course ends in "\r\n", the line-break form the paging tests also use.
        t->insert("HIS_PHICDISCHARGESUMMARY", {{"HOSPRECID", adm}, {"BRIEFCLINICALHISTORY", "ONSET OF LABOR 6 HOURS"},
                                              {"PERTINENTLABFINDINGS", "CBC NORMAL"},
                                              {"COURSEINTHEWARD", "11/03/2026 - \r\nADMIT\r\n"}});
        t->insert("HIS_PHICOB", {{"HOSPRECID", adm}, {"LMP", "02/01/2026"}, {"GRAVIDA", "2"}, {"PARAGRAVIDA", "1"},
                                 {"YEAR1", 2022}, {"PLACEOFCONF1", "SAN ISIDRO GENERAL HOSPITAL"},
                                 {"MANNEROFDEL1", "NSD"}, {"CHEST", "Essentially normal;"}, {"BP", "110/70"}});
        t->insert("HIS_PHICMEDABSTRACT", {{"HOSPRECID", adm}, {"BRIEFHISTORY", "LABOR PAINS SINCE MORNING"},
                                          {"IMPRESSION", "G2P1 PREGNANCY UTERINE 39 WEEKS"},
                                          {"RECOMMENDATION", "FOLLOW UP AFTER ONE WEEK"},
                                          {"CREATEDDATETIME", QDateTime(QDate(2026, 11, 4), QTime(9, 0))}});
        t->insert("HIS_PHICPCR", {{"HOSPRECID", double(adm)}, {"FAMHISTORY", "HYPERTENSION (MOTHER)"},
                                  {"CHIEFCOMP", "LABOR PAINS"}, {"AUTOSATURATION", "98"},
                                  {"PAINASSESS", "PAIN SCORE 6/10"}});
        // Built last, on the same DataModule that print hands to the printer.
        rep = std::make_unique<Tf_Report>(dm());
    }
    void cleanup()
    {
        // rep is made from t's DataModule, so it is destroyed before the database it was built on.
        rep.reset();
        t.reset();
    }

    // Displayed lines of the course-in-the-ward editor: breaks and wrapping both count.
    void displayedLines_data()
    {
        // Each row gives a text and its expected displayed line count; -1 asks only for a lower
        // bound.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        // Empty text still shows one line.
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("four lines") << "A\r\nB\r\nC\r\nD" << 4;
        // A final break adds no line, so this counts 4, the same as the row above.
        QTest::newRow("last break shows no line") << "A\r\nB\r\nC\r\nD\r\n" << 4;
        QTest::newRow("five lines") << "A\r\nB\r\nC\r\nD\r\nE" << 5;
        // 40 W's, a space and "word " sixty times make 341 characters on one source line, so every
        // line it gets comes from wrapping.
        QTest::newRow("long line wraps") << QString(40, QLatin1Char('W')).repeated(1) + QStringLiteral(" ")
                                                + QStringLiteral("word ").repeated(60)
                                         << -1;
    }
    void displayedLines()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        // Measured with the default width, which the second check below halves.
        const int n = companion::displayedLineCount(text, font);
        // The wrapped row must pass four lines, the page-1 limit the paging test relies on.
        if (lines < 0)
            QVERIFY2(n > 4, qPrintable(QString::number(n)));
        else
            QCOMPARE(n, lines);
        if (lines < 0) // narrower editors wrap into more lines
            QVERIFY(companion::displayedLineCount(text, font, companion::CourseEditorTextWidth / 2) > n);
    }

    // Four displayed lines print on page 1; five print "(see page 2)" there and the whole text from
    // page 2 on, over as many sheets as it takes (an ordinary stay's forty orders take three), every
    // sheet with the true "Page n of N" and each sheet after the second with the patient's name.
    void dischargeSummaryPaging_data()
    {
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("sheets");
        // Four displayed lines, the last break adding none: one sheet.
        QTest::newRow("four lines") << "11/03/2026 - \r\nADMIT\r\n11/04/2026 - \r\nCBC\r\n" << 1;
        QTest::newRow("five lines") << "11/03/2026 - \r\nADMIT\r\n11/04/2026 - \r\nCBC\r\nMAY GO HOME" << 2;
        // Builds forty two-line orders. The day is 3 + i/10, so i 1..9 give 03, 10..19 give 04,
        // and i = 40 gives 07. That makes 80 lines, plus "MAY GO HOME", which must fill three
        // sheets.
        QString forty;
        for (int i = 1; i <= 40; ++i)
            forty += QStringLiteral("11/%1/2026 - \r\nORDER NUMBER %2: CBC, URINALYSIS, IVF D5LR 1L X 8 HOURS\r\n")
                         .arg(3 + i / 10, 2, 10, QLatin1Char('0'))
                         .arg(i);
        QTest::newRow("forty orders") << forty + "MAY GO HOME" << 3;
    }
    void dischargeSummaryPaging()
    {
        QFETCH(QString, course);
        QFETCH(int, sheets);
        // The course is changed in the database first; print reloads the admission, so the new
        // text is what gets paged.
        QVERIFY(t->exec("UPDATE HIS_PHICDISCHARGESUMMARY SET COURSEINTHEWARD = ? WHERE HOSPRECID = ?", {course, adm}));
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        // Document 2 is the discharge summary. Its line counter measures with the same 9-point
        // font as displayedLines and the default editor width.
        const report::Report r = print(2, [&](const QString &text) { return companion::displayedLineCount(text, font); });
        QCOMPARE(r.pages.size(), sheets);
        const report::Item *memo16 = named(r.pages[0], QStringLiteral("MEMO16"));
        const report::Item *memo24 = named(r.pages[0], QStringLiteral("MEMO24"));
        QVERIFY(memo16 && memo24);
        // Page 1's label must already carry the final sheet count, e.g. "Page 1 of 3" for forty
        // orders.
        QCOMPARE(memo24->lines, QStringList{QStringLiteral("Page 1 of %1").arg(sheets)});
        if (sheets == 1) {
            // On one sheet, MEMO16 holds the whole course; carriage returns are stripped from both
            // sides, so only the "\n" breaks are compared.
            QCOMPARE(QString(memo16->text).replace(QLatin1Char('\r'), QString()), QString(course).remove(QLatin1Char('\r')));
            return;
        }
        // On more sheets, page 1 shows only the see-page-two text and the course moves on.
        QCOMPARE(memo16->text, companionprint::seePageTwoText());
        // Every sheet after the first must come from the template's second page, index 1.
        QCOMPARE(r.pages[1].templatePage, 1);
        QStringList printed;
        // Gathers the course lines from sheet 1 onward in order and checks each sheet's label. The
        // patient's name sits in memoPatName on sheet 1 and in memoRunningName on every later
        // sheet.
        for (int i = 1; i < sheets; ++i) {
            const report::Item *part = named(r.pages[i], QStringLiteral("memoCourse"));
            QVERIFY(part);
            QVERIFY(part->underlines);
            printed += part->lines;
            QCOMPARE(named(r.pages[i], QStringLiteral("lblPage2"))->lines,
                     QStringList{QStringLiteral("Page %1 of %2").arg(i + 1).arg(sheets)});
            const report::Item *name = named(r.pages[i], i == 1 ? QStringLiteral("memoPatName") : QStringLiteral("memoRunningName"));
            QVERIFY(name);
            QCOMPARE(name->text, QStringLiteral("DELA CRUZ, MARIA SANTOS"));
        }
        // every line of the course, the last ones included, once
        QStringList expected = QString(course).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        for (QString &line : expected)
            line = line.trimmed();
        for (QString &line : printed)
            line = line.trimmed();
        QCOMPARE(printed.join(QLatin1Char(' ')).simplified(), expected.join(QLatin1Char(' ')).simplified());
        // The course must be split into whole sheets, with no cuts recorded on the report.
        QVERIFY(r.cuts.isEmpty());
        // Printed again with a short course: page 2 is gone, the page texts set anew.
        QVERIFY(t->exec("UPDATE HIS_PHICDISCHARGESUMMARY SET COURSEINTHEWARD = 'SHORT' WHERE HOSPRECID = ?", {adm}));
        const report::Report again = print(2, [&](const QString &text) { return companion::displayedLineCount(text, font); });
        QCOMPARE(again.pages.size(), 1);
        QCOMPARE(named(again.pages[0], QStringLiteral("MEMO16"))->text, QStringLiteral("SHORT"));
        QCOMPARE(named(again.pages[0], QStringLiteral("MEMO24"))->lines, QStringList{QStringLiteral("Page 1 of 1")});
    }

    // A course in the ward with brackets prints as it stands.
    void courseTextIsLiteral()
    {
        // The text looks like a bracketed field reference plus an unclosed bracket; it must reach
        // MEMO16 unchanged.
        QVERIFY(t->exec("UPDATE HIS_PHICDISCHARGESUMMARY SET COURSEINTHEWARD = '[db_HCI.\"HOSPITAL\"] [X' WHERE HOSPRECID = ?",
                        {adm}));
        const report::Report r = print(2);
        QCOMPARE(named(r.pages[0], QStringLiteral("MEMO16"))->text, QStringLiteral("[db_HCI.\"HOSPITAL\"] [X"));
    }

    // Where the values land on the laid-out pages (letter paper, no margins: sheet millimetres).
    void positions_data()
    {
        // 2 is the discharge summary and 5 the OB history; rects are in sheet millimetres.
        QTest::addColumn<int>("document");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("DS last name") << 2 << "DELA CRUZ" << QRectF(12.5, 41.8, 97, 5);
        QTest::newRow("DS case no") << 2 << "C-26-00042" << QRectF(162.0, 42.0, 38, 5);
        QTest::newRow("DS brief history") << 2 << "ONSET OF LABOR 6 HOURS" << QRectF(13.0, 140.0, 188, 29);
        QTest::newRow("DS lab findings") << 2 << "CBC NORMAL" << QRectF(13.0, 174.7, 188, 17);
        // "LABOR PAINS" also fills other fields, so this rect is that of the first match in sheet
        // and item order.
        QTest::newRow("DS chief complaint") << 2 << "LABOR PAINS" << QRectF(12.5, 125.8, 189, 9);
        QTest::newRow("DS physician on duty") << 2 << "JOSE M. SANTOS, MD" << QRectF(126.0, 240.3, 61, 5);
        QTest::newRow("OB LMP") << 5 << "02/01/2026" << QRectF(48.0, 54.0, 40, 4.5);
        QTest::newRow("OB gravida") << 5 << "2" << QRectF(18.0, 73.7, 25, 4.5);
        QTest::newRow("OB year 1") << 5 << "2022" << QRectF(30.0, 112.0, 16, 4.5);
        QTest::newRow("OB manner 1") << 5 << "NSD" << QRectF(110.0, 112.0, 39, 4.5);
        QTest::newRow("OB BP") << 5 << "110/70" << QRectF(19.0, 193.5, 30, 4.5);
        QTest::newRow("OB physician") << 5 << "JOSE M. SANTOS, MD" << QRectF(9.0, 258.0, 70, 5);
    }
    void positions()
    {
        QFETCH(int, document);
        QFETCH(QString, text);
        QFETCH(QRectF, rect);
        const report::Report r = print(document);
        QVERIFY(!r.pages.isEmpty());
        // Letter paper, 8.5 by 11 inches, given in millimetres.
        QCOMPARE(r.pages[0].paper, QSizeF(215.9, 279.4));
        int sheet = -1;
        // findText takes the first match, so each expected value must first appear at the field
        // the row names, and on sheet 0.
        const report::Item *item = findText(r, text, &sheet);
        QVERIFY2(item, qPrintable(text));
        QCOMPARE(sheet, 0);
        QCOMPARE(item->rect, rect);
        // The OB history prints its values in 8 point.
        if (document == 5)
            QCOMPARE(item->font.size, 8.0);
    }

    // Every value of the two form drawings lies inside the box of the drawing it belongs to.
    void valuesInsideTheirBoxes_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("drawing");
        // Each row pairs a template with the form drawing its first page prints over.
        QTest::newRow("discharge summary") << "frp_DS" << "ds-page1";
        QTest::newRow("OB history") << "frp_OB" << "ob-page1";
    }
    void valuesInsideTheirBoxes()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, drawing);
        report::Template *tpl = rep->templ(templateName);
        QVERIFY(tpl);
        // The drawing is read from the resources under its own name.
        QSvgRenderer svg(QStringLiteral(":/forms/%1.svg").arg(drawing));
        QVERIFY(svg.isValid());
        // A view box the size of the sheet makes SVG units the same millimetres as the object
        // rects, so they can be compared directly.
        QCOMPARE(svg.viewBoxF(), QRectF(0, 0, 215.9, 279.4)); // the whole letter sheet
        const report::TemplatePage &page = tpl->pages.first();
        // The template page must print over this same drawing.
        QCOMPARE(page.background, drawing);
        int boxed = 0;
        for (const report::TemplateObject &o : page.objects) {
            // Only text objects that name a box in the drawing are checked.
            if (o.kind != report::ObjectKind::Text || o.box.isEmpty())
                continue;
            QVERIFY2(svg.elementExists(o.box), qPrintable(o.name + QStringLiteral(": no element ") + o.box));
            // The bounds grow by 0.01 mm on each side so that rounding at a shared edge does not
            // fail containment.
            const QRectF box = svg.boundsOnElement(o.box).adjusted(-0.01, -0.01, 0.01, 0.01);
            QVERIFY2(box.contains(o.rect), qPrintable(o.name + QStringLiteral(" outside ") + o.box));
            ++boxed;
        }
        // At least 15 objects must have been checked, so the test cannot pass with no boxes.
        QVERIFY(boxed >= 15);
    }

    // No caption of our own OB drawing lies under a value box or is struck by one of its lines (the
    // ink of each caption, measured in the fonts it prints with).
    void obCaptionsStandClear()
    {
        // Fonts are registered first so that the captions' ink is measured in the fonts they print
        // with.
        report::registerFonts();
        const kiv::test::FormDrawing drawing = kiv::test::readFormDrawing(QStringLiteral(":/forms/ob-page1.svg"));
        QVERIFY(drawing.ok);
        QVERIFY(drawing.captions.size() > 40);
        report::Template *tpl = rep->templ(QStringLiteral("frp_OB"));
        QVERIFY(tpl);
        QStringList faults;
        for (const kiv::test::Caption &c : drawing.captions) {
            // Each caption's ink shrinks by 0.05 mm on every side, so a value box or line that
            // only touches it counts as clear.
            const QRectF ink = c.ink.adjusted(0.05, 0.05, -0.05, -0.05);
            for (const report::TemplateObject &o : tpl->pages.first().objects)
                if ((o.kind == report::ObjectKind::Text && !o.box.isEmpty()) && o.rect.intersects(ink))
                    faults << QStringLiteral("\"%1\" lies under %2").arg(c.text, o.name);
            // One striking line is enough: the break reports each caption once, however many
            // strokes cross it.
            for (const QLineF &l : drawing.strokes)
                if (kiv::test::strikes(l, ink)) {
                    faults << QStringLiteral("\"%1\" is struck by a line").arg(c.text);
                    break;
                }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Ruled text: each rule stands clear below the descenders of its line and above the capitals of
    // the next, as painted (three lines of the object's font, 40 pixels a millimetre).
    void underlinesClearTheText_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("object");
        QTest::newRow("medical abstract") << "frp_MedAbs" << "memoContent";
        QTest::newRow("clinical record, history") << "frp_PCR" << "memoPastMed";
        QTest::newRow("clinical record, illness") << "frp_PCR" << "memoNOI";
        QTest::newRow("clinical record, pain") << "frp_PCR" << "memoPainAssess";
    }
    void underlinesClearTheText()
    {
        QFETCH(QString, templateName);
        QFETCH(QString, object);
        report::registerFonts();
        const report::Template *source = rep->templ(templateName);
        QVERIFY(source);
        // The object must exist in the template and be ruled, or there is nothing to measure.
        const report::TemplateObject *ruled = source->findObject(object);
        QVERIFY(ruled && ruled->underlines);
        // A one-object template on a 100 by 40 mm sheet without margins, so the painted image maps
        // straight onto the object.
        report::Template tpl;
        report::TemplatePage page;
        page.paper = QSizeF(100, 40);
        page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
        report::TemplateObject o = *ruled;
        o.rect = QRectF(5, 2, 90, 36);
        o.stretch = report::Stretch::Fixed;
        o.valign = report::VAlign::Top;
        // Three lines, each with capitals and the descenders of g, y, p, j and q, so the clearance
        // above and below each rule is tested against the tallest and lowest ink.
        o.text = QStringLiteral("GYPSY JQ gypsy jq\nGYPSY JQ gypsy jq\nGYPSY JQ gypsy jq");
        page.objects << o;
        tpl.pages << page;
        constexpr int kPerMm = 40;
        // Columns from 6 to 94 mm, inside the object's 5 to 95 mm, so the box's own edges are not
        // counted.
        const int x0 = 6 * kPerMm, x1 = 94 * kPerMm;
        // per pixel row of the painted sheet: how many dark pixels across the box
        auto darkRows = [&] {
            // Empty data sources: the text comes from the object itself.
            const report::Report laid = report::layout(tpl, report::DataSources{});
            QImage image(100 * kPerMm, 40 * kPerMm, QImage::Format_Grayscale8);
            // 40 pixels a millimetre is 40,000 dots a metre, giving the image a resolution to
            // paint the millimetre page at.
            image.setDotsPerMeterX(kPerMm * 1000);
            image.setDotsPerMeterY(kPerMm * 1000);
            image.fill(Qt::white);
            QPainter painter(&image);
            report::paintPage(painter, laid.pages.first());
            painter.end();
            QList<int> dark(image.height());
            for (int y = 0; y < image.height(); ++y) {
                const uchar *row = image.constScanLine(y);
                for (int x = x0; x < x1; ++x)
                    dark[y] += row[x] < 160;
            }
            return dark;
        };
        QList<int> dark = darkRows();
        // A rule fills at least 98% of the 3520 counted columns, i.e. 3449 or more dark pixels in
        // a row.
        auto isRule = [&](int y) { return dark[y] >= (x1 - x0) * 98 / 100; };
        const int height = int(dark.size());
        // the clearance between each rule and the nearest ink above and below it
        const int gap = kPerMm / 8; // 0.125 mm
        int rules = 0;
        QStringList faults;
        for (int y = 0; y < height; ++y) {
            // Starts only at the first row of a rule; its lower rows are skipped by `y = end`.
            if (!isRule(y) || (y > 0 && isRule(y - 1)))
                continue;
            int end = y;
            while (end + 1 < height && isRule(end + 1))
                ++end;
            int above = 0, below = 0;
            // Counts the blank rows between the rule and the nearest ink above it, and likewise
            // below.
            while (y - above - 1 >= 0 && dark[y - above - 1] == 0)
                ++above;
            while (end + below + 1 < height && dark[end + below + 1] == 0)
                ++below;
            // Counted only when ink lies above and the next ink below is text, not another rule.
            // Rules past the last line, in the fixed 36 mm box, are therefore excluded.
            const bool betweenLines = y - above - 1 >= 0 && end + below + 1 < height && !isRule(end + below + 1);
            if (betweenLines) {
                ++rules;
                if (above < gap || below < gap)
                    faults << QStringLiteral("rule at %1 mm: %2 mm clear above, %3 mm below")
                                  .arg(double(y) / kPerMm).arg(double(above) / kPerMm).arg(double(below) / kPerMm);
            }
            y = end;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(rules, 2); // the rules under the first and the second line

        // a box that grows with its text rules its last line too
        if (ruled->stretch != report::Stretch::Grow)
            return;
        // With a 5 mm Grow box, the box must stretch to all three lines and rule each of them.
        tpl.pages.first().objects.first().stretch = report::Stretch::Grow;
        tpl.pages.first().objects.first().rect.setHeight(5);
        dark = darkRows();
        int all = 0;
        // Counts every rule by its first row, this time with no test for text around it.
        for (int y = 0; y < height; ++y)
            all += isRule(y) && (y == 0 || !isRule(y - 1));
        QCOMPARE(all, 3);
    }

    // The medical abstract: the header values, each of the seven rows once, the footer.
    void medicalAbstract()
    {
        // Document 3 is the medical abstract, on one sheet.
        const report::Report r = print(3);
        QCOMPARE(r.pages.size(), 1);
        // Each numbered row title must appear exactly once; a repeated row shows up as 2.
        for (const char *title : {"1. BRIEF HISTORY", "2. PHYSICAL ASSESSMENT", "3. IMPRESSION", "4. MEDICATION",
                                  "5. PROCEDURES", "6. FINAL DIAGNOSIS", "7. RECOMMENDATION"})
            QCOMPARE(countText(r, QLatin1String(title)), 1);
        QCOMPARE(countText(r, QStringLiteral("FOLLOW UP AFTER ONE WEEK")), 1);
        QCOMPARE(countText(r, QStringLiteral("MEDICAL ABSTRACT")), 1);
        QCOMPARE(countText(r, QStringLiteral("DELA CRUZ, MARIA SANTOS")), 1);
        QCOMPARE(countText(r, QStringLiteral("F-HD-07.00")), 1);
        // The date from the abstract's CREATEDDATETIME, 11/04/2026, not the admission or discharge
        // date.
        QCOMPARE(countText(r, QStringLiteral("11/04/2026")), 1); // the abstract's date
        const report::Item *content = findText(r, QStringLiteral("LABOR PAINS SINCE MORNING"));
        // The brief history prints ruled, in a box 139 mm wide.
        QVERIFY(content && content->underlines);
        QCOMPARE(content->rect.width(), 139.0);
    }

    // The clinical record: page 1 from the record and the review of systems, page 2 the findings.
    void clinicalRecord()
    {
        // Document 4 is the clinical record, on two sheets.
        const report::Report r = print(4);
        QCOMPARE(r.pages.size(), 2);
        int sheet = -1;
        QVERIFY(findText(r, QStringLiteral("HYPERTENSION (MOTHER)"), &sheet));
        QCOMPARE(sheet, 0);
        // Only that the title exists is checked; its sheet is not.
        QVERIFY(findText(r, QStringLiteral("PATIENT'S CLINICAL RECORD"), &sheet));
        QVERIFY(findText(r, QStringLiteral("PAIN SCORE 6/10"), &sheet));
        QCOMPARE(sheet, 1);
        QVERIFY(findText(r, QStringLiteral("NO NASAL FLARING"), &sheet));
        QCOMPARE(sheet, 1);
        QVERIFY(findText(r, QStringLiteral("G2P1 PREGNANCY UTERINE 39 WEEKS"), &sheet)); // admitting diagnosis
        QCOMPARE(countText(r, QStringLiteral("F-ER-16.00")), 1);
        // The marks: fever on page 1, pale conjunctivae on page 2.
        auto checked = [&](int page, const QString &name) {
            const report::Item *m = named(r.pages[page], name);
            return m && m->kind == report::Item::Mark && m->checked;
        };
        // FEVER is "Y" in the CF4 row; COUGH was never set.
        QVERIFY(checked(0, QStringLiteral("markFEVER")));
        QVERIFY(!checked(0, QStringLiteral("markCOUGH")));
        QVERIFY(checked(1, QStringLiteral("markHEENTPALEPCR")));
    }

    // kiv --print ds|ob|medabs|pcr writes each document as PDF.
    void commandLine_data()
    {
        // Each key is passed to --print; the listed strings must appear in the PDF's extracted
        // text.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ds") << "ds" << QStringList{"DELA CRUZ", "ONSET OF LABOR 6 HOURS", "Page 1 of 1", "DISCHARGE SUMMARY"};
        QTest::newRow("ob") << "ob" << QStringList{"NSD", "110/70", "OB HISTORY AND PHYSICAL EXAMINATION"};
        QTest::newRow("medabs") << "medabs" << QStringList{"MEDICAL ABSTRACT", "FOLLOW UP AFTER ONE WEEK", kHospital};
        QTest::newRow("pcr") << "pcr" << QStringList{"HYPERTENSION (MOTHER)", "PAIN SCORE 6/10", "F-ER-16.00"};
    }
    void commandLine()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        // The PDF text is read with pdftotext, so the test is skipped where that tool is absent.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir work;
        QFile config(work.filePath(QStringLiteral("config.txt")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The test database's config text is written as config.txt in the working directory the
        // executable starts in.
        config.write(t->configText().toUtf8());
        config.close();
        const QString pdf = work.filePath(key + QStringLiteral(".pdf"));
        QProcess p;
        p.setWorkingDirectory(work.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the executable run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KIV_EXECUTABLE), {"--print", key, "--admission", QString::number(adm), "--pdf", pdf});
        // Waits up to two minutes; a timeout or a non-zero exit fails the row, and stderr is shown
        // on failure.
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        QProcess text;
        // "-layout" keeps the page arrangement and "-" sends the text to standard output.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &e : expected)
            QVERIFY2(out.contains(e), qPrintable(e));
    }
};

// Creates the application and runs every private slot as a test, with init and cleanup around
// each.
QTEST_MAIN(TestCompanionPrint)
#include "tst_companionprint.moc"
