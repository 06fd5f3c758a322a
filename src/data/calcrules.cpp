// Calculation rules: the calculated fields of each dataset, computed per row when it is read.
#include "calcrules.h"
#include "datetext.h"
#include "datamodule.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace kiv {

namespace calc {

QString mdy(const QDateTime &dt)
{
    // kDisplayDateFormat drives this overload; an invalid date-time gives an empty text instead of
    // a formatted default.
    return dt.isValid() ? dt.toString(QLatin1String(kDisplayDateFormat)) : QString();
}

QString mdy(const QVariant &stored)
{
    if (stored.isNull())
        return QString();
    // Reads the stored value as one packed number, yyyyMMddHHmmsszzz; zero means no usable date
    // and gives an empty text.
    const qint64 p = packedDateTime(stored);
    if (!p)
        return QString();
    // yyyyMMddHHmmsszzz → "MM/dd/yyyy" without building a date-time; each day's text is made once.
    const int day = int(p / 1000000000LL);
    // The cache is shared across all calls and keyed by that integer, so rows on the same day
    // reuse one string.
    static QHash<int, QString> texts;
    auto it = texts.constFind(day);
    if (it != texts.constEnd())
        return *it;
    // day / 100 % 100 is the month, day % 100 the day and day / 10000 the year, each zero-padded
    // to its width.
    QString out = QStringLiteral("%1/%2/%3")
                      .arg(day / 100 % 100, 2, 10, QLatin1Char('0'))
                      .arg(day % 100, 2, 10, QLatin1Char('0'))
                      .arg(day / 10000, 4, 10, QLatin1Char('0'));
    // The cache stops growing at 100000 days; later days are still formatted, just not stored.
    if (texts.size() < 100000)
        texts.insert(day, out);
    return out;
}

QString time12(const QDateTime &dt)
{
    // The C locale keeps the marks as "AM" and "PM", which splitDateTime compares against.
    return dt.isValid() ? QLocale::c().toString(dt, QStringLiteral("hh:mm AP")) : QString();
}

QString money(double value)
{
    // Fixed to US English so grouping and the decimal point do not follow the workstation: 1234.5
    // gives "1,234.50".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(value, 'f', 2);
}

QString generalNumber(double value)
{
    // 'g' with 15 digits drops trailing zeros: 2.0 gives "2" and 0.5 gives "0.5".
    return QString::number(value, 'g', 15);
}

QString dispositionText(int id)
{
    static const QString names[] = {QStringLiteral("DISCHARGED"), QStringLiteral("TRANSFFERED"), QStringLiteral("HAMA"),
                                    QStringLiteral("ABSCONDED"),  QStringLiteral("UNIMPROVED"),  QStringLiteral("IMPROVED"),
                                    QStringLiteral("EXPIRED"),    QStringLiteral("WELL BABY"),   QStringLiteral("OTHERS")};
    // Ids 1 to 9 map in order to the array; 0, negative or larger ids give an empty text.
    return id >= 1 && id <= 9 ? names[id - 1] : QString();
}

static bool filled(const QString &s)
{
    return !s.trimmed().isEmpty();
}

// Each filled part is upper-cased and followed by ", " except the province. With the province
// blank, the result ends in ", ". Blank parts are left out, not left as empty slots.
QString address(const QString &street, const QString &barangay, const QString &city, const QString &province)
{
    QString a;
    if (filled(street))
        a = street.toUpper() + QStringLiteral(", ");
    if (filled(barangay))
        a += barangay.toUpper() + QStringLiteral(", ");
    if (filled(city))
        a += city.toUpper() + QStringLiteral(", ");
    if (filled(province))
        a += province.toUpper();
    return a;
}

} // namespace calc

namespace {

using calc::filled;

const QString P = QStringLiteral("P");

// The one-digit fields of a date and time: month, day, year, hour and minute digits (12-hour clock)
// and the AM/PM marks and time texts, with the given prefix ("ADM" or "DIS").
void splitDateTime(Record &r, const QString &prefix, const QDateTime &dt)
{
    const QString a = calc::mdy(dt);
    const QString at = calc::time12(dt);
    auto digit = [](const QString &s, int pos) { return s.mid(pos - 1, 1).toInt(); };
    r.set(prefix + QStringLiteral("M1"), digit(a, 1));
    r.set(prefix + QStringLiteral("M2"), digit(a, 2));
    r.set(prefix + QStringLiteral("D1"), digit(a, 4));
    r.set(prefix + QStringLiteral("D2"), digit(a, 5));
    for (int i = 1; i <= 4; ++i)
        r.set(prefix + QStringLiteral("Y%1").arg(i), digit(a, 6 + i));
    r.set(prefix + QStringLiteral("H1"), digit(at, 1));
    r.set(prefix + QStringLiteral("H2"), digit(at, 2));
    r.set(prefix + QStringLiteral("MIN1"), digit(at, 4));
    r.set(prefix + QStringLiteral("MIN2"), digit(at, 5));
    // Both marks are cleared first, so a reused record never keeps a mark from an earlier value.
    r.set(prefix + QStringLiteral("AM"), QString());
    r.set(prefix + QStringLiteral("PM"), QString());
    const QString ampm = at.mid(6, 2);
    if (ampm == QLatin1String("AM")) {
        r.set(prefix + QStringLiteral("TIME"), at);
        r.set(prefix + QStringLiteral("AM"), P);
    } else if (ampm == QLatin1String("PM")) {
        r.set(prefix + QStringLiteral("PM"), P);
        r.set(prefix + QStringLiteral("TIMEPM"), at);
    }
}

// Status of each listed admission, found in the clinical summary status query through an index
// built once per opening of that query (the first row per admission in the query's order).
struct StatusIndex {
    Dataset *rfa = nullptr;
    // The all-ones start differs from any real generation below the maximum, so the first read
    // builds the index.
    quint64 generation = ~quint64(0);
    QHash<qint64, int> firstRow;
    int postedField = -1;
};

// Integral doubles and integers with the same value give the same key, so the two datasets' IDs
// match whatever type each returns.
qint64 keyOf(const QVariant &v)
{
    return v.typeId() == QMetaType::Double ? qint64(std::llround(v.toDouble())) : v.toLongLong();
}

// Field positions of the admission list, looked up once.
struct AdmissionListFields {
    // id starts at -1 and is set last by resolve, so it marks whether the lookups have run. The
    // other members are undefined until then.
    int id = -1, disposition, dispositionId, adress, street, barangay, city, province, zip, patname, last, first, middle,
        transyes, transno, transreason, date, admitted, medabs, posted, discharged, admittedAt;
    void resolve(const Dataset &d)
    {
        auto f = [&d](const char *n) { return d.fieldIndex(QString::fromLatin1(n)); };
        disposition = f("DISPOSITION"), dispositionId = f("DISPOSITIONID"), adress = f("ADRESS");
        street = f("NOSTREET"), barangay = f("BARANGAY"), city = f("CITY"), province = f("PROVINCE"), zip = f("ZIPCODE");
        patname = f("PATNAME"), last = f("LASTNAME"), first = f("FIRSTNAME"), middle = f("MIDDLENAME");
        transyes = f("TRANSYES"), transno = f("TRANSNO"), transreason = f("TRANSREASON");
        date = f("DATE"), admitted = f("ADMITTED"), medabs = f("MEDABSDISCHARGE"), posted = f("CF4POSTED");
        discharged = f("DATETIMEDISCHARGED"), admittedAt = f("DATETIMEADMITTED");
        id = f("ID");
    }
};

// The texts of a listed admission. Computed when one of them is read (the list shows a few rows
// at a time), not kept for every row.
const char *const admissionListTexts[] = {"DISPOSITION", "ADRESS",   "PATNAME",  "TRANSYES",
                                          "TRANSNO",     "DATE",     "ADMITTED", "MEDABSDISCHARGE"};

// The fields object is shared with the status rule, so whichever rule runs first resolves it for
// both.
void admissionListTextsRule(AdmissionListFields &fx, Record &r)
{
    if (fx.id < 0)
        fx.resolve(r.dataset());
    auto s = [&r](int i) { return r.rawAt(i).toString(); };
    r.setAt(fx.disposition, calc::dispositionText(r.rawAt(fx.dispositionId).toInt()));
    const QLatin1String comma(", ");
    QString adress;
    adress.reserve(100);
    // Unlike calc::address, every part is joined even when blank, so empty parts leave consecutive
    // separators.
    adress.append(s(fx.street)).append(comma).append(s(fx.barangay)).append(comma).append(s(fx.city)).append(comma)
        .append(s(fx.province)).append(comma).append(s(fx.zip));
    r.setAt(fx.adress, adress);
    QString name;
    name.reserve(64);
    // Gives "LAST, FIRST MIDDLE", without upper-casing.
    name.append(s(fx.last)).append(comma).append(s(fx.first)).append(QLatin1Char(' ')).append(s(fx.middle));
    r.setAt(fx.patname, name);
    // Exactly one of TRANSYES and TRANSNO receives the mark, depending on whether a transfer
    // reason is filled.
    if (filled(s(fx.transreason)))
        r.setAt(fx.transyes, P);
    else
        r.setAt(fx.transno, P);
    const QString discharged = calc::mdy(r.rawAt(fx.discharged));
    const QString admitted = calc::mdy(r.rawAt(fx.admittedAt));
    // DATE and ADMITTED are set only when their dates exist; otherwise they keep what the row
    // holds.
    if (!discharged.isEmpty())
        r.setAt(fx.date, discharged);
    if (!admitted.isEmpty())
        r.setAt(fx.admitted, admitted);
    static const QString stillAdmitted = QStringLiteral("STILL ADMITTED");
    // A row without a discharge date shows "STILL ADMITTED".
    r.setAt(fx.medabs, discharged.isEmpty() ? stillAdmitted : discharged);
}

// The posting status of a listed admission, counted as the row is read.
void admissionListStatusRule(DataModule &dm, StatusIndex &index, AdmissionListFields &fx, Record &r)
{
    if (fx.id < 0)
        fx.resolve(r.dataset());
    if (!index.rfa)
        index.rfa = &dm.ds(QStringLiteral("brw_RFA"));
    Dataset &rfa = *index.rfa;
    if (!rfa.isOpen())
        return;
    // The index is rebuilt only when brw_RFA's generation changes, so rows read in between share
    // one pass over it.
    if (index.generation != rfa.generation()) {
        index.firstRow.clear();
        index.firstRow.reserve(rfa.recordCount());
        const int f = rfa.fieldIndex(QStringLiteral("HOSPITALRECORDID"));
        // Walking backwards leaves the first row of each admission in the query's order.
        for (int row = rfa.recordCount() - 1; row >= 0; --row)
            index.firstRow.insert(keyOf(rfa.rawRowValue(row, f)), row);
        index.postedField = rfa.fieldIndex(QStringLiteral("CF4POSTED"));
        index.generation = rfa.generation();
    }
    static const QString Y = QStringLiteral("Y"), N = QStringLiteral("N"), E = QStringLiteral("E");
    const auto it = index.firstRow.constFind(keyOf(r.rawAt(fx.id)));
    if (it == index.firstRow.constEnd()) {
        r.setAt(fx.posted, E);
        // The DataModule counters are raised once per row read; here they count admissions without
        // a summary.
        ++dm.empty;
        return;
    }
    // Moves brw_RFA's current row to the admission just looked up.
    rfa.setCurrentRow(*it);
    const QVariant posted = rfa.rawRowValue(*it, index.postedField);
    // Only an exact "Y" string counts as posted; null, other types or other texts are counted as
    // drafts.
    if (posted.typeId() == QMetaType::QString && *static_cast<const QString *>(posted.constData()) == Y) {
        r.setAt(fx.posted, Y);
        ++dm.posted;
    } else {
        r.setAt(fx.posted, N);
        ++dm.draft;
    }
}

void patientRule(Record &r)
{
    const QString middle = r.str(QStringLiteral("MIDDLENAME"));
    // The initial is the first character after trimming, plus a dot; a blank middle name leaves MI
    // untouched.
    if (filled(middle))
        r.set(QStringLiteral("MI"), middle.trimmed().left(1) + QStringLiteral("."));
    if (filled(r.str(QStringLiteral("TRANSREASON"))))
        r.set(QStringLiteral("TRANSYES"), P);
    else
        r.set(QStringLiteral("TRANSNO"), P);
    r.set(QStringLiteral("SEXM"), QString());
    r.set(QStringLiteral("SEXF"), QString());
    const QString sex = r.str(QStringLiteral("SEX"));
    if (sex == QLatin1String("MALE"))
        r.set(QStringLiteral("SEXM"), P);
    else if (sex == QLatin1String("FEMALE"))
        r.set(QStringLiteral("SEXF"), P);
    // The time texts are cleared because splitDateTime sets only the one matching AM or PM.
    for (const char *f : {"ADMTIME", "ADMTIMEPM", "DISTIME", "DISTIMEPM"})
        r.set(QString::fromLatin1(f), QString());

    const QDateTime admitted = r.value(QStringLiteral("DATETIMEADMITTED")).toDateTime();
    if (admitted.isValid())
        splitDateTime(r, QStringLiteral("ADM"), admitted);
    const QDateTime discharged = r.value(QStringLiteral("DATETIMEDISCHARGED")).toDateTime();
    if (discharged.isValid()) {
        splitDateTime(r, QStringLiteral("DIS"), discharged);
        const QString d = r.str(QStringLiteral("DISPOSITION"));
        // The result is one mark column named after the disposition; any other text sets none.
        if (d == QLatin1String("IMPROVED") || d == QLatin1String("DISCHARGE"))
            r.set(QStringLiteral("IMPROVED"), P);
        else if (d == QLatin1String("HAMA"))
            r.set(QStringLiteral("HAMA"), P);
        else if (d == QLatin1String("EXPIRED"))
            r.set(QStringLiteral("EXPIRED"), P);
        else if (d == QLatin1String("ABSCONDED"))
            r.set(QStringLiteral("ABSCONDED"), P);
        else if (d == QLatin1String("TRANSFERRED"))
            r.set(QStringLiteral("TRANSFERRED"), P);
    }
}

QString addressOf(const Record &r)
{
    return calc::address(r.str(QStringLiteral("NOSTREET")), r.str(QStringLiteral("BARANGAY")), r.str(QStringLiteral("CITY")),
                         r.str(QStringLiteral("PROVINCE")));
}

void hospitalRule(Record &r)
{
    r.set(QStringLiteral("ADDRESS"), addressOf(r));
    const QVariant acc = r.value(QStringLiteral("PHICACCREDITATIONNO"));
    if (acc.isNull())
        return;
    const QString s = acc.toString();
    // Splits the number into ACC1 to ACC9, one character each; a shorter number leaves the
    // remaining fields empty.
    for (int i = 1; i <= 9; ++i)
        r.set(QStringLiteral("ACC%1").arg(i), s.mid(i - 1, 1));
}

void admissionRowRule(Record &r)
{
    r.set(QStringLiteral("ADDRESS"), addressOf(r));
    const QString sex = r.str(QStringLiteral("SEX"));
    // Any value other than exactly "MALE" or "FEMALE" gives an empty GENDER.
    r.set(QStringLiteral("GENDER"), sex == QLatin1String("MALE") ? QStringLiteral("M")
                                    : sex == QLatin1String("FEMALE") ? QStringLiteral("F")
                                                                      : QString());
}

// The name of the user who created a document, from the open user query.
void createdByName(DataModule &dm, Record &r, const QString &createdField)
{
    Dataset &users = dm.ds(QStringLiteral("qry_User"));
    const QVariant by = r.value(createdField);
    // Without the user list open, or without a creator ID, CREATEDBYNAME is left as it is.
    if (!users.isOpen() || by.isNull())
        return;
    const int row = users.find({QStringLiteral("ID")}, {by});
    if (row >= 0)
        r.set(QStringLiteral("CREATEDBYNAME"), users.rowValue(row, QStringLiteral("NAME")));
}

void drugsRule(Record &r)
{
    const QString q = calc::generalNumber(r.value(QStringLiteral("QTY")).toDouble());
    const QString form = r.str(QStringLiteral("FORMDESCRIPTION"));
    const QString total = calc::money(r.value(QStringLiteral("TOTAL")).toDouble());
    const QString cost = calc::money(r.value(QStringLiteral("COST")).toDouble());
    // Example: QTY 2, form "tablet", COST 5 and TOTAL 10 give DQTY "2 tablet(s)" and TOTALCOST
    // "Php 10.00 (P5.00 X 2 TABLET(S))". Only the part after "Php " is upper-cased.
    const QString dqty = q + QStringLiteral(" ") + form + QStringLiteral("(s)");
    const QString each = QStringLiteral("(P") + cost + QStringLiteral(" x ") + q + QStringLiteral(" ") + form + QStringLiteral("(s)");
    r.set(QStringLiteral("DQTY"), dqty);
    r.set(QStringLiteral("TOTALCOST"), QStringLiteral("Php ") + (total + QStringLiteral(" ") + each + QStringLiteral(")")).toUpper());
    r.set(QStringLiteral("DOSAGEDESC"), (dqty + QStringLiteral(", ") + r.str(QStringLiteral("DOSAGE")) + QStringLiteral(", ")
                                         + r.str(QStringLiteral("FREQ")) + QStringLiteral(", ") + r.str(QStringLiteral("ROUTE")))
                                            .toUpper());
    // Like TOTALCOST, but with a line break before the breakdown and "*" at the end.
    r.set(QStringLiteral("TOTALMEDS"),
          QStringLiteral("Php ") + (total + QStringLiteral("\r\n") + each + QStringLiteral(")*")).toUpper());
}

} // namespace

void installCalcRules(DataModule &dm)
{
    // Datasets are looked up leniently here; the catalogue test checks that every rule found its dataset.
    auto rule = [&dm](const char *name, Dataset::CalcRule fn) {
        // A dataset the module does not have is skipped silently.
        if (Dataset *d = dm.find(QString::fromLatin1(name)))
            d->setCalcRule(std::move(fn));
    };
    DataModule *m = &dm;

    // A user is a physician when PFID is greater than 0 (an empty PFID counts as 0).
    rule("qry_User", [](Record &r) { r.set(QStringLiteral("ISDOCTOR"), r.value(QStringLiteral("PFID")).toLongLong() > 0); });

    // Shared pointers let the status rule and the deferred text rule of brw_IpdList keep one index
    // and one set of field positions.
    auto index = std::make_shared<StatusIndex>();
    auto fields = std::make_shared<AdmissionListFields>();
    rule("brw_IpdList", [m, index, fields](Record &r) { admissionListStatusRule(*m, *index, *fields, r); });
    if (Dataset *list = dm.find(QStringLiteral("brw_IpdList"))) {
        QStringList texts;
        for (const char *f : admissionListTexts)
            texts << QString::fromLatin1(f);
        // These eight fields are computed only when one of them is read; the status rule runs for
        // every row.
        list->setDeferredCalcRule(texts, [fields](Record &r) { admissionListTextsRule(*fields, r); });
    }
    rule("brw_Patient", patientRule);
    rule("brw_HCI", hospitalRule);
    rule("qry_HospRec", admissionRowRule);
    rule("qry_RFA", [](Record &r) {
        r.set(QStringLiteral("OBGYN_NAY"), QString());
        if (r.str(QStringLiteral("OBAPPLICABLE")) == QLatin1String("Y"))
            r.set(QStringLiteral("OBGYN_NAY"), P);
    });
    rule("qry_DisSum", [m](Record &r) { createdByName(*m, r, QStringLiteral("CREATEDBYID")); });
    rule("qry_PCR", [m](Record &r) { createdByName(*m, r, QStringLiteral("CREATEDBY")); });
    rule("qry_MedAbs", [m](Record &r) {
        QDateTime when = r.value(QStringLiteral("CREATEDDATETIME")).toDateTime();
        // A document not yet saved has no creation time and shows the server's current date.
        if (!when.isValid())
            when = m->serverNow();
        if (when.isValid())
            r.set(QStringLiteral("DATE"), when.date());
    });
    rule("brw_DocOrder", [](Record &r) {
        r.set(QStringLiteral("ORDEREDON"), calc::mdy(r.raw(QStringLiteral("DATEORDERED"))));
    });
    rule("tb_Drugs", drugsRule);
}

QStringList datasetsWithCalcRules()
{
    // Lists the same datasets as the rule calls above and must be kept in step with them.
    return {QStringLiteral("qry_User"),   QStringLiteral("brw_IpdList"), QStringLiteral("brw_Patient"),
            QStringLiteral("brw_HCI"),    QStringLiteral("qry_HospRec"), QStringLiteral("qry_RFA"),
            QStringLiteral("qry_DisSum"), QStringLiteral("qry_PCR"),     QStringLiteral("qry_MedAbs"),
            QStringLiteral("brw_DocOrder"), QStringLiteral("tb_Drugs")};
}

} // namespace kiv
