// The report engine: templates, layout into sheets, painting, PDF and the preview window.
#include "preview.h"
#include "report.h"

#include <QAction>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace kiv::report;

namespace {

// Inline JSON written with single quotes (no double quotes inside the test's literals).
QByteArray j(const char *text)
{
    // Swaps every single quote for a double quote, so a literal passed through here cannot hold an
    // apostrophe in its text.
    return QByteArray(text).replace('\'', '"');
}

// Returns null when the JSON is rejected and prints the parser's error, so a failing QVERIFY(tpl)
// shows why.
std::unique_ptr<Template> parse(const QByteArray &json)
{
    QString error;
    auto tpl = Template::fromJson(json, &error);
    if (!tpl)
        qWarning("template error: %s", qPrintable(error));
    return tpl;
}

// A one-page template holding `objects` (JSON list) at fixed positions.
QByteArray pageWith(const QByteArray &objects, const QByteArray &pageKeys = "\"margins\": [12, 15, 10, 10]")
{
    // Wraps objects in a one-page template. The default margins put an object at [4, 5] at (16,
    // 20): the first margin is added to x (4 + 12) and the second to y (5 + 15).
    return "{\"pages\": [{" + pageKeys + ", \"objects\": " + objects + "}]}";
}

QByteArray textObject(const QString &text)
{
    // JSON-encodes the text as a one-element array and strips the brackets, so it gets a correctly
    // quoted and escaped JSON string; the object is always named Memo1 at [4, 5, 50, 6].
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return "[{\"type\": \"text\", \"name\": \"Memo1\", \"rect\": [4, 5, 50, 6], \"text\": " +
           quoted.mid(1, quoted.size() - 2) + "}]";
}

TableSource rows(const QString &field, const QStringList &values)
{
    // A source with one field and one row per value, in the order given.
    TableSource s({field});
    for (const QString &v : values)
        s.addRow({{field, v}});
    return s;
}

// Width of a text in millimetres, measured on its own with a pixel-sized font (1 px = 1/7200 in).
double textWidthMm(const QString &text, const QString &family, double points)
{
    // At 7200 pixels per inch, a point (1/72 in) is 100 pixels, so 8 pt becomes 800 px;
    // multiplying the advance by 25.4 / 7200 turns pixels into millimetres.
    QFont font(fontFamily(family));
    font.setPixelSize(qRound(points * 100));
    return QFontMetricsF(font).horizontalAdvance(text) * 25.4 / 7200;
}

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that does not finish within 20 seconds gives an empty string, and the text checks
    // that follow then fail.
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool isInk(QRgb px)
{
    // Only pixels darker than gray 160 count as ink, so the light anti-aliased fringes around
    // glyphs are ignored.
    return qGray(px) < 160;
}

} // namespace

// Covers templates and their errors, layout into sheets, painting, PDF writing and the preview
// window; every test relies on the fonts registered in initTestCase.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Every width and pixel check below measures with the registered fonts, so nothing can run
    // without them.
    void initTestCase() { QVERIFY(registerFonts()); }

    void fontsMapToTheFreeStandIns()
    {
        // Tahoma and Courier New keep their names, while Arial names map to Liberation families
        // regardless of case.
        QCOMPARE(fontFamily(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
        QCOMPARE(fontFamily(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
        QCOMPARE(fontFamily(QStringLiteral("Arial Narrow")), QStringLiteral("Liberation Sans Narrow"));
        QCOMPARE(fontFamily(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
        // The font database must actually resolve the mapped narrow family, not fall back to some
        // other face.
        QCOMPARE(QFontInfo(QFont(fontFamily(QStringLiteral("Arial Narrow")))).family(),
                 QStringLiteral("Liberation Sans Narrow"));
    }

    // ---------------------------------------------------------------------------------------------
    // Page objects and bindings

    void bindings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fixed text") << "CLAIM FORM 4" << "CLAIM FORM 4";
        // Quoted and bare field names both bind, and names match without regard to case.
        QTest::newRow("quoted field") << "[db_A.\"NAME\"]" << "JUAN";
        QTest::newRow("bare field") << "[db_A.NAME]" << "JUAN";
        QTest::newRow("names without regard to case") << "[DB_a.\"name\"]" << "JUAN";
        QTest::newRow("mixed with fixed text") << "Name: [db_A.\"NAME\"], [db_A.AGE] yrs" << "Name: JUAN, 30 yrs";
        QTest::newRow("the source's current row") << "[db_B.\"NAME\"]" << "SECOND";
        // A missing source, field or row each gives empty text, with the surrounding fixed text
        // kept.
        QTest::newRow("missing source") << "x[db_X.\"NAME\"]y" << "xy";
        QTest::newRow("missing field") << "x[db_A.\"NOPE\"]y" << "xy";
        QTest::newRow("missing row") << "x[db_Empty.\"NAME\"]y" << "xy";
        // With options.today set to 7 March 2024, [DATE] prints month first.
        QTest::newRow("date") << "On [DATE]." << "On 03/07/2024.";
        // "[[" prints a single "[" and stops the bracket from being read as a binding.
        QTest::newRow("doubled bracket") << "[[DATE] and [[x]" << "[DATE] and [x]";
        // literalText makes program-set text print exactly, brackets and all.
        QTest::newRow("literal text set by the program") << literalText("[db_A.NAME] [x") << "[db_A.NAME] [x";
    }

    void bindings()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TableSource a({QStringLiteral("NAME"), QStringLiteral("AGE")});
        // The row's key is the lower-case "name" while the column is declared as NAME, so the row
        // keys must also match without regard to case.
        a.addRow({{QStringLiteral("name"), QStringLiteral("JUAN")}, {QStringLiteral("AGE"), QStringLiteral("30")}});
        TableSource b = rows(QStringLiteral("NAME"), {QStringLiteral("FIRST"), QStringLiteral("SECOND")});
        // Bindings read the source's current row: row 1 of db_B is "SECOND".
        b.setCurrentRow(1);
        TableSource empty({QStringLiteral("NAME")});
        DataSources sources;
        sources.add(QStringLiteral("db_A"), &a);
        sources.add(QStringLiteral("db_B"), &b);
        sources.add(QStringLiteral("db_Empty"), &empty);

        // text set by the program after loading goes through the same layout
        auto tpl = parse(pageWith(textObject(QStringLiteral("placeholder"))));
        QVERIFY(tpl);
        // The object is found by a differently cased name and its text replaced after parsing;
        // layout must still resolve bindings in it.
        tpl->findObject(QStringLiteral("memo1"))->text = text;
        LayoutOptions options;
        options.today = QDate(2024, 3, 7);
        const Report report = layout(*tpl, sources, options);
        QCOMPARE(report.pages.size(), 1);
        const auto items = report.pages[0].find(QStringLiteral("MEMO1"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->text, expected);
        // Text this short lays out as a single line.
        QCOMPARE(items[0]->lines, expected.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(items[0]->rect, QRectF(16, 20, 50, 6)); // margins added
    }

    void marks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        // Only an upper-case "P" checks a mark; every other value, empty included, leaves it
        // clear.
        QTest::newRow("P") << "P" << true;
        QTest::newRow("other letter") << "X" << false;
        QTest::newRow("lower-case p") << "p" << false;
        QTest::newRow("empty") << "" << false;
    }

    void marks()
    {
        QFETCH(QString, value);
        QFETCH(bool, checked);
        TableSource m = rows(QStringLiteral("SEXM"), {value});
        DataSources sources;
        sources.add(QStringLiteral("db_Patient"), &m);
        auto tpl = parse(pageWith(j(R"([
            {'type': 'mark', 'name': 'Mark1', 'rect': [150, 80, 3, 4], 'field': 'db_Patient.SEXM'},
            {'type': 'mark', 'name': 'Mark2', 'rect': [160, 80, 3, 4], 'field': 'db_Patient.NOFIELD'}])")));
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        const auto mark = report.pages[0].find(QStringLiteral("Mark1"));
        QCOMPARE(mark.size(), 1);
        QCOMPARE(mark[0]->kind, Item::Mark);
        QCOMPARE(mark[0]->checked, checked);
        // The mark's rect moves by the margins: 150 + 12 = 162 and 80 + 15 = 95.
        QCOMPARE(mark[0]->rect, QRectF(162, 95, 3, 4));
        // A mark bound to a field its source lacks is laid out unchecked.
        QCOMPARE(report.pages[0].find(QStringLiteral("Mark2")).value(0)->checked, false);
    }

    // ---------------------------------------------------------------------------------------------
    // Bands

    void dataBandRepeatsPerRowAndMovesItsAliases()
    {
        TableSource orders = rows(QStringLiteral("X"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Row 2 ('c') is current, so objects outside the data band read 'c'.
        orders.setCurrentRow(2);
        TableSource other = rows(QStringLiteral("Y"), {QStringLiteral("o0"), QStringLiteral("o1")});
        other.setCurrentRow(1);
        TableSource empty({QStringLiteral("Z")});
        DataSources sources;
        sources.add(QStringLiteral("db_DocOrder"), &orders);
        // Both names refer to one source object, so walking db_DocOrder also moves what
        // db_DocOrderCont reads.
        sources.add(QStringLiteral("db_DocOrderCont"), &orders); // the same rows under a second name
        sources.add(QStringLiteral("db_Other"), &other);
        sources.add(QStringLiteral("db_Empty"), &empty);
        auto tpl = parse(j(R"({'pages': [{'margins': 10, 'bands': [
            {'type': 'title', 'name': 'Head', 'height': 6, 'objects': [
                {'type': 'text', 'name': 'H', 'rect': [0, 0, 50, 6], 'text': '[db_DocOrderCont.X]'}]},
            {'type': 'masterData', 'name': 'Rows', 'height': 5, 'source': 'db_DocOrder', 'objects': [
                {'type': 'text', 'name': 'X', 'rect': [0, 0, 40, 5], 'text': '[db_DocOrderCont.X]'},
                {'type': 'text', 'name': 'Y', 'rect': [40, 0, 40, 5], 'text': '[db_Other.Y]'}]},
            {'type': 'detailData', 'name': 'NoRows', 'height': 5, 'source': 'db_Empty', 'objects': [
                {'type': 'text', 'name': 'Z', 'rect': [0, 0, 10, 5], 'text': 'z'}]},
            {'type': 'detailData', 'name': 'NoSource', 'height': 5, 'source': 'db_Nowhere', 'objects': [
                {'type': 'text', 'name': 'Z', 'rect': [0, 0, 10, 5], 'text': 'z'}]},
            {'type': 'title', 'name': 'Tail', 'height': 5, 'objects': [
                {'type': 'text', 'name': 'T', 'rect': [0, 0, 10, 5], 'text': 'end'}]}]}]})"));
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        QCOMPARE(report.pages.size(), 1);
        const LaidOutPage &page = report.pages[0];

        // The title band is laid out before the data band walks the rows, so it still sees the
        // current row 'c'.
        QCOMPARE(page.find(QStringLiteral("H")).value(0)->text, QStringLiteral("c")); // outside: current row
        const auto xs = page.find(QStringLiteral("X"));
        const auto ys = page.find(QStringLiteral("Y"));
        QCOMPARE(xs.size(), 3);
        QCOMPARE(ys.size(), 3);
        const QStringList expected{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(xs[i]->text, expected[i]);
            QCOMPARE(xs[i]->row, i);
            QCOMPARE(xs[i]->band, QStringLiteral("Rows"));
            // Rows start at 16 (margin 10 plus the 6 mm title) and step by the band height of 5:
            // 16, 21, 26.
            QCOMPARE(xs[i]->rect, QRectF(10, 16 + 5 * i, 40, 5));
            // db_Other is not the band's source, so every copy reads its current row 1.
            QCOMPARE(ys[i]->text, QStringLiteral("o1")); // another source keeps its current row
        }
        // Neither a data band over an empty source nor one over an unknown source produces any
        // item.
        QVERIFY(page.find(QStringLiteral("Z")).isEmpty());
        // Tail follows directly after the rows, at 16 + 3 × 5 = 31: the two empty data bands take
        // no height.
        QCOMPARE(page.find(QStringLiteral("T")).value(0)->rect.top(), 31.0);
    }

    void growAndBandMax()
    {
        // G grows with its lines; M and V stretch to the band's final height; F keeps its fixed 4
        // mm; S may grow but has one line; B2 holds G2 with extra line spacing and a long wrapping
        // text W.
        auto tpl = parse(j(R"({'pages': [{'margins': 10, 'bands': [
            {'type': 'masterData', 'name': 'B1', 'height': 6, 'objects': [
                {'type': 'text', 'name': 'G', 'rect': [0, 1, 40, 5], 'text': 'one\ntwo\nthree', 'stretch': 'grow', 'wrap': true},
                {'type': 'text', 'name': 'M', 'rect': [40, 0, 20, 4], 'text': 'm', 'stretch': 'bandMax'},
                {'type': 'line', 'name': 'V', 'rect': [60, 0, 0, 4], 'stretch': 'bandMax'},
                {'type': 'text', 'name': 'F', 'rect': [60, 0, 20, 4], 'text': 'one\ntwo\nthree'},
                {'type': 'text', 'name': 'S', 'rect': [80, 0, 20, 5], 'text': 's', 'stretch': 'grow'}]},
            {'type': 'title', 'name': 'B2', 'height': 5, 'objects': [
                {'type': 'text', 'name': 'G2', 'rect': [0, 0, 40, 5], 'text': 'one\ntwo\nthree', 'stretch': 'grow', 'lineSpacing': 1.5},
                {'type': 'text', 'name': 'W', 'rect': [50, 0, 30, 5], 'wrap': true, 'stretch': 'grow',
                 'text': 'The quick brown fox jumps over the lazy dog and runs far away into the woods'}]}]}]})"));
        QVERIFY(tpl);
        const Report report = layout(*tpl, DataSources());
        const LaidOutPage &page = report.pages[0];
        const Item *g = page.find(QStringLiteral("G")).value(0);
        const Item *m = page.find(QStringLiteral("M")).value(0);
        const Item *v = page.find(QStringLiteral("V")).value(0);
        const Item *f = page.find(QStringLiteral("F")).value(0);
        const Item *s = page.find(QStringLiteral("S")).value(0);
        const Item *g2 = page.find(QStringLiteral("G2")).value(0);
        QVERIFY(g && m && v && f && s && g2);

        QCOMPARE(g->lines.size(), 3);
        QVERIFY2(g->rect.height() > 8, qPrintable(QString::number(g->rect.height()))); // three lines of 8 pt
        // The band grew to G's height, and every bandMax object ends where G ends.
        QCOMPARE(m->rect.bottom(), g->rect.bottom()); // to the band's height
        QCOMPARE(v->rect.bottom(), g->rect.bottom());
        QCOMPARE(f->rect.height(), 4.0);              // fixed keeps its height and the lines it holds
        // The fixed box holds only the first line, and it ends in an ellipsis (U+2026).
        QCOMPARE(f->lines, QStringList{QStringLiteral("one") + QChar(0x2026)});
        QVERIFY(report.cuts.isEmpty()); // a fixed caption is the template's own: not an entry to tell
        QCOMPARE(s->rect.height(), 5.0);              // never below the design height
        QCOMPARE(g2->rect.top(), g->rect.bottom());   // the next band follows the grown one
        // Three lines have two gaps between them, so a lineSpacing of 1.5 adds 3 mm to a height
        // that is otherwise the same as G's.
        QVERIFY(qFuzzyCompare(g2->rect.height(), g->rect.height() + 2 * 1.5)); // two gaps of 1.5 mm

        // word wrap: every line fits, no word is lost, and no line could have taken the next word
        const Item *w = page.find(QStringLiteral("W")).value(0);
        QVERIFY(w->lines.size() > 2);
        // Joining the lines with single spaces gives back the whole text, so wrapping breaks only
        // at spaces and drops no word.
        QCOMPARE(w->lines.join(QLatin1Char(' ')), w->text);
        // The width available for text is the box's 30 mm less the padding on both sides.
        const double room = 30 - 2 * kTextPaddingX;
        for (int i = 0; i < w->lines.size(); ++i) {
            QVERIFY2(textWidthMm(w->lines[i], QStringLiteral("Tahoma"), 8) <= room + 1e-6, qPrintable(w->lines[i]));
            // Every line but the last is flagged as ending in a wrap.
            QCOMPARE(w->lineWrapped[i], i + 1 < w->lines.size());
            if (i + 1 < w->lines.size()) {
                // Greedy filling: the line plus a space plus the next line's first word must
                // overflow the room, otherwise that word should have stayed on this line.
                const QString longer = w->lines[i] + QLatin1Char(' ') + w->lines[i + 1].section(QLatin1Char(' '), 0, 0);
                QVERIFY2(textWidthMm(longer, QStringLiteral("Tahoma"), 8) > room, qPrintable(longer));
            }
        }
        QVERIFY(w->rect.height() > 5);
    }

    // Layout shapes a text that comes again once; each box still breaks it as it would alone.
    void repeatedTextBreaksAsAlone()
    {
        const QString text = QStringLiteral("CEFTRIAXONE 2 G IV ONCE A DAY; MONITOR VITAL SIGNS EVERY 4 HOURS AND RECORD");
        TableSource r = rows(QStringLiteral("T"), {text, text, text});
        DataSources sources;
        sources.add(QStringLiteral("db_R"), &r);
        // Narrow and Wide differ only in width, Whole does not wrap, Bold changes the font, and
        // Fits is wide enough for the whole text.
        const QList<QPair<QString, QByteArray>> boxes = {
            {QStringLiteral("Narrow"), j("'rect': [0, 0, 30, 5], 'wrap': true")},
            {QStringLiteral("Wide"), j("'rect': [30, 0, 70, 5], 'wrap': true")},
            {QStringLiteral("Whole"), j("'rect': [100, 0, 20, 5]")},
            {QStringLiteral("Bold"), j("'rect': [120, 0, 30, 5], 'wrap': true, 'font': {'bold': true, 'size': 10}")},
            {QStringLiteral("Fits"), j("'rect': [0, 0, 190, 5], 'wrap': true")},
        };
        // Builds one growing text object. The content is pasted in unescaped, which works because
        // neither the binding nor the sample text holds a quote.
        auto object = [](const QString &name, const QByteArray &keys, const QString &content) {
            return "{\"type\": \"text\", \"name\": \"" + name.toUtf8() + "\", \"text\": \"" + content.toUtf8() +
                   "\", \"stretch\": \"grow\", " + keys + "}";
        };
        QByteArrayList first, second;
        for (const auto &[name, keys] : boxes)
            (name == QLatin1String("Fits") ? second : first).append(object(name, keys, QStringLiteral("[db_R.T]")));
        auto together = parse("{\"pages\": [{\"margins\": 10, \"bands\": ["
                              "{\"type\": \"masterData\", \"height\": 5, \"source\": \"db_R\", \"objects\": [" +
                              first.join(", ") + "]}, {\"type\": \"masterData\", \"height\": 5, \"source\": \"db_R\", "
                              "\"objects\": [" + second.join(", ") + "]}]}]}");
        QVERIFY(together);
        const Report report = layout(*together, sources);
        QCOMPARE(report.pages.size(), 1);

        QHash<QString, QStringList> lines;
        for (const auto &[name, keys] : boxes) {
            // Each box on its own page, holding the literal text instead of a binding, gives the
            // reference breaking.
            auto alone = parse(pageWith("[" + object(name, keys, text) + "]", "\"margins\": 10"));
            QVERIFY(alone);
            const Report aloneReport = layout(*alone, DataSources());
            const Item *single = aloneReport.pages[0].find(name).value(0);
            QVERIFY(single);
            const auto repeated = report.pages[0].find(name);
            QCOMPARE(repeated.size(), 3);
            for (const Item *item : repeated) {
                QCOMPARE(item->lines, single->lines);
                QCOMPARE(item->lineWrapped, single->lineWrapped);
                QCOMPARE(item->rect.height(), single->rect.height());
            }
            lines.insert(name, single->lines);
        }
        // Narrower boxes need more lines, the 70 mm box needs exactly two, and bold 10 pt in 30 mm
        // needs more than plain text in the same width.
        QVERIFY(lines[QStringLiteral("Narrow")].size() > lines[QStringLiteral("Wide")].size());
        QCOMPARE(lines[QStringLiteral("Wide")].size(), 2);
        QVERIFY(lines[QStringLiteral("Bold")].size() > lines[QStringLiteral("Narrow")].size());
        // Without wrap, the whole text stays on one line.
        QCOMPARE(lines[QStringLiteral("Whole")], QStringList{text});
        QCOMPARE(lines[QStringLiteral("Fits")], QStringList{text});
    }

    void bandFlowsToNewSheetWithFooters()
    {
        TableSource r = rows(QStringLiteral("N"), {QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2"), QStringLiteral("r3")});
        DataSources sources;
        sources.add(QStringLiteral("db_R"), &r);
        auto tpl = parse(j(R"({'pages': [{'paper': [100, 60], 'margins': 10, 'background': 'bg',
            'objects': [{'type': 'text', 'name': 'Fixed', 'rect': [0, 0, 10, 5], 'text': 'fixed'}],
            'bands': [
            {'type': 'pageFooter', 'name': 'Foot', 'height': 5, 'objects': [
                {'type': 'text', 'name': 'Foot', 'rect': [0, 0, 80, 5], 'text': 'footer'}]},
            {'type': 'title', 'name': 'Head', 'height': 10, 'objects': [
                {'type': 'text', 'name': 'Head', 'rect': [0, 0, 80, 10], 'text': 'head'}]},
            {'type': 'masterData', 'name': 'Rows', 'height': 10, 'source': 'db_R', 'objects': [
                {'type': 'text', 'name': 'Row', 'rect': [0, 0, 80, 10], 'text': '[db_R.N]'}]},
            {'type': 'title', 'name': 'Tail', 'height': 5, 'objects': [
                {'type': 'text', 'name': 'Tail', 'rect': [0, 0, 80, 5], 'text': 'tail'}]}]}]})"));
        QVERIFY(tpl);
        LayoutOptions options;
        // Template image names are turned into paths by this callback; the background item is
        // expected to carry the path it returns.
        options.resolveImage = [](const QString &name) { return QStringLiteral("/forms/%1.svg").arg(name); };
        const Report report = layout(*tpl, sources, options);
        QCOMPARE(report.pages.size(), 2);

        // sheet 1: 10..50 printable, footer 45..50: head 10..20, rows 20..40; row 2 would end at 50
        const LaidOutPage &one = report.pages[0];
        QCOMPARE(one.items.first().kind, Item::Background);
        QCOMPARE(one.items.first().imagePath, QStringLiteral("/forms/bg.svg"));
        // The background covers the printable area: with 10 mm margins on 100 × 60 paper that is
        // 80 × 40 starting at (10, 10).
        QCOMPARE(one.items.first().rect, QRectF(10, 10, 80, 40));
        QCOMPARE(one.find(QStringLiteral("Fixed")).size(), 1);
        QCOMPARE(one.find(QStringLiteral("Head")).value(0)->rect.top(), 10.0);
        auto rowsOnOne = one.find(QStringLiteral("Row"));
        QCOMPARE(rowsOnOne.size(), 2);
        QCOMPARE(rowsOnOne[1]->text, QStringLiteral("r1"));
        // Rows r0 and r1 sit at 20 and 30; r1 ends at 40, and r2 would end at 50, past the
        // footer's top at 45.
        QCOMPARE(rowsOnOne[1]->rect.top(), 30.0);

        // sheet 2: same paper, no background or fixed objects; the rest moved along
        const LaidOutPage &two = report.pages[1];
        QCOMPARE(two.paper, QSizeF(100, 60));
        // A continuation sheet still points back to template page 0 and keeps its paper size.
        QCOMPARE(two.templatePage, 0);
        for (const Item &item : two.items)
            QVERIFY(item.kind != Item::Background);
        QVERIFY(two.find(QStringLiteral("Fixed")).isEmpty());
        auto rowsOnTwo = two.find(QStringLiteral("Row"));
        QCOMPARE(rowsOnTwo.size(), 2);
        QCOMPARE(rowsOnTwo[0]->text, QStringLiteral("r2"));
        // The remaining rows restart at the top margin (10, 20), and Tail follows them at 30.
        QCOMPARE(rowsOnTwo[0]->rect.top(), 10.0);
        QCOMPARE(rowsOnTwo[1]->rect.top(), 20.0);
        QCOMPARE(two.find(QStringLiteral("Tail")).value(0)->rect.top(), 30.0);

        for (const LaidOutPage &sheet : report.pages) {
            const auto foot = sheet.find(QStringLiteral("Foot"));
            QCOMPARE(foot.size(), 1);
            // The footer sits at the foot of the printable area on every sheet: 50 − 5 = 45.
            QCOMPARE(foot[0]->rect, QRectF(10, 45, 80, 5));
        }
    }

    // A band taller than the space left breaks between the lines of its text: every line prints
    // once, in order, on two or three sheets; its framed box and rule are drawn on every part; nothing
    // stands below the printable area.
    void bandSplitsBetweenLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("sheets");
        QTest::newRow("two sheets") << 12 << 2;
        QTest::newRow("three sheets") << 30 << 3;
    }
    void bandSplitsBetweenLines()
    {
        QFETCH(int, lines);
        QFETCH(int, sheets);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("line %1").arg(i);
        // The whole multi-line text is one field value in a single row.
        TableSource t = rows(QStringLiteral("T"), {text.join(QLatin1Char('\n'))});
        DataSources sources;
        sources.add(QStringLiteral("db_T"), &t);
        auto tpl = parse(j(R"({'pages': [{'paper': [100, 60], 'margins': 10, 'bands': [
            {'type': 'title', 'name': 'A', 'height': 10, 'objects': [{'type': 'text', 'name': 'A', 'rect': [0, 0, 10, 10], 'text': 'a'}]},
            {'type': 'title', 'name': 'Big', 'height': 6, 'objects': [
                {'type': 'text', 'name': 'Cap', 'rect': [0, 0, 20, 3], 'text': 'cap', 'font': {'size': 6}},
                {'type': 'text', 'name': 'Body', 'rect': [20, 0, 60, 6], 'text': '[db_T.T]', 'stretch': 'grow', 'frame': 'ltrb'},
                {'type': 'line', 'name': 'Rule', 'rect': [80, 0, 0, 6], 'stretch': 'bandMax'}]},
            {'type': 'title', 'name': 'C', 'height': 5, 'objects': [{'type': 'text', 'name': 'C', 'rect': [0, 0, 10, 5], 'text': 'c'}]}]}]})"));
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        QCOMPARE(report.pages.size(), sheets);
        QStringList printed;
        for (const LaidOutPage &sheet : report.pages) {
            const auto body = sheet.find(QStringLiteral("Body"));
            QCOMPARE(body.size(), 1);
            QVERIFY(!body[0]->lines.isEmpty());
            printed += body[0]->lines;
            QCOMPARE(body[0]->frame, QStringLiteral("ltrb"));
            QCOMPARE(sheet.find(QStringLiteral("Rule")).size(), 1);
            for (const Item &item : sheet.items)
                QVERIFY2(qMax(item.rect.top(), item.rect.bottom()) <= 50 + 1e-6, qPrintable(item.objectName));
            // Each part shows all the lines it was given, so splitting never counts as a cut text.
            QVERIFY(!isTextCut(*body[0]));
        }
        // The parts, read in sheet order, give every line exactly once.
        QCOMPARE(printed, text);
        // The caption prints on the first part of the band.
        QCOMPARE(report.pages[0].find(QStringLiteral("Cap")).size(), 1);
        // Band C starts below the band's last part, never beside it.
        QVERIFY(report.pages.last().find(QStringLiteral("C")).value(0)->rect.top() >
                report.pages.last().find(QStringLiteral("Body")).value(0)->rect.bottom() - 1e-6);
        QVERIFY(report.cuts.isEmpty());
    }

    // A band kept whole moves to the next sheet instead of breaking; a heading kept with the next
    // band never ends a sheet; a heading without it may.
    void keepWholeAndKeepWithNext_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("above");     // the height of the band above the heading
        QTest::addColumn<int>("headSheet");
        QTest::addColumn<int>("bodyParts");
        QTest::addColumn<bool>("bodyWithHead");
        QTest::newRow("breaks") << QString() << 28 << 0 << 2 << true;
        QTest::newRow("body kept whole") << QStringLiteral("'keepWhole': true") << 28 << 0 << 1 << false;
        QTest::newRow("heading alone at the foot") << QString() << 34 << 0 << 1 << false;
        QTest::newRow("heading kept with it") << QStringLiteral("'keepWithNext': true") << 34 << 1 << 1 << true;
    }
    void keepWholeAndKeepWithNext()
    {
        QFETCH(QString, keys);
        QFETCH(int, above);
        QFETCH(int, headSheet);
        QFETCH(int, bodyParts);
        QFETCH(bool, bodyWithHead);
        const QString body = QStringLiteral("x\n").repeated(10).trimmed();
        // ABOVE, HEADKEYS, BODYKEYS and BODY are placeholders filled in below, and quotes are
        // swapped after the substitutions.
        QString json = QStringLiteral(R"({'pages': [{'paper': [100, 60], 'margins': 10, 'bands': [
            {'type': 'title', 'name': 'A', 'height': ABOVE, 'objects': []},
            {'type': 'title', 'name': 'Head', 'height': 5, HEADKEYS 'objects': [{'type': 'text', 'name': 'Head', 'rect': [0, 0, 20, 5], 'text': 'heading'}]},
            {'type': 'title', 'name': 'Body', 'height': 5, BODYKEYS 'objects': [
                {'type': 'text', 'name': 'Body', 'rect': [0, 0, 60, 5], 'text': 'BODY', 'stretch': 'grow'}]}]}]})");
        // The printable height is 40 mm (60 − 2 × 10). An ABOVE of 28 leaves 7 mm below the 5 mm
        // heading; 34 leaves 1 mm, too little for any body line.
        json.replace(QLatin1String("ABOVE"), QString::number(above));
        // keepWithNext goes on the heading band only, keepWhole on the body band only; the
        // trailing comma lets the key sit before 'objects'.
        json.replace(QLatin1String("HEADKEYS"), keys.startsWith(QLatin1String("'keepWithNext")) ? keys + QLatin1Char(',') : QString());
        json.replace(QLatin1String("BODYKEYS"), keys.startsWith(QLatin1String("'keepWhole")) ? keys + QLatin1Char(',') : QString());
        // BODYKEYS must already be replaced here, otherwise this replacement of BODY would also
        // hit it. Newlines become \n escapes so the JSON string stays on one line.
        json.replace(QLatin1String("BODY"), QString(body).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        // Swapping quotes after the substitutions also converts the single quotes inside keys.
        auto tpl = parse(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8());
        QVERIFY(tpl);
        const Report report = layout(*tpl, DataSources());
        // head ends up as the last sheet holding the heading, parts counts the body's pieces, and
        // bodyFirst is the first sheet that has one.
        int head = -1, parts = 0, bodyFirst = -1;
        QStringList printed;
        for (int i = 0; i < report.pages.size(); ++i) {
            if (!report.pages[i].find(QStringLiteral("Head")).isEmpty())
                head = i;
            for (const Item *b : report.pages[i].find(QStringLiteral("Body"))) {
                ++parts;
                printed += b->lines;
                if (bodyFirst < 0)
                    bodyFirst = i;
            }
        }
        QCOMPARE(head, headSheet);
        QCOMPARE(parts, bodyParts);
        QCOMPARE(bodyFirst == head, bodyWithHead);
        // However the body was placed or split, its ten lines print once each and in order.
        QCOMPARE(printed.join(QLatin1Char('\n')), body);
    }

    // Sheets after the first carry the running header; a data band that continues on a new sheet
    // does so under its column header; [PAGE] and [PAGES] are the real sheet numbers.
    void runningHeaderColumnHeaderAndPageNumbers_data()
    {
        QTest::addColumn<bool>("headerOnFirst");
        QTest::newRow("after the first sheet") << false;
        QTest::newRow("on every sheet") << true;
    }
    void runningHeaderColumnHeaderAndPageNumbers()
    {
        QFETCH(bool, headerOnFirst);
        QStringList values;
        // 14 rows of 5 mm make three sheets of the banded page, after the cover sheet.
        for (int i = 0; i < 14; ++i)
            values << QStringLiteral("row %1").arg(i);
        TableSource r = rows(QStringLiteral("N"), values);
        DataSources sources;
        sources.add(QStringLiteral("db_R"), &r);
        QByteArray json = j(R"({'pages': [
            {'paper': [100, 60], 'margins': 10, 'objects': [{'type': 'text', 'name': 'Cover', 'rect': [0, 0, 60, 5], 'text': 'Sheet [PAGE] of [PAGES]'}]},
            {'paper': [100, 60], 'margins': 10, 'bands': [
            {'type': 'pageHeader', 'name': 'Running', 'height': 5, FIRST 'objects': [
                {'type': 'text', 'name': 'Running', 'rect': [0, 0, 80, 5], 'text': 'JUAN - page [PAGE] of [PAGES]'}]},
            {'type': 'pageFooter', 'name': 'Foot', 'height': 5, 'objects': [
                {'type': 'text', 'name': 'Foot', 'rect': [0, 0, 80, 5], 'text': 'Page [PAGE] of [PAGES]'}]},
            {'type': 'title', 'name': 'Title', 'height': 5, 'objects': [{'type': 'text', 'name': 'Title', 'rect': [0, 0, 80, 5], 'text': 'orders'}]},
            {'type': 'columnHeader', 'name': 'Cols', 'height': 5, 'objects': [{'type': 'text', 'name': 'Cols', 'rect': [0, 0, 80, 5], 'text': 'DATE ORDER'}]},
            {'type': 'masterData', 'name': 'Rows', 'height': 5, 'source': 'db_R', 'objects': [
                {'type': 'text', 'name': 'Row', 'rect': [0, 0, 80, 5], 'text': '[db_R.N]'}]}]}]})");
        // firstSheet, when set, also puts the running header on the first sheet of that page.
        json.replace("FIRST", headerOnFirst ? "\"firstSheet\": true," : "");
        auto tpl = parse(json);
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        const int n = int(report.pages.size());
        QCOMPARE(n, 4);
        // [PAGES] counts every sheet of the report, the cover included, so the cover reads "Sheet
        // 1 of 4".
        QCOMPARE(report.pages[0].find(QStringLiteral("Cover")).value(0)->lines, QStringList{QStringLiteral("Sheet 1 of 4")});
        QStringList printed;
        for (int i = 1; i < n; ++i) {
            const LaidOutPage &sheet = report.pages[i];
            const bool first = i == 1;
            const QString number = QStringLiteral("%1 of %2").arg(i + 1).arg(n);
            QCOMPARE(sheet.find(QStringLiteral("Foot")).value(0)->lines, QStringList{QStringLiteral("Page ") + number});
            const auto running = sheet.find(QStringLiteral("Running"));
            // Without firstSheet, the first sheet of the banded page has no running header.
            QCOMPARE(running.size(), (!first || headerOnFirst) ? 1 : 0);
            if (!running.isEmpty()) {
                QCOMPARE(running[0]->lines, QStringList{QStringLiteral("JUAN - page ") + number});
                // The running header sits at the top margin.
                QCOMPARE(running[0]->rect.top(), 10.0);
            }
            // the column header heads every sheet the rows are on, above them
            const auto cols = sheet.find(QStringLiteral("Cols"));
            QStringList names;
            for (const Item &it : sheet.items)
                names << it.objectName + QLatin1Char('@') + QString::number(it.rect.top());
            // The names and tops of all items are printed on failure to show where the sheet's
            // header went.
            QVERIFY2(cols.size() == 1, qPrintable(names.join(' ')));
            for (const Item *row : sheet.find(QStringLiteral("Row"))) {
                // Every row lies below that sheet's column header.
                QVERIFY(row->rect.top() >= cols[0]->rect.bottom() - 1e-6);
                printed << row->text;
            }
        }
        // All 14 rows print once, across the three sheets, in order.
        QCOMPARE(printed, values);
    }

    // A fixed box that may shrink sets its text smaller, down to its floor, before it cuts; a cut
    // keeps whole lines, ends the last one in "…", and is recorded with what was shown.
    void fixedBoxesShrinkThenCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<double>("smallest"); // the size it prints at lies between these
        QTest::addColumn<double>("largest");
        QTest::addColumn<bool>("cut");
        const QString some = QStringLiteral("RIGHT UPPER QUADRANT");
        const QString many = QStringLiteral("ABDOMINAL PAIN RADIATING TO THE BACK ").repeated(12).trimmed();
        // The row data reads: 10 pt shrinks to no less than 7 pt, and a 7 pt design stops at 6 pt.
        QTest::newRow("fits") << QStringLiteral("RUQ") << 10.0 << true << 10.0 << 10.0 << false;
        QTest::newRow("fits smaller") << some << 10.0 << true << 7.0 << 9.75 << false;
        QTest::newRow("cut at the floor") << many << 10.0 << true << 7.0 << 7.0 << true;
        QTest::newRow("floor never below 6 pt") << many << 7.0 << true << 6.0 << 6.0 << true;
        QTest::newRow("no shrinking") << many << 10.0 << false << 10.0 << 10.0 << true;
    }
    void fixedBoxesShrinkThenCut()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(bool, shrink);
        QFETCH(double, smallest);
        QFETCH(double, largest);
        QFETCH(bool, cut);
        TableSource t = rows(QStringLiteral("T"), {text});
        DataSources sources;
        sources.add(QStringLiteral("db_T"), &t);
        QByteArray json = j(R"([{'type': 'text', 'name': 'Site', 'label': 'pain site', 'rect': [0, 0, 34, 11],
            'text': '[db_T.T]', 'wrap': true, 'align': 'center', 'font': {'size': SIZE}, 'shrink': SHRINK}])");
        // SIZE and SHRINK are placeholders in the object's JSON.
        json.replace("SIZE", QByteArray::number(size)).replace("SHRINK", shrink ? "true" : "false");
        // Texts under 25 characters are set on one line by turning wrap off, so only their width
        // decides the size.
        if (text.size() < 25) // one line: no wrap, so width decides
            json.replace("\"wrap\": true", "\"wrap\": false");
        auto tpl = parse(pageWith(json));
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        const Item *site = report.pages[0].find(QStringLiteral("Site")).value(0);
        QVERIFY(site);
        // The printed size must fall between the row's bounds; 1e-9 absorbs floating-point noise.
        QVERIFY2(site->font.size <= largest + 1e-9 && site->font.size >= smallest - 1e-9, qPrintable(QString::number(site->font.size)));
        QVERIFY(!isTextCut(*site));
        // Only a text that had to be cut is recorded, and each such box is recorded once.
        QCOMPARE(report.cuts.size(), cut ? 1 : 0);
        if (!cut) {
            QCOMPARE(site->lines.join(QLatin1Char(' ')), text);
            return;
        }
        const Cut &c = report.cuts.first();
        QCOMPARE(c.object, QStringLiteral("Site"));
        QCOMPARE(c.label, QStringLiteral("pain site"));
        QCOMPARE(c.field, QStringLiteral("db_T.T"));
        // held is the full bound text's length and shown is how much of it printed, which must lie
        // strictly between zero and held.
        QCOMPARE(c.held, int(text.size()));
        QVERIFY(c.shown > 0 && c.shown < c.held);
        QVERIFY(site->lines.last().endsWith(QChar(0x2026)));
        // whole lines: every line but the last is a start of the text as it was broken
        QString shown = site->lines.join(QLatin1Char(' '));
        // Drops the trailing ellipsis, so what remains must be the start of the original text.
        shown.chop(1);
        QVERIFY2(text.startsWith(shown.trimmed()), qPrintable(shown));
    }

    // Tabs print as spaces; the note at the foot of every sheet; the PDF's text holds what the
    // sheet shows of a cut box and nothing more.
    void tabsNoteAndTheTextOfACutBox()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString hidden = QStringLiteral("HIDDENWORD");
        TableSource t({QStringLiteral("T"), QStringLiteral("D")});
        // T has three lines where the 8 mm box holds two, so HIDDENWORD must neither print nor
        // reach the PDF; D holds a tab.
        t.addRow({{QStringLiteral("T"), QStringLiteral("FIRST LINE\nSECOND LINE\n") + hidden},
                  {QStringLiteral("D"), QStringLiteral("AKI\tSTAGE 2")}});
        DataSources sources;
        sources.add(QStringLiteral("db_T"), &t);
        auto tpl = parse(j(R"({'pages': [{'paper': [100, 60], 'margins': 10, 'objects': [
                {'type': 'text', 'name': 'Box', 'rect': [0, 0, 60, 8], 'text': '[db_T.T]'},
                {'type': 'text', 'name': 'Tab', 'rect': [0, 20, 60, 5], 'text': '[db_T.D]'}]},
            {'paper': [100, 60], 'margins': [10, 10, 10, 0], 'objects': [{'type': 'text', 'name': 'Two', 'rect': [0, 0, 60, 5], 'text': 'two'}]}]})"));
        QVERIFY(tpl);
        LayoutOptions options;
        options.sheetNote = QStringLiteral("DRAFT - NOT POSTED");
        const Report report = layout(*tpl, sources, options);
        QCOMPARE(report.pages.size(), 2);
        QCOMPARE(report.pages[0].find(QStringLiteral("Tab")).value(0)->lines, QStringList{QStringLiteral("AKI STAGE 2")});
        for (const LaidOutPage &sheet : report.pages) {
            const auto note = sheet.find(QStringLiteral("sheetNote"));
            QCOMPARE(note.size(), 1);
            QVERIFY(note[0]->rect.bottom() <= sheet.paper.height());
            // On the first page the note sits in the bottom margin, below 50; on the second, which
            // has no bottom margin, it stays more than 1 mm above the paper's edge.
            QVERIFY(note[0]->rect.top() >= 50 - 1e-6 || sheet.paper.height() - note[0]->rect.bottom() > 1);
        }
        const Item *box = report.pages[0].find(QStringLiteral("Box")).value(0);
        QCOMPARE(box->lines.size(), 2);
        QCOMPARE(report.cuts.size(), 1);
        // held is 33 ("FIRST LINE", "SECOND LINE", two newlines and HIDDENWORD) and shown is 33 −
        // 10 = 23.
        QCOMPARE(report.cuts[0].shown + hidden.size(), report.cuts[0].held);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.pdf"));
        // writePdf reports success with an empty string and failure with a message.
        QCOMPARE(writePdf(report, path), QString());
        const QString text = runTool(pdftotext, {path, QStringLiteral("-")});
        QVERIFY2(text.contains(QLatin1String("FIRST LINE")), qPrintable(text));
        // Either the whole second line or just its first word may end in the ellipsis, depending
        // on how much of it fits.
        QVERIFY2(text.contains(QStringLiteral("SECOND LINE") + QChar(0x2026)) || text.contains(QStringLiteral("SECOND") + QChar(0x2026)),
                 qPrintable(text));
        QVERIFY2(!text.contains(hidden), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("AKI STAGE 2")), qPrintable(text));
        // The note appears once on each of the two sheets.
        QCOMPARE(text.count(QLatin1String("DRAFT - NOT POSTED")), 2);
    }

    void invisiblePagesPrintNothing()
    {
        auto tpl = parse(j(R"({'pages': [
            {'name': 'P1', 'objects': [{'type': 'text', 'name': 'T', 'text': 'one'}]},
            {'name': 'P2', 'visible': false, 'objects': [{'type': 'text', 'name': 'T', 'text': 'two'}]},
            {'name': 'P3', 'paper': [215.9, 330.2], 'objects': [{'type': 'text', 'name': 'T', 'text': 'three'}]}]})"));
        QVERIFY(tpl);
        // Visibility read from 'visible': false is exposed per page index.
        QVERIFY(!tpl->isPageVisible(1));
        Report report = layout(*tpl, DataSources());
        QCOMPARE(report.pages.size(), 2);
        QCOMPARE(report.pages[0].templatePage, 0);
        // The hidden page is skipped; sheets keep the index of the template page they come from,
        // and that page's paper size.
        QCOMPARE(report.pages[1].templatePage, 2);
        QCOMPARE(report.pages[1].paper, QSizeF(215.9, 330.2));
        // Item lookup on a laid-out page also ignores case.
        QCOMPARE(report.pages[1].find(QStringLiteral("t")).value(0)->text, QStringLiteral("three"));

        tpl->setPageVisible(0, false);
        // Visibility changed after loading takes effect on the next layout.
        tpl->setPageVisible(1, true);
        report = layout(*tpl, DataSources());
        QCOMPARE(report.pages.size(), 2);
        QCOMPARE(report.pages[0].templatePage, 1);
        QCOMPARE(report.pages[0].find(QStringLiteral("T")).value(0)->text, QStringLiteral("two"));
    }

    void findObjectIgnoresCase()
    {
        auto tpl = parse(j(R"({'pages': [
            {'objects': [{'type': 'text', 'name': 'Memo24', 'text': 'Page 1 of 1'}]},
            {'bands': [{'type': 'title', 'objects': [{'type': 'text', 'name': 'Memo16', 'text': 'x'}]}]}]})"));
        QVERIFY(tpl);
        QVERIFY(tpl->findObject(QStringLiteral("MEMO24")));
        // Names match whole, not by prefix: "Memo2" does not find Memo24.
        QVERIFY(!tpl->findObject(QStringLiteral("Memo2")));
        const Template copy = *tpl;
        // Objects inside bands are found as well as a page's fixed objects.
        TemplateObject *memo = tpl->findObject(QStringLiteral("memo16"));
        QVERIFY(memo);
        QCOMPARE(memo->text, QStringLiteral("x"));
        memo->text = QStringLiteral("(see page 2)");
        // Copying a Template copies its objects, so editing one leaves the other as it was.
        QCOMPARE(copy.findObject(QStringLiteral("Memo16"))->text, QStringLiteral("x")); // copies stay apart
        const Report report = layout(*tpl, DataSources());
        QCOMPARE(report.pages[1].find(QStringLiteral("Memo16")).value(0)->text, QStringLiteral("(see page 2)"));
    }

    // ---------------------------------------------------------------------------------------------
    // Template files

    void loadDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frp_Sample.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(j(R"({'defaults': {'font': {'family': 'Arial', 'size': 9}, 'align': 'right', 'lineWidth': 0.5},
            'pages': [{'margins': 5, 'objects': [
                {'type': 'text', 'name': 'A'},
                {'type': 'text', 'name': 'B', 'font': {'size': 12, 'bold': true}, 'align': 'center'}]}]})"));
        f.close();
        QString error;
        auto tpl = Template::load(path, &error);
        QVERIFY2(tpl, qPrintable(error));
        // The template's name is the file name without its extension.
        QCOMPARE(tpl->name, QStringLiteral("frp_Sample"));
        const TemplatePage &page = tpl->pages[0];
        QCOMPARE(page.name, QStringLiteral("Page1"));
        // A page without its own paper or name gets Page1 and 215.9 × 279.4 mm.
        QCOMPARE(page.paper, QSizeF(215.9, 279.4));
        // 5 mm margins on every side: 215.9 − 10 = 205.9 and 279.4 − 10 = 269.4.
        QCOMPARE(page.printableArea(), QRectF(5, 5, 205.9, 269.4));
        const TemplateObject *a = tpl->findObject(QStringLiteral("A"));
        QCOMPARE(a->font.family, QStringLiteral("Arial"));
        QCOMPARE(a->font.size, 9.0);
        QCOMPARE(a->align, HAlign::Right);
        QCOMPARE(a->valign, VAlign::Top);
        QCOMPARE(a->lineWidth, 0.5);
        // Keys that neither the object nor the defaults give take their built-in values: top
        // alignment and fixed height.
        QCOMPARE(a->stretch, Stretch::Fixed);
        const TemplateObject *b = tpl->findObject(QStringLiteral("B"));
        QCOMPARE(b->font.family, QStringLiteral("Arial")); // a font key changes only what it names
        QCOMPARE(b->font.size, 12.0);
        QVERIFY(b->font.bold);
        QCOMPARE(b->align, HAlign::Center);

        QVERIFY(!Template::load(dir.filePath(QStringLiteral("missing.json")), &error));
        // A missing file is reported with its name in the error.
        QVERIFY2(error.contains(QStringLiteral("missing.json")), qPrintable(error));
    }

    void loadErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("expected");
        // Wrap one object in a page named P1, either directly or inside a title band named B1, so
        // the error must name that place.
        const auto obj = [](const QByteArray &o) {
            return "{\"pages\": [{\"name\": \"P1\", \"objects\": [" + o + "]}]}";
        };
        const auto bandObj = [](const QByteArray &o) {
            return "{\"pages\": [{\"name\": \"P1\", \"bands\": [{\"type\": \"title\", \"name\": \"B1\", \"objects\": [" + o + "]}]}]}";
        };
        QTest::newRow("not JSON") << QByteArray("{\"pages\": [\n  {\"name\": }]}") << QStringList{"line 2"};
        QTest::newRow("unknown template key") << QByteArray(j(R"({'pages': [], 'pagez': 1})")) << QStringList{"\"pagez\""};
        QTest::newRow("unknown page key") << QByteArray(j(R"({'pages': [{'name': 'P1', 'margin': 5}]})"))
                                          << QStringList{"page \"P1\"", "\"margin\""};
        QTest::newRow("unknown object key") << obj(j(R"({'type': 'text', 'name': 'Memo1', 'wrp': true})"))
                                            << QStringList{"page \"P1\"", "object \"Memo1\"", "\"wrp\""};
        // A key that is valid only for another object type is refused as unknown for this one.
        QTest::newRow("key of another kind") << obj(j(R"({'type': 'mark', 'name': 'Mark1', 'field': 'a.B', 'wrap': true})"))
                                             << QStringList{"object \"Mark1\"", "\"wrap\""};
        QTest::newRow("bad choice in a band") << bandObj(j(R"({'type': 'text', 'name': 'M', 'align': 'middle'})"))
                                              << QStringList{"band \"B1\"", "object \"M\"", "\"align\"", "\"middle\""};
        // An object without a name is referred to by its position, counted from 1.
        QTest::newRow("no type") << obj(j(R"({'rect': [0, 0, 1, 1]})")) << QStringList{"object 1", "\"type\""};
        QTest::newRow("bad band type") << QByteArray(j(R"({'pages': [{'name': 'P1', 'bands': [{'type': 'header', 'name': 'B'}]}]})"))
                                       << QStringList{"band \"B\"", "\"type\"", "\"header\""};
        // Bindings are checked when the template loads, so a malformed one is refused there
        // instead of printing blank.
        QTest::newRow("broken binding") << obj(j(R"({'type': 'text', 'name': 'M', 'text': 'x [db_A.] y'})"))
                                        << QStringList{"object \"M\"", "\"text\"", "[db_A.]"};
        QTest::newRow("unclosed bracket") << obj(j(R"({'type': 'text', 'name': 'M', 'text': '[db_A.X'})"))
                                          << QStringList{"object \"M\"", "\"text\""};
        QTest::newRow("short rect") << obj(j(R"({'type': 'rect', 'name': 'R', 'rect': [0, 0, 1]})"))
                                    << QStringList{"object \"R\"", "\"rect\""};
        QTest::newRow("bad frame") << obj(j(R"({'type': 'text', 'name': 'M', 'frame': 'lx'})"))
                                   << QStringList{"object \"M\"", "\"frame\""};
        QTest::newRow("mark field") << obj(j(R"({'type': 'mark', 'name': 'K', 'field': 'NOFIELD'})"))
                                    << QStringList{"object \"K\"", "\"field\""};
        QTest::newRow("mark without field") << obj(j(R"({'type': 'mark', 'name': 'K'})"))
                                            << QStringList{"object \"K\"", "\"field\""};
        QTest::newRow("font key") << obj(j(R"({'type': 'text', 'name': 'M', 'font': {'weight': 700}})"))
                                  << QStringList{"object \"M\"", "font", "\"weight\""};
        QTest::newRow("number as text") << obj(j(R"({'type': 'text', 'name': 'M', 'lineSpacing': '1'})"))
                                        << QStringList{"object \"M\"", "\"lineSpacing\""};
        // Growing applies only to text; a line may not grow.
        QTest::newRow("grow on a line") << bandObj(j(R"({'type': 'line', 'name': 'L', 'stretch': 'grow'})"))
                                        << QStringList{"object \"L\"", "\"stretch\""};
        QTest::newRow("source on a title band")
            << QByteArray(j(R"({'pages': [{'name': 'P1', 'bands': [{'type': 'title', 'name': 'B', 'source': 'db_A'}]}]})"))
            << QStringList{"band \"B\"", "\"source\""};
        QTest::newRow("negative margins") << QByteArray(j(R"({'pages': [{'name': 'P1', 'margins': [1, -1, 1, 1]}]})"))
                                          << QStringList{"page \"P1\"", "\"margins\""};
    }

    void loadErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        QString error;
        QVERIFY(!Template::fromJson(json, &error));
        for (const QString &part : expected)
            QVERIFY2(error.contains(part), qPrintable(QStringLiteral("[%1] lacks [%2]").arg(error, part)));
    }

    // ---------------------------------------------------------------------------------------------
    // Output

    void paintKeepsTextInItsBoxes()
    {
        TableSource m = rows(QStringLiteral("V"), {QStringLiteral("P")});
        TableSource blank = rows(QStringLiteral("V"), {QString()});
        DataSources sources;
        sources.add(QStringLiteral("db_M"), &m);
        sources.add(QStringLiteral("db_Blank"), &blank);
        // Left, Center, Right and Justify exercise the alignments and fonts; Clipped is far too
        // long for its box; Ruled draws underlines; On and Off are marks whose bound value is "P"
        // and empty.
        auto tpl = parse(pageWith(j(R"([
            {'type': 'text', 'name': 'Left', 'rect': [0, 0, 40, 6], 'text': 'Left WWW', 'font': {'size': 10}},
            {'type': 'text', 'name': 'Center', 'rect': [0, 10, 40, 6], 'text': 'Centre', 'align': 'center', 'valign': 'center'},
            {'type': 'text', 'name': 'Right', 'rect': [0, 20, 40, 6], 'text': 'Right', 'align': 'right', 'valign': 'bottom', 'font': {'family': 'Arial', 'bold': true}},
            {'type': 'text', 'name': 'Justify', 'rect': [50, 0, 40, 30], 'align': 'justify', 'wrap': true, 'font': {'family': 'Arial Narrow', 'size': 9}, 'text': 'LOREM'},
            {'type': 'text', 'name': 'Clipped', 'rect': [0, 30, 20, 5], 'text': 'WWWWWWWWWWWWWWWWWWWWWWWWW'},
            {'type': 'text', 'name': 'Ruled', 'rect': [0, 40, 40, 12], 'text': 'ruled', 'underlines': true},
            {'type': 'mark', 'name': 'On', 'rect': [50, 40, 4, 4], 'field': 'db_M.V', 'font': {'size': 10}},
            {'type': 'mark', 'name': 'Off', 'rect': [60, 40, 4, 4], 'field': 'db_Blank.V', 'font': {'size': 10}}])")
                                      .replace("LOREM", "Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor"),
                                  "\"paper\": [100, 60], \"margins\": 5"));
        QVERIFY(tpl);
        const Report report = layout(*tpl, sources);
        QCOMPARE(report.pages.size(), 1);
        const LaidOutPage &page = report.pages[0];

        const double dpi = 300;
        // The image matches the paper at 300 dpi: 100 mm gives 1181 px and 60 mm gives 709 px.
        QImage image(qRound(100 / 25.4 * dpi), qRound(60 / 25.4 * dpi), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintPage(painter, page);
        }
        // About 11.8 pixels per millimetre at 300 dpi.
        const double px = dpi / 25.4;
        // Rounds each item's box outward and adds one pixel on every side, so anti-aliased edges
        // still count as inside.
        auto pixelRect = [&](const QRectF &mm) {
            return QRect(QPoint(qFloor(mm.left() * px) - 1, qFloor(mm.top() * px) - 1),
                         QPoint(qCeil(mm.right() * px) + 1, qCeil(mm.bottom() * px) + 1));
        };
        auto inkIn = [&](const QRect &r) {
            int n = 0;
            for (int y = qMax(0, r.top()); y <= qMin(image.height() - 1, r.bottom()); ++y)
                for (int x = qMax(0, r.left()); x <= qMin(image.width() - 1, r.right()); ++x)
                    n += isInk(image.pixel(x, y));
            return n;
        };
        QList<QRect> boxes;
        for (const Item &item : page.items) {
            boxes.append(pixelRect(item.rect));
            // Every text box and every checked mark must put ink inside its own box.
            if (item.kind == Item::Text || item.checked)
                QVERIFY2(inkIn(boxes.last()) > 0, qPrintable(item.objectName));
        }
        // An unchecked mark draws nothing at all.
        QCOMPARE(inkIn(pixelRect(page.find(QStringLiteral("Off")).value(0)->rect)), 0);
        int strays = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isInk(image.pixel(x, y)) &&
                    std::none_of(boxes.cbegin(), boxes.cend(), [&](const QRect &b) { return b.contains(x, y); }))
                    ++strays;
        // No ink may fall outside all the boxes, so overlong text such as Clipped is clipped to
        // its box.
        QCOMPARE(strays, 0);

        // a justified line reaches the right edge of the text
        const Item *just = page.find(QStringLiteral("Justify")).value(0);
        QVERIFY(just->lines.size() >= 3);
        // A justified line should end at the box's right edge less the padding.
        const int right = qRound((just->rect.right() - kTextPaddingX) * px);
        QFont narrow(fontFamily(QStringLiteral("Arial Narrow")));
        // 9 pt at 7200 dpi is 900 px; the line spacing is converted to millimetres the same way as
        // in textWidthMm.
        narrow.setPixelSize(900);
        const double lineHeight = QFontMetricsF(narrow).lineSpacing() * 25.4 / 7200;
        const int y0 = qRound((just->rect.top() + kTextPaddingY) * px); // the first line
        int rightmost = -1;
        for (int y = y0; y < y0 + qRound(lineHeight * px); ++y)
            for (int x = qRound(just->rect.left() * px); x <= qRound(just->rect.right() * px); ++x)
                if (isInk(image.pixel(x, y)))
                    rightmost = qMax(rightmost, x);
        // The first line's rightmost ink must lie within 0.4 mm of that edge.
        QVERIFY2(qAbs(rightmost - right) < 0.4 * px, qPrintable(QString::number(rightmost - right)));
    }

    // Painting draws the lines layout shaped; lines or a font changed after layout are drawn as they
    // are then, not as layout left them.
    void paintFollowsChangesAfterLayout()
    {
        auto tpl = parse(pageWith(j(R"([
            {'type': 'text', 'name': 'Right', 'rect': [0, 0, 80, 8], 'text': 'iii', 'align': 'right', 'font': {'size': 10}},
            {'type': 'text', 'name': 'Size', 'rect': [0, 10, 80, 14], 'text': 'HHH', 'font': {'size': 8}}])"),
                                  "\"paper\": [100, 30], \"margins\": 0"));
        QVERIFY(tpl);
        const Report laidOut = layout(*tpl, DataSources());
        // A copy of the laid-out report; only the copy's lines and font size are changed, and both
        // are painted.
        Report changed = laidOut;
        QList<Item> &items = changed.pages[0].items;
        for (Item &item : items) {
            if (item.objectName == QLatin1String("Right"))
                item.lines = {QStringLiteral("WWWWWWWW")};
            else
                item.font.size = 12;
        }

        const double dpi = 300, px = dpi / 25.4;
        auto paint = [&](const LaidOutPage &page) {
            QImage image(qRound(100 / 25.4 * dpi), qRound(30 / 25.4 * dpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            paintPage(painter, page);
            return image;
        };
        auto inkBox = [&](const QImage &image, double top, double bottom) {
            QRect box;
            for (int y = qRound(top * px); y < qRound(bottom * px); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (isInk(image.pixel(x, y)))
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QImage before = paint(laidOut.pages[0]), after = paint(changed.pages[0]);
        const QRect iii = inkBox(before, 0, 8), www = inkBox(after, 0, 8);
        QFont tahoma(fontFamily(QStringLiteral("Tahoma")));
        // 10 pt at 7200 dpi is 1000 px, matching the 10 pt right-aligned box.
        tahoma.setPixelSize(1000);
        for (const auto &[ink, last] : {std::pair{iii, QLatin1Char('i')}, std::pair{www, QLatin1Char('W')}}) {
            // right-aligned: the last glyph's advance ends at the box's right padding
            const double right = (80 - kTextPaddingX - QFontMetricsF(tahoma).rightBearing(last) * 25.4 / 7200) * px;
            QVERIFY2(qAbs(ink.right() - right) < 0.15 * px, qPrintable(QStringLiteral("%1 %2").arg(ink.right()).arg(right)));
        }
        const double wWidth = textWidthMm(QStringLiteral("WWWWWWWW"), QStringLiteral("Tahoma"), 10) * px;
        // The painted width of the new text must be within 10% of its measured advance, showing it
        // was drawn at the item's font and not clipped.
        QVERIFY2(qAbs(www.width() - wWidth) < 0.1 * wWidth, qPrintable(QStringLiteral("%1 %2").arg(www.width()).arg(wWidth)));
        QVERIFY(iii.width() < www.width() / 4);
        const QRect small = inkBox(before, 10, 24), large = inkBox(after, 10, 24);
        // 12 pt over 8 pt should make the ink 1.5 times taller, within 10%.
        QVERIFY2(qAbs(large.height() - 1.5 * small.height()) < 0.1 * large.height(),
                 qPrintable(QStringLiteral("%1 %2").arg(small.height()).arg(large.height())));
    }

    void svgBackgroundLabelsAreDrawnAsText()
    {
        QTemporaryDir dir;
        const QString svgPath = dir.filePath(QStringLiteral("form.svg"));
        QFile svg(svgPath);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        // The viewBox matches the 100 × 60 mm size, so one SVG unit is one millimetre; the labels
        // use font-family, anchors, a transformed group and a tspan.
        svg.write(j(R"(<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='60mm' viewBox='0 0 100 60'>
            <rect id='box1' x='5' y='5' width='90' height='50' fill='none' stroke='#000' stroke-width='0.3'/>
            <g font-family='Arial' fill='#000'>
              <text x='10' y='15' font-size='4'>Left label</text>
              <text x='50' y='30' font-size='5' font-weight='bold' text-anchor='middle'>Centred label</text>
            </g>
            <g transform='translate(90,42)'><text font-size='3' text-anchor='end' font-family='Tahoma'>Right label</text></g>
            <text x='10' y='50' font-size='3'><tspan>Kept drawn</tspan></text>
            </svg>)"));
        svg.close();
        // backgroundOnSheet draws this page's background into the sheet itself.
        auto tpl = parse(j(R"({'pages': [{'paper': [100, 60], 'margins': 0, 'background': 'form', 'backgroundOnSheet': true}]})"));
        QVERIFY(tpl);
        LayoutOptions options;
        // Every image name resolves to the one SVG written above.
        options.resolveImage = [&](const QString &) { return svgPath; };
        const Report report = layout(*tpl, DataSources(), options);

        // drawn as the SVG renderer itself draws the file
        const double dpi = 200;
        auto blank = [&] {
            QImage image(qRound(100 / 25.4 * dpi), qRound(60 / 25.4 * dpi), QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            return image;
        };
        QImage ours = blank(), reference = blank();
        {
            QPainter painter(&ours);
            paintPage(painter, report.pages[0]);
        }
        {
            QPainter painter(&reference);
            // The reference image is the SVG renderer drawing the file straight onto a same-size
            // image.
            QSvgRenderer(svgPath).render(&painter, QRectF(QPointF(0, 0), QSizeF(reference.size())));
        }
        const double px = dpi / 25.4;
        // Vertical bands in mm around the four labels (baselines at 15, 30, 42 and 50). Columns 6
        // to 94 mm leave out the frame's strokes at x 5 and 95.
        for (const auto &[top, bottom] : {std::pair{10.0, 16.5}, std::pair{25.0, 31.0}, std::pair{39.0, 43.0}, std::pair{47.0, 51.0}}) {
            auto inkBox = [&](const QImage &image) {
                QRect box;
                for (int y = qRound(top * px); y < qRound(bottom * px); ++y)
                    for (int x = qRound(6 * px); x < qRound(94 * px); ++x)
                        if (isInk(image.pixel(x, y)))
                            box |= QRect(x, y, 1, 1);
                return box;
            };
            const QRect a = inkBox(ours), b = inkBox(reference);
            QVERIFY2(!b.isEmpty(), qPrintable(QString::number(top)));
            const QString shown = QStringLiteral("ours %1,%2 %3x%4, reference %5,%6 %7x%8")
                                      .arg(a.x()).arg(a.y()).arg(a.width()).arg(a.height())
                                      .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height());
            // The ink boxes of ours and the reference must agree within 2 px on every side.
            QVERIFY2(qAbs(a.left() - b.left()) <= 2 && qAbs(a.right() - b.right()) <= 2 &&
                         qAbs(a.top() - b.top()) <= 2 && qAbs(a.bottom() - b.bottom()) <= 2,
                     qPrintable(shown));
        }

        // and the labels stay text in a PDF
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        QCOMPARE(writePdf(report, pdf), QString());
        const QString text = runTool(pdftotext, {pdf, QStringLiteral("-")});
        // The three plain text labels must be real text in the PDF; the tspan label is only
        // required to draw.
        for (const char *label : {"Left label", "Centred label", "Right label"})
            QVERIFY2(text.contains(QLatin1String(label)), qPrintable(text));
    }

    void writePdfAndReadItBack()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        TableSource d = rows(QStringLiteral("DRUG"), {QStringLiteral("Paracetamol 500 mg"), QStringLiteral("Cefuroxime 750 mg")});
        DataSources sources;
        sources.add(QStringLiteral("db_Drugs"), &d);
        auto tpl = parse(j(R"({'pages': [
            {'paper': [215.9, 330.2], 'objects': [
                {'type': 'text', 'rect': [0, 0, 100, 6], 'text': 'CLINICAL SUMMARY [DATE]'},
                {'type': 'mark', 'rect': [0, 10, 4, 4], 'field': 'db_Drugs.DRUG', 'frame': 'ltrb'}],
             'bands': [{'type': 'masterData', 'height': 5, 'source': 'db_Drugs', 'objects': [
                {'type': 'text', 'rect': [0, 20, 100, 5], 'text': '[db_Drugs.DRUG]', 'font': {'family': 'Arial'}}]}]},
            {'objects': [{'type': 'text', 'rect': [0, 0, 100, 6], 'text': 'Second sheet', 'font': {'family': 'Arial Narrow'}}]}]})"));
        QVERIFY(tpl);
        LayoutOptions options;
        options.today = QDate(2024, 12, 31);
        const Report report = layout(*tpl, sources, options);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cf4.pdf"));
        // The third argument is the document title that pdfinfo is expected to show.
        QCOMPARE(writePdf(report, path, QStringLiteral("CF4 of JUAN")), QString());
        // Only the PDF remains in the folder, with no temporary files left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cf4.pdf")});

        const QString text = runTool(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        for (const char *expected : {"CLINICAL SUMMARY 12/31/2024", "Paracetamol 500 mg", "Cefuroxime 750 mg", "Second sheet"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));

        const QString info = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                   QStringLiteral("2"), path});
        QVERIFY2(info.contains(QLatin1String("CF4 of JUAN")), qPrintable(info));
        // 215.9 × 330.2 mm is 612 × 936 pt (mm / 25.4 × 72); the second page's default 279.4 mm
        // height gives 792 pt.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +612 x 936 pts"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +612 x 792 pts"))), qPrintable(info));

        // the fonts travel inside the file
        const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
        for (const char *family : {"Tahoma", "LiberationSans", "LiberationSansNarrow"}) {
            // pdffonts prints one line per font; the family's name and a later "yes" on that same
            // line mark it as embedded, since "." does not cross a newline here.
            const QRegularExpression embedded(QStringLiteral("%1\\S*\\s.*\\byes\\b").arg(QLatin1String(family)));
            QVERIFY2(fonts.contains(embedded), qPrintable(fonts));
        }
    }

    // A PDF goes only to a plain file or a new name in a folder that exists and may be written:
    // never through a link, onto a folder, a device, a pipe or a read-only file. Nothing is left
    // behind by a refusal, and what a link points at stays as it was.
    void writePdfRefusesUnsafeTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder missing") << "missing" << "does not exist";
        QTest::newRow("a folder") << "folder" << "is a folder";
        QTest::newRow("link to a file elsewhere") << "link" << "symbolic link";
        QTest::newRow("link to nothing yet") << "dangling" << "symbolic link";
        QTest::newRow("device") << "device" << "not a plain file";
        QTest::newRow("named pipe") << "fifo" << "not a plain file";
        QTest::newRow("read-only file") << "readonly" << "read-only";
        QTest::newRow("read-only folder") << "readonlydir" << "read-only";
    }
    void writePdfRefusesUnsafeTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        // Running as root changes which device cases can be set up.
        const bool root = ::geteuid() == 0;
        auto tpl = parse(pageWith(textObject(QStringLiteral("x"))));
        QVERIFY(tpl);
        const Report report = layout(*tpl, DataSources());
        QTemporaryDir dir, elsewhere;
        // A file in another folder that a link may point at; its contents are checked after every
        // refusal.
        const QString outside = elsewhere.filePath(QStringLiteral("victim.txt"));
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the other user's file");
        }
        QString path = dir.filePath(QStringLiteral("out.pdf"));
        // The path encoded for the POSIX calls below.
        const QByteArray native = QFile::encodeName(path);
        if (target == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
        } else if (target == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out.pdf")));
        } else if (target == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, path));
        } else if (target == QLatin1String("dangling")) {
            QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("planted.pdf")), path));
        } else if (target == QLatin1String("device")) {
            // a device node of its own (the null device's numbers) where that may be made; else the
            // system's own, which only an ordinary user may safely be pointed at
            if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                if (root)
                    QSKIP("no device node can be made here");
                // Without permission to make a node, the system's null device stands in, and the
                // refusal is checked against it.
                path = QStringLiteral("/dev/null");
            }
        } else if (target == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (target == QLatin1String("readonly")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner));
        } else if (target == QLatin1String("readonlydir")) {
            // Owner read and search only, so no new file can be created in the folder.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        // Listing hidden and system entries too, so any temporary file left by a refusal would
        // show up.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

        const QString error = writePdf(report, path);
        // Write permission is restored before the checks, so the listing works and QTemporaryDir
        // can remove the folder whatever the result.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The message must be a single line.
        QCOMPARE(error.count(QLatin1Char('\n')), 0); // one line
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
        QFile victim(outside);
        QVERIFY(victim.open(QIODevice::ReadOnly));
        QCOMPARE(victim.readAll(), QByteArray("the other user's file"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.txt")});
        if (target == QLatin1String("device") || target == QLatin1String("fifo"))
            QVERIFY(!QFileInfo(path).isFile()); // still the special file it was
    }

    // A plain file is replaced whole, keeping its permissions; a new one gets the usual ones.
    void writePdfReplacesAPlainFileWhole()
    {
        auto tpl = parse(pageWith(textObject(QStringLiteral("x"))));
        QVERIFY(tpl);
        const Report report = layout(*tpl, DataSources());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older printout");
            f.close();
            // The old file is 0640; the new PDF must keep exactly those bits.
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        QCOMPARE(writePdf(report, path), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        QCOMPARE(f.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Replacement leaves no temporary or backup file beside the target.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("out.pdf")});
    }

    void previewPagesPrintsAndSaves()
    {
        auto tpl = parse(j(R"({'pages': [
            {'paper': [215.9, 330.2], 'objects': [{'type': 'text', 'rect': [0, 0, 100, 6], 'text': 'First sheet'}]},
            {'objects': [{'type': 'text', 'rect': [0, 0, 100, 6], 'text': 'Second sheet'}]}]})"));
        QVERIFY(tpl);
        ReportPreview preview(layout(*tpl, DataSources()), QStringLiteral("Test report"));
        // The preview is modal, and its controls are found by object name.
        QVERIFY(preview.isModal());
        auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPage"));
        auto action = [&](const char *name) { return preview.findChild<QAction *>(QLatin1String(name)); };
        for (const char *name : {"actPrint", "actSavePdf", "actNext", "actPrev", "actZoomIn", "actZoomOut"})
            QVERIFY2(action(name), name);
        QCOMPARE(preview.zoom(), 1.0);
        QCOMPARE(label->text(), QStringLiteral("Page 1 of 2"));
        // Prev is disabled on the first page and Next on the last.
        QVERIFY(!action("actPrev")->isEnabled());
        action("actNext")->trigger();
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(label->text(), QStringLiteral("Page 2 of 2"));
        QVERIFY(!action("actNext")->isEnabled());
        action("actPrev")->trigger();
        QCOMPARE(preview.currentPage(), 0);
        action("actZoomIn")->trigger();
        QVERIFY(preview.zoom() > 1.0);
        action("actZoomOut")->trigger();
        action("actZoomOut")->trigger();
        // One zoom step in and two out ends below the starting 1.0.
        QVERIFY(preview.zoom() < 1.0);

        QTemporaryDir dir;
        QStringList errors;
        // Errors go to this list instead of a message box, so they can be counted.
        preview.setErrorReporter([&](QWidget *, const QString &message) { errors << message; });
        QString chosen = dir.filePath(QStringLiteral("saved.pdf"));
        preview.setPdfPathChooser([&](QWidget *, const QString &suggested) {
            // QVERIFY returns from the function it sits in, so it is wrapped in a lambda of its
            // own to let the chooser still return a path; by default, the suggested name comes
            // from the preview's title.
            [&] { QVERIFY(suggested.endsWith(QLatin1String("Test report.pdf"))); }();
            return chosen;
        });
        action("actSavePdf")->trigger();
        QCOMPARE(errors, QStringList());
        QFile saved(chosen);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.read(5) == "%PDF-");

        // A file name set on the preview replaces the one suggested from the title.
        preview.setPdfFileName(QStringLiteral("CF4-12-DELA_CRUZ-JUAN.pdf"));
        preview.setPdfPathChooser([&](QWidget *, const QString &suggested) {
            [&] { QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("CF4-12-DELA_CRUZ-JUAN.pdf")); }();
            return chosen;
        });
        // A folder that does not exist gives one error naming the path, and nothing is created.
        chosen = dir.filePath(QStringLiteral("missing/saved.pdf"));
        action("actSavePdf")->trigger();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(chosen), qPrintable(errors[0]));
        QVERIFY(!QFileInfo::exists(chosen));

        // a link chosen (or planted) in the folder is refused and what it points at stays
        chosen = dir.filePath(QStringLiteral("link.pdf"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("saved.pdf")), chosen));
        QVERIFY(saved.seek(0));
        const QByteArray savedBefore = saved.readAll();
        saved.close();
        action("actSavePdf")->trigger();
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[1].contains(QLatin1String("symbolic link")), qPrintable(errors[1]));
        QVERIFY(QFileInfo(chosen).isSymLink());
        QFile again(dir.filePath(QStringLiteral("saved.pdf")));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), savedBefore);
        // The link error is dropped so the count stays at 1 unless printing adds one.
        errors.removeLast();

        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        QSizeF offered;
        // Records the paper offered to the dialog, sends the print to a PDF file instead of a
        // device, and returns true to go ahead.
        preview.setPrinterSetup([&](QWidget *, QPrinter &printer) {
            offered = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        action("actPrint")->trigger();
        QCOMPARE(errors.size(), 1);
        // the print dialog starts on the document's own paper
        QVERIFY2(qAbs(offered.width() - 215.9) < 0.5 && qAbs(offered.height() - 330.2) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(offered.width()).arg(offered.height())));
        QFile out(printed);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");
        // The text check runs only where pdftotext is installed; the PDF header check above always
        // runs.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (!pdftotext.isEmpty()) {
            const QString text = runTool(pdftotext, {printed, QStringLiteral("-")});
            QVERIFY2(text.contains(QLatin1String("First sheet")) && text.contains(QLatin1String("Second sheet")),
                     qPrintable(text));
        }
    }
};

// Needs a full application, since the preview is a widget, unlike the GUI-less medicine record
// test.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
