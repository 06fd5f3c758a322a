/*
 * Builds the two CF3 pages, prenatal consultation and delivery outcome, from editors bound by name
 * to columns of the shared qry_CF3 dataset. It also defines DbTimeEdit, the time editor used for
 * the delivery time. Each bound editor gets its column as object name, so a widget can be looked
 * up by column. The pages keep no state of their own: values pass between dataset and editor
 * through each editor's link, and nothing here stores the record. Each page ends by resetting
 * fonts so only the group titles keep their own weight.
 */
#include "cf3pages.h"

#include "datamodule.h"
#include "pagewidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kiv {

// ---------------------------------------------------------------- DbTimeEdit

namespace {
// Writes pair this date with the chosen hour and minute; reads keep only the time part.
const QDate kTimeDate(1899, 12, 30); // the date part a time of day is stored with
}

DbTimeEdit::DbTimeEdit(QWidget *parent) : QTimeEdit(parent), DbEditor(this)
{
    // A 12-hour display with AM/PM, for example 02:30 PM.
    setDisplayFormat(QStringLiteral("hh:mm AP"));
    setMinimumTime(QTime(0, 0));
    // The minimum time 00:00 serves as the blank: specialValueText shows it as a space, and a new
    // editor starts on it.
    setSpecialValueText(QStringLiteral(" "));
    setTime(minimumTime());
    connect(this, &QTimeEdit::timeChanged, this, &DbTimeEdit::onTimeChanged);
}

DbTimeEdit::DbTimeEdit(Dataset *dataset, const QString &field, QWidget *parent) : DbTimeEdit(parent)
{
    bind(dataset, field);
}

void DbTimeEdit::readField()
{
    // A stored value may come as a QTime or as a date-time whose date is ignored. Null or invalid
    // shows as the blank.
    const QVariant v = link()->value();
    QTime t;
    if (!v.isNull())
        t = v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time();
    if (!t.isValid())
        t = minimumTime();
    // Seconds are dropped because only hours and minutes are shown: 14:30:45 shows as 02:30 PM.
    t = QTime(t.hour(), t.minute());
    // setTime runs only on a real change, which avoids a needless timeChanged signal.
    if (t != time())
        setTime(t);
}

void DbTimeEdit::onTimeChanged(const QTime &t)
{
    // A change made by readField must not be written back, so loading a record writes nothing into
    // it. The blank 00:00 writes null, and any other time writes kTimeDate with its hour and
    // minute.
    if (link()->isReading())
        return;
    (void)link()->write(t == minimumTime() ? QVariant() : QVariant(QDateTime(kTimeDate, QTime(t.hour(), t.minute()))));
}

void DbTimeEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete sets the blank, which writes null through onTimeChanged. A locked or read-only editor
    // passes the key on unchanged.
    if (event->key() == Qt::Key_Delete && !isLocked() && !isReadOnly()) {
        setTime(minimumTime());
        event->accept();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- the pages

namespace cf3pages {

namespace {

// Every widget of the page but the titled frames gets the normal weight back.
void normalFontsOnPage(QWidget *page)
{
    // The page's font with bold switched off goes to every descendant except group boxes. The
    // group boxes keep their font for the titles, while the widgets inside them still get the
    // normal weight.
    QFont normal = page->font();
    normal.setBold(false);
    for (QWidget *w : page->findChildren<QWidget *>())
        if (!qobject_cast<QGroupBox *>(w))
            w->setFont(normal);
}

template <typename Editor>
Editor *bound(Dataset *ds, const QString &field, QWidget *parent)
{
    // The editor is named after its field before binding, so object names match columns across
    // both pages.
    auto *e = new Editor(parent);
    e->setObjectName(field);
    e->bind(ds, field);
    return e;
}

DbCheckBox *check(const QString &caption, Dataset *ds, const QString &field, QWidget *parent)
{
    auto *c = new DbCheckBox(caption, parent);
    c->setObjectName(field);
    c->bind(ds, field);
    return c;
}

// A width of 0 leaves the size to the layout.
DbTextEdit *text(Dataset *ds, const QString &field, QWidget *parent, int width = 0)
{
    auto *e = bound<DbTextEdit>(ds, field, parent);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

} // namespace

QWidget *buildPrenatalPage(DataModule &dm, QWidget *parent)
{
    Dataset *ds = &dm.ds(QStringLiteral("qry_CF3"));
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("pagePrenatalConsultation"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);

    // 1, 2 and 6 side by side
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *g1 = group(QStringLiteral("1. Initial Prenatal Consultation"), page);
    auto *g1l = new QHBoxLayout(g1);
    g1l->setContentsMargins(6, 2, 6, 4);
    g1l->addWidget(bound<DbDateEdit>(ds, QStringLiteral("IPC"), g1));
    g1l->addStretch();
    left->addWidget(g1);

    auto *g6 = group(QStringLiteral("6. Delivery Plan"), page);
    auto *g6l = new QGridLayout(g6);
    g6l->setContentsMargins(6, 2, 6, 4);
    g6l->addWidget(label(QStringLiteral("a. Orientation to MCP/Availment of Benefits"), g6), 0, 0);
    // YES stores "Y" and NO stores "N"; a new record starts on N, which Cf3Record::reload sets.
    auto *orientation = new DbRadioGroup(QString(), g6);
    orientation->setObjectName(QStringLiteral("DEVORIENTATION"));
    orientation->setItems({{QStringLiteral("YES"), QStringLiteral("Y")}, {QStringLiteral("NO"), QStringLiteral("N")}}, 2);
    orientation->bind(ds, QStringLiteral("DEVORIENTATION"));
    orientation->setFlat(true);
    g6l->addWidget(orientation, 0, 1);
    g6l->addWidget(label(QStringLiteral("b. Expected date of delivery"), g6), 1, 0);
    g6l->addWidget(bound<DbDateEdit>(ds, QStringLiteral("EXPDATEOFDEL"), g6), 1, 1, Qt::AlignLeft);
    left->addWidget(g6);
    left->addStretch();
    top->addLayout(left);

    auto *g2 = group(QStringLiteral("2. Clinical History and Physical Examination"), page);
    auto *g2l = new QGridLayout(g2);
    g2l->setContentsMargins(6, 2, 6, 4);
    g2l->setVerticalSpacing(3);
    // Each check box spans one row and all four columns, so its caption can use the group's full
    // width.
    g2l->addWidget(check(QStringLiteral("a. Vital signs are normal"), ds, QStringLiteral("CLIN_A"), g2), 0, 0, 1, 4);
    g2l->addWidget(check(QStringLiteral("b. Ascertain the present Pregnancy is low-Risk"), ds, QStringLiteral("CLIN_B"), g2),
                   1, 0, 1, 4);
    g2l->addWidget(label(QStringLiteral("c. Menstrual History"), g2), 2, 0);
    g2l->addWidget(label(QStringLiteral("LMP"), g2), 2, 1, Qt::AlignRight);
    // CLIN_C_LMP is the field copyFromSummary fills from the summary's LMP.
    g2l->addWidget(bound<DbDateEdit>(ds, QStringLiteral("CLIN_C_LMP"), g2), 2, 2);
    auto *aom = new QHBoxLayout;
    aom->addWidget(label(QStringLiteral("Age of Menarche"), g2));
    aom->addWidget(text(ds, QStringLiteral("CLIN_C_AOM"), g2, 70));
    aom->addStretch();
    g2l->addLayout(aom, 2, 3);
    g2l->addWidget(label(QStringLiteral("d. Obstetric History"), g2), 3, 0);
    auto *obs = new QHBoxLayout;
    // These six fields are the ones copyFromSummary fills from qry_RFA, so a copy shows up here.
    const QList<QPair<QString, QString>> history = {
        {QStringLiteral("Gravidity"), QStringLiteral("CLIN_GRAVIDA")}, {QStringLiteral("Parity"), QStringLiteral("CLIN_PARITY")},
        {QStringLiteral("Full Term"), QStringLiteral("CLIN_FULLTERM")}, {QStringLiteral("Premature"), QStringLiteral("CLIN_PREMATURE")},
        {QStringLiteral("Abortion"), QStringLiteral("CLIN_ABORTION")}, {QStringLiteral("Living"), QStringLiteral("CLIN_LIVING")}};
    for (const auto &[caption, field] : history) {
        obs->addWidget(label(caption, g2));
        obs->addWidget(text(ds, field, g2, 44));
        obs->addSpacing(4);
    }
    obs->addStretch();
    g2l->addLayout(obs, 4, 0, 1, 4);
    // Stretch 1 gives group 2 the spare width, while the left column keeps its natural width.
    top->addWidget(g2, 1);
    v->addLayout(top);

    // 3 and 4, one above the other
    auto *risks = new QVBoxLayout;
    auto *g3 = group(QStringLiteral("3. Obstetric risk factors"), page);
    auto *g3l = new QGridLayout(g3);
    g3l->setContentsMargins(6, 2, 6, 4);
    g3l->setVerticalSpacing(2);
    const QStringList ob = {"a. Multiple pregnancy", "b. Ovarian cyst", "c. Myoma uteri",
                            "d. Placenta previa", "e. History of 3 miscarriages", "f. History of stillbirth",
                            "g. History of pre-eclampsia", "h. History of eclampsia", "i. Premature contraction"};
    // Fields are named by the letter of the index, OB_A to OB_I. The grid fills three rows down,
    // then moves a column across: i = 4 ("e.") lands at row 1, column 1.
    for (int i = 0; i < ob.size(); ++i)
        g3l->addWidget(check(ob[i], ds, QStringLiteral("OB_%1").arg(QChar('A' + i)), g3), i % 3, i / 3);
    for (int c = 0; c < 4; ++c)
        g3l->setColumnStretch(c, 1);
    risks->addWidget(g3);
    auto *g4 = group(QStringLiteral("4. Medical/Surgical risk factors"), page);
    auto *g4l = new QGridLayout(g4);
    g4l->setContentsMargins(6, 2, 6, 4);
    g4l->setVerticalSpacing(2);
    const QStringList med = {"a. Hypertension", "b. Heart Disease", "c. Diabetes", "d. Thyroid Disorder", "e. Obesity",
                             "f. Moderate to server asthma", "g. Epilepsy", "h. Renal disease", "i. Bleeding disorders",
                             "j. History of previous cesarian section", "k. History of uterine myomectomy"};
    // The eleven items MEDRISK_A to MEDRISK_K fill four columns. The last two, i = 9 and i = 10,
    // land at rows 0 and 1 of column 3.
    for (int i = 0; i < med.size(); ++i)
        g4l->addWidget(check(med[i], ds, QStringLiteral("MEDRISK_%1").arg(QChar('A' + i)), g4), i % 3, i / 3);
    for (int c = 0; c < 4; ++c)
        g4l->setColumnStretch(c, 1);
    risks->addWidget(g4);
    v->addLayout(risks);

    // 7: eleven visits
    auto *g7 = group(QStringLiteral("7. Follow-up Prenatal Consultation"), page);
    auto *grid = new QGridLayout(g7);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    grid->addWidget(label(QStringLiteral("a. Prenatal Consultation No."), g7), 0, 0);
    // Column 0 holds the row captions, and columns 1 to 11 hold visits 2 to 12.
    const QStringList ordinals = {"2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
    for (int c = 0; c < 11; ++c) {
        auto *caption = label(ordinals[c], g7);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 0, c + 1);
    }
    struct Row {
        const char *caption;
        const char *prefix; // empty: a heading row
    };
    const Row rows[] = {{"b. Date of visits (mm/dd/yyyy)", "DOV_"}, {"c. AOG in weeks", "AOG_"},
                        {"d. Weight & Vital Signs:", ""},          {"d.1. Weight", "WEIGHT_"},
                        {"d.2 Cardiac Rate", "CARDIAC_"},           {"d.3 Respiratory Rate", "RESPRATE_"},
                        {"d.4. Blood Pressure", "BP_"},             {"d.5. Temperature", "TEMP_"}};
    // Row 0 holds the visit numbers, so the rows, heading rows included, start at 1.
    int r = 1;
    for (const Row &row : rows) {
        grid->addWidget(label(QString::fromLatin1(row.caption), g7), r, 0);
        const QString prefix = QString::fromLatin1(row.prefix);
        if (!prefix.isEmpty()) {
            // Field names are the prefix plus the visit number, and visit n goes in column n-1, so
            // DOV_2 sits in column 1 under "2nd".
            for (int n = 2; n <= 12; ++n) {
                const QString field = prefix + QString::number(n);
                QWidget *e = nullptr;
                if (prefix == QLatin1String("DOV_")) {
                    // no calendar button: the whole date shows in the narrow column
                    auto *date = bound<DbDateEdit>(ds, field, g7);
                    date->setCalendarPopup(false);
                    e = date;
                } else {
                    // Rows other than the dates are plain text editors, one per visit.
                    e = text(ds, field, g7);
                }
                e->setMinimumWidth(60);
                grid->addWidget(e, r, n - 1);
            }
        }
        ++r;
    }
    for (int c = 1; c <= 11; ++c)
        grid->setColumnStretch(c, 1);
    v->addWidget(g7);
    v->addStretch();
    // This runs last because findChildren only sees widgets that already exist.
    normalFontsOnPage(page);
    return page;
}

QWidget *buildDeliveryPage(DataModule &dm, QWidget *parent)
{
    Dataset *ds = &dm.ds(QStringLiteral("qry_CF3"));
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("pageDeliveryOutcome"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);

    auto *a = group(QStringLiteral("A. DELIVERY OUTCOME"), page);
    auto *al = new QGridLayout(a);
    al->setContentsMargins(6, 4, 6, 6);
    al->setVerticalSpacing(4);
    al->addWidget(label(QStringLiteral("8. Date and Time of Delivery"), a), 0, 0);
    auto *when = new QHBoxLayout;
    when->addWidget(bound<DbDateEdit>(ds, QStringLiteral("DELIVERYDATE"), a));
    // The time has its own column, DELIVERYTIME, separate from DELIVERYDATE, and is stored with
    // kTimeDate as its date part.
    when->addWidget(bound<DbTimeEdit>(ds, QStringLiteral("DELIVERYTIME"), a));
    when->addStretch();
    al->addLayout(when, 0, 1, 1, 4);
    // The caption goes in column 0, top-aligned, and each item follows as a label above its text
    // box. Four items fill columns 1 to 4.
    auto outcomeRow = [&](int row, const QString &caption, const QList<QPair<QString, QString>> &items) {
        al->addWidget(label(caption, a), row, 0, Qt::AlignTop);
        for (int i = 0; i < items.size(); ++i) {
            auto *box = new QVBoxLayout;
            box->setSpacing(1);
            box->addWidget(label(items[i].first, a));
            box->addWidget(text(ds, items[i].second, a));
            al->addLayout(box, row, i + 1);
        }
    };
    outcomeRow(1, QStringLiteral("9. Maternal Outcome"),
               {{QStringLiteral("Obstetric Index"), QStringLiteral("OBINDEX")},
                {QStringLiteral("AOG by LMP"), QStringLiteral("AOGBYLMP")},
                {QStringLiteral("Manner of Delivery"), QStringLiteral("MANNEROFDELIVERY")},
                {QStringLiteral("Presentation"), QStringLiteral("PRESENTATION")}});
    outcomeRow(2, QStringLiteral("10. Birth Outcome"),
               {{QStringLiteral("Fetal Outcome"), QStringLiteral("FETALOUTCOME")},
                {QStringLiteral("Sex"), QStringLiteral("SEX")},
                {QStringLiteral("Birth Weight (grm)"), QStringLiteral("BIRTHWEIGHT")},
                {QStringLiteral("APGAR Score"), QStringLiteral("APGARSCORE")}});
    // The caption spans columns 0 and 1, and the date sits in column 2.
    al->addWidget(label(QStringLiteral("11. Scheduled Postpartum follow-up consultation 1 week after delivery"), a), 3, 0,
                  1, 2);
    al->addWidget(bound<DbDateEdit>(ds, QStringLiteral("FOLLOWUPCONS"), a), 3, 2, Qt::AlignLeft);
    for (int c = 1; c <= 4; ++c)
        al->setColumnStretch(c, 1);
    v->addWidget(a);

    auto *b = group(QStringLiteral("B. POSTPARTUM CARE"), page);
    auto *bl = new QGridLayout(b);
    bl->setContentsMargins(6, 4, 6, 6);
    bl->setVerticalSpacing(3);
    // Row 0 holds the headings over columns 1 and 2, so the care rows start at row 1.
    auto *done = label(QStringLiteral("DONE"), b);
    done->setAlignment(Qt::AlignCenter);
    bl->addWidget(done, 0, 1);
    bl->addWidget(label(QStringLiteral("REMARKS"), b), 0, 2);
    struct Care {
        const char *caption;
        const char *column; // empty: a heading
    };
    const Care care[] = {
        {"13. Perineal wound care", "PERINEALWOUNDCARE"},
        {"14. Signs of Maternal Postpartum Complications", "SIGNSOFPOSTPARTUM"},
        {"15. Counselling and Education", ""},
        {"a. Breastfeeding and Nutrition", "BREASTFEEDING"},
        {"b. Family Planning", "FAMPLANNING"},
        {"16. Provided family planning service to patient (as requested by pt.)", "PROVFAMPLANNING"},
        {"17. Referred to partner physician for Voluntary Surgical Sterilization (as requested by pt.)",
         "REFERREDTOPHYSICIAN"},
        {"18. Schedule the next postpartum follow-up", "SCHEDOFFOLLOWUP"},
    };
    int r = 1;
    for (const Care &c : care) {
        const QString column = QString::fromLatin1(c.column);
        auto *caption = label(QString::fromLatin1(c.caption), b);
        caption->setWordWrap(true);
        // Only rows with a column whose caption does not start with '1' are indented, which are
        // the "a." and "b." rows. Items 13 to 18 all start with '1'.
        if (!column.isEmpty() && QByteArray(c.caption).front() != '1')
            caption->setIndent(16); // a. and b. under 15
        bl->addWidget(caption, r, 0);
        // Heading rows get only their caption. Each other row gets a check box on <column>_DONE
        // and a memo on <column>_REMARKS, for example PERINEALWOUNDCARE_DONE and
        // PERINEALWOUNDCARE_REMARKS.
        if (!column.isEmpty()) {
            auto *box = check(QString(), ds, column + QStringLiteral("_DONE"), b);
            bl->addWidget(box, r, 1, Qt::AlignCenter);
            auto *memo = bound<DbMemo>(ds, column + QStringLiteral("_REMARKS"), b);
            // The height is two text lines plus 10 pixels.
            memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 2 + 10);
            bl->addWidget(memo, r, 2);
        }
        ++r;
    }
    // Spare width goes 2:3 to captions and remarks, while the DONE column keeps its natural width.
    bl->setColumnStretch(0, 2);
    bl->setColumnStretch(2, 3);
    v->addWidget(b);
    v->addStretch();
    normalFontsOnPage(page);
    return page;
}

} // namespace cf3pages

} // namespace kiv
