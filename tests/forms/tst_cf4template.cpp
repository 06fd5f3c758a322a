// The CF4 print template (frp_CF4) and the drawing of the blank form page it prints on.
//
// The drawing's boxes and the template's value boxes are designed together: every value of the
// form pages must land inside the printed box it belongs to, which is what most of this checks.
#include "report.h"

#include <QSvgRenderer>
#include <QtTest>

using namespace kiv::report;

namespace {

// Loads the frp_CF4 print template and the SVG drawing of the blank form page once, in
// initTestCase, into m_tpl and m_form; every later test reads both and assumes the loads
// succeeded. The helpers in the anonymous namespace gather a page's objects, both free ones and
// those in bands, and compare rectangles within 1e-6 mm. The tests check the paper and margins of
// the four pages and that each bound value on form pages 1 and 3 lies inside the drawing element
// its box names. They also pin page 1's positions, the signs grid and the normal-to-long page
// differences, and lay the template out with no data and with seventy order rows.
const QString kResources = QStringLiteral(KIV_RESOURCES_DIR);
// Both paths join the resource directory given at build time by KIV_RESOURCES_DIR.
QString templatePath() { return kResources + QStringLiteral("/templates/frp_CF4.json"); }
QString formPath() { return kResources + QStringLiteral("/forms/cf4-page1.svg"); }

// Slack that inside() allows at each edge; near() uses the same 1e-6 mm literal.
constexpr double kTolerance = 1e-6;

// Absolute difference under 1e-6, so two rectangles that differ only by floating-point noise still
// compare equal.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
bool sameRect(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
QString show(const QRectF &r)
{
    // Used only to build readable failure messages, for example "[4, 41.5, 109 x 5]".
    return QStringLiteral("[%1, %2, %3 x %4]").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A value the form receives: a mark, or a text that holds a binding ("[[" prints a bracket).
bool isBoundValue(const TemplateObject &o)
{
    // Marks always count. A text counts only if a '[' is still left once every "[[" escape is
    // removed, and if it holds no [DATE] tag in any case. For example, "[[x]" becomes "x]" and is
    // not bound, while [db_HCI."HOSPITAL"] is bound.
    if (o.kind == ObjectKind::Mark)
        return true;
    if (o.kind != ObjectKind::Text)
        return false;
    QString t = o.text;
    t.remove(QStringLiteral("[["));
    return t.contains(QLatin1Char('[')) && !t.contains(QStringLiteral("[DATE]"), Qt::CaseInsensitive);
}

// Free objects come first, then each band's objects in band order. The pointers point into the
// page's own lists, so the page must outlive the list and stay unmodified while it is used.
QList<const TemplateObject *> allObjects(const TemplatePage &page)
{
    QList<const TemplateObject *> list;
    for (const TemplateObject &o : page.objects)
        list.append(&o);
    for (const Band &b : page.bands)
        for (const TemplateObject &o : b.objects)
            list.append(&o);
    return list;
}

// Returns the first case-insensitive match in allObjects order, or nullptr when no object has that
// name.
const TemplateObject *objectOn(const TemplatePage &page, const QString &name)
{
    for (const TemplateObject *o : allObjects(page))
        if (o->name.compare(name, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

// The page's objects by name, for comparing the long-diagnosis pair with the normal pair.
QHash<QString, const TemplateObject *> byName(const TemplatePage &page, const QString &suffix)
{
    // The suffix is chopped only where it is present, so with "Long", "memoAgeLong" becomes
    // "memoAge"; an empty suffix keeps every name. If two names end up the same, insert keeps the
    // later object.
    QHash<QString, const TemplateObject *> map;
    for (const TemplateObject *o : allObjects(page)) {
        QString n = o->name;
        if (!suffix.isEmpty() && n.endsWith(suffix))
            n.chop(suffix.size());
        map.insert(n, o);
    }
    return map;
}

// The long-diagnosis page's diagnosis boxes are twice the form box's height: they reach over rows
// 9 and 10 of the form by design. Only their first 12 mm must lie inside the printed box.
const QHash<QString, double> kOverrunning = {
    {QStringLiteral("memoAdmittingDiagnosisLong"), 12.0},
    {QStringLiteral("memoDischargeDiagnosisLong"), 12.0},
};

// The 36 signs and symptoms of the form, column by column.
const QStringList kSigns = {
    "ALTEREDMENTALSENSORIUM", "ABDOMINALCRAMP", "ANOREXIA", "BLEEDINGGUMS", "BODYWEAKNESS", "BLURREDVISION",
    "CHESTPAIN", "CONSTIPATION", "COUGH",
    "DIARRHEA", "DIZZINESS", "DYSPHAGIA", "DYSPNEA", "DYSURIA", "EPISTAXIS", "FEVER", "FREQOFURINATION", "HEADACHE",
    "HEMATEMESIS", "HEMATURIA", "HEMOPTYSIS", "IRRITABILITY", "JAUNDICE", "LOWEREXTREMITYEDEMA", "MYALGIA",
    "ORTHOPNEA", "PAIN",
    "PALPITATIONS", "SEIZURES", "SKINRASHES", "STOOLBLOODY", "SWEATS", "URGENCYOFURINATION", "VOMITING", "WEIGHTLOSS",
    "PERTINENT_OTHERS",
};

bool inside(const QRectF &outer, const QRectF &inner)
{
    // Each edge of inner may pass outer's edge by at most kTolerance, so a value box that exactly
    // touches the form box's edge still counts as inside. Both rectangles are taken as normalized.
    return inner.left() >= outer.left() - kTolerance && inner.top() >= outer.top() - kTolerance &&
           inner.right() <= outer.right() + kTolerance && inner.bottom() <= outer.bottom() + kTolerance;
}

} // namespace

// Qt Test runs the private slots in declaration order. The two members are filled once, by
// initTestCase, and are read by every other slot.
class TestCf4Template : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void valueBoxesLieInsideTheirFormBoxes_data();
    void valueBoxesLieInsideTheirFormBoxes();
    void pageOnePositions_data();
    void pageOnePositions();
    void signsAndSymptomsGrid();
    void longPairDifferences();
    void laysOutWithoutData();
    void longCourseFlowsOntoFurtherSheets();

private:
    // Owned by the test, and null only if the template failed to load.
    std::unique_ptr<Template> m_tpl;
    // Holds the form drawing whose element bounds are the printed boxes.
    QSvgRenderer m_form;
};

void TestCf4Template::initTestCase()
{
    registerFonts();
    QString error;
    // A load that succeeds but still writes anything into error fails the run as well, because of
    // the isEmpty check that follows.
    m_tpl = Template::load(templatePath(), &error);
    QVERIFY2(m_tpl, qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_tpl->name, QStringLiteral("frp_CF4"));
    QCOMPARE(m_tpl->pageCount(), 4);

    // QSvgRenderer::load returns false when the file is missing or unreadable; the failure message
    // shows the path.
    QVERIFY2(m_form.load(formPath()), qPrintable(formPath()));
    // the drawing covers the printable area of the form pages, in millimetres
    QVERIFY(sameRect(m_form.viewBoxF(), QRectF(0, 0, 195.9, 310.2)));
}

void TestCf4Template::pages_data()
{
    // One row per template page: its index, the margin expected on all four sides, and the
    // background image name, which is empty for the drawn pages.
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("background");
    QTest::newRow("1 form") << 0 << 10.0 << "cf4-page1";
    QTest::newRow("2 drawn") << 1 << 5.0 << "";
    QTest::newRow("3 form, long diagnosis") << 2 << 10.0 << "cf4-page1";
    QTest::newRow("4 drawn, long diagnosis") << 3 << 5.0 << "";
}

void TestCf4Template::pages()
{
    QFETCH(int, page);
    QFETCH(double, margin);
    QFETCH(QString, background);
    const TemplatePage &p = m_tpl->pages.at(page);
    // Every page uses the same 215.9 x 330.2 mm paper, whatever its margins.
    QVERIFY(near(p.paper.width(), 215.9));
    QVERIFY(near(p.paper.height(), 330.2));
    QVERIFY(near(p.marginLeft, margin) && near(p.marginTop, margin) && near(p.marginRight, margin) &&
            near(p.marginBottom, margin));
    QCOMPARE(p.background, background);
    QVERIFY(!p.backgroundOnSheet);
    QVERIFY(p.visible);
    // the form pages place every value at a fixed spot; the drawn pages flow in bands
    if (background.isEmpty()) {
        // Drawn pages place nothing directly on the page; all of their content comes from bands.
        QVERIFY(p.objects.isEmpty());
        QVERIFY(!p.bands.isEmpty());
    } else {
        QVERIFY(p.bands.isEmpty());
        // 215.9 - 2 x 10 = 195.9 and 330.2 - 2 x 10 = 310.2, the same size as the drawing's view
        // box. The value rectangles are compared with drawing coordinates below without any
        // offset, so both are measured from this area's corner.
        QVERIFY(sameRect(p.printableArea(), QRectF(10, 10, 195.9, 310.2)));
    }
}

void TestCf4Template::valueBoxesLieInsideTheirFormBoxes_data()
{
    // Only the two pages with the form background are checked here.
    QTest::addColumn<int>("page");
    QTest::newRow("page 1") << 0;
    QTest::newRow("page 3") << 2;
}

void TestCf4Template::valueBoxesLieInsideTheirFormBoxes()
{
    QFETCH(int, page);
    // Faults are collected instead of failing at the first one, so a single run lists every
    // misplaced or unmatched value.
    QStringList faults;
    // Maps each box id to the last object that named it; a second object naming the same box is
    // reported against that name.
    QHash<QString, QString> usedBy;
    int checked = 0;
    for (const TemplateObject *o : allObjects(m_tpl->pages.at(page))) {
        if (!isBoundValue(*o))
            continue;
        // Bound values are counted even when they fail below, so the final count notices an object
        // that was added to the page or taken away from it.
        ++checked;
        if (o->box.isEmpty()) {
            faults << QStringLiteral("%1 names no box").arg(o->name);
            continue;
        }
        if (usedBy.contains(o->box))
            faults << QStringLiteral("%1 and %2 share the box %3").arg(usedBy.value(o->box), o->name, o->box);
        usedBy.insert(o->box, o->name);
        // The box name must be the id of an element in the drawing; without one there are no
        // bounds to compare against.
        if (!m_form.elementExists(o->box)) {
            faults << QStringLiteral("%1: the drawing has no element \"%2\"").arg(o->name, o->box);
            continue;
        }
        // boundsOnElement gives the element's own coordinates; mapping them through
        // transformForElement applies the transforms of the groups it sits in, which gives drawing
        // coordinates.
        const QRectF box = m_form.transformForElement(o->box).mapRect(m_form.boundsOnElement(o->box));
        QRectF value = o->rect;
        // The two overrunning boxes must be exactly 24 mm tall, and only their top part, 12 mm, is
        // held to the form box. For example, a box at y 89.5 is checked from 89.5 down to 101.5.
        if (kOverrunning.contains(o->name)) {
            if (!near(value.height(), 24))
                faults << QStringLiteral("%1 is %2 mm tall, not 24").arg(o->name).arg(value.height());
            value.setHeight(kOverrunning.value(o->name));
        }
        if (!inside(box, value))
            faults << QStringLiteral("%1 %2 is not inside %3 %4").arg(o->name, show(value), o->box, show(box));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // A change to the page's bound objects has to update this count too.
    QCOMPARE(checked, 116); // the values and the page number
}

void TestCf4Template::pageOnePositions_data()
{
    QTest::addColumn<QString>("name");
    // Memos carry their binding in their text; marks carry it in their field, so this column holds
    // whichever of the two applies.
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QString>("binding"); // the text, or a mark's field

    // The name serves both as the row's tag and as the object to look up.
    auto row = [](const char *name, QRectF r, const QString &binding) {
        QTest::newRow(name) << QString::fromLatin1(name) << r << binding;
    };
    row("memoHospital", {4.0, 41.5, 109, 5}, R"([db_HCI."HOSPITAL"])");
    row("memoAccreditationNo", {116.0, 41.5, 71, 5}, R"([db_HCI."PHICACCREDITATIONNO"])");
    row("memoHciAddress", {4.0, 50.0, 164, 5}, R"([db_HCI."ADDRESS"])");
    row("memoHciZipCode", {169.0, 49.9, 19, 5}, R"([db_HCI."ZIPCODE"])");
    row("memoLastName", {3.5, 66.3, 39, 5}, R"([db_Patient."LASTNAME"])");
    row("memoFirstName", {45.0, 66.3, 39, 5}, R"([db_Patient."FIRSTNAME"])");
    row("memoMiddleName", {90.0, 66.3, 39, 5}, R"([db_Patient."MIDDLENAME"])");
    row("memoPin", {145.0, 67.0, 39, 5}, R"([db_Patient."PHICPATIDNO"])");
    row("markSexM", {156.1, 79.5, 3, 4}, "db_Patient.SEXM");
    row("markSexF", {168.3, 80.0, 3, 4}, "db_Patient.SEXF");
    row("memoChiefComplaint", {4.0, 82.3, 131, 5}, R"([db_Patient."CHIEFCOMPLAINT"])");
    row("memoAdmittingDiagnosis", {2.0, 89.5, 66, 12}, R"([db_Patient."ADMITINGDIAGNOSIS"])");
    row("memoDischargeDiagnosis", {68.3, 89.5, 68, 12}, R"([db_Patient."PRINCIPALDIAGNOSIS"])");
    // the date admitted, one digit per box
    const double dateCols[] = {31.9, 36.2, 43.5, 48.3, 55.1, 59.7, 64.4, 68.9};
    const char *dateFields[] = {"ADMM1", "ADMM2", "ADMD1", "ADMD2", "ADMY1", "ADMY2", "ADMY3", "ADMY4"};
    // Builds eight rows. For i = 2, the tag is "ADMD1", the object is memoADMD1, the rect is
    // (43.5, 103.2, 4, 4) and the text is [db_Patient."ADMD1"]. The tag drops the "memo" prefix.
    for (int i = 0; i < 8; ++i) {
        const QString f = QString::fromLatin1(dateFields[i]);
        QTest::newRow(qPrintable(f)) << QStringLiteral("memo") + f << QRectF(dateCols[i], 103.2, 4, 4)
                                     << QStringLiteral("[db_Patient.\"%1\"]").arg(f);
    }
    // Only these boxes of the discharge date and the two times are pinned by position here. The
    // remaining digit boxes are covered only by the containment check.
    row("memoDISM1", {31.9, 111.3, 4, 4}, R"([db_Patient."DISM1"])");
    row("memoDISY4", {68.9, 111.3, 4, 4}, R"([db_Patient."DISY4"])");
    row("memoADMH1", {133.7, 103.3, 4, 4}, R"([db_Patient."ADMH1"])");
    row("memoADMMIN2", {150.3, 103.3, 4, 4}, R"([db_Patient."ADMMIN2"])");
    row("markADMPM", {164.7, 103.3, 3, 4}, "db_Patient.ADMPM");
    row("memoDISH2", {138.7, 111.0, 4, 4}, R"([db_Patient."DISH2"])");
    row("markDISAM", {155.5, 111.0, 3, 4}, "db_Patient.DISAM");
    row("memoHistory", {4.0, 124.0, 183, 30}, R"([db_RFA1."HISTORYOFPRESENTILLNESS"])");
    row("memoPastHistory", {4.0, 162.0, 183, 17}, R"([db_RFA1."PERTINENTMEDHISTORY"])");
    row("memoLiving", {56.0, 183.0, 6, 4}, R"([db_RFA1."LIVING"])");
    row("memoLmp", {72.0, 183.0, 23, 4}, R"([db_RFA1."LMP"])");
    row("markObGynNa", {99.2, 183.0, 3, 4}, "db_RFA1.OBGYN_NAY");
    row("memoPainSite", {98.0, 240.0, 18, 4}, R"([db_RFA."PAIN_SITE"])");
    row("memoSignsOthers", {143.0, 242.0, 44, 4}, R"([db_RFA."PERTINENT_OTHERS_STATE"])");
    row("markTransNo", {70.3, 253.5, 3, 4}, "db_IPD.TRANSNO");
    row("markTransYes", {82.3, 253.5, 3, 4}, "db_IPD.TRANSYES");
    row("memoTransReason", {109.0, 254.0, 77, 4}, R"([db_IPD."TRANSREASON"])");
    row("memoNameRefHci", {114.0, 260.0, 72, 4}, R"([db_IPD."NAMEREFHCI"])");
    row("memoSaturation", {156.0, 276.0, 19, 4}, R"([db_RFA."Saturation"])");
    row("markGenAlteredSensorium", {69.2, 274.8, 3, 4}, "db_RFA.GENALTEREDSENSORIUM");
    row("markHEENSUNKENFON", {146.5, 291.4, 3, 4}, "db_RFA.HEENSUNKENFON");
    row("memoHeentOthers", {42.0, 298.0, 44, 4}, R"([db_RFA."HEENOTH"])");
}

void TestCf4Template::pageOnePositions()
{
    QFETCH(QString, name);
    QFETCH(QRectF, rect);
    QFETCH(QString, binding);
    // The lookup on page 1 ignores case; the failure message names the missing object.
    const TemplateObject *o = objectOn(m_tpl->pages.at(0), name);
    QVERIFY2(o, qPrintable(name));
    QVERIFY2(sameRect(o->rect, rect), qPrintable(show(o->rect)));
    QCOMPARE(o->kind == ObjectKind::Mark ? o->field : o->text, binding);
    // Every value on the form page keeps its given height and never grows.
    QCOMPARE(o->stretch, Stretch::Fixed);
    if (o->kind == ObjectKind::Mark)
        QCOMPARE(o->font.size, 10.0);
}

void TestCf4Template::signsAndSymptomsGrid()
{
    // kSigns is in column order, nine per column. Index i goes to column i / 9, at row i % 9, 5.5
    // mm below the one before it, starting at 197.5. For example, i = 35 (PERTINENT_OTHERS) gives
    // x 127.9 and y 197.5 + 5.5 x 8 = 241.5.
    const double cols[] = {4.9, 47.2, 86.9, 127.9};
    for (int page : {0, 2}) {
        // Keyed by the bound field; if two marks share a field, the later one wins.
        QHash<QString, const TemplateObject *> marks;
        for (const TemplateObject *o : allObjects(m_tpl->pages.at(page)))
            if (o->kind == ObjectKind::Mark)
                marks.insert(o->field, o);
        for (int i = 0; i < kSigns.size(); ++i) {
            const TemplateObject *m = marks.value(QStringLiteral("db_RFA.") + kSigns.at(i));
            QVERIFY2(m, qPrintable(kSigns.at(i)));
            const QPointF expected(cols[i / 9], 197.5 + 5.5 * (i % 9));
            QVERIFY2(near(m->rect.x(), expected.x()) && near(m->rect.y(), expected.y()),
                     qPrintable(QStringLiteral("%1 on page %2 at %3").arg(kSigns.at(i)).arg(page + 1).arg(show(m->rect))));
        }
    }
    // the admitting and discharge diagnoses print small and wrap
    for (const char *n : {"memoAdmittingDiagnosis", "memoDischargeDiagnosisLong"}) {
        // One name from the normal pair and one from the long pair are checked for the small,
        // wrapping font.
        const TemplateObject *o = m_tpl->findObject(QString::fromLatin1(n));
        QVERIFY2(o, n);
        QCOMPARE(o->font.size, 7.0);
        QVERIFY(o->wordWrap);
    }
}

void TestCf4Template::longPairDifferences()
{
    // Page 1 keeps its names as they are. On page 3 the "Long" suffix is stripped, so each object
    // there gets the same key as its partner on page 1.
    const auto normal = byName(m_tpl->pages.at(0), {});
    const auto longer = byName(m_tpl->pages.at(2), QStringLiteral("Long"));
    // the long-diagnosis page fills the same boxes of the same form with the same values
    QCOMPARE(QSet<QString>(longer.keyBegin(), longer.keyEnd()), QSet<QString>(normal.keyBegin(), normal.keyEnd()));
    for (auto it = normal.cbegin(); it != normal.cend(); ++it) {
        const TemplateObject *a = it.value();
        const TemplateObject *b = longer.value(it.key());
        // Only position and size may differ between partners; the binding and the target box must
        // be identical.
        QVERIFY2(a->text == b->text && a->field == b->field && a->box == b->box, qPrintable(it.key()));
    }
    auto rectOf = [&](const QHash<QString, const TemplateObject *> &m, const char *n) { return m.value(n)->rect; };
    // Both diagnosis boxes are doubled from 12 to 24 mm, which is the height kOverrunning expects.
    QCOMPARE(rectOf(longer, "memoAdmittingDiagnosis").height(), 24.0);
    QCOMPARE(rectOf(longer, "memoDischargeDiagnosis").height(), 24.0);
    QVERIFY(near(rectOf(longer, "memoChiefComplaint").y(), 79.8));
    // Age sits 0.9 mm lower on the long page and past history 1.4 mm higher.
    QVERIFY(near(rectOf(longer, "memoAge").y(), rectOf(normal, "memoAge").y() + 0.9));
    QVERIFY(near(rectOf(longer, "memoPastHistory").y(), rectOf(normal, "memoPastHistory").y() - 1.4));
    QVERIFY(near(rectOf(longer, "memoHeight").width(), 34));
    QVERIFY(near(rectOf(longer, "memoWeight").width(), 34));
    for (const char *n : {"memoVitalBp", "memoVitalHr", "memoVitalRr", "memoVitalTemp"})
        QVERIFY2(rectOf(longer, n).width() > rectOf(normal, n).width(), n);
    for (const char *n : {"memoCaseRate1", "memoCaseRate2"}) {
        // How far up the long page moves each case rate, which must be between 1.0 and 1.4 mm
        // allowing 1e-6 slack.
        const double higher = rectOf(normal, n).y() - rectOf(longer, n).y();
        QVERIFY2(higher >= 1.0 - 1e-6 && higher <= 1.4 + 1e-6, n);
    }

    // page 4: after the running header, the HEENT "Others" again first, then page 2's bands; drug
    // lines 6 mm instead of 5
    const TemplatePage &p2 = m_tpl->pages.at(1);
    // Copied, because takeFirst below removes its header. Page 2 stays a reference into the
    // template.
    TemplatePage p4 = m_tpl->pages.at(3);
    QCOMPARE(p4.bands.first().kind, BandKind::PageHeader);
    QCOMPARE(p2.bands.first().kind, BandKind::PageHeader);
    // After this, page 4's first band is the one that must carry the HEENT text. Equal sizes then
    // mean page 4 has exactly one band more than page 2, and bands from index 1 pair up by
    // position.
    QCOMPARE(p4.bands.takeFirst().name, p2.bands.first().name + QStringLiteral("Long"));
    QCOMPARE(p4.bands.size(), p2.bands.size());
    bool heent = false;
    // heent takes the result for the last object with that text, and stays false if there is none.
    for (const TemplateObject &o : p4.bands.first().objects)
        if (o.text == QLatin1String(R"([db_RFA."HEENOTH"])"))
            heent = o.stretch == Stretch::Grow && o.wordWrap;
    QVERIFY2(heent, "page 4 does not begin with the growing HEENT \"Others\"");
    for (int i = 1; i < p2.bands.size(); ++i) {
        const Band &a = p2.bands.at(i);
        const Band &b = p4.bands.at(i);
        QCOMPARE(b.name, a.name + QStringLiteral("Long"));
        QCOMPARE(b.source, a.source);
        QCOMPARE(b.objects.size(), a.objects.size());
        // The drug band is found by its source, compared without case, and is the only band whose
        // height differs.
        if (a.source.compare(QLatin1String("db_Drugs"), Qt::CaseInsensitive) == 0) {
            QCOMPARE(a.height, 5.0);
            QCOMPARE(b.height, 6.0);
        } else {
            QCOMPARE(b.height, a.height);
        }
    }
}

void TestCf4Template::laysOutWithoutData()
{
    LayoutOptions options;
    // Only the form's image name resolves to a file; any other name resolves to an empty path.
    options.resolveImage = [](const QString &name) { return name == QLatin1String("cf4-page1") ? formPath() : QString(); };
    const Report report = layout(*m_tpl, DataSources{}, options);
    QCOMPARE(report.pages.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const LaidOutPage &sheet = report.pages.at(i);
        const TemplatePage &page = m_tpl->pages.at(i);
        QCOMPARE(sheet.templatePage, i);
        const QRectF area = page.printableArea();
        bool background = false;
        // On each sheet, the background must be the form file filling the whole printable area.
        // Every other item must lie inside that area, and no mark may be checked when there is no
        // data.
        for (const Item &item : sheet.items) {
            if (item.kind == Item::Background) {
                // Set from the last background item on the sheet.
                background = item.imagePath == formPath() && sameRect(item.rect, area);
                continue;
            }
            QVERIFY2(inside(area, item.rect.normalized()),
                     qPrintable(QStringLiteral("page %1: %2 %3").arg(i + 1).arg(item.objectName, show(item.rect))));
            QVERIFY2(item.kind != Item::Mark || !item.checked, qPrintable(item.objectName));
        }
        // A sheet has a background exactly when its template page names one.
        QCOMPARE(background, !page.background.isEmpty());
    }
    // no order or drug rows: their bands do not print, the headings do
    QVERIFY(report.pages.at(1).find(QStringLiteral("memoOrderDate")).isEmpty());
    QVERIFY(report.pages.at(1).find(QStringLiteral("memoDrugGeneric")).isEmpty());
    QCOMPARE(report.pages.at(1).find(QStringLiteral("lblCertificationHeading")).size(), 1);
}

void TestCf4Template::longCourseFlowsOntoFurtherSheets()
{
    TableSource orders;
    // Every fourth row (i % 4 == 0, which is 18 of the 70) gets a description long enough to wrap
    // onto several lines.
    const int rows = 70;
    for (int i = 0; i < rows; ++i)
        orders.addRow({{QStringLiteral("DATETIME"), QStringLiteral("03/15/2024")},
                       {QStringLiteral("DESCRIPTION"),
                        i % 4 == 0 ? QStringLiteral("Admit to ward. Diet as tolerated, low salt, low fat. IVF: PNSS 1 L "
                                                    "to run for 8 hours. CBC, urinalysis, chest x-ray PA view, serum "
                                                    "creatinine, potassium and sodium; refer to the attending physician "
                                                    "for any change in the patient's condition.")
                                   : QStringLiteral("Ceftriaxone 2 g IV every 24 hours")}});
    TableSource drugs;
    drugs.addRow({{QStringLiteral("GENERIC"), QStringLiteral("CEFTRIAXONE")},
                  {QStringLiteral("MEDICINE"), QStringLiteral("10 VIAL(S), 1 G VIAL(S), EVERY 24 HOURS, INTRAVENOUS")},
                  {QStringLiteral("TOTALCOST"), QStringLiteral("Php 2,500.00\r\n(P250.00 X 10 VIAL(S))*")}});
    DataSources sources;
    sources.add(QStringLiteral("db_DocOrder"), &orders);
    // The same table feeds both order sources.
    sources.add(QStringLiteral("db_DocOrderCont"), &orders);
    sources.add(QStringLiteral("db_Drugs"), &drugs);

    // Works on a copy, so hiding pages does not change m_tpl for the other tests.
    Template tpl = *m_tpl;
    // With pages 1, 3 and 4 hidden, only template page index 1 lays out, so every sheet must come
    // from it.
    for (int i : {0, 2, 3})
        tpl.setPageVisible(i, false);
    const Report report = layout(tpl, sources, {});
    QVERIFY2(report.pages.size() >= 2, "seventy orders fit on one sheet");

    int dates = 0;
    int drugSheet = -1, certificationSheet = -1;
    double drugBottom = 0, certificationTop = 0;
    for (int s = 0; s < report.pages.size(); ++s) {
        const LaidOutPage &sheet = report.pages.at(s);
        QCOMPARE(sheet.templatePage, 1);
        const QRectF area = m_tpl->pages.at(1).printableArea();
        for (const Item &item : sheet.items)
            QVERIFY2(inside(area, item.rect.normalized()), qPrintable(item.objectName + show(item.rect)));
        const auto dateItems = sheet.find(QStringLiteral("memoOrderDate"));
        const auto descriptionItems = sheet.find(QStringLiteral("memoOrderDescription"));
        // Dates and descriptions pair up by their position in each find result.
        QCOMPARE(dateItems.size(), descriptionItems.size());
        for (int i = 0; i < dateItems.size(); ++i) {
            // each row is as tall as its longer cell, both cells alike
            const QRectF date = dateItems.at(i)->rect;
            const QRectF description = descriptionItems.at(i)->rect;
            QCOMPARE(dateItems.at(i)->row, descriptionItems.at(i)->row);
            QVERIFY(near(date.top(), description.top()) && near(date.bottom(), description.bottom()));
            // The date cell ends exactly where the description cell begins: side by side, with no
            // gap.
            QVERIFY(near(date.right(), description.left()));
            // The row number is matched against the data's i % 4 pattern, so only the long orders
            // must be taller than one 5 mm line.
            if (dateItems.at(i)->row % 4 == 0)
                QVERIFY2(date.height() > 5.0 + 1e-6, "a long order is no taller than one line");
        }
        dates += dateItems.size();
        // Keeps the sheet and bottom edge of the last drug total seen.
        for (const Item *drug : sheet.find(QStringLiteral("memoDrugTotalCost"))) {
            QCOMPARE(drug->align, HAlign::Right);
            QVERIFY2(drug->rect.height() > 5.0 + 1e-6, "the total cost's two lines do not fit");
            drugSheet = s;
            drugBottom = drug->rect.bottom();
        }
        const auto cert = sheet.find(QStringLiteral("lblCertificationHeading"));
        if (!cert.isEmpty()) {
            certificationSheet = s;
            certificationTop = cert.first()->rect.top();
        }
    }
    // Every one of the seventy orders prints exactly once across all the sheets.
    QCOMPARE(dates, rows);
    // the sections after the course in the ward move on with it, in their order, to the last sheet
    QVERIFY(drugSheet >= 0);
    QCOMPARE(certificationSheet, int(report.pages.size()) - 1);
    // The certification heading comes either on a later sheet than the last drug row, or below it
    // on the same sheet.
    QVERIFY(certificationSheet > drugSheet || certificationTop >= drugBottom);
}

QTEST_MAIN(TestCf4Template)
#include "tst_cf4template.moc"
