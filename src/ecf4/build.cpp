// Building the CF4 elements from one admission, with every check the DTD cannot make.

#include "ecf4.h"
#include "libraries.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kiv::ecf4 {

namespace {

// The window's pages (the clinical summary's page index) and where a finding is mended outside it.
constexpr int ReasonPage = 0;
// Each finding carries one of these page indexes so the window can open the page that holds the
// field; a page of -1 in finding() leaves the page open.
constexpr int SymptomsPage = 1;
constexpr int ExamPageA = 2;
// No constant names page 3: the kSystems rows pass 3 directly for the skin, abdomen, neuro and GU
// systems.
constexpr int OrdersPage = 4;
constexpr int DrugsPage = 5;
// Inserted into the action text of findings whose data comes from the admission record rather than
// from the clinical summary window.
const char *const HospitalSystem = "the hospital information system (admission record)";

// The seven examination systems: library, PEMISC and PESPECIFIC attributes, the CF4 item, and the
// "Others" editor of the window.
struct System {
    // Library name passed to Libraries::columns to list the system's check boxes, and to
    // Libraries::isActive to test their IDs.
    const char *library;
    // PEMISC attribute that gets one of the system's library IDs in each PEMISC element.
    const char *idAttribute;
    // PESPECIFIC attribute that gets the system's "Others" text.
    const char *remarkAttribute;
    // Item label shown with every finding raised for this system.
    const char *item;
    // Window page that holds the system's check boxes.
    int page;
    // Editor that a finding about the "Others" text points to.
    const char *othersEditor;
};
// The array order fixes the index of each system in m_systemIds, and so the order of the id
// attributes in every PEMISC element. findings() appends exactly one list per row.
const System kSystems[] = {
    {"lib_skin", "pSkinId", "pSkinRem", "III.5 Skin/extremities", 3, "cxDBMemo105"},
    {"lib_heent", "pHeentId", "pHeentRem", "III.5 HEENT", 2, "cxDBMemo100"},
    {"lib_chest", "pChestId", "pChestRem", "III.5 Chest/lungs", 2, "cxDBMemo101"},
    {"lib_heart", "pHeartId", "pHeartRem", "III.5 CVS", 2, "cxDBMemo102"},
    {"lib_abdomen", "pAbdomenId", "pAbdomenRem", "III.5 Abdomen", 3, "cxDBMemo103"},
    {"lib_neuro", "pNeuroId", "pNeuroRem", "III.5 Neuro-exam", 3, "cxDBMemo106"},
    {"lib_genitourinary", "pGuId", "pGuRem", "III.5 GU (IE)", 3, "cxDBMemo104"},
};

const QString kDate = QStringLiteral("yyyy-MM-dd");

// Formats a date-time or date variant as yyyy-MM-dd. A value that gives neither a valid QDateTime
// nor a valid QDate yields an empty string, which callers test to raise their missing-date
// findings.
QString isoDate(const QVariant &v)
{
    // The date-time conversion is tried first, so a timestamp keeps its calendar date and loses
    // its time of day.
    const QDateTime dt = v.toDateTime();
    if (dt.isValid())
        return dt.date().toString(kDate);
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(kDate) : QString();
}

// Same conversion order as isoDate, but returns the QDate itself. It is invalid when the value
// holds no date, and is used for comparisons such as birth against admission.
QDate dateOf(const QVariant &v)
{
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.date() : v.toDate();
}

// Limits are counted in UTF-8 bytes, not characters: ñ counts 2. A 30-letter name with accents can
// therefore exceed a 30-byte limit.
int bytes(const QString &s)
{
    return int(s.toUtf8().size());
}

// A plain decimal without exponent or trailing zeros: 168, 70.5.
QString plainNumber(double v, int decimals)
{
    // Fixed notation never produces an exponent. With decimals 2, the value 70.5 first becomes
    // 70.50 here.
    QString s = QString::number(v, 'f', decimals);
    if (s.contains(QLatin1Char('.'))) {
        // Zeros are trimmed only when a point is present: 70.50 gives 70.5 and 168.00 gives 168.
        // Without that test, an integer such as 100 written with 0 decimals would lose its own
        // zeros.
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value formats as -0.00 and trims to -0, which is written as 0.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// True when the text, after collapsing white space, lower-casing and stripping trailing dots and
// semicolons, equals one of the four words. " N/A. " becomes n/a and matches; "none yet" does not.
bool isNoneWord(const QString &text)
{
    static const QStringList words{QStringLiteral("none"), QStringLiteral("na"), QStringLiteral("n/a"),
                                   QStringLiteral("not applicable")};
    QString t = text.simplified().toLower();
    // The loop strips repeated punctuation, so "none;." is reduced to none.
    while (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(';')))
        t.chop(1);
    // trimmed() is needed because "none ." loses its dot but keeps the blank before it.
    return words.contains(t.trimmed());
}

// Completed years: the year difference, minus one when the anniversary has not yet come in the
// at-year. Born on day 10 of month 5 and measured on day 9 of month 5 twenty years later gives 20
// - 1 = 19. The caller in vitalSigns makes sure born is not after at.
int ageAt(const QDate &born, const QDate &at)
{
    int years = at.year() - born.year();
    if (at.month() < born.month() || (at.month() == born.month() && at.day() < born.day()))
        --years;
    return years;
}

// Library IDs in ascending order, "X" last.
void sortIds(QStringList *ids)
{
    // Both sides numeric compare as numbers, so 3 sorts before 12 although a string comparison
    // would put 12 first. Non-numeric IDs compare as strings among themselves. {12, X, 3} becomes
    // {3, 12, X}.
    std::sort(ids->begin(), ids->end(), [](const QString &a, const QString &b) {
        bool okA = false, okB = false;
        const int na = a.toInt(&okA), nb = b.toInt(&okB);
        if (okA && okB)
            return na < nb;
        // When exactly one side is numeric, it sorts first: okA is true precisely when a is that
        // numeric side.
        if (okA != okB)
            return okA;
        return a < b;
    });
}

// Builds the whole EPCB tree for one admission and collects the findings in m_out. It holds
// references to the caller's Input and Settings, so it lives only for one build() call. Later
// methods copy members that earlier methods fill, so run() fixes the call order.
class Builder {
public:
    Builder(const Input &in, const Settings &settings) : m_in(in), m_settings(settings) {}

    Built run();

private:
    // Each finding records the rule key, the form item, the problem, the action that mends it, and
    // optionally the window page and editor to focus. Page -1 and an empty editor point nowhere in
    // the window.
    void finding(Finding::Severity severity, const char *rule, const QString &item, const QString &problem,
                 const QString &action, int page = -1, const QString &editor = QString())
    {
        m_out.findings.append({QLatin1String(rule), item, problem, action, page, editor, severity});
    }
    // blocking and warning differ only in the severity recorded. No method here stops on a
    // finding: the tree is still completed and returned together with every finding.
    void blocking(const char *rule, const QString &item, const QString &problem, const QString &action, int page = -1,
                  const QString &editor = QString())
    {
        finding(Finding::Blocking, rule, item, problem, action, page, editor);
    }
    void warning(const char *rule, const QString &item, const QString &problem, const QString &action, int page = -1,
                 const QString &editor = QString())
    {
        finding(Finding::Warning, rule, item, problem, action, page, editor);
    }
    // A free text: at most `limit` bytes in UTF-8; with `noNone`, not "none", "NA", "N/A", "not applicable".
    void checkText(const QString &text, int limit, bool noNone, const QString &item, int page, const QString &editor,
                   const QString &noneAction = QStringLiteral("Write what applies in words."))
    {
        // The two checks are independent, so one text can raise a none-word finding and a length
        // finding together.
        if (noNone && isNoneWord(text))
            blocking("none-word", item, QStringLiteral("\"%1\" is not accepted as an entry.").arg(text.simplified()),
                     noneAction, page, editor);
        // limit is in UTF-8 bytes. At limit 2000, a text of 1999 ASCII letters plus one ñ has 2001
        // bytes and blocks.
        if (bytes(text) > limit)
            blocking("length", item,
                     QStringLiteral("The text has %1 bytes in UTF-8; PhilHealth takes at most %2.")
                         .arg(bytes(text))
                         .arg(limit),
                     QStringLiteral("Shorten it."), page, editor);
    }
    // For values given at export time: an empty value only warns and is written empty, an overlong
    // one blocks. who tells the user how to supply the value.
    void checkSupplied(const QString &value, int limit, const char *rule, const QString &item, const QString &who)
    {
        if (value.isEmpty())
            warning(rule, item, QStringLiteral("Not supplied: written empty."), who);
        else if (bytes(value) > limit)
            blocking("length", item, QStringLiteral("\"%1\" is longer than %2 characters.").arg(value).arg(limit), who);
    }

    void facility(Element &root);
    void enlistment(Element &e);
    void profile(Element &p);
    void soap(Element &s);
    void vitalSigns();
    void findings();
    void courseInTheWard(Element &root);
    void medicines(Element &root);
    void labResults(Element &root);
    void examElements(Element &parent) const;

    // Owned by the caller. build() keeps it alive by constructing and running the Builder within
    // one expression.
    const Input &m_in;
    const Settings &m_settings;
    // The result under construction; run() returns it once every section has added its elements
    // and findings.
    Built m_out;
    // Set first in run() and written as both the case number and the transaction number in every
    // section.
    QString m_caseNo;
    // Set by enlistment() after blanks and dashes are removed. profile() and soap() read it, so
    // enlistment() must run before them.
    QString m_pin;
    // The trimmed, upper-cased type, kept even when invalid, so SOAP writes the same value as
    // ENLISTMENT.
    QString m_patientType;
    // Invalid when the admission has no date; every comparison against it first checks isValid().
    QDate m_admitted;
    // Year of Settings::today when that is valid, else of the system clock; written as pEffYear.
    QString m_year;
    // Filled by vitalSigns() and appended by examElements() in both PROFILE and SOAP, so
    // vitalSigns() must run before profile() and soap().
    Element m_pepert{QStringLiteral("PEPERT"), {}, {}};
    // Filled by findings() and appended to PROFILE only.
    Element m_genSurvey{QStringLiteral("PEGENSURVEY"), {}, {}};
    // One ID list per kSystems row at the same index. profile() spreads the lists over the PEMISC
    // elements and reads kSystems[i] for list i.
    QList<QStringList> m_systemIds; // per system of kSystems
    // Holds the systems' "Others" texts, set by findings(). It is appended after the PEMISC
    // elements in both PROFILE and SOAP.
    Element m_remarks{QStringLiteral("PESPECIFIC"), {}, {}};
};

// The order of calls matters. enlistment() sets m_pin and m_patientType. vitalSigns() and
// findings() fill the exam members before profile() and soap() use them. soap() looks up
// PROFILING/PROFILE in m_out.root, so profile() must come first. Top-level elements appear in the
// order they are added.
Built Builder::run()
{
    // CaseNumberPrefix followed by the summary id in decimal: with prefix P and id 42, the case
    // number is P42.
    m_caseNo = QLatin1String(CaseNumberPrefix) + QString::number(m_in.summaryId);
    m_admitted = dateOf(m_in.admission.value(QStringLiteral("DATETIMEADMITTED")));
    // A valid Settings::today fixes the effective year; otherwise the current date is used.
    m_year = QString::number((m_settings.today.isValid() ? m_settings.today : QDate::currentDate()).year());

    m_out.root.name = QStringLiteral("EPCB");
    facility(m_out.root);
    enlistment(m_out.root.add(QStringLiteral("ENLISTMENTS")).add(QStringLiteral("ENLISTMENT")));
    vitalSigns();
    findings();
    profile(m_out.root.add(QStringLiteral("PROFILING")).add(QStringLiteral("PROFILE")));
    soap(m_out.root.add(QStringLiteral("SOAPS")).add(QStringLiteral("SOAP")));
    courseInTheWard(m_out.root);
    labResults(m_out.root);
    medicines(m_out.root);
    return m_out;
}

// Writes the credential and accreditation attributes on the EPCB root.
void Builder::facility(Element &root)
{
    const QString who = QStringLiteral("The records office sets \"eclaims-certificate:\" in config.txt.");
    // With UsernameWithColon set and a non-empty ID, the username is the ID with a colon in front:
    // ID ABC gives :ABC. An empty ID stays empty either way.
    const QString user = UsernameWithColon && !m_settings.certificateId.isEmpty()
                             ? QLatin1Char(':') + m_settings.certificateId
                             : m_settings.certificateId;
    root.set("pUsername", user).set("pCertificationId", m_settings.certificateId);
    checkSupplied(m_settings.certificateId, 21, "certificate",
                  QStringLiteral("eClaims software certificate ID (pCertificationId)"), who);

    const QString accreditation = m_in.accreditationNo;
    root.set("pHciAccreNo", accreditation);
    // An empty number and one over 9 UTF-8 bytes both block; the message depends on which case
    // applies. The value is written as it is in both cases.
    if (accreditation.isEmpty() || bytes(accreditation) > 9)
        blocking("accreditation", QStringLiteral("I. Health care institution — PhilHealth accreditation number"),
                 accreditation.isEmpty()
                     ? QStringLiteral("The hospital's record has no accreditation number.")
                     : QStringLiteral("\"%1\" is longer than 9 characters.").arg(accreditation),
                 QStringLiteral("Enter the facility's accreditation number in the hospital's record (SYS_COMPANYLIST)."));
}

// Fills ENLISTMENT from the settings and the admission record, and stores the PIN and the patient
// type for the later sections.
void Builder::enlistment(Element &e)
{
    const QString claimWho = QStringLiteral("Give the eClaims claim number with --claim-id when exporting.");
    const QString transmittalWho = QStringLiteral("Give the eClaims transmittal number with --transmittal-id when exporting.");
    e.set("pEClaimId", m_settings.claimId).set("pEClaimsTransmittalId", m_settings.transmittalId);
    checkSupplied(m_settings.claimId, 21, "claim-id", QStringLiteral("eClaims claim ID (pEClaimId)"), claimWho);
    checkSupplied(m_settings.transmittalId, 21, "transmittal-id",
                  QStringLiteral("eClaims transmittal ID (pEClaimsTransmittalId)"), transmittalWho);

    e.set("pHciCaseNo", m_caseNo).set("pHciTransNo", m_caseNo);
    // pEnlistStat, pPackageType, the contact number and the civil status are fixed values,
    // whatever the admission holds.
    e.set("pEffYear", m_year).set("pEnlistStat", QStringLiteral("1")).set("pPackageType", QStringLiteral("A"));
    e.set("pPatientContactno", QStringLiteral("NA")).set("pCivilStatus", QStringLiteral("U"));
    // These five attributes are always written as X.
    for (const char *a : {"pWithConsent", "pWithLoa", "pWithDisability", "pDependentType", "pAvailFreeService"})
        e.set(a, QStringLiteral("X"));

    // A missing admission date blocks, but pEnlistDate is still written, empty.
    const QString admitted = isoDate(m_in.admission.value(QStringLiteral("DATETIMEADMITTED")));
    if (admitted.isEmpty())
        blocking("admission-date", QStringLiteral("II. Patient — date admitted"), QStringLiteral("The admission has no date."),
                 QStringLiteral("Have it entered in %1.").arg(QLatin1String(HospitalSystem)));
    e.set("pEnlistDate", admitted);

    // The patient's PIN, else the member's; dashes and blanks removed.
    QString pin = m_in.adm("PHICPATIDNO");
    // The member's PIN is used only when the patient's PIN is empty.
    if (pin.isEmpty())
        pin = m_in.adm("PHICIDNO");
    // Removing blanks and dashes turns "1234-5678 9012" into 123456789012, which then passes the
    // 12-digit test.
    pin.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    static const QRegularExpression twelveDigits(QStringLiteral("^\\d{12}$"));
    // Anything other than exactly 12 digits blocks, an empty PIN included, which gets its own
    // message. The PIN is stored and written even when it blocks.
    if (!twelveDigits.match(pin).hasMatch())
        blocking("pin", QStringLiteral("II. Patient — PhilHealth Identification Number (PIN)"),
                 pin.isEmpty() ? QStringLiteral("The admission has no PIN of the patient or the member.")
                               : QStringLiteral("\"%1\" is not a PIN of 12 digits.").arg(pin),
                 QStringLiteral("Have the PIN corrected in %1.").arg(QLatin1String(HospitalSystem)));
    m_pin = pin;
    e.set("pPatientPin", pin);

    const QString item = QStringLiteral("II. Patient — name");
    const struct {
        const char *column;
        const char *attribute;
        bool required;
    } names[] = {{"FIRSTNAME", "pPatientFname", true},
                 {"MIDDLENAME", "pPatientMname", false},
                 {"LASTNAME", "pPatientLname", true},
                 {"SUFFIX", "pPatientExtname", false}};
    // A required part blocks when empty. Every part blocks above 30 UTF-8 bytes; the else-if skips
    // the length test only for an empty required part, which could not fail it.
    for (const auto &n : names) {
        const QString v = m_in.adm(n.column);
        e.set(n.attribute, v);
        if (n.required && v.isEmpty())
            blocking("name", item, QStringLiteral("The %1 is empty.").arg(QString::fromLatin1(n.column).toLower()),
                     QStringLiteral("Have it entered in %1.").arg(QLatin1String(HospitalSystem)));
        else if (bytes(v) > 30)
            blocking("length", item, QStringLiteral("\"%1\" has more than 30 bytes in UTF-8.").arg(v),
                     QStringLiteral("Have it shortened in %1.").arg(QLatin1String(HospitalSystem)));
    }

    // Trimmed and upper-cased, so " mm " is accepted as MM.
    const QString type = m_settings.patientType.trimmed().toUpper();
    // An empty type only warns and writes an empty attribute; a non-empty value other than MM, DD
    // or NM blocks.
    if (type.isEmpty())
        warning("patient-type", QStringLiteral("II. Patient — patient type (member, dependent, non-member)"),
                QStringLiteral("Not supplied: written empty."),
                QStringLiteral("Give it with --patient-type MM, DD or NM when exporting."));
    else if (type != QLatin1String("MM") && type != QLatin1String("DD") && type != QLatin1String("NM"))
        blocking("patient-type-value", QStringLiteral("II. Patient — patient type (member, dependent, non-member)"),
                 QStringLiteral("\"%1\" is none of MM, DD, NM.").arg(type),
                 QStringLiteral("Give MM (member), DD (dependent) or NM (non-member)."));
    m_patientType = type;
    e.set("pPatientType", type);

    const QString sex = m_in.adm("SEX");
    // Only the exact upper-case words MALE and FEMALE map to M and F; any other spelling blocks.
    const QString code = sex == QLatin1String("MALE") ? QStringLiteral("M")
                         : sex == QLatin1String("FEMALE") ? QStringLiteral("F")
                                                          : QString();
    if (code.isEmpty())
        blocking("sex", QStringLiteral("II. Patient — sex"),
                 QStringLiteral("\"%1\" is neither MALE nor FEMALE.").arg(sex),
                 QStringLiteral("Have it corrected in %1.").arg(QLatin1String(HospitalSystem)));
    e.set("pPatientSex", code.isEmpty() ? QStringLiteral("M") : code); // never written while blocking

    const QDate born = dateOf(m_in.admission.value(QStringLiteral("DOB")));
    // Blocks when the birth date is missing, or when it lies after a valid admission date. With no
    // admission date, only the missing birth date is checked.
    if (!born.isValid() || (m_admitted.isValid() && born > m_admitted))
        blocking("dob", QStringLiteral("II. Patient — date of birth"),
                 born.isValid() ? QStringLiteral("The date of birth is after the admission.")
                                : QStringLiteral("The admission has no date of birth."),
                 QStringLiteral("Have it corrected in %1.").arg(QLatin1String(HospitalSystem)));
    e.set("pPatientDob", born.isValid() ? born.toString(kDate) : QString());

    const QString created = isoDate(m_in.summary.value(QStringLiteral("CREATEDDATETIME")));
    // The summary's creation date is preferred; without it, the admission date is used, which may
    // itself be empty.
    e.set("pTransDate", created.isEmpty() ? admitted : created);
    if (m_in.creatorLogin.isEmpty())
        warning("created-by", QStringLiteral("Record created by (pCreatedBy)"),
                QStringLiteral("The clinical summary names no author with a sign-in: written empty."),
                QStringLiteral("Save the clinical summary once under a physician's sign-in."));
    // QString::left cuts the login to 30 UTF-16 code units, and no finding reports the cut.
    e.set("pCreatedBy", m_in.creatorLogin.left(30));
}

// Fills m_pepert with blood pressure, heart and respiratory rate, temperature, height and weight.
// Every finding points at the exam page.
void Builder::vitalSigns()
{
    const QString item = QStringLiteral("III.5 Vital signs — blood pressure");
    const QString status = m_in.cf4("BPSTATUS");
    QString systolic = m_in.cf4("SYSTOLIC");
    // The diastolic value is read from the column named DIALOTIC.
    QString diastolic = m_in.cf4("DIALOTIC");
    const QString bpAction = QStringLiteral("Enter the measured values, or choose \"N/A\" (1/1) or \"Palpatory\" (2/2) "
                                            "as BP status.");
    bool valid = true;
    // Status N must come with 1/1 and status P with 2/2. A mismatch blocks and turns off the age
    // rules below. Either way the expected pair is written, so N entered with 120/80 is sent as
    // 1/1.
    if (status == QLatin1String("N") || status == QLatin1String("P")) {
        const QString expected = status == QLatin1String("N") ? QStringLiteral("1") : QStringLiteral("2");
        if (systolic != expected || diastolic != expected) {
            blocking("bp", item,
                     QStringLiteral("The BP status says %1 but the values read %2/%3.")
                         .arg(status == QLatin1String("N") ? QStringLiteral("N/A") : QStringLiteral("palpatory"),
                              systolic, diastolic),
                     QStringLiteral("Choose the BP status again."), ExamPageA, QStringLiteral("cxDBRadioGroup2"));
            valid = false;
        }
        systolic = diastolic = expected;
    } else {
        // A value from 1 to 999 with no leading zero.
        static const QRegularExpression whole(QStringLiteral("^[1-9]\\d{0,2}$"));
        const bool wholes = whole.match(systolic).hasMatch() && whole.match(diastolic).hasMatch();
        // code is true for a pair of single digits whose systolic value is 1 or 2.
        const bool code = systolic.size() == 1 && diastolic.size() == 1 && (systolic == QLatin1String("1") || systolic == QLatin1String("2"));
        // mixed catches a single-digit value that is not part of a code pair. 120/8 is mixed; 1/2
        // is mixed because the two differ; 3/3 is mixed because 3 is no code. 1/1 and 2/2 pass.
        const bool mixed = wholes && (systolic.size() == 1 || diastolic.size() == 1) && !(code && systolic == diastolic);
        if (!wholes || mixed) {
            blocking("bp", item,
                     QStringLiteral("\"%1/%2\" is neither a measured pressure in whole mmHg nor 1/1 or 2/2.")
                         .arg(systolic, diastolic),
                     bpAction, ExamPageA, QStringLiteral("SYSTOLIC"));
            valid = false;
        }
    }
    const QDate born = dateOf(m_in.admission.value(QStringLiteral("DOB")));
    // The age rules run only with a valid pressure, a valid birth date, a valid admission date,
    // and birth not after admission.
    if (valid && born.isValid() && m_admitted.isValid() && born <= m_admitted) {
        const int age = ageAt(born, m_admitted);
        // notTaken means 1/1. measured means at least one value has two or more digits, so 2/2
        // counts as neither.
        const bool notTaken = systolic == QLatin1String("1") && diastolic == QLatin1String("1");
        const bool measured = systolic.size() > 1 || diastolic.size() > 1;
        // From BloodPressureAge upward, 1/1 blocks; 2/2 and measured pressures pass.
        if (age >= BloodPressureAge && notTaken)
            blocking("bp-age", item,
                     QStringLiteral("The patient was %1 on admission: from age %2 a blood pressure is required, "
                                    "1/1 is not accepted.")
                         .arg(age)
                         .arg(BloodPressureAge),
                     QStringLiteral("Enter the measured pressure, or 2/2 for a palpatory one."), ExamPageA,
                     QStringLiteral("SYSTOLIC"));
        // Below that age a measured pressure only warns; 1/1 and 2/2 raise nothing.
        if (age < BloodPressureAge && measured)
            warning("bp-under-age", item,
                    QStringLiteral("The patient was under %1 on admission: PhilHealth expects 1/1 (not required).")
                        .arg(BloodPressureAge),
                    QStringLiteral("Choose \"N/A\" as BP status unless the pressure is to be reported."), ExamPageA,
                    QStringLiteral("cxDBRadioGroup2"));
    }
    // The values are written even after a blocking finding. For status N or P they are the
    // expected pair set above.
    m_pepert.set("pSystolic", systolic).set("pDiastolic", diastolic);

    // One to three digits: 0 and 072 pass, while 72.5 and 1000 block.
    static const QRegularExpression rate(QStringLiteral("^\\d{1,3}$"));
    const struct {
        const char *column;
        const char *attribute;
        const char *name;
        const char *editor;
    } rates[] = {{"VITALHR", "pHr", "heart rate", "VITALHR"}, {"VITALRR", "pRr", "respiratory rate", "VITALRR"}};
    // Each rate is written even when it blocks. The rule key is hr or rr, chosen by the column
    // name.
    for (const auto &r : rates) {
        const QString v = m_in.cf4(r.column);
        if (!rate.match(v).hasMatch())
            blocking(r.column == QLatin1String("VITALHR") ? "hr" : "rr",
                     QStringLiteral("III.5 Vital signs — %1").arg(QLatin1String(r.name)),
                     QStringLiteral("\"%1\" is not a whole number of at most 3 digits.").arg(v),
                     QStringLiteral("Enter the rate per minute without decimals."), ExamPageA, QLatin1String(r.editor));
        m_pepert.set(r.attribute, v);
    }

    const QString temp = m_in.cf4("VITALTEMP");
    // One or two digits with at most one decimal: 36.5 and 37 pass, 36.55 and 100 block.
    static const QRegularExpression celsius(QStringLiteral("^\\d{1,2}(\\.\\d)?$"));
    const QString tempItem = QStringLiteral("III.5 Vital signs — temperature");
    if (!celsius.match(temp).hasMatch())
        blocking("temp", tempItem, QStringLiteral("\"%1\" is not a temperature such as 36.5 (at most 4 characters).").arg(temp),
                 QStringLiteral("Enter degrees Celsius with at most one decimal."), ExamPageA, QStringLiteral("VITALTEMP"));
    else if (temp.toDouble() < 30 || temp.toDouble() > 45)
        warning("temp-range", tempItem, QStringLiteral("%1 °C is not a plausible body temperature.").arg(temp),
                QStringLiteral("Check the value."), ExamPageA, QStringLiteral("VITALTEMP"));
    m_pepert.set("pTemp", temp);

    const struct {
        const char *column;
        const char *attribute;
        const char *rule;
        const char *name;
        const char *editor;
    } sizes[] = {{"HEIGHT", "pHeight", "height", "height (cm)", "VITALHEIGHT"},
                 {"WEIGHT", "pWeight", "weight", "weight (kg)", "VITALWEIGHT"}};
    for (const auto &s : sizes) {
        // Height and weight come from m_in.summary, unlike the other vital signs, which come
        // through m_in.cf4.
        const QVariant v = m_in.summary.value(QLatin1String(s.column));
        bool ok = false;
        // The value is read as text, trimmed and parsed. A non-number leaves ok false and the
        // written text empty.
        const double d = v.toString().trimmed().toDouble(&ok);
        // Rounded to two decimals and then trimmed: 70.456 gives 70.46, and 168.0 gives 168.
        const QString text = ok ? plainNumber(d, 2) : QString();
        // Blocks on no number, on zero or less, or on more than 6 characters: 1234.5 passes the
        // length test, 12345.67 blocks.
        if (!ok || d <= 0 || text.size() > 6)
            blocking(s.rule, QStringLiteral("III.5 Vital signs — %1").arg(QLatin1String(s.name)),
                     ok ? QStringLiteral("%1 is not a measurement of at most 6 characters.").arg(text)
                        : QStringLiteral("No value is entered."),
                     QStringLiteral("Enter the measured value."), ExamPageA, QLatin1String(s.editor));
        m_pepert.set(s.attribute, text);
    }
}

// Fills m_genSurvey, m_remarks and m_systemIds from the examination boxes of the window; profile()
// and soap() consume them afterwards.
void Builder::findings()
{
    // General survey: awake and alert (1) or altered sensorium (2) with its remark.
    const bool awake = m_in.ticked(QStringLiteral("GENAWAKE"));
    const bool altered = m_in.ticked(QStringLiteral("GENALTEREDSENSORIUM"));
    const QString surveyItem = QStringLiteral("III.5 General survey");
    // awake == altered holds when both boxes or neither box is ticked. One finding covers both
    // cases, with the message chosen by awake.
    if (awake == altered)
        blocking("gen-survey", surveyItem,
                 awake ? QStringLiteral("Both \"Awake and alert\" and \"Altered sensorium\" are ticked.")
                       : QStringLiteral("Neither \"Awake and alert\" nor \"Altered sensorium\" is ticked."),
                 QStringLiteral("Tick exactly one."), ExamPageA, QStringLiteral("GENAWAKE"));
    // The id is 2 only when altered sensorium alone is ticked, and 1 otherwise, the two blocked
    // cases included.
    m_genSurvey.set("pGenSurveyId", altered && !awake ? QStringLiteral("2") : QStringLiteral("1"));
    const QString alteredText = m_in.cf4("GENALTEREDSENSORIUMTXT");
    // The remark is checked and written only for altered sensorium alone. A missing description
    // only warns, since an empty text passes checkText.
    if (altered && !awake) {
        if (alteredText.isEmpty())
            warning("gen-survey-remark", surveyItem, QStringLiteral("The altered sensorium is not described."),
                    QStringLiteral("Describe it beside the box."), ExamPageA, QStringLiteral("cxdbTextEdit400"));
        checkText(alteredText, 2000, false, surveyItem, ExamPageA, QStringLiteral("cxdbTextEdit400"));
        m_genSurvey.set("pGenSurveyRem", alteredText);
    }

    // The seven systems.
    const Libraries &lib = Libraries::instance();
    // For each system, the library's columns have three roles: the Normal box, the "Others" text,
    // and plain finding boxes whose IDs are collected when ticked.
    for (const System &s : kSystems) {
        const QString library = QLatin1String(s.library);
        QString normalColumn, normalId, othersColumn, othersId;
        QStringList ids;
        for (const ColumnCode &c : lib.columns(library)) {
            if (c.role == ColumnCode::Normal) {
                normalColumn = c.column;
                normalId = c.id;
            } else if (c.role == ColumnCode::Others) {
                othersColumn = c.column;
                othersId = c.id;
            } else if (m_in.ticked(c.column)) {
                ids << c.id;
            }
        }
        // The "Others" text is read from whichever column the library marks with the Others role
        // for this system.
        const QString others = m_in.cf4(othersColumn.toLatin1().constData());
        const bool normal = m_in.ticked(normalColumn);
        const QString item = QLatin1String(s.item);
        // Normal together with any finding or "Others" text blocks, and it also suppresses the
        // several-findings warning further down.
        const bool contradiction = normal && (!ids.isEmpty() || !others.isEmpty());
        if (contradiction)
            blocking("exam-normal", item,
                     QStringLiteral("\"Essentially normal\" is ticked together with other findings."),
                     QStringLiteral("Untick \"Essentially normal\" or the other findings."), s.page, normalColumn);
        // A non-empty "Others" text adds the Others ID to the list and must pass the none-word
        // check and the 2000-byte check.
        if (!others.isEmpty()) {
            ids << othersId;
            checkText(others, 2000, true, item, s.page, QLatin1String(s.othersEditor));
            m_remarks.set(s.remarkAttribute, others);
        }
        // The Normal ID is added even in a contradiction, so the list then carries both kinds of
        // ID.
        if (normal)
            ids.prepend(normalId);
        // removeDuplicates drops an ID that two columns share. sortIds then sets the final order,
        // whatever order the IDs were added in.
        ids.removeDuplicates();
        sortIds(&ids);
        // Every ID that is sent must be active in its library; the finding points at the system's
        // Normal box.
        for (const QString &id : ids)
            if (!lib.isActive(library, id))
                blocking("inactive-id", item, QStringLiteral("ID %1 of %2 is not an active library entry.").arg(id, library),
                         QStringLiteral("Tick another finding."), s.page, normalColumn);
        // An empty list blocks. Several IDs only warn, and profile() decides through
        // ExtraFindingsAsExtraPemisc whether all of them or only the first are sent.
        if (ids.isEmpty())
            blocking("exam-empty", item, QStringLiteral("No finding is ticked."),
                     QStringLiteral("Tick \"Essentially normal\" or the findings, or describe them under \"Others\"."),
                     s.page, normalColumn);
        else if (ids.size() > 1 && !contradiction)
            warning("exam-several", item,
                    QStringLiteral("%1 findings are sent for this system, as further entries: PhilHealth has not "
                                   "said how several findings of one system are to be sent.")
                        .arg(ids.size()),
                    QString(), s.page, normalColumn);
        // Appended even when empty, which keeps list i aligned with kSystems[i].
        m_systemIds.append(ids);
    }
}

// Appends m_pepert to the parent's children. Both profile() and soap() call it, so both sections
// carry the same vital signs.
void Builder::examElements(Element &parent) const
{
    parent.children.append(m_pepert);
}

// Builds PROFILE: header attributes, past medical and OB/GYN history, then the exam elements
// PEPERT, BLOODTYPE, PEGENSURVEY, the PEMISC elements and PESPECIFIC, followed by fixed trailing
// elements.
void Builder::profile(Element &p)
{
    p.set("pHciTransNo", m_caseNo).set("pHciCaseNo", m_caseNo).set("pPatientPin", m_pin);
    p.set("pProfDate", isoDate(m_in.admission.value(QStringLiteral("DATETIMEADMITTED"))));
    p.set("pEffYear", m_year).set("pProfileATC", QStringLiteral("CF4"));
    p.add(QStringLiteral("OINFO"));
    p.add(QStringLiteral("MEDHIST"));

    // Past medical history: the composed text.
    QString history = m_in.cf4("PERTINENTMEDHISTORY");
    // Trailing semicolons are stripped together with the blanks before them: "Asthma; ;" becomes
    // Asthma.
    while (history.endsWith(QLatin1Char(';')))
        history = history.chopped(1).trimmed();
    const QString historyItem = QStringLiteral("III.2.a Pertinent past medical history");
    // An empty history blocks. The action offers NoPastHistoryText as the wording for no past
    // history, since the none-word check rejects words such as none.
    if (history.isEmpty())
        blocking("past-history", historyItem, QStringLiteral("Nothing is entered."),
                 QStringLiteral("Tick the diseases, or \"Others\" with a text such as \"%1\".")
                     .arg(QLatin1String(NoPastHistoryText)),
                 ReasonPage, QStringLiteral("PMH_OTHERSTEXT"));
    checkText(history, 2000, true, historyItem, ReasonPage, QStringLiteral("PMH_OTHERSTEXT"),
              QStringLiteral("Write what applies in words; for no past history: \"%1\".").arg(QLatin1String(NoPastHistoryText)));
    p.add(QStringLiteral("MHSPECIFIC")).set("pSpecificDesc", history);
    for (const char *e : {"SURGHIST", "FAMHIST", "FHSPECIFIC", "SOCHIST", "IMMUNIZATION"})
        p.add(QLatin1String(e));

    // OB/GYN history: OBAPPLICABLE 'Y' is the form's "not applicable".
    const QString obItem = QStringLiteral("III.2.b OB/GYN history");
    // OBAPPLICABLE Y means "not applicable". Any other value, including an empty one, makes the
    // history applicable and requires the LMP and the counts.
    const bool applicable = m_in.cf4("OBAPPLICABLE") != QLatin1String("Y");
    Element mens{QStringLiteral("MENSHIST"), {}, {}};
    Element preg{QStringLiteral("PREGHIST"), {}, {}};
    mens.set("pIsApplicable", applicable ? QStringLiteral("Y") : QStringLiteral("N"));
    if (applicable) {
        // An applicable OB/GYN history for a patient recorded as MALE blocks.
        if (m_in.adm("SEX") == QLatin1String("MALE"))
            blocking("ob-male", obItem, QStringLiteral("The OB/GYN history is applicable for a male patient."),
                     QStringLiteral("Tick \"NOT APPLICABLE\" or have the sex corrected."), ReasonPage,
                     QStringLiteral("cxDBCheckBox55"));
        const QString lmp = isoDate(m_in.summary.value(QStringLiteral("LMP")));
        if (lmp.isEmpty())
            blocking("ob-lmp", obItem, QStringLiteral("The last menstrual period is not entered."),
                     QStringLiteral("Enter it, or tick \"NOT APPLICABLE\"."), ReasonPage, QStringLiteral("cxDBDateEdit1"));
        mens.set("pLastMensPeriod", lmp);
        // Each count must be one or two digits, so 0 to 99. The value is written even when it
        // blocks.
        static const QRegularExpression count(QStringLiteral("^\\d{1,2}$"));
        const struct {
            const char *column;
            const char *attribute;
            const char *editor;
        } counts[] = {{"GRAVIDITY", "pPregCnt", "cxDBTextEdit15"},   {"PARITY", "pDeliveryCnt", "cxDBTextEdit16"},
                      {"FULLTERM", "pFullTermCnt", "cxDBTextEdit17"}, {"PREMATURE", "pPrematureCnt", "cxDBTextEdit18"},
                      {"ABORTION", "pAbortionCnt", "cxDBTextEdit20"}, {"LIVING", "pLivChildrenCnt", "cxDBTextEdit23"}};
        for (const auto &c : counts) {
            const QString v = m_in.cf4(c.column);
            if (!count.match(v).hasMatch())
                blocking("ob-count", obItem,
                         QStringLiteral("%1 \"%2\" is not a whole number from 0 to 99.")
                             .arg(QString::fromLatin1(c.column).toLower(), v),
                         QStringLiteral("Enter the count in digits."), ReasonPage, QLatin1String(c.editor));
            preg.set(c.attribute, v);
        }
    }

    // MENSHIST and PREGHIST are always appended; when the history is not applicable, PREGHIST has
    // no attributes.
    p.children << mens << preg;
    examElements(p);
    p.add(QStringLiteral("BLOODTYPE"));
    p.children.append(m_genSurvey);
    // With ExtraFindingsAsExtraPemisc, there are as many PEMISC elements as the longest system
    // list, otherwise one. List sizes 1, 3, 1, 2, 1, 1, 1 give three elements.
    const int pemiscCount = ExtraFindingsAsExtraPemisc
                                ? int(std::max_element(m_systemIds.begin(), m_systemIds.end(),
                                                       [](const QStringList &a, const QStringList &b) {
                                                           return a.size() < b.size();
                                                       })
                                          ->size())
                                : 1;
    // std::max keeps at least one PEMISC element even when every list is empty.
    for (int k = 0; k < std::max(1, pemiscCount); ++k) {
        Element &misc = p.add(QStringLiteral("PEMISC"));
        // Element k carries the k-th ID of each system, or an empty attribute when that list is
        // shorter. With a single element, only each system's lowest ID in sortIds order is sent.
        for (int i = 0; i < m_systemIds.size(); ++i)
            misc.set(kSystems[i].idAttribute, k < m_systemIds[i].size() ? m_systemIds[i][k] : QString());
    }
    // PESPECIFIC comes after the PEMISC elements; soap() keeps the same order.
    p.children.append(m_remarks);
    p.add(QStringLiteral("DIAGNOSTIC")).set("pDiagnosticId", QStringLiteral("0"));
    p.add(QStringLiteral("MANAGEMENT")).set("pManagementId", QStringLiteral("0"));
    p.add(QStringLiteral("ADVICE")).set("pRemarks", QStringLiteral("NA"));
    p.add(QStringLiteral("NCDQANS"));
}

// Builds SOAP from the chief complaint, the present-illness history and the ticked symptoms, then
// reuses the exam elements built for PROFILE.
void Builder::soap(Element &s)
{
    s.set("pHciTransNo", m_caseNo).set("pHciCaseNo", m_caseNo).set("pPatientPin", m_pin);
    s.set("pPatientType", m_patientType);
    s.set("pSoapDate", isoDate(m_in.admission.value(QStringLiteral("DATETIMEADMITTED"))));
    s.set("pEffYear", m_year).set("pSoapATC", QStringLiteral("CF4"));

    Element &subjective = s.add(QStringLiteral("SUBJECTIVE"));
    const QString complaint = m_in.adm("CHIEFCOMPLAINT");
    const QString complaintItem = QStringLiteral("II. Chief complaint");
    // An empty complaint blocks; checkText still runs and rejects the none words.
    if (complaint.isEmpty())
        blocking("chief-complaint", complaintItem, QStringLiteral("Nothing is entered."),
                 QStringLiteral("Enter the chief complaint."), ReasonPage, QStringLiteral("cxDBMemo22"));
    checkText(complaint, 2000, true, complaintItem, ReasonPage, QStringLiteral("cxDBMemo22"));
    subjective.set("pChiefComplaint", complaint);

    const QString illness = m_in.cf4("HISTORYOFPRESENTILLNESS");
    const QString illnessItem = QStringLiteral("III.1 History of present illness");
    if (illness.isEmpty())
        blocking("illness-history", illnessItem, QStringLiteral("Nothing is entered."),
                 QStringLiteral("Enter the history of present illness."), ReasonPage, QStringLiteral("cxDBMemo23"));
    checkText(illness, 2000, true, illnessItem, ReasonPage, QStringLiteral("cxDBMemo23"));
    subjective.set("pIllnessHistory", illness);

    // Signs and symptoms: the ticked boxes' library IDs, ";" between them.
    const Libraries &lib = Libraries::instance();
    const QString symptomsItem = QStringLiteral("III.3 Pertinent signs and symptoms on admission");
    QStringList ids;
    // Ticked symptom boxes contribute their IDs, which are sorted with sortIds and joined with
    // semicolons: IDs 12, 3 and X are written as 3;12;X.
    for (const ColumnCode &c : lib.columns(QStringLiteral("lib_chief_complaint")))
        if (m_in.ticked(c.column))
            ids << c.id;
    sortIds(&ids);
    for (const QString &id : ids)
        if (!lib.isActive(QStringLiteral("lib_chief_complaint"), id))
            blocking("inactive-id", symptomsItem, QStringLiteral("ID %1 is not an active library entry.").arg(id),
                     QStringLiteral("Tick another sign or symptom."), SymptomsPage);
    // At least one ID is required; the finding points at the first symptom box of the page.
    if (ids.isEmpty())
        blocking("symptoms", symptomsItem, QStringLiteral("No sign or symptom is ticked."),
                 QStringLiteral("Tick the signs and symptoms, or \"Others\" with a text."), SymptomsPage,
                 QStringLiteral("ALTEREDMENTALSENSORIUM"));
    subjective.set("pSignsSymptoms", ids.join(QLatin1Char(';')));

    const QString site = m_in.cf4("PAIN_SITE");
    // The pain site is checked and written only when PAIN is ticked, with a 500-byte limit and the
    // none words allowed.
    if (m_in.ticked(QStringLiteral("PAIN"))) {
        if (site.isEmpty())
            blocking("pain-site", symptomsItem, QStringLiteral("\"Pain\" is ticked but its site is not entered."),
                     QStringLiteral("Enter the site of the pain."), SymptomsPage, QStringLiteral("PAIN_SITE"));
        checkText(site, 500, false, symptomsItem, SymptomsPage, QStringLiteral("PAIN_SITE"));
        subjective.set("pPainSite", site);
    }
    const QString other = m_in.cf4("PERTINENT_OTHERS_STATE");
    // The other complaint is checked and written only when its box is ticked, with a 2000-byte
    // limit and the none words allowed.
    if (m_in.ticked(QStringLiteral("PERTINENT_OTHERS"))) {
        if (other.isEmpty())
            blocking("others-complaint", symptomsItem, QStringLiteral("\"Others\" is ticked but not described."),
                     QStringLiteral("Describe the other signs and symptoms."), SymptomsPage,
                     QStringLiteral("PERTINENT_OTHERS_STATE"));
        checkText(other, 2000, false, symptomsItem, SymptomsPage, QStringLiteral("PERTINENT_OTHERS_STATE"));
        subjective.set("pOtherComplaint", other);
    }

    examElements(s);
    // The same PEMISC elements as in PROFILE.
    const Element *profile = m_out.root.child(QStringLiteral("PROFILING"))->child(QStringLiteral("PROFILE"));
    for (const Element &c : profile->children)
        if (c.name == QLatin1String("PEMISC"))
            s.children.append(c);
    s.children.append(m_remarks);
    // The ICD code is always DefaultIcdCode; nothing from the admission is read for it.
    s.add(QStringLiteral("ICDS")).set("pIcdCode", QLatin1String(DefaultIcdCode));
    s.add(QStringLiteral("DIAGNOSTIC")).set("pDiagnosticId", QStringLiteral("0"));
    s.add(QStringLiteral("MANAGEMENT")).set("pManagementId", QStringLiteral("0"));
    s.add(QStringLiteral("ADVICE")).set("pRemarks", QStringLiteral("NA"));
}

// Writes one COURSEWARD for each entry of m_in.orders, in that order.
void Builder::courseInTheWard(Element &root)
{
    Element &wards = root.add(QStringLiteral("COURSEWARDS"));
    const QString item = QStringLiteral("IV. Course in the ward");
    const QString grid = QStringLiteral("cxGridDocOrders");
    // Without orders the section blocks, and a single COURSEWARD with only the case numbers is
    // written.
    if (m_in.orders.isEmpty()) {
        blocking("orders", item, QStringLiteral("There is no validated doctor's order."),
                 QStringLiteral("Enter and validate the doctor's orders."), OrdersPage, grid);
        // The DTD needs one entry; a file with this finding is never written.
        wards.add(QStringLiteral("COURSEWARD")).set("pHciCaseNo", m_caseNo).set("pHciTransNo", m_caseNo);
        return;
    }
    const QDate discharged = dateOf(m_in.admission.value(QStringLiteral("DATETIMEDISCHARGED")));
    for (const Order &o : m_in.orders) {
        Element &w = wards.add(QStringLiteral("COURSEWARD"));
        w.set("pHciCaseNo", m_caseNo).set("pHciTransNo", m_caseNo);
        // An undated order blocks. A dated one before admission or after discharge only warns, and
        // each bound is compared only when it is valid.
        if (!o.date.isValid())
            blocking("order-date", item, QStringLiteral("An order has no date."), QStringLiteral("Enter its date."),
                     OrdersPage, grid);
        else if ((m_admitted.isValid() && o.date.date() < m_admitted)
                 || (discharged.isValid() && o.date.date() > discharged))
            warning("order-outside-stay", item,
                    QStringLiteral("The order of %1 lies outside the stay.").arg(o.date.date().toString(kDate)),
                    QStringLiteral("Check its date."), OrdersPage, grid);
        // An empty text blocks; checkText then limits a non-empty text to 2000 bytes.
        if (o.text.isEmpty())
            blocking("order-text", item, QStringLiteral("An order of %1 has no text.").arg(o.date.date().toString(kDate)),
                     QStringLiteral("Enter the order or remove it."), OrdersPage, grid);
        checkText(o.text, 2000, false, item, OrdersPage, grid);
        // An invalid order date is written as an empty pDateAction.
        w.set("pDateAction", o.date.isValid() ? o.date.date().toString(kDate) : QString());
        w.set("pDoctorsAction", o.text);
    }
}

void Builder::labResults(Element &root)
{
    // Not CF4 content; the DTD wants one of each test, marked not applicable.
    Element &result = root.add(QStringLiteral("LABRESULTS")).add(QStringLiteral("LABRESULT"));
    // Ten tests, each with pIsApplicable N, appended in this order.
    for (const char *test : {"CBC", "URINALYSIS", "CHESTXRAY", "SPUTUM", "LIPIDPROF", "FBS", "ECG", "FECALYSIS",
                             "PAPSSMEAR", "OGTT"})
        result.add(QLatin1String(test)).set("pIsApplicable", QStringLiteral("N"));
    // Index 3 is SPUTUM in the list above, so reordering the list moves pDataCollection to another
    // test.
    result.children[3].set("pDataCollection", QStringLiteral("X"));
}

// Writes one MEDICINE per entry of m_in.drugs, or a single NOMED record when there are none.
void Builder::medicines(Element &root)
{
    Element &medicines = root.add(QStringLiteral("MEDICINES"));
    const QString item = QStringLiteral("V. Drugs and medicines");
    const QString grid = QStringLiteral("cxGrid2DBBandedTableView1");
    // A tick in any of the OPD, NB or WB boxes counts as a no-medicine category.
    const bool noMedicine = m_in.ticked(QStringLiteral("OPD")) || m_in.ticked(QStringLiteral("NB"))
                            || m_in.ticked(QStringLiteral("WB"));
    const QString admitted = m_admitted.isValid() ? m_admitted.toString(kDate) : QString();
    // Every MEDICINE element carries the case number twice and the module CF4.
    auto medicine = [&]() -> Element & {
        Element &m = medicines.add(QStringLiteral("MEDICINE"));
        m.set("pHciCaseNo", m_caseNo).set("pHciTransNo", m_caseNo).set("pModule", QStringLiteral("CF4"));
        return m;
    };

    // Pharmacy items outside the library only warn; the message lists at most the first five.
    if (!m_in.untaggedItems.isEmpty())
        warning("drug-untagged", item,
                QStringLiteral("The pharmacy charged %1 item(s) outside the medicine library (%2): the medicine record "
                               "cannot hold them, so the file does not carry them.")
                    .arg(m_in.untaggedItems.size())
                    .arg(m_in.untaggedItems.mid(0, 5).join(QStringLiteral(", "))),
                QStringLiteral("Tag them with their PhilHealth drug code in the medicine library, or add them to the "
                               "medicine record by hand."),
                DrugsPage, grid);

    // With no drugs, the section blocks unless a no-medicine category is ticked. One NOMED record
    // is written in either case before returning.
    if (m_in.drugs.isEmpty()) {
        if (!noMedicine)
            blocking("nomed", item, QStringLiteral("The medicine record is empty and no \"no medicine\" category is ticked."),
                     QStringLiteral("Generate and save the medicine record, or tick the category that applies."),
                     DrugsPage, QStringLiteral("grpNoMedicine"));
        // The NOMED record of the library.
        const Libraries &lib = Libraries::instance();
        Element &m = medicine();
        // The drug code comes from the library's NOMED entry; the five component codes below are
        // all 00000.
        m.set("pDrugCode", lib.nomedCode()).set("pGenericCode", QStringLiteral("NOMED"));
        for (const char *a : {"pSaltCode", "pStrengthCode", "pFormCode", "pUnitCode", "pPackageCode"})
            m.set(a, QStringLiteral("00000"));
        // The generic name is the library description of the NOMED code only when
        // NomedGenericNameFilled is set, and empty otherwise.
        m.set("pGenericName", NomedGenericNameFilled ? lib.description(QStringLiteral("lib_medicine"), lib.nomedCode())
                                                     : QString());
        m.set("pRoute", QStringLiteral("-")).set("pInstructionFrequency", QStringLiteral("-"));
        m.set("pQuantity", QStringLiteral("0")).set("pTotalAmtPrice", QStringLiteral("0.00"));
        m.set("pIsApplicable", QLatin1String(NomedIsApplicable)).set("pDateAdded", admitted);
        return;
    }
    // Drugs together with a ticked no-medicine category block, but the drugs are still written.
    if (noMedicine)
        blocking("nomed-contradiction", item,
                 QStringLiteral("A \"no medicine\" category is ticked although the medicine record has drugs."),
                 QStringLiteral("Untick the category, or remove the drugs."), DrugsPage, QStringLiteral("grpNoMedicine"));

    // Exactly five characters of any kind.
    static const QRegularExpression fiveChars(QStringLiteral("^.{5}$"));
    for (const Drug &d : m_in.drugs) {
        Element &m = medicine();
        const QString name = d.description.isEmpty() ? d.drugCode : d.description;
        // PhilHealth codes are sent only for a library drug that was not entered by hand and whose
        // code has 30 characters; every other drug takes the second branch.
        const bool philhealthCode = d.inLibrary && !d.manual && d.drugCode.size() == 30;
        if (philhealthCode) {
            m.set("pDrugCode", d.drugCode);
            const struct {
                const char *attribute;
                const QString &code;
            } parts[] = {{"pGenericCode", d.genericCode}, {"pSaltCode", d.saltCode},  {"pStrengthCode", d.strengthCode},
                         {"pFormCode", d.formCode},       {"pUnitCode", d.unitCode}, {"pPackageCode", d.packageCode}};
            for (const auto &p : parts) {
                // A component code of any other length blocks, but it is still written.
                if (!fiveChars.match(p.code).hasMatch())
                    blocking("drug-components", item,
                             QStringLiteral("%1: the library's component code \"%2\" is not 5 characters (leading zeros "
                                            "lost?).")
                                 .arg(name, p.code),
                             QStringLiteral("Have the medicine library row corrected."), DrugsPage, grid);
                m.set(p.attribute, p.code);
            }
        } else {
            // The drug code is written only when OutsideLibraryCodesEmpty is false; the component
            // attributes are never set in this branch.
            if (!OutsideLibraryCodesEmpty)
                m.set("pDrugCode", d.drugCode);
            warning("drug-code", item,
                    QStringLiteral("%1 has no PhilHealth drug code: the codes are sent empty and the description "
                                   "names the drug.")
                        .arg(name),
                    QStringLiteral("Tag the medicine with its PhilHealth drug code in the library."), DrugsPage, grid);
            // Outside the library the description is the only thing that names the drug, so an
            // empty one blocks.
            if (d.description.isEmpty())
                blocking("drug-description", item, QStringLiteral("A drug outside PhilHealth's library has no description."),
                         QStringLiteral("Describe it as Generic/Salt/Strength/Form/Unit/Package."), DrugsPage, grid);
        }
        // The limits are 500 bytes for the description and the route, and 50 for the frequency.
        checkText(d.description, 500, false, item, DrugsPage, grid);
        m.set("pGenericName", d.description);

        if (d.route.isEmpty())
            blocking("drug-route", item, QStringLiteral("%1 has no route.").arg(name), QStringLiteral("Choose the route."),
                     DrugsPage, grid);
        checkText(d.route, 500, false, item, DrugsPage, grid);
        m.set("pRoute", d.route);
        if (d.frequency.isEmpty())
            blocking("drug-frequency", item, QStringLiteral("%1 has no frequency.").arg(name),
                     QStringLiteral("Choose the frequency."), DrugsPage, grid);
        checkText(d.frequency, 50, false, item, DrugsPage, grid);
        m.set("pInstructionFrequency", d.frequency);

        bool qtyOk = false, costOk = false;
        const double qty = d.quantity.toString().toDouble(&qtyOk);
        const double cost = d.cost.isNull() ? 0.0 : d.cost.toString().toDouble(&costOk);
        if (!qtyOk || qty <= 0)
            blocking("drug-quantity", item, QStringLiteral("%1 has no quantity above 0.").arg(name),
                     QStringLiteral("Enter the quantity given."), DrugsPage, grid);
        // Rounded to cents: quantity 3 at a cost of 12.5 gives 37.5, which is written as 37.50.
        const double total = std::round(qty * cost * 100.0) / 100.0;
        // Only a negative product blocks, for example a negative cost with a positive quantity.
        if (total < 0)
            blocking("drug-amount", item, QStringLiteral("%1 has a negative amount.").arg(name),
                     QStringLiteral("Check its price."), DrugsPage, grid);
        // Up to four decimals with trailing zeros dropped: 2.5000 is written as 2.5. An unparsable
        // quantity is written empty.
        m.set("pQuantity", qtyOk ? plainNumber(qty, 4) : QString());
        m.set("pTotalAmtPrice", QString::number(total, 'f', 2));
        m.set("pIsApplicable", QStringLiteral("Y"));
        // An invalid date falls back to the admission date only when DateAddedFallsBackToAdmission
        // is set; otherwise isoDate writes it empty.
        m.set("pDateAdded", d.dateAdded.isValid() || !DateAddedFallsBackToAdmission ? isoDate(d.dateAdded) : admitted);
    }
}

} // namespace

// Builds the tree and findings for one admission. input and settings are referenced only while the
// call runs.
Built build(const Input &input, const Settings &settings)
{
    return Builder(input, settings).run();
}

} // namespace kiv::ecf4
