#pragma once

// The electronic CF4: PhilHealth's CF4 XML file of one admission, built from the clinical summary
// and checked before it leaves. The layout follows PhilHealth's CF4 DTD ("EPCB Document Type
// Definition Version 1.20", shipped as the resource :/ecf4/CF4.dtd); the code libraries are data
// (:/ecf4/libraries.tsv, :/ecf4/columns.tsv).
//
// Headless: it reads the data module and knows no window. A finding names the window's page and
// editor where the physician mends it, by objectName, and the window goes there.

#include "discharges.h"
#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kiv {

class DataModule;

namespace ecf4 {

// ---------------------------------------------------------------- readings of open questions
// Where PhilHealth's material leaves a question open, the reading chosen is one constant here.

// "Pertinent past medical history" of a patient without any: "none" is refused, so the physician
// writes this text (the checker suggests it).
inline constexpr const char *NoPastHistoryText = "NO PERTINENT PAST MEDICAL HISTORY";
// The NOMED record's pIsApplicable (the sample's "N") and its pGenericName (the library's text).
inline constexpr const char *NomedIsApplicable = "N";
inline constexpr bool NomedGenericNameFilled = true;
// pUsername carries the plain software certificate ID, without the eClaims ":" prefix.
inline constexpr bool UsernameWithColon = false;
// The age for the blood-pressure rule is the age on the admission date.
inline constexpr int BloodPressureAge = 3;
// ICDS@pIcdCode: the library's "000" (Essentially well individual), not the DEFAULT column's "0000".
inline constexpr const char *DefaultIcdCode = "000";
// A drug outside PhilHealth's lib_medicine (no 30-character drug code): the codes are sent empty
// and pGenericName carries the description.
inline constexpr bool OutsideLibraryCodesEmpty = true;
// Several findings of one body system: one extra PEMISC per further finding, the other systems'
// attributes of that element empty; the remarks stay in the one PESPECIFIC.
inline constexpr bool ExtraFindingsAsExtraPemisc = true;
// pHciCaseNo = pHciTransNo: this prefix and the clinical summary's record number.
inline constexpr const char *CaseNumberPrefix = "CF4-";
// pDateAdded of drug rows saved without a date (generated rows) and of the NOMED record: the
// admission date.
inline constexpr bool DateAddedFallsBackToAdmission = true;
// No DOCTYPE is written into the file; the DTD is given to the validator.
inline constexpr bool WriteDoctype = false;
// The envelope's docMimeType.
inline constexpr const char *EnvelopeMimeType = "text/xml";

// ---------------------------------------------------------------- what is read

struct Order {
    QDateTime date;
    QString text;
};

struct Drug {
    QString drugCode;    // HIS_PHICDRUGS.DRUGCODE
    QString description; // HIS_PHICDRUGS.DRUGDESCRIPTION
    QString route;       // ROUTENAME
    QString frequency;   // FREQNAME
    QVariant quantity;   // QTY
    QVariant cost;       // COST (unit price)
    QDateTime dateAdded; // DATEGENERATED (hand-entered rows only)
    bool inLibrary = false; // a LIB_MEDICINE row of that code exists
    bool manual = false;    // LIB_MEDICINE.ISMANUAL = 'Y'
    // LIB_MEDICINE component codes, as stored (text).
    QString genericCode, saltCode, strengthCode, formCode, unitCode, packageCode;
};

// One admission's data for the file: the admission and clinical summary rows by column name, the
// hospital's accreditation number, the summary's creator, the validated orders and the drugs.
struct Input {
    qint64 admissionId = 0;
    qint64 summaryId = 0;
    QHash<QString, QVariant> admission; // HIS_HOSPITALRECORD
    QHash<QString, QVariant> summary;   // HIS_PHICCF4
    QString accreditationNo;            // SYS_COMPANYLIST.PHICACCREDITATIONNO
    QString creatorLogin;               // USERADMIN.LOGINNAME of HIS_PHICCF4.CREATEDBY
    QList<Order> orders;
    QList<Drug> drugs;
    // Pharmacy items charged to the admission that are outside the medicine library: the medicine
    // record cannot hold them, so the file does not carry them.
    QStringList untaggedItems;

    QString adm(const char *column) const { return admission.value(QLatin1String(column)).toString().trimmed(); }
    QString cf4(const char *column) const { return summary.value(QLatin1String(column)).toString().trimmed(); }
    bool ticked(const QString &column) const { return summary.value(column).toString().trimmed() == QLatin1String("Y"); }
};

// What the hospital supplies, which no column holds.
struct Settings {
    QString certificateId;  // config.txt "eclaims-certificate:" → pUsername, pCertificationId
    QString claimId;        // per claim: --claim-id → pEClaimId
    QString transmittalId;  // per claim: --transmittal-id → pEClaimsTransmittalId
    QString patientType;    // per claim: --patient-type MM, DD or NM
    QDate today;            // the server's date: pEffYear

    // Reads the keys of a config.txt text ("key: value" lines, the key at the line's start).
    void applyConfig(const QString &text);
};

// Reads what the file needs of one admission, on the data module's datasets (no window's).
// An unknown or cancelled admission, or one without a clinical summary, is a failure saying so.
Result load(DataModule &dm, qint64 admissionId, Input *out);
// Reads the eclaims keys of config.txt in `folder` into `settings` (a missing file is no error).
void readConfig(const QString &folder, Settings *settings);

// ---------------------------------------------------------------- findings

struct Finding {
    enum Severity { Blocking, Warning };
    QString rule;    // a stable key, e.g. "bp-age"
    QString item;    // the CF4 item: "III.5 Vital signs — blood pressure"
    QString problem; // what is wrong
    QString action;  // what to do
    int page = -1;   // the clinical summary window's page (0..5), -1: not in the window
    QString editor;  // objectName of the editor there (or whoever fills it in)
    Severity severity = Blocking;

    bool blocking() const { return severity == Blocking; }
    // "BLOCKING III.5 Vital signs — blood pressure: PROBLEM ACTION"
    QString text() const;
};

bool hasBlocking(const QList<Finding> &findings);

// ---------------------------------------------------------------- the document

// One element: its values by attribute name (an attribute of the DTD without a value is written
// as "" except pReportStatus, "U") and its children.
struct Element {
    QString name;
    QHash<QString, QString> values;
    QList<Element> children;

    Element &add(const QString &child);
    Element &set(const char *attribute, const QString &value);
    const Element *child(const QString &name) const;
    QList<const Element *> all(const QString &name) const; // descendants of that name, in order
};

struct Built {
    Element root;
    QList<Finding> findings;
};

// Builds the file's elements and checks every rule that the DTD cannot.
Built build(const Input &input, const Settings &settings);

// The DTD as shipped, and its attributes per element in declaration order.
const QByteArray &dtd();
QStringList dtdAttributes(const QString &element);

// The file's bytes: UTF-8, XML declaration, every attribute of the DTD on every element.
QByteArray toXml(const Element &root);

// Validates against the DTD in process (libxml2); empty when valid, else the validator's messages.
QStringList validate(const QByteArray &xml);

// ---------------------------------------------------------------- writing

struct ExportResult {
    QList<Finding> findings;
    bool written = false;
    QString path;
    QString encryptedPath;
};

// Builds, checks and validates one admission's file and writes it to `path` (through a temporary
// file in its folder; a symlink or special file is refused). Blocking findings or a file the DTD
// refuses write nothing; an unposted summary is refused. With `certificatePem`, also writes PATH.enc.
Result exportAdmission(DataModule &dm, qint64 admissionId, const Settings &settings, const QString &path,
                       const QString &certificatePem, ExportResult *out);

// "CF4-<ID>-<LAST>-<FIRST>.xml"
QString fileNameFor(qint64 id, const QString &lastName, const QString &firstName);

} // namespace ecf4
} // namespace kiv

namespace kiv::ecf4 {

// The posted clinical summaries of the admissions discharged within [from, to] (whole days), in
// discharge order.
using PeriodItem = ExportItem; // fileName: fileNameFor()
Result postedInPeriod(DataModule &dm, const QDate &from, const QDate &to, QList<PeriodItem> *out);

// One file per posted summary of the period into `folder`. `progress` hears (done, count, item)
// before each file, `done` (item, result) after it. An admission with blocking findings gets no
// file and the export goes on (`blocked` counts them); a failure to read or write stops it.
Result exportPeriod(DataModule &dm, const QDate &from, const QDate &to, const QString &folder, const Settings &settings,
                    const QString &certificatePem,
                    const std::function<void(int, int, const PeriodItem &)> &progress,
                    const std::function<void(const PeriodItem &, const ExportResult &)> &done, int *written,
                    int *blocked);

} // namespace kiv::ecf4
