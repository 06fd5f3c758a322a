// The electronic CF4: what a summary with known ticks and texts writes, one finding per broken
// rule, the DTD's verdict in process and by xmllint, the demo database's summaries, writing the
// file, and the encryption for the claim.
#include "datamodule.h"
#include "demodata.h"
#include "ecf4.h"
#include "encrypt.h"
#include "libraries.h"
#include "testdb.h"
#include "ecf4/keypair.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace kiv;
using namespace kiv::ecf4;
using kiv::test::TestDb;
using kiv::test::makeKeyPair;

namespace {

// Fixed clock handed to the demo filler in initTestCase, so the generated admissions and summaries
// come out the same on every run instead of following the machine's date.
const QDateTime kNow(QDate(2026, 3, 15), QTime(14, 30));

// Builds a timestamp on the hour. The hour defaults to 8, so most fixture times need only a date,
// while the summary creation time and the orders pass their own hour.
QDateTime at(int y, int m, int d, int h = 8) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// An adult man with a known summary: every section filled, nothing blocking.
Input sampleInput()
{
    // Fills the input the way the loader would hand it over: the IDs, the accreditation number and
    // author login, then the admission and summary rows as hashes keyed by column name.
    Input in;
    in.admissionId = 41;
    in.summaryId = 7;
    in.accreditationNo = QStringLiteral("H41012345");
    in.creatorLogin = QStringLiteral("DRSANTOS");
    // The PIN is entered with dashes, and the mapping test expects only its twelve digits,
    // "072007271094", in pPatientPin. PHICPATIDNO is empty here, and the expected ENLISTMENT
    // record then carries an empty pMemPin.
    in.admission = {{"FIRSTNAME", "JUAN"},        {"MIDDLENAME", "OCAMPO"},
                    {"LASTNAME", "DELA CRUZ"},    {"SUFFIX", "JR"},
                    {"SEX", "MALE"},              {"DOB", at(1973, 9, 19)},
                    {"DATETIMEADMITTED", at(2026, 2, 15)}, {"DATETIMEDISCHARGED", at(2026, 2, 17)},
                    {"CHIEFCOMPLAINT", "FEVER FOR 3 DAYS"}, {"PHICIDNO", "07-200727109-4"},
                    {"PHICPATIDNO", ""}};
    // A reference, so the long initializer below fills in.summary itself and not a copy.
    QHash<QString, QVariant> &s = in.summary;
    // Ticks are "Y"/"N" strings. PERTINENTMEDHISTORY ends in "; ", which must come out trimmed as
    // "HYPERTENSION; ASTHMA". Chest has both rales and wheezing, and skin has petechiae plus an
    // "others" text, so two sections carry two findings each. HEIGHT 168.0 must be written "168"
    // and WEIGHT 70.5 "70.5".
    s = {{"ID", 7},
         {"CREATEDDATETIME", at(2026, 2, 15, 10)},
         {"HISTORYOFPRESENTILLNESS", "3 DAYS PRIOR TO ADMISSION, HIGH-GRADE FEVER WITH HEADACHE."},
         {"PERTINENTMEDHISTORY", "HYPERTENSION; ASTHMA; "},
         {"OBAPPLICABLE", "Y"},
         {"FEVER", "Y"}, {"HEADACHE", "Y"}, {"MYALGIA", "Y"}, {"ANOREXIA", "Y"},
         {"PAIN", "Y"}, {"PAIN_SITE", "EPIGASTRIC"},
         {"PERTINENT_OTHERS", "Y"}, {"PERTINENT_OTHERS_STATE", "CHILLS"},
         {"GENAWAKE", "Y"}, {"GENALTEREDSENSORIUM", "N"},
         {"BPSTATUS", "W"}, {"SYSTOLIC", "120"}, {"DIALOTIC", "80"},
         {"VITALHR", "96"}, {"VITALRR", "20"}, {"VITALTEMP", "38.9"}, {"HEIGHT", 168.0}, {"WEIGHT", 70.5},
         {"HEENTEN", "Y"}, {"CHESTRALES", "Y"}, {"CHESTWHEEZING", "Y"}, {"CVSEN", "Y"}, {"ABDEN", "Y"},
         {"GUEN", "Y"}, {"SKINPETECHIAE", "Y"}, {"SKINOTHERS", "FLUSHED FACE"}, {"NEUROEN", "Y"},
         {"OPD", "N"}, {"NB", "N"}, {"WB", "N"}};
    // Two orders, one at admission and one at discharge. They become the two COURSEWARD records in
    // this order. Several mutations edit orders[1], so the list must keep at least two entries.
    in.orders = {{at(2026, 2, 15, 9), "ADMIT TO WARD. CBC EVERY 12 HOURS."}, {at(2026, 2, 17, 9), "MAY GO HOME."}};
    Drug paracetamol;
    // Library drug whose 30-character code equals its six component codes joined in order: PARAC +
    // 00000 + 00047 + TAB49 + 00000 + 00000. The "component code lost its zeros" mutation breaks
    // this by shortening the strength code to "47". Quantity 20 at cost 10 is expected as
    // pTotalAmtPrice "200.00". No dateAdded is set, and the expected pDateAdded is the admission
    // date.
    paracetamol.drugCode = QStringLiteral("PARAC0000000047TAB490000000000");
    paracetamol.description = QStringLiteral("PARACETAMOL 500 mg TABLET");
    paracetamol.route = QStringLiteral("ORAL");
    paracetamol.frequency = QStringLiteral("EVERY 4 HOURS");
    paracetamol.quantity = 20.0;
    paracetamol.cost = 10.0;
    paracetamol.inLibrary = true;
    paracetamol.genericCode = QStringLiteral("PARAC");
    paracetamol.saltCode = QStringLiteral("00000");
    paracetamol.strengthCode = QStringLiteral("00047");
    paracetamol.formCode = QStringLiteral("TAB49");
    paracetamol.unitCode = QStringLiteral("00000");
    paracetamol.packageCode = QStringLiteral("00000");
    // Manual drug. The expected MEDICINE record has an empty pDrugCode and uses the description as
    // pGenericName. Its own dateAdded is written as pDateAdded, and 6 at 12.5 gives pTotalAmtPrice
    // "75.00".
    Drug manual;
    manual.drugCode = QStringLiteral("OMEPR00012");
    manual.description = QStringLiteral("OMEPRAZOLE 40 mg CAPSULE");
    manual.route = QStringLiteral("ORAL");
    manual.frequency = QStringLiteral("TWICE A DAY");
    manual.quantity = 6.0;
    manual.cost = 12.5;
    manual.dateAdded = at(2026, 2, 16);
    manual.inLibrary = true;
    manual.manual = true;
    in.drugs = {paracetamol, manual};
    return in;
}

// Claim-level settings. The certificate, claim and transmittal IDs appear verbatim in the EPCB and
// ENLISTMENT attributes, and "MM" appears as pPatientType. Mutations clear, overflow or replace
// each of them.
Settings sampleSettings()
{
    Settings s;
    s.certificateId = QStringLiteral("SAMPLE-CERT-ID");
    s.claimId = QStringLiteral("202602170001");
    s.transmittalId = QStringLiteral("TR20260217001");
    s.patientType = QStringLiteral("MM");
    s.today = QDate(2026, 3, 1);
    return s;
}

// The elements of a file in document order, each as its attributes.
struct Parsed {
    // One entry per start tag, in document order, pairing the tag name with its attributes. Text
    // content and end tags are not kept.
    QList<QPair<QString, QHash<QString, QString>>> elements;
    // Attributes of every element with this name, in document order. Repeated records such as
    // PEPERT, PEMISC, COURSEWARD and MEDICINE therefore come back as a list that can be indexed.
    QList<QHash<QString, QString>> all(const QString &name) const
    {
        QList<QHash<QString, QString>> out;
        for (const auto &e : elements)
            if (e.first == name)
                out << e.second;
        return out;
    }
    // Attributes of the first element with this name. When there is none, value(0) on the empty
    // list gives an empty hash, so a missing element makes the comparison fail instead of
    // crashing.
    QHash<QString, QString> one(const QString &name) const { return all(name).value(0); }
};

// Flattens the bytes into Parsed. QXmlStreamReader reports atEnd once an error occurs, so
// malformed input ends the loop with whatever elements were read up to that point.
Parsed parse(const QByteArray &xml)
{
    Parsed p;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement) {
            QHash<QString, QString> a;
            for (const QXmlStreamAttribute &x : r.attributes())
                a.insert(x.name().toString(), x.value().toString());
            p.elements.append({r.name().toString(), a});
        }
    }
    return p;
}

// Turns findings into sorted rule names, adding "!" to blocking ones, so tests compare findings
// regardless of the order the builder emits them. Duplicates are kept: the sample yields
// "exam-several" twice.
QStringList rules(const QList<Finding> &findings)
{
    QStringList out;
    for (const Finding &f : findings)
        out << f.rule + (f.blocking() ? QStringLiteral("!") : QString());
    std::sort(out.begin(), out.end());
    return out;
}

// A mutation of the sample and the one finding it must produce ("rule!" for blocking).
struct Mutation {
    // Used as the data-driven row name.
    const char *name;
    // Edits a fresh copy of the sample input or settings in place.
    std::function<void(Input &, Settings &)> apply;
    // The single rule the mutation must add, written in the same "rule!" form that rules()
    // produces.
    const char *finding;
};

// Overwrites or adds a column. Passing a null QVariant stands for a value that is missing.
void setCf4(Input &in, const char *column, const QVariant &v) { in.summary.insert(QLatin1String(column), v); }
void setAdm(Input &in, const char *column, const QVariant &v) { in.admission.insert(QLatin1String(column), v); }

// A function-local static, so the table and its lambdas are built once and shared. The _data
// function passes only row indexes, and the test looks the mutation up again by that index.
const QList<Mutation> &mutations()
{
    // Length rows count UTF-8 bytes, not characters. Fifteen Ñ at two bytes each plus "A" gives 31
    // bytes for a name. A thousand Ñ plus "X" gives 2001 bytes of history. A PIN with one digit
    // dropped leaves 11 digits. The certificate is 22 characters, the accreditation number 11, the
    // frequency 51, the weight 1234.56 seven characters and the temperature 38.95 five.
    static const QList<Mutation> table = {
        {"no certificate", [](Input &, Settings &s) { s.certificateId.clear(); }, "certificate"},
        {"certificate too long", [](Input &, Settings &s) { s.certificateId = QString(22, QLatin1Char('C')); }, "length!"},
        {"no claim ID", [](Input &, Settings &s) { s.claimId.clear(); }, "claim-id"},
        {"no transmittal ID", [](Input &, Settings &s) { s.transmittalId.clear(); }, "transmittal-id"},
        {"no patient type", [](Input &, Settings &s) { s.patientType.clear(); }, "patient-type"},
        {"bad patient type", [](Input &, Settings &s) { s.patientType = QStringLiteral("XX"); }, "patient-type-value!"},
        {"no accreditation", [](Input &in, Settings &) { in.accreditationNo.clear(); }, "accreditation!"},
        {"accreditation too long", [](Input &in, Settings &) { in.accreditationNo = QStringLiteral("H4101234567"); }, "accreditation!"},
        {"no admission date", [](Input &in, Settings &) { setAdm(in, "DATETIMEADMITTED", QVariant()); }, "admission-date!"},
        {"PIN of 11 digits", [](Input &in, Settings &) { setAdm(in, "PHICIDNO", "07-20072710-4"); }, "pin!"},
        {"no PIN", [](Input &in, Settings &) { setAdm(in, "PHICIDNO", ""); }, "pin!"},
        {"no first name", [](Input &in, Settings &) { setAdm(in, "FIRSTNAME", ""); }, "name!"},
        {"name of 31 bytes in UTF-8", [](Input &in, Settings &) { setAdm(in, "LASTNAME", QString(15, QChar(0xD1)) + "A"); }, "length!"},
        {"sex in mixed case", [](Input &in, Settings &) { setAdm(in, "SEX", "Male"); }, "sex!"},
        {"born after admission", [](Input &in, Settings &) { setAdm(in, "DOB", at(2026, 3, 1)); }, "dob!"},
        {"no author", [](Input &in, Settings &) { in.creatorLogin.clear(); }, "created-by"},
        {"no chief complaint", [](Input &in, Settings &) { setAdm(in, "CHIEFCOMPLAINT", ""); }, "chief-complaint!"},
        {"chief complaint N/A", [](Input &in, Settings &) { setAdm(in, "CHIEFCOMPLAINT", "N/A"); }, "none-word!"},
        {"history 'none'", [](Input &in, Settings &) { setCf4(in, "HISTORYOFPRESENTILLNESS", "None."); }, "none-word!"},
        {"no illness history", [](Input &in, Settings &) { setCf4(in, "HISTORYOFPRESENTILLNESS", ""); }, "illness-history!"},
        {"illness history of 2001 bytes", [](Input &in, Settings &) { setCf4(in, "HISTORYOFPRESENTILLNESS", QString(1000, QChar(0xD1)) + "X"); }, "length!"},
        {"past history NA", [](Input &in, Settings &) { setCf4(in, "PERTINENTMEDHISTORY", "NA; "); }, "none-word!"},
        {"no past history", [](Input &in, Settings &) { setCf4(in, "PERTINENTMEDHISTORY", ""); }, "past-history!"},
        {"OB applicable for a man", [](Input &in, Settings &) {
             // For the male sample, filling the OB fields (flag "N", an LMP, zero counts) must add
             // ob-male! and nothing else.
             setCf4(in, "OBAPPLICABLE", "N"); setCf4(in, "LMP", at(2026, 1, 20));
             for (const char *c : {"GRAVIDITY", "PARITY", "FULLTERM", "PREMATURE", "ABORTION", "LIVING"}) setCf4(in, c, "0");
         }, "ob-male!"},
        {"OB without LMP", [](Input &in, Settings &) {
             // Switching to female takes the male finding away. Counts are filled but no LMP is
             // given, so ob-lmp! is the only addition.
             setAdm(in, "SEX", "FEMALE"); setCf4(in, "OBAPPLICABLE", "N");
             for (const char *c : {"GRAVIDITY", "PARITY", "FULLTERM", "PREMATURE", "ABORTION", "LIVING"}) setCf4(in, c, "1");
         }, "ob-lmp!"},
        {"OB count in words", [](Input &in, Settings &) {
             // Same female setup, now with an LMP. Every count is "2", then PREMATURE is
             // overwritten with a word, so only the non-numeric count is at fault.
             setAdm(in, "SEX", "FEMALE"); setCf4(in, "OBAPPLICABLE", "N"); setCf4(in, "LMP", at(2026, 1, 20));
             for (const char *c : {"GRAVIDITY", "PARITY", "FULLTERM", "PREMATURE", "ABORTION", "LIVING"}) setCf4(in, c, "2");
             setCf4(in, "PREMATURE", "ONE");
         }, "ob-count!"},
        {"no symptom", [](Input &in, Settings &) {
             // Clears every symptom tick, including PAIN and PERTINENT_OTHERS. The site and
             // "others" texts stay, yet only symptoms! may be added.
             for (const char *c : {"FEVER", "HEADACHE", "MYALGIA", "ANOREXIA", "PAIN", "PERTINENT_OTHERS"}) setCf4(in, c, "N");
         }, "symptoms!"},
        {"pain without site", [](Input &in, Settings &) { setCf4(in, "PAIN_SITE", " "); }, "pain-site!"},
        {"others without text", [](Input &in, Settings &) { setCf4(in, "PERTINENT_OTHERS_STATE", ""); }, "others-complaint!"},
        {"both survey boxes", [](Input &in, Settings &) { setCf4(in, "GENALTEREDSENSORIUM", "Y"); }, "gen-survey!"},
        {"altered without text", [](Input &in, Settings &) { setCf4(in, "GENAWAKE", "N"); setCf4(in, "GENALTEREDSENSORIUM", "Y"); }, "gen-survey-remark"},
        {"BP 120/1", [](Input &in, Settings &) { setCf4(in, "DIALOTIC", "1"); }, "bp!"},
        {"BP with decimals", [](Input &in, Settings &) { setCf4(in, "SYSTOLIC", "120.5"); }, "bp!"},
        {"BP status N/A with values", [](Input &in, Settings &) { setCf4(in, "BPSTATUS", "N"); }, "bp!"},
        {"BP 1/1 for an adult", [](Input &in, Settings &) { setCf4(in, "BPSTATUS", "N"); setCf4(in, "SYSTOLIC", "1"); setCf4(in, "DIALOTIC", "1"); }, "bp-age!"},
        {"BP measured for a baby", [](Input &in, Settings &) { setAdm(in, "DOB", at(2025, 1, 1)); }, "bp-under-age"},
        {"HR of 4 digits", [](Input &in, Settings &) { setCf4(in, "VITALHR", "1000"); }, "hr!"},
        {"RR with decimals", [](Input &in, Settings &) { setCf4(in, "VITALRR", "20.5"); }, "rr!"},
        {"temperature of 5 characters", [](Input &in, Settings &) { setCf4(in, "VITALTEMP", "38.95"); }, "temp!"},
        {"temperature in Fahrenheit", [](Input &in, Settings &) { setCf4(in, "VITALTEMP", "99.5"); }, "temp-range"},
        {"no height", [](Input &in, Settings &) { setCf4(in, "HEIGHT", QVariant()); }, "height!"},
        {"weight of 7 characters", [](Input &in, Settings &) { setCf4(in, "WEIGHT", 1234.56); }, "weight!"},
        {"normal CVS with a murmur", [](Input &in, Settings &) { setCf4(in, "CVSMURMUR", "Y"); }, "exam-normal!"},
        {"neuro without finding", [](Input &in, Settings &) { setCf4(in, "NEUROEN", "N"); }, "exam-empty!"},
        {"several abdomen findings", [](Input &in, Settings &) { setCf4(in, "ABDEN", "N"); setCf4(in, "ABDTENDER", "Y"); setCf4(in, "ABDMASS", "Y"); }, "exam-several"},
        {"skin remark N/A", [](Input &in, Settings &) { setCf4(in, "SKINOTHERS", "n/a"); }, "none-word!"},
        {"no order", [](Input &in, Settings &) { in.orders.clear(); }, "orders!"},
        {"order without date", [](Input &in, Settings &) { in.orders[1].date = QDateTime(); }, "order-date!"},
        {"order after discharge", [](Input &in, Settings &) { in.orders[1].date = at(2026, 2, 20); }, "order-outside-stay"},
        {"order without text", [](Input &in, Settings &) { in.orders[1].text.clear(); }, "order-text!"},
        {"no drugs and no category", [](Input &in, Settings &) { in.drugs.clear(); }, "nomed!"},
        {"drugs and a category", [](Input &in, Settings &) { setCf4(in, "WB", "Y"); }, "nomed-contradiction!"},
        {"drug code without library", [](Input &in, Settings &) { in.drugs[0].inLibrary = false; }, "drug-code"},
        {"component code lost its zeros", [](Input &in, Settings &) { in.drugs[0].strengthCode = QStringLiteral("47"); }, "drug-components!"},
        {"manual drug without description", [](Input &in, Settings &) { in.drugs[1].description.clear(); }, "drug-description!"},
        {"drug without route", [](Input &in, Settings &) { in.drugs[0].route.clear(); }, "drug-route!"},
        {"drug without frequency", [](Input &in, Settings &) { in.drugs[0].frequency.clear(); }, "drug-frequency!"},
        {"frequency of 51 characters", [](Input &in, Settings &) { in.drugs[0].frequency = QString(51, QLatin1Char('F')); }, "length!"},
        {"drug quantity 0", [](Input &in, Settings &) { in.drugs[0].quantity = 0.0; }, "drug-quantity!"},
        {"pharmacy item outside the library", [](Input &in, Settings &) { in.untaggedItems = QStringList{"COTTON BALLS"}; }, "drug-untagged"},
        {"drug with negative price", [](Input &in, Settings &) { in.drugs[0].cost = -1.0; }, "drug-amount!"},
    };
    return table;
}

// An unopenable file reads as empty bytes, so the caller's validate() check fails instead of the
// test aborting here.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A single demo database is filled once in initTestCase and shared by demoSummaries and
// exportWritesOnlyCleanFiles. The remaining tests build from the in-memory sample and never touch
// it.
class TestEcf4 : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

    // Runs a query and returns its first column as IDs. A failing query returns an empty list
    // without failing the test. Callers then catch it through a size check, or through value(0),
    // which yields 0.
    QList<qint64> ids(const QString &sql)
    {
        QList<qint64> out;
        QSqlQuery q(t->db().handle());
        if (!q.exec(sql))
            return out;
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

private slots:
    // Runs once before all tests. If filling the demo database fails, the result's message becomes
    // the failure text.
    void initTestCase()
    {
        t = std::make_unique<TestDb>();
        DemoOptions o;
        // The count check in demoSummaries needs at least 50 posted summaries. How many the filler
        // produces depends on this scale together with the fixed clock.
        o.scale = 300;
        o.now = kNow;
        const Result r = fillDemoDatabase(t->db(), o);
        QVERIFY2(r.ok(), qPrintable(r.message()));
    }

    // The code libraries: every column names an active entry, deactivated entries are known as such,
    // codes stay text.
    void librariesAreData()
    {
        // The counts and IDs below are checked exactly, so editing the library data means updating
        // these numbers too.
        const Libraries &lib = Libraries::instance();
        QCOMPARE(lib.codes(QStringLiteral("lib_chief_complaint")).size(), 39);
        QVERIFY(!lib.isActive(QStringLiteral("lib_chief_complaint"), QStringLiteral("31")));
        QVERIFY(!lib.isActive(QStringLiteral("lib_heent"), QStringLiteral("1")));
        QCOMPARE(lib.nomedCode(), QStringLiteral("NOMED0000000000000000000000000"));
        QCOMPARE(lib.codes(QStringLiteral("lib_medicine_salt")).value(0).id, QStringLiteral("00000"));
        // Walks the columns mapped into the eight libraries. Each one must name an active entry,
        // and a failure message names the column. The total is 36 + 51 + 7 = 94.
        int columns = 0;
        for (const char *library : {"lib_chief_complaint", "lib_skin", "lib_heent", "lib_chest", "lib_heart",
                                    "lib_abdomen", "lib_neuro", "lib_genitourinary"})
            for (const ColumnCode &c : lib.columns(QLatin1String(library))) {
                QVERIFY2(lib.isActive(c.library, c.id), qPrintable(c.column));
                ++columns;
            }
        QCOMPARE(columns, 36 + 51 + 7); // symptoms, the finding boxes ("Essentially normal" too), "Others" texts
        // A column table naming a library entry that does not exist is refused.
        Libraries broken;
        QString error;
        // read() takes the library table and the column table as tab-separated text. The column
        // row points at lib_skin entry 2, but the library text holds only entry 1, so read fails
        // and its error names the column.
        QVERIFY(!broken.read(QStringLiteral("library\tid\tdescription\tstatus\nlib_skin\t1\tEssentially normal\t1\n"),
                             QStringLiteral("lib_skin\t2\tSKINCLUBBING\tbox\n"), &error));
        QVERIFY(error.contains(QLatin1String("SKINCLUBBING")));
    }

    // The fixture summary gives the expected IDs, texts, course entries and medicines.
    void mappingOfAKnownSummary()
    {
        // The untouched sample must give only non-blocking findings: drug-code once and
        // exam-several twice. Every other test that uses the sample treats these as the baseline.
        const Built built = build(sampleInput(), sampleSettings());
        QCOMPARE(rules(built.findings), QStringList({"drug-code", "exam-several", "exam-several"}));
        const QByteArray xml = toXml(built.root);
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        const Parsed p = parse(xml);

        // Both pUsername and pCertificationId carry the certificate ID. pPassword is present but
        // empty.
        const auto root = p.one(QStringLiteral("EPCB"));
        QCOMPARE(root.value("pUsername"), QStringLiteral("SAMPLE-CERT-ID"));
        QCOMPARE(root.value("pCertificationId"), QStringLiteral("SAMPLE-CERT-ID"));
        QCOMPARE(root.value("pHciAccreNo"), QStringLiteral("H41012345"));
        QCOMPARE(root.value("pPassword"), QString());

        const auto e = p.one(QStringLiteral("ENLISTMENT"));
        // Expected ENLISTMENT attributes. The case and transaction numbers "CF4-7" match summaryId
        // 7. pEffYear and pEnlistDate match the admission date. The PIN is digits only, and "MALE"
        // becomes "M".
        const QHash<QString, QString> enlistment{
            {"pEClaimId", "202602170001"}, {"pEClaimsTransmittalId", "TR20260217001"}, {"pHciCaseNo", "CF4-7"},
            {"pHciTransNo", "CF4-7"}, {"pEffYear", "2026"}, {"pEnlistStat", "1"}, {"pEnlistDate", "2026-02-15"},
            {"pPackageType", "A"}, {"pPatientPin", "072007271094"}, {"pPatientFname", "JUAN"},
            {"pPatientMname", "OCAMPO"}, {"pPatientLname", "DELA CRUZ"}, {"pPatientExtname", "JR"},
            {"pPatientType", "MM"}, {"pPatientSex", "M"}, {"pPatientContactno", "NA"}, {"pPatientDob", "1973-09-19"},
            {"pCivilStatus", "U"}, {"pWithConsent", "X"}, {"pDependentType", "X"}, {"pAvailFreeService", "X"},
            {"pTransDate", "2026-02-15"}, {"pCreatedBy", "DRSANTOS"}, {"pReportStatus", "U"}, {"pMemPin", ""}};
        // Checks only the keys listed, and on failure names the key with the value actually
        // written. Extra attributes are left to validate().
        for (auto it = enlistment.begin(); it != enlistment.end(); ++it)
            QVERIFY2(e.value(it.key()) == it.value(), qPrintable(it.key() + QLatin1Char('=') + e.value(it.key())));

        // The trailing "; " of the stored history is gone from pSpecificDesc.
        QCOMPARE(p.one(QStringLiteral("MHSPECIFIC")).value("pSpecificDesc"), QStringLiteral("HYPERTENSION; ASTHMA"));
        QCOMPARE(p.one(QStringLiteral("MENSHIST")).value("pIsApplicable"), QStringLiteral("N"));
        QCOMPARE(p.one(QStringLiteral("PREGHIST")).value("pPregCnt"), QString());
        const auto subjective = p.one(QStringLiteral("SUBJECTIVE"));
        // Ticked symptoms as codes joined by semicolons. The whole string is compared, so both the
        // set of codes and their order are fixed.
        QCOMPARE(subjective.value("pSignsSymptoms"), QStringLiteral("3;18;26;37;38;X"));
        QCOMPARE(subjective.value("pPainSite"), QStringLiteral("EPIGASTRIC"));
        QCOMPARE(subjective.value("pOtherComplaint"), QStringLiteral("CHILLS"));
        QCOMPARE(subjective.value("pChiefComplaint"), QStringLiteral("FEVER FOR 3 DAYS"));

        // Vital signs and findings, the same in PROFILE and SOAP.
        const auto pepert = p.all(QStringLiteral("PEPERT"));
        QCOMPARE(pepert.size(), 2);
        // The PROFILE and SOAP copies of the vital signs must be identical.
        QCOMPARE(pepert[0], pepert[1]);
        QCOMPARE(pepert[0].value("pSystolic"), QStringLiteral("120"));
        QCOMPARE(pepert[0].value("pTemp"), QStringLiteral("38.9"));
        QCOMPARE(pepert[0].value("pHeight"), QStringLiteral("168"));
        QCOMPARE(pepert[0].value("pWeight"), QStringLiteral("70.5"));
        QCOMPARE(p.one(QStringLiteral("PEGENSURVEY")).value("pGenSurveyId"), QStringLiteral("1"));
        const auto misc = p.all(QStringLiteral("PEMISC"));
        QCOMPARE(misc.size(), 4); // two of PROFILE, two of SOAP: chest and skin have two findings each
        // The two PEMISC rows repeat in PROFILE and SOAP in the same order, so rows 0 and 2 match,
        // and so do rows 1 and 3.
        QCOMPARE(misc[0], misc[2]);
        QCOMPARE(misc[1], misc[3]);
        const QHash<QString, QString> first{{"pSkinId", "9"}, {"pHeentId", "11"}, {"pChestId", "4"}, {"pHeartId", "5"},
                                            {"pAbdomenId", "7"}, {"pNeuroId", "6"}, {"pGuId", "1"}, {"pRectalId", ""}};
        for (auto it = first.begin(); it != first.end(); ++it)
            QCOMPARE(misc[0].value(it.key()), it.value());
        // The second row carries only the second chest and skin findings. Sections with a single
        // finding, such as HEENT, leave their ID empty there.
        QCOMPARE(misc[1].value("pChestId"), QStringLiteral("5"));
        QCOMPARE(misc[1].value("pSkinId"), QStringLiteral("99"));
        QCOMPARE(misc[1].value("pHeentId"), QString());
        QCOMPARE(p.one(QStringLiteral("PESPECIFIC")).value("pSkinRem"), QStringLiteral("FLUSHED FACE"));
        QCOMPARE(p.one(QStringLiteral("ICDS")).value("pIcdCode"), QStringLiteral("000"));

        // One COURSEWARD record per order, in order. pDateAction keeps only the date of the
        // order's date-time, and each record repeats the case number.
        const auto wards = p.all(QStringLiteral("COURSEWARD"));
        QCOMPARE(wards.size(), 2);
        QCOMPARE(wards[1].value("pDateAction"), QStringLiteral("2026-02-17"));
        QCOMPARE(wards[1].value("pDoctorsAction"), QStringLiteral("MAY GO HOME."));
        QCOMPARE(wards[1].value("pHciCaseNo"), QStringLiteral("CF4-7"));

        const auto meds = p.all(QStringLiteral("MEDICINE"));
        QCOMPARE(meds.size(), 2);
        // pTotalAmtPrice is quantity times cost with two decimals: 20 × 10 gives "200.00".
        const QHash<QString, QString> para{{"pDrugCode", "PARAC0000000047TAB490000000000"}, {"pGenericCode", "PARAC"},
                                           {"pStrengthCode", "00047"}, {"pUnitCode", "00000"}, {"pRoute", "ORAL"},
                                           {"pQuantity", "20"}, {"pTotalAmtPrice", "200.00"}, {"pIsApplicable", "Y"},
                                           {"pDateAdded", "2026-02-15"}, {"pModule", "CF4"},
                                           {"pGenericName", "PARACETAMOL 500 mg TABLET"}};
        for (auto it = para.begin(); it != para.end(); ++it)
            QCOMPARE(meds[0].value(it.key()), it.value());
        QCOMPARE(meds[1].value("pDrugCode"), QString());
        QCOMPARE(meds[1].value("pGenericName"), QStringLiteral("OMEPRAZOLE 40 mg CAPSULE"));
        // 6 × 12.5 gives "75.00", so manual drugs are priced the same way as library ones.
        QCOMPARE(meds[1].value("pTotalAmtPrice"), QStringLiteral("75.00"));
        QCOMPARE(meds[1].value("pDateAdded"), QStringLiteral("2026-02-16"));

        const auto labs = p.all(QStringLiteral("SPUTUM"));
        // Lab sections are written even though no lab is entered. value(0) keeps the check from
        // crashing if SPUTUM is absent.
        QCOMPARE(labs.value(0).value("pDataCollection"), QStringLiteral("X"));
        QCOMPARE(labs.value(0).value("pIsApplicable"), QStringLiteral("N"));
        // validate() returns a list of messages, and an empty list means the file follows the DTD.
        // On failure, every message is shown.
        QVERIFY2(validate(xml).isEmpty(), qPrintable(validate(xml).join(QLatin1Char('\n'))));
    }

    // A stay without drugs sends the NOMED record; a child under three sends 1/1.
    void noMedicineAndNoBloodPressure()
    {
        // No drugs but the WB category ticked, so the NOMED record replaces real MEDICINE entries.
        Input in = sampleInput();
        in.drugs.clear();
        in.summary.insert(QStringLiteral("WB"), QStringLiteral("Y"));
        // Born about twenty months before admission, which is under three, the case where 1/1
        // blood pressure is expected.
        in.admission.insert(QStringLiteral("DOB"), at(2024, 6, 1));
        // Ñ given as UTF-8 bytes, followed by the XML-special characters &, <, " and >. These must
        // be escaped on writing and read back unchanged.
        in.admission.insert(QStringLiteral("LASTNAME"), QString::fromUtf8("PE\xc3\x91" "A & SONS <\"JR\">"));
        // The first letter tells BPSTATUS, which gets "N", apart from SYSTOLIC and DIALOTIC, which
        // get "1".
        for (const char *c : {"BPSTATUS", "SYSTOLIC", "DIALOTIC"})
            in.summary.insert(QLatin1String(c), QLatin1String(c)[0] == QLatin1Char('B') ? "N" : "1");
        const Built built = build(in, sampleSettings());
        // Only the two exam-several findings remain. drug-code goes away with the drugs, and 1/1
        // raises no finding for this child, while the adult mutation "BP 1/1 for an adult" gives
        // bp-age!.
        QCOMPARE(rules(built.findings), QStringList({"exam-several", "exam-several"}));
        const Parsed p = parse(toXml(built.root));
        const auto meds = p.all(QStringLiteral("MEDICINE"));
        // Exactly one MEDICINE record, the NOMED placeholder whose code matches lib.nomedCode().
        QCOMPARE(meds.size(), 1);
        const QHash<QString, QString> nomed{{"pDrugCode", "NOMED0000000000000000000000000"}, {"pGenericCode", "NOMED"},
                                            {"pSaltCode", "00000"}, {"pPackageCode", "00000"}, {"pRoute", "-"},
                                            {"pInstructionFrequency", "-"}, {"pQuantity", "0"},
                                            {"pTotalAmtPrice", "0.00"}, {"pIsApplicable", "N"},
                                            {"pDateAdded", "2026-02-15"},
                                            {"pGenericName", "DRUGS AND MEDICINES NOT NEEDED DURING THIS PARTICULAR EPISODE OF CARE"}};
        for (auto it = nomed.begin(); it != nomed.end(); ++it)
            QCOMPARE(meds[0].value(it.key()), it.value());
        // Letters such as Ñ and XML's own characters come back as entered.
        QCOMPARE(p.one(QStringLiteral("ENLISTMENT")).value("pPatientLname"), QString::fromUtf8("PE\xc3\x91" "A & SONS <\"JR\">"));
        QCOMPARE(p.one(QStringLiteral("PEPERT")).value("pSystolic"), QStringLiteral("1"));
        QCOMPARE(p.one(QStringLiteral("PEPERT")).value("pDiastolic"), QStringLiteral("1"));
    }

    // One row per mutation, named after it and carrying only its index into the table.
    void eachRuleHasItsFinding_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < mutations().size(); ++i)
            QTest::newRow(mutations()[i].name) << i;
    }
    // Each mutation of the sample adds exactly its finding, which names the item, says what to do and,
    // where the window mends it, its page and editor.
    void eachRuleHasItsFinding()
    {
        QFETCH(int, index);
        const Mutation &m = mutations()[index];
        // Baseline findings of the untouched sample, recomputed for each row from a fresh sample.
        const QStringList base = rules(build(sampleInput(), sampleSettings()).findings);
        Input in = sampleInput();
        Settings s = sampleSettings();
        m.apply(in, s);
        const Built built = build(in, s);
        QStringList added = rules(built.findings);
        // removeOne drops one occurrence per baseline entry. A mutation that adds another copy of
        // a baseline rule, such as a third exam-several, is still seen.
        for (const QString &r : base)
            added.removeOne(r);
        // The mutation must add exactly one finding, its own.
        QCOMPARE(added, QStringList{QLatin1String(m.finding)});
        for (const Finding &f : built.findings) {
            QVERIFY(!f.item.isEmpty());
            QVERIFY(!f.problem.isEmpty());
            // Every finding, not only the new one, must name its item and problem. Pages run from
            // -1 to 5, and any page of 0 or more needs an editor.
            QVERIFY(f.page >= -1 && f.page <= 5);
            QVERIFY(f.page < 0 || !f.editor.isEmpty());
        }
        // The file of a summary without blocking findings still follows the DTD.
        if (!hasBlocking(built.findings))
            QVERIFY(validate(toXml(built.root)).isEmpty());
    }

    // In-process validation accepts the published sample and refuses what the DTD refuses.
    void validationInProcess_data()
    {
        // Each row swaps the text from for to in the built XML. An empty from leaves the file as
        // built.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as built") << QString() << QString() << true;
        // The leading space goes too, so the attribute is cut out entirely.
        QTest::newRow("attribute missing") << QStringLiteral(" pEnlistStat=\"1\"") << QString() << false;
        QTest::newRow("undeclared attribute") << QStringLiteral("pEnlistStat=\"1\"") << QStringLiteral("pEnlistStat=\"1\" pExtra=\"\"") << false;
        QTest::newRow("value outside enumeration") << QStringLiteral("pPatientSex=\"M\"") << QStringLiteral("pPatientSex=\"Male\"") << false;
        // Removing the closing root tag makes the document not well-formed.
        QTest::newRow("not well-formed") << QStringLiteral("</EPCB>") << QString() << false;
        // Renames only the opening tag of the section.
        QTest::newRow("section missing") << QStringLiteral("<COURSEWARDS>") << QStringLiteral("<COURSEWARDX>") << false;
    }
    void validationInProcess()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, valid);
        QString xml = QString::fromUtf8(toXml(build(sampleInput(), sampleSettings()).root));
        // Requiring the text to be present keeps a row from passing on an unchanged file, so each
        // row tests the change it names.
        if (!from.isEmpty()) {
            QVERIFY(xml.contains(from));
            xml.replace(from, to);
        }
        QCOMPARE(validate(xml.toUtf8()).isEmpty(), valid);
        // Only in the "as built" row, the sample file whose path KIV_ECF4_SAMPLE names must also
        // pass.
        if (QTest::currentDataTag() == QByteArrayLiteral("as built")) {
            QFile sample(QStringLiteral(KIV_ECF4_SAMPLE));
            QVERIFY(sample.open(QIODevice::ReadOnly));
            QVERIFY(validate(sample.readAll()).isEmpty());
        }
    }

    // Every posted demo summary: no blocking finding, valid in process and by xmllint; some drafts
    // carry the typical deficiencies.
    void demoSummaries()
    {
        // xmllint reads the DTD from a path, so dtd() is written into the temporary directory. The
        // inner scope closes the file before xmllint runs.
        QTemporaryDir dir;
        const QString dtdPath = dir.filePath(QStringLiteral("CF4.dtd"));
        {
            QFile f(dtdPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(dtd());
        }
        // Only posted summaries must be free of blocking findings. Drafts are checked separately
        // below.
        const QList<qint64> posted = ids(QStringLiteral(
            "SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y' ORDER BY HOSPITALRECORDID"));
        // At least 50 posted summaries, so the check covers a broad sample of the demo data.
        QVERIFY(posted.size() >= 50);
        Settings settings = sampleSettings();
        QStringList failures, files;
        int untagged = 0;
        for (qint64 id : posted) {
            Input in;
            const Result r = load(t->dm(), id, &in);
            QVERIFY2(r.ok(), qPrintable(r.message()));
            // Counts summaries whose pharmacy items fall outside the code library. At least one
            // must occur.
            untagged += in.untaggedItems.isEmpty() ? 0 : 1;
            const Built built = build(in, settings);
            for (const Finding &f : built.findings)
                if (f.blocking())
                    failures << QStringLiteral("%1: %2").arg(id).arg(f.text());
            const QByteArray xml = toXml(built.root);
            const QStringList invalid = validate(xml);
            // Only the first validation message per summary is kept, to keep the report short.
            if (!invalid.isEmpty())
                failures << QStringLiteral("%1: %2").arg(id).arg(invalid.first());
            // Every file is kept so a single xmllint process can check them all at once.
            const QString path = dir.filePath(QStringLiteral("%1.xml").arg(id));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(xml);
            files << path;
        }
        // Failures are gathered over all summaries before this check, so one run lists every
        // broken ID.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY(untagged > 0); // pharmacy items outside the library are found (and warned about)
        // The independent check: xmllint, as PhilHealth's developers' guide runs it.
        QProcess xmllint;
        // --noout suppresses echoing the documents, and --dtdvalid checks each file against the
        // DTD at the given path.
        xmllint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), dtdPath} + files);
        // Waits up to 120000 ms, which is two minutes. The message points at the missing tool when
        // xmllint cannot start.
        QVERIFY2(xmllint.waitForFinished(120000), "xmllint did not finish (is libxml2-utils installed?)");
        // On failure, the first 2000 characters of xmllint's error output are shown.
        QVERIFY2(xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
                 qPrintable(QString::fromUtf8(xmllint.readAllStandardError()).left(2000)));

        // Drafts with the typical deficiencies the checker is there to show.
        QSet<QString> seen;
        // For drafts, only the set of rule names is collected, blocking or not.
        const QList<qint64> drafts = ids(QStringLiteral(
            "SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'N' ORDER BY HOSPITALRECORDID"));
        for (qint64 id : drafts) {
            Input in;
            QVERIFY(load(t->dm(), id, &in).ok());
            for (const Finding &f : build(in, settings).findings)
                seen.insert(f.rule);
        }
        // Each of these rules must appear in at least one draft.
        for (const char *rule : {"bp-age", "none-word", "pain-site", "exam-empty"})
            QVERIFY2(seen.contains(QLatin1String(rule)), rule);
    }

    // Writing: blocking findings write nothing; a valid file is written whole; a symlink is refused.
    void exportWritesOnlyCleanFiles()
    {
        QTemporaryDir dir;
        // The first posted summary. If the query returns nothing, value(0) gives 0 and the export
        // below fails.
        const qint64 posted = ids(QStringLiteral("SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'Y' "
                                                 "ORDER BY HOSPITALRECORDID")).value(0);
        ExportResult out;
        const QString path = dir.filePath(QStringLiteral("a.xml"));
        Result r = exportAdmission(t->dm(), posted, sampleSettings(), path, QString(), &out);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QVERIFY(out.written);
        QVERIFY(validate(readFile(path)).isEmpty());

        Settings bad = sampleSettings();
        bad.patientType = QStringLiteral("ZZ");
        const QString blockedPath = dir.filePath(QStringLiteral("b.xml"));
        // A blocking finding is not an error of the run. r is ok, nothing is written, and the
        // findings come back in out.
        r = exportAdmission(t->dm(), posted, bad, blockedPath, QString(), &out);
        QVERIFY(r.ok());
        QVERIFY(!out.written);
        QVERIFY(hasBlocking(out.findings));
        // No file at all, not even an empty or partial one.
        QVERIFY(!QFile::exists(blockedPath));

        const QString link = dir.filePath(QStringLiteral("link.xml"));
        // A dangling link. Exporting through it must fail and must not create the target it points
        // to.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.xml")), link));
        r = exportAdmission(t->dm(), posted, sampleSettings(), link, QString(), &out);
        QVERIFY(!r.ok());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("elsewhere.xml"))));

        // An ID absent from the database fails, and the message names the ID.
        r = exportAdmission(t->dm(), 999999, sampleSettings(), dir.filePath(QStringLiteral("c.xml")), QString(), &out);
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains(QLatin1String("999999")));

        // The first draft. Exporting a summary that is not posted fails with "not posted" and
        // writes no file.
        const qint64 draft = ids(QStringLiteral("SELECT HOSPITALRECORDID FROM HIS_PHICCF4 WHERE CF4POSTED = 'N' "
                                                "ORDER BY HOSPITALRECORDID")).value(0);
        r = exportAdmission(t->dm(), draft, sampleSettings(), dir.filePath(QStringLiteral("d.xml")), QString(), &out);
        QVERIFY(!r.ok());
        QVERIFY(r.message().contains(QLatin1String("not posted")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("d.xml"))));
    }

    // The encrypted attachment decrypts with the private key to the same bytes; a wrong key does not.
    void encryptionRoundTrip()
    {
        // A fresh key pair for each run, so nothing depends on stored keys.
        QByteArray privateKey, certificate;
        QVERIFY(makeKeyPair(&privateKey, &certificate));
        const QByteArray xml = toXml(build(sampleInput(), sampleSettings()).root);
        QByteArray json;
        // Encrypts the built XML for the certificate into a JSON envelope.
        Result r = encryptAttachment(xml, certificate, EnvelopeMimeType, &json);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        // QJsonObject returns its keys sorted, so this is the exact key set. The hash must be the
        // hex SHA-256 of the plain XML.
        QCOMPARE(o.keys(), QStringList({"doc", "docMimeType", "hash", "iv", "key1", "key2"}));
        QCOMPARE(o.value(QStringLiteral("hash")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toHex()));
        // key1 decodes from base64 to exactly 256 bytes.
        QCOMPARE(QByteArray::fromBase64(o.value(QStringLiteral("key1")).toString().toLatin1()).size(), 256);
        // The first 40 bytes of the XML, its declaration, must not appear in clear anywhere in the
        // envelope.
        QVERIFY(!json.contains(xml.left(40)));
        QByteArray back;
        r = decryptAttachment(json, privateKey, &back);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(back, xml);

        QByteArray otherKey, otherCert;
        QVERIFY(makeKeyPair(&otherKey, &otherCert));
        // A different private key must fail to decrypt.
        QVERIFY(!decryptAttachment(json, otherKey, &back).ok());
        // Bytes that are not a certificate are refused before any output is produced.
        QVERIFY(!encryptAttachment(xml, QByteArray("not a certificate"), EnvelopeMimeType, &json).ok());
    }
};

// Runs the tests with a QCoreApplication and no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEcf4)
#include "tst_ecf4.moc"
