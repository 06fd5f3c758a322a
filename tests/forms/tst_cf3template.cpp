// The CF3 print template (frp_CF3) and our drawings of the blank form's two parts.
//
// The drawings' boxes and the template's value boxes are designed together (scripts/make-cf3-forms.py
// writes both): every value must land inside the printed box it belongs to, checked here against
// the element ids of the drawings.
#include "formdrawing.h"
#include "report.h"

#include <QSvgRenderer>
#include <QtTest>

using namespace kiv::report;

namespace {

// Checks the CF3 print template against the SVG drawings of the blank form's two parts that it
// prints over. initTestCase loads the template and both drawings once into m_tpl and m_form, and
// every later test reads them. isBoundValue picks out the objects that print a record value: every
// mark, plus text objects holding a field expression. The containment and caption tests share one
// table of pages and value counts, and they collect every fault into a list before a single
// QVERIFY2, so one run reports every misplaced box. The remaining tests pin exact positions,
// bindings and fonts of sample boxes and of the visit grid, and lay out both sheets with no data.
const QString kResources = QStringLiteral(KIV_RESOURCES_DIR);
// Resolved under the resources directory compiled in as KIV_RESOURCES_DIR.
QString templatePath() { return kResources + QStringLiteral("/templates/frp_CF3.json"); }
// page is zero-based while the files are numbered from 1, so page 0 reads cf3-part1.svg and page 1
// reads cf3-part2.svg.
QString formPath(int page) { return kResources + QStringLiteral("/forms/cf3-part%1.svg").arg(page + 1); }

// Millimetre slack for the containment test, so rounding in the drawing's transforms does not
// reject a value box that shares an edge with its form box.
constexpr double kTolerance = 1e-6;
// Absolute difference below 1e-6, used to compare coordinates read back from the template with the
// expected figures.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
// Renders a rectangle for fault messages as left, top, width x height.
QString show(const QRectF &r)
{
    return QStringLiteral("[%1, %2, %3 x %4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
// True when each edge of inner lies within outer, or at most kTolerance past it; a zero-size inner
// sitting exactly on outer's corner passes.
bool inside(const QRectF &outer, const QRectF &inner)
{
    return inner.left() >= outer.left() - kTolerance && inner.top() >= outer.top() - kTolerance &&
           inner.right() <= outer.right() + kTolerance && inner.bottom() <= outer.bottom() + kTolerance;
}

// Marks always count as values, and non-text kinds other than marks never do. For text, every "[["
// is removed first, so a text whose only brackets are doubled is not taken as a value. Any "["
// that remains marks a field expression such as [db_IPD."PATNAME"].
bool isBoundValue(const TemplateObject &o)
{
    if (o.kind == ObjectKind::Mark)
        return true;
    if (o.kind != ObjectKind::Text)
        return false;
    QString t = o.text;
    t.remove(QStringLiteral("[["));
    return t.contains(QLatin1Char('['));
}

// Linear scan that returns the first object whose name matches without regard to case. It returns
// nullptr when none matches, and callers turn that into a failed QVERIFY2 naming the object.
const TemplateObject *objectOn(const TemplatePage &page, const QString &name)
{
    for (const TemplateObject &o : page.objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

} // namespace

class TestCf3Template : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages();
    void valueBoxesLieInsideTheirFormBoxes_data();
    void valueBoxesLieInsideTheirFormBoxes();
    void valueBoxesShrinkAndAreNamed_data();
    void valueBoxesShrinkAndAreNamed();
    void captionsStandClear_data();
    void captionsStandClear();
    void positions_data();
    void positions();
    void visitGrid();
    void laysOutWithoutData();

private:
    // Loaded once in initTestCase. If loading fails, the whole case stops, so the tests never see
    // it null.
    std::unique_ptr<Template> m_tpl;
    QSvgRenderer m_form[2];
};

// Runs once before every test. A failure here stops the case, so the later tests can index pages 0
// and 1 and m_form without checking them first.
void TestCf3Template::initTestCase()
{
    registerFonts();
    QString error;
    m_tpl = Template::load(templatePath(), &error);
    QVERIFY2(m_tpl, qPrintable(error));
    QCOMPARE(m_tpl->name, QStringLiteral("frp_CF3"));
    QCOMPARE(m_tpl->pageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // On failure the message is the path of the drawing that would not load.
        QVERIFY2(m_form[i].load(formPath(i)), qPrintable(formPath(i)));
        // each drawing covers the whole legal sheet, in millimetres
        QCOMPARE(m_form[i].viewBoxF(), QRectF(0, 0, 215.9, 355.6));
    }
}

// Two legal pages without margins, each over its drawing stretched across the whole sheet.
void TestCf3Template::pages()
{
    // The paper must equal the drawing's viewBox and have no margins. That puts template
    // coordinates and drawing coordinates in one millimetre frame with its origin at the sheet
    // corner, which is what lets later tests compare the two directly.
    for (int i = 0; i < 2; ++i) {
        const TemplatePage &p = m_tpl->pages.at(i);
        QVERIFY(near(p.paper.width(), 215.9) && near(p.paper.height(), 355.6));
        QVERIFY(near(p.marginLeft, 0) && near(p.marginTop, 0) && near(p.marginRight, 0) && near(p.marginBottom, 0));
        // The background name is 1-based: page 0 must name "cf3-part1".
        QCOMPARE(p.background, QStringLiteral("cf3-part%1").arg(i + 1));
        QVERIFY(p.backgroundOnSheet);
        QVERIFY(p.bands.isEmpty());
        for (const TemplateObject &o : p.objects) {
            QCOMPARE(o.stretch, Stretch::Fixed);
            if (o.kind == ObjectKind::Mark)
                QCOMPARE(o.font.size, i == 0 ? 10.0 : 9.0);
        }
    }
}

void TestCf3Template::valueBoxesLieInsideTheirFormBoxes_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("values");
    QTest::newRow("part I") << 0 << 51;
    QTest::newRow("part II") << 1 << 214;
}

void TestCf3Template::valueBoxesLieInsideTheirFormBoxes()
{
    QFETCH(int, page);
    QFETCH(int, values);
    // Taken by reference because QSvgRenderer is a QObject and cannot be copied.
    QSvgRenderer &form = m_form[page];
    QStringList faults;
    // Maps each drawing element id to the first value that claimed it, so a second claimant is
    // reported with both names.
    QHash<QString, QString> usedBy;
    int checked = 0;
    for (const TemplateObject &o : m_tpl->pages.at(page).objects) {
        if (!isBoundValue(o))
            continue;
        ++checked;
        // A value without a box is a fault. The geometry check is skipped because there is nothing
        // to look up.
        if (o.box.isEmpty()) {
            faults << QStringLiteral("%1 names no box").arg(o.name);
            continue;
        }
        // A shared box is reported, but the second value is still checked for containment.
        if (usedBy.contains(o.box))
            faults << QStringLiteral("%1 and %2 share the box %3").arg(usedBy.value(o.box), o.name, o.box);
        usedBy.insert(o.box, o.name);
        if (!form.elementExists(o.box)) {
            faults << QStringLiteral("%1: the drawing has no element \"%2\"").arg(o.name, o.box);
            continue;
        }
        // boundsOnElement gives the element's bounds in its own coordinates. Mapping them through
        // transformForElement brings them into the document frame, which initTestCase showed to be
        // the sheet in millimetres, the same frame as o.rect.
        const QRectF box = form.transformForElement(o.box).mapRect(form.boundsOnElement(o.box));
        if (!inside(box, o.rect))
            faults << QStringLiteral("%1 %2 is not inside %3 %4").arg(o.name, show(o.rect), o.box, show(box));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Pins the count so that values cannot drop out of the check unnoticed. For example, a field
    // expression rewritten as plain text would shrink the set while every remaining box still
    // passed.
    QCOMPARE(checked, values);
}

void TestCf3Template::valueBoxesShrinkAndAreNamed_data()
{
    // Same rows; this test fetches only page and ignores the values column.
    valueBoxesLieInsideTheirFormBoxes_data();
}

// Every value box sets a long value smaller before cutting it, and names a cut as the form names the
// item (the Print action's warning lists these labels).
void TestCf3Template::valueBoxesShrinkAndAreNamed()
{
    QFETCH(int, page);
    QStringList faults;
    QHash<QString, QString> labelOf;
    for (const TemplateObject &o : m_tpl->pages.at(page).objects) {
        // Marks are skipped even though isBoundValue accepts them: only text values are required
        // to shrink and carry a label.
        if (o.kind != ObjectKind::Text || !isBoundValue(o))
            continue;
        if (!o.shrink)
            faults << o.name + QStringLiteral(" does not shrink");
        // The prefix names the form part, for example "Part II, " on page 1. The comparisons below
        // pin a few full labels.
        if (!o.label.startsWith(page == 0 ? QLatin1String("Part I, ") : QLatin1String("Part II, ")))
            faults << QStringLiteral("%1 is labelled \"%2\"").arg(o.name, o.label);
        labelOf.insert(o.name, o.label);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    if (page == 1) {
        QCOMPARE(labelOf.value("memoAdmittingDiagnosis"), QStringLiteral("Part II, 5. Admitting Diagnosis"));
        QCOMPARE(labelOf.value("memoBP_4"), QStringLiteral("Part II, 7.d.4 Blood Pressure, 4th visit"));
        QCOMPARE(labelOf.value("memoScheduleRemarks"),
                 QStringLiteral("Part II, 18. Schedule the next postpartum follow-up: remarks"));
    } else {
        QCOMPARE(labelOf.value("memoCourse"), QStringLiteral("Part I, 8. Course in the Wards"));
    }
}

void TestCf3Template::captionsStandClear_data()
{
    valueBoxesLieInsideTheirFormBoxes_data();
}

// No caption of the drawing lies under a value box or is struck by one of the drawing's lines
// (the ink of each caption, measured with the fonts it prints in).
void TestCf3Template::captionsStandClear()
{
    QFETCH(int, page);
    const kiv::test::FormDrawing drawing = kiv::test::readFormDrawing(formPath(page));
    QVERIFY(drawing.ok);
    // A floor of more than 50 captions keeps a reader that finds almost nothing from passing this
    // test trivially.
    QVERIFY(drawing.captions.size() > 50);
    QStringList faults;
    for (const kiv::test::Caption &c : drawing.captions) {
        // Shrinking the ink by 0.05 mm on each side tolerates a value box or line grazing a
        // caption's outermost ink.
        const QRectF ink = c.ink.adjusted(0.05, 0.05, -0.05, -0.05);
        for (const TemplateObject &o : m_tpl->pages.at(page).objects)
            if (isBoundValue(o) && o.rect.intersects(ink))
                faults << QStringLiteral("\"%1\" %2 lies under %3 %4").arg(c.text, show(c.ink), o.name, show(o.rect));
        // A caption is reported once however many lines strike it, because the loop breaks at the
        // first.
        for (const QLineF &l : drawing.strokes)
            if (kiv::test::strikes(l, ink)) {
                faults << QStringLiteral("\"%1\" %2 is struck by a line").arg(c.text, show(c.ink));
                break;
            }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Where the form's boxes are on a scan of the November 2013 edition (left, top; width x height). The
// time boxes are wider than the scan's so that "hh:mm AM" prints whole in the fonts we print with;
// the obstetric history's boxes stand apart so that each letter shows before its box, and the
// admitting diagnosis holds two lines.
void TestCf3Template::positions_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("binding");
    QTest::addColumn<double>("fontSize");
    // The font size defaults to 8. Marks pass their own size (10 on part I, 9 on part II), and a
    // few small boxes pass 7.
    auto row = [](int page, const char *name, QRectF r, const char *binding, double size = 8) {
        QTest::newRow(name) << page << QString::fromLatin1(name) << r << QString::fromLatin1(binding) << size;
    };
    // Text values give a bracketed expression, compared with the object's text. Mark rows give a
    // bare field name, compared with the object's field.
    row(0, "memoACC1", {100.5, 57.2, 5, 4}, R"([db_HCI."ACC1"])");
    row(0, "memoACC9", {148.0, 57.2, 5, 4}, R"([db_HCI."ACC9"])");
    row(0, "memoPatientName", {9.0, 73.0, 128, 4}, R"([db_IPD."PATNAME"])");
    row(0, "memoChiefComplaint", {152.0, 71.8, 55, 33}, R"([db_HospRec."CHIEFCOMPLAINT"])");
    row(0, "memoADMY4", {76.1, 85.6, 4, 4}, R"([db_Patient."ADMY4"])");
    row(0, "memoAdmTimePm", {126.7, 86.0, 13, 4}, R"([db_Patient."ADMTIMEPM"])");
    row(0, "memoDisTimeAm", {108.9, 97.0, 13, 4}, R"([db_Patient."DISTIME"])");
    row(0, "memoHistory", {9.0, 115.0, 198, 44}, R"([ds_OB."HISTORYOFPRESENTILLNESS"])");
    row(0, "memoGenSurvey", {33.0, 167.0, 174, 8}, R"([ds_OB."GENSURVEY"])");
    row(0, "memoTemp", {110.2, 176.0, 12, 4}, R"([ds_OB."TEMP"])");
    row(0, "memoCvs", {33.0, 206.7, 91, 9}, R"([ds_OB."CVS"])");
    row(0, "memoNeuro", {162.0, 206.5, 45, 10}, R"([ds_OB."NEURO"])");
    row(0, "memoCourse", {7.0, 233.0, 200, 49}, R"([db_DS."COURSEINTHEWARD"])");
    row(0, "memoLabFindings", {7.0, 289.0, 200, 33}, R"([db_DS."PERTINENTLABFINDINGS"])");
    // A mark row: the binding is the field name itself, and the size is part I's 10 pt.
    row(0, "markExpired", {165.3, 330.0, 4, 5}, "db_Patient.EXPIRED", 10);
    row(1, "memoIPCM1", {67.5, 27.5, 3.5, 4}, R"([db_CF31."IPCM1"])");
    row(1, "memoIPCY4", {98.2, 27.5, 4, 4}, R"([db_CF31."IPCY4"])");
    row(1, "markVitalB", {76.7, 49.0, 4, 4}, "db_CF31.VITAL_B", 9);
    row(1, "memoLMPD1", {129.9, 41.0, 3.6, 4}, R"([db_CF31."LMPD1"])");
    row(1, "memoAom", {177.0, 40.3, 13, 4}, R"([db_CF3."CLIN_C_AOM"])");
    row(1, "memoLiving", {170.0, 49.0, 8, 4}, R"([db_CF3."CLIN_LIVING"])");
    row(1, "markOB_H", {139.5, 65.0, 4, 4}, "db_CF31.OB_H", 9);
    row(1, "markMED_K", {197.5, 85.0, 4, 4}, "db_CF31.MED_K", 9);
    row(1, "memoAdmittingDiagnosis", {45.3, 97.3, 156, 7.6}, R"([db_IPD."ADMITINGDIAGNOSIS"])");
    row(1, "markOrientNo", {84.0, 112.0, 5, 4}, "db_CF31.ORIENT_NO", 9);
    row(1, "memoEDODY4", {172.1, 112.0, 3, 4}, R"([db_CF31."EDODY4"])");
    row(1, "memoDOV12Y", {198.3, 132.3, 4, 4}, R"([db_CF31."DOV12Y"])", 7);
    row(1, "memoTEMP_12", {190.5, 165.0, 11, 4}, R"([db_CF3."TEMP_12"])");
    row(1, "memoDATEDELM1", {68.0, 181.5, 3, 4}, R"([db_CF31."DATEDELM1"])");
    row(1, "memoDeliveryTimeAm", {117.7, 182.0, 12, 4}, R"([db_CF31."DATEDELTIMEAM"])", 7);
    row(1, "memoDeliveryTimePm", {129.9, 182.0, 12, 4}, R"([db_CF31."DATEDELTIMEPM"])", 7);
    row(1, "memoPresentation", {166.0, 193.0, 36, 4}, R"([db_CF3."PRESENTATION"])");
    row(1, "memoApgar", {165.7, 205.0, 36, 4}, R"([db_CF3."APGARSCORE"])");
    row(1, "memoSCHEDY4", {148.8, 215.0, 4, 4}, R"([db_CF31."SCHEDY4"])");
    row(1, "memoDisTimePm", {131.2, 223.5, 12, 4}, R"([db_Patient."DISTIMEPM"])", 7);
    row(1, "markSchedule", {118.0, 279.0, 4, 4}, "db_CF31.SCHEDULE", 9);
    row(1, "memoScheduleRemarks", {124.5, 279.0, 78, 4}, R"([db_CF3."SCHEDOFFOLLOWUP_REMARKS"])");
    row(1, "memoPhysician", {19.0, 304.0, 78, 4}, R"([db_IPD."ATNDGPHYSNAME"])");
    row(1, "memoSignedDISY4", {156.6, 306.0, 4, 4}, R"([db_Patient."DISY4"])");
}

// Looks up the named object on the given page and compares each of x, y, width and height within
// 1e-6. It then compares the binding, the font size and the Tahoma family required of every row.
void TestCf3Template::positions()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(QRectF, rect);
    QFETCH(QString, binding);
    QFETCH(double, fontSize);
    const TemplateObject *o = objectOn(m_tpl->pages.at(page), name);
    QVERIFY2(o, qPrintable(name));
    QVERIFY2(near(o->rect.x(), rect.x()) && near(o->rect.y(), rect.y()) && near(o->rect.width(), rect.width()) &&
                 near(o->rect.height(), rect.height()),
             qPrintable(show(o->rect)));
    // A mark's binding is read from field and a text's from text, matching the two forms used in
    // the data rows.
    QCOMPARE(o->kind == ObjectKind::Mark ? o->field : o->text, binding);
    QCOMPARE(o->font.size, fontSize);
    QCOMPARE(o->font.family, QStringLiteral("Tahoma"));
}

// The follow-up visits: eleven columns of seven values, the dates small and bottom-aligned.
void TestCf3Template::visitGrid()
{
    const TemplatePage &p = m_tpl->pages.at(1);
    // Left edge of each visit's month box, for visits 2 to 12, indexed by v - 2.
    const double months[] = {51.5, 65.7, 79.5, 93.0, 107.0, 120.7, 134.0, 148.0, 161.0, 175.0, 189.0};
    // Left edge of each visit's value column, indexed the same way.
    const double values[] = {53.0, 67.3, 80.3, 94.0, 107.7, 122.0, 135.3, 149.0, 163.0, 176.7, 190.5};
    // Top of each row of values, shared by all eleven columns.
    const QList<QPair<QString, double>> rows = {{"AOG", 137.0},    {"WEIGHT", 146.0}, {"CARDIAC", 151.0},
                                                {"RESPRATE", 155.8}, {"BP", 160.5},   {"TEMP", 165.0}};
    for (int v = 2; v <= 12; ++v) {
        const double m = months[v - 2];
        // The day box starts 4.7 mm after the month box and the year box 9.3 mm after it. For
        // visit 2 that gives month 51.5, day 56.2 and year 60.8.
        const QList<QPair<QString, double>> dateParts = {{"M", m}, {"D", m + 4.7}, {"Y", m + 9.3}};
        for (const auto &[part, left] : dateParts) {
            // Builds names such as DOV2M or DOV12Y; the object is named with a "memo" prefix.
            const QString field = QStringLiteral("DOV%1%2").arg(v).arg(part);
            const TemplateObject *o = objectOn(p, QStringLiteral("memo") + field);
            QVERIFY2(o, qPrintable(field));
            QVERIFY2(near(o->rect.x(), left) && near(o->rect.y(), 132.3), qPrintable(field + show(o->rect)));
            QCOMPARE(o->valign, VAlign::Bottom);
            QCOMPARE(o->font.size, 7.0);
        }
        for (const auto &[column, top] : rows) {
            // For example "BP_5", which must be bound as [db_CF3."BP_5"].
            const QString field = QStringLiteral("%1_%2").arg(column).arg(v);
            const TemplateObject *o = objectOn(p, QStringLiteral("memo") + field);
            QVERIFY2(o, qPrintable(field));
            QCOMPARE(o->text, QStringLiteral("[db_CF3.\"%1\"]").arg(field));
            QVERIFY2(near(o->rect.x(), values[v - 2]) && near(o->rect.y(), top), qPrintable(field + show(o->rect)));
            // Widths may vary between 10 and 11 mm inclusive, give or take 1e-6.
            QVERIFY(o->rect.width() >= 10 - 1e-6 && o->rect.width() <= 11 + 1e-6);
        }
    }
}

void TestCf3Template::laysOutWithoutData()
{
    LayoutOptions options;
    // Maps background names to the drawing files by the name's last character: "cf3-part2" gives 2
    // and so formPath(1). Any other name resolves to an empty path.
    options.resolveImage = [](const QString &name) {
        return name.startsWith(QLatin1String("cf3-part")) ? formPath(name.right(1).toInt() - 1) : QString();
    };
    // Empty data sources, so every value is blank.
    const Report report = layout(*m_tpl, DataSources{}, options);
    QCOMPARE(report.pages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const LaidOutPage &sheet = report.pages.at(i);
        QCOMPARE(sheet.paper, QSizeF(215.9, 355.6));
        int backgrounds = 0;
        for (const Item &item : sheet.items) {
            // Each sheet must carry exactly one background, counted here, placed over the whole
            // legal sheet.
            if (item.kind == Item::Background) {
                QCOMPARE(item.imagePath, formPath(i));
                QCOMPARE(item.rect, QRectF(0, 0, 215.9, 355.6));
                ++backgrounds;
                continue;
            }
            // With no data, no text counts as cut and no mark prints checked; a failing mark is
            // named in the message.
            QVERIFY(!isTextCut(item));
            QVERIFY2(item.kind != Item::Mark || !item.checked, qPrintable(item.objectName));
        }
        QCOMPARE(backgrounds, 1);
    }
}

QTEST_MAIN(TestCf3Template)
#include "tst_cf3template.moc"
