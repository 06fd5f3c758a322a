// Synthetic demo data for the embedded database.
//
// Everything is drawn from one QRandomGenerator seeded from DemoOptions::seed, in a fixed order,
// and every date is placed relative to DemoOptions::now: the same seed and the same `now` give
// the same database, row for row. Rows are written with prepared statements and bound values,
// all inside one transaction.
//
// Codes that only the hospital information system sets, as this demo uses them:
//   HIS_SALES.TRANSTYPEID        1 charge to the patient's account, 2 charge slip from the ward
//                                (both taken by medicine generation); 3 cash sale, 4 stock transfer
//                                to the ward (never taken).
//   HIS_SALESDETAIL.SOAID and
//   HIS_SALESRETURNDETAIL.SOAID  4 the patient's pharmacy statement of account (taken);
//                                1 cash, 2 HMO or company account, 3 PhilHealth package (never taken).
//   HIS_PFRECORD.JOBTITLEID      1 attending physician, 2 co-managing physician, 3 surgeon.
//   HIS_HOSPITALRECORD.ADMISSIONTYPE  "ER" through the emergency room, "OPD" from the out-patient
//                                clinic, "DIR" direct admission, "NB" born in the hospital.
//
// Rows that medicine generation must leave out are mixed in on purpose: sales documents that are
// cancelled or of transaction types 3 and 4, sales lines of another statement account or with a
// quantity of 0, cancelled return documents and returns of another account.
//
// Admissions 1 and 2 (the oldest two) carry a very large pharmacy history for benchmarks; see
// DemoHeavySalesAdmission in demodata.h.
//
// The physicians' side is filled in as the program itself would leave it. Every posted clinical
// summary passes posting as the summary window runs it: its pages are complete, its course in the
// ward (HIS_DOCTORSORDER) has every active order validated, its medicine record (HIS_PHICDRUGS) is
// what generating and saving it from the admission's pharmacy sales stores (or a well baby's
// no-medicine box is ticked), and the patient is discharged. Drafts are at every stage: some
// without orders yet, some with orders waiting for validation, some with a saved medicine record.
// Each clinical picture has its own regimen, work-up and examination findings (kCaseCare), so
// that a printed CF4 reads like a real one; a few posted admissions have about forty orders, a
// course in the ward that prints over more than one page. Diagnoses (HIS_ICDRECORD) come from
// the demo ICD catalogue.
#include "demodata.h"
#include "calcrules.h"
#include "database.h"
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStringList>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kiv {
namespace {

// Wraps a step that yields a Result: when the step fails, the enclosing function returns that
// failure at once. A chain of DEMO_TRY calls therefore stops at the first error, and no later row
// is written. The do/while(0) makes the macro a single statement that takes a trailing semicolon,
// even after an if without braces.
#define DEMO_TRY(expr)                                                                                                 \
    do {                                                                                                               \
        Result demoResult_ = (expr);                                                                                   \
        if (!demoResult_)                                                                                              \
            return demoResult_;                                                                                        \
    } while (0)

// Gives the entry count of a fixed-size array from its type at compile time, so the loops over the
// reference lists need no sentinel. It returns int to match the int indices, and below() and
// pick() take the same count.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// Turns a UTF-8 literal from the reference lists into a QString. Nearly every text value that goes
// into a row passes through here.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// ---------------------------------------------------------------------------------------------
// Reference lists
// ---------------------------------------------------------------------------------------------

const char *const kLastNames[] = {
    "DELA CRUZ", "SANTOS", "REYES", "GARCIA", "MENDOZA", "BAUTISTA", "OCAMPO", "AQUINO", "RAMOS", "CASTILLO",
    "VILLANUEVA", "GONZALES", "FERNANDEZ", "LOPEZ", "CRUZ", "TORRES", "FLORES", "RIVERA", "DIAZ", "MORALES",
    "NAVARRO", "PASCUAL", "SALVADOR", "DE LEON", "DEL ROSARIO", "MANALO", "LACSON", "TOLENTINO", "SORIANO",
    "DIMAGIBA", "MALLARI", "DIZON", "CAPARAS", "AGUILAR", "CORPUZ", "VALDEZ", "DOMINGO", "ESPIRITU",
    "PANGANIBAN", "BERNARDO", "SAMSON", "ILAGAN", "CABRERA", "LIM", "TAN", "SY", "ONG", "DE GUZMAN", "SISON",
    "ROXAS", "ABAD", "ALCANTARA", "ANDRADA", "BALAGTAS", "CALDERON", "CATACUTAN", "DAVID", "ESGUERRA",
    "FAJARDO", "GALANG", "HERNANDEZ", "IGNACIO", "JIMENEZ", "LAUREL", "LUNA", "MACAPAGAL", "MERCADO",
    "NEPOMUCENO", "OLIVEROS", "PADILLA", "QUIMPO", "QUIZON", "RODRIGUEZ", "SALAZAR", "TAGLE", "UMALI",
    "VELASCO", "VILLAREAL", "YAP", "ZAMORA", "DELA PAZ", "MAGBANUA", "MACARAEG", "DUMLAO", "PAGUIO",
    "LAGMAN", "SUMULONG", "TIONGSON", "BONIFACIO", "MABINI", "O'BRIEN", "DELOS SANTOS", "SAN JUAN",
};

// First names are drawn by the patient's sex in writeAdmission. Entries with blanks give
// multi-word first names in the rows.
const char *const kMaleFirstNames[] = {
    "JOSE", "JUAN", "ANTONIO", "MANUEL", "RICARDO", "EDUARDO", "ROBERTO", "FERDINAND", "ROMMEL", "JERICHO",
    "MARK ANTHONY", "JOHN PAUL", "JAYSON", "RANDY", "ARNEL", "ROLANDO", "DANILO", "ERNESTO", "RENATO",
    "NOEL", "CARLO", "PAOLO", "MIGUEL", "RAFAEL", "GABRIEL", "ANGELO", "CHRISTIAN", "KENNETH", "JOMAR",
    "EMMANUEL", "BENJAMIN", "FRANCISCO", "LEONARDO", "VIRGILIO", "ALFREDO", "NESTOR", "TEODORO", "RODEL",
};

const char *const kFemaleFirstNames[] = {
    "MARIA", "MA. CRISTINA", "ANA", "ROSARIO", "LUZVIMINDA", "TERESITA", "JOSEFINA", "MARILOU", "LORNA",
    "MARICEL", "JENNIFER", "KRISTINE", "MARY GRACE", "ANGELICA", "CHARMAINE", "RHEA", "JOY", "LIEZEL",
    "GLORIA", "CORAZON", "ELENA", "REMEDIOS", "ROSALINDA", "CARMELITA", "NENITA", "PRECIOUS", "ANGEL",
    "PRINCESS", "JASMINE", "CHRISTINE", "LOVELY", "MICHELLE", "SHEILA", "EVANGELINE", "DOLORES", "AURORA",
};

// Only male patients aged 18 or more get a suffix, at a 6% chance each; every other patient's
// SUFFIX column is NULL.
const char *const kSuffixes[] = {"JR.", "SR.", "II", "III"};

// One city, province and ZIP code taken together by pick(kPlaces), so the three parts of a
// patient's address come from the same entry.
struct Place {
    const char *city;
    const char *province;
    const char *zip;
};

const Place kPlaces[] = {
    {"SANTA ROSA", "LAGUNA", "4026"},       {"BINAN", "LAGUNA", "4024"},           {"CABUYAO", "LAGUNA", "4025"},
    {"CALAMBA", "LAGUNA", "4027"},          {"SAN PEDRO", "LAGUNA", "4023"},        {"SAN PABLO", "LAGUNA", "4000"},
    {"LOS BANOS", "LAGUNA", "4030"},        {"LIPA", "BATANGAS", "4217"},           {"TANAUAN", "BATANGAS", "4232"},
    {"STO. TOMAS", "BATANGAS", "4234"},     {"DASMARINAS", "CAVITE", "4114"},       {"IMUS", "CAVITE", "4103"},
    {"BACOOR", "CAVITE", "4102"},           {"GENERAL TRIAS", "CAVITE", "4107"},    {"CARMONA", "CAVITE", "4116"},
    {"SILANG", "CAVITE", "4118"},           {"MUNTINLUPA", "METRO MANILA", "1770"}, {"LAS PINAS", "METRO MANILA", "1740"},
    {"SAN FERNANDO", "PAMPANGA", "2000"},   {"MALOLOS", "BULACAN", "3000"},         {"ANTIPOLO", "RIZAL", "1870"},
    {"LUCENA", "QUEZON", "4301"},           {"", "LAGUNA", "4026"},
};

const char *const kBarangays[] = {
    "POBLACION", "SAN ISIDRO", "STO. NINO", "SAN JOSE", "BAGONG SILANG", "MALIGAYA", "SAN ROQUE", "SAN ANTONIO",
    "BALIBAGO", "MABINI", "RIZAL", "BURGOS", "STA. CRUZ", "DILA", "PULO", "MALABANAN", "MARINIG", "TAGAPO",
    "CANLALAY", "LANGKIWA", "MAMATID", "BANAY-BANAY", "PARIAN", "MAYAPA", "SALA", "DITA", "APLAYA", "LABAS",
    "MACABLING", "POOC", "SINALHAN", "CAINGIN", "KANLURAN", "SILANGAN",
};

const char *const kStreets[] = {
    "RIZAL ST.", "MABINI ST.", "BONIFACIO ST.", "J.P. LAUREL ST.", "NATIONAL HIGHWAY", "LUNA ST.",
    "MAGSAYSAY AVE.", "QUEZON ST.", "SAMPAGUITA ST.", "ILANG-ILANG ST.", "ACACIA ST.", "NARRA ST.",
    "MAHOGANY ST.", "DEL PILAR ST.", "AGUINALDO ST.", "SILANG ROAD",
};

const char *const kOccupations[] = {
    "FARMER", "DRIVER", "VENDOR", "TEACHER", "OFW", "CONSTRUCTION WORKER", "FISHERMAN", "SALES CLERK",
    "CALL CENTER AGENT", "FACTORY WORKER", "SECURITY GUARD", "TRICYCLE DRIVER", "CARPENTER", "BUSINESSMAN",
    "GOVERNMENT EMPLOYEE", "NURSE", "ENGINEER", "COOK", "MECHANIC", "CASHIER",
};

// One entry per admission goes into HIS_HOSPITALRECORD.NURSE as it stands.
const char *const kNurses[] = {
    "RN ANA P. LIM", "RN MARK JOSEPH S. TAN", "RN CHERRY MAE D. BAUTISTA", "RN JOHN REY C. OCAMPO",
    "RN KAREN T. VILLAREAL", "RN LEA MARIE F. DOMINGO", "RN ARJAY B. PASCUAL", "RN JOANNA R. SAMSON",
    "RN MICHAEL L. ESPIRITU", "RN PATRICIA G. NAVARRO",
};

// A referring facility and a reason are set together, for about 12% of admissions that are not
// newborns; the rest leave both columns NULL.
const char *const kReferringFacilities[] = {
    "CABUYAO RURAL HEALTH UNIT", "STA. ROSA COMMUNITY HOSPITAL", "LAGUNA PROVINCIAL HOSPITAL",
    "SAN PEDRO DISTRICT HOSPITAL", "BRGY. BALIBAGO HEALTH CENTER", "ST. JUDE LYING-IN CLINIC",
    "BINAN CITY HEALTH OFFICE", "CARMONA MUNICIPAL HOSPITAL", "OUR LADY OF PEACE INFIRMARY",
    "SAN LORENZO DOCTORS' CLINIC",
};

const char *const kReferralReasons[] = {
    "FOR FURTHER EVALUATION AND MANAGEMENT", "NO AVAILABLE SPECIALIST AT THE REFERRING FACILITY",
    "FOR SURGICAL MANAGEMENT", "NO ICU BED AVAILABLE", "FOR DIAGNOSTIC WORK-UP NOT AVAILABLE AT REFERRING FACILITY",
    "PATIENT'S OWN REQUEST", "FOR BLOOD TRANSFUSION", "FOR HEMODIALYSIS",
};

// The hospital's rooms; the service letter says which admissions go there (M medicine,
// P pediatrics, S surgery, O obstetrics, N newborn, * any).
struct Room {
    const char *name;
    // pickRoom compares this letter with the case's service. A room serves admissions of its own
    // letter, and a '*' room serves every service except newborns.
    char service;
};

// Room IDs are positions + 1. The first entry must stay the ER holding area: admissions of type
// "ER" are always placed in room 1 first, and pickRoom starts its search after it.
const Room kRooms[] = {
    {"ER HOLDING", '*'},     {"MEDICAL WARD 1", 'M'}, {"MEDICAL WARD 2", 'M'},  {"MEDICAL WARD 3", 'M'},
    {"PEDIA WARD 1", 'P'},   {"PEDIA WARD 2", 'P'},   {"SURGICAL WARD 1", 'S'}, {"SURGICAL WARD 2", 'S'},
    {"OB WARD 1", 'O'},      {"OB WARD 2", 'O'},      {"NURSERY", 'N'},         {"NICU", 'N'},
    {"ICU 1", 'M'},          {"ICU 2", 'M'},          {"ISOLATION 1", 'M'},     {"PRIVATE 201", '*'},
    {"PRIVATE 202", '*'},    {"PRIVATE 203", '*'},    {"PRIVATE 204", '*'},     {"PRIVATE 205", '*'},
    {"SEMI-PRIVATE 301", '*'}, {"SEMI-PRIVATE 302", '*'}, {"SEMI-PRIVATE 303", '*'}, {"SEMI-PRIVATE 304", '*'},
};

// HIS_DISPOSITION IDs are positions + 1. pickDisposition and dischargeOrders name them by number
// (1 DISCHARGE, 6 IMPROVED, 8 WELL BABY and so on), so this order must not change.
const char *const kDispositions[] = {
    "DISCHARGE", "TRANSFERRED", "HAMA", "ABSCONDED", "UNIMPROVED", "IMPROVED", "EXPIRED", "WELL BABY", "OTHERS",
};

// Physicians of HIS_PHYSICIANSLIST (ID = position + 1) with the service they mostly admit to.
struct Physician {
    const char *name;
    // pickPhysician matches this letter against the case's service. Newborn admissions ('N') take
    // physicians marked 'P'.
    char service;
    // Written as CANCELLED "Y"; pickPhysician never picks a cancelled physician as attending or
    // co-managing physician.
    bool cancelled;
};

// IDs are positions + 1. ID 3 is the surgery physician that writeAdmission adds as surgeon (job
// title 3) to surgical cases with a procedure. The last entry is cancelled and is linked to the
// cancelled account in kAccounts.
const Physician kPhysicians[] = {
    {"JOSE M. SANTOS, MD", 'M', false},       {"MARIA L. REYES, MD", 'P', false},
    {"ANTONIO B. CRUZ, MD", 'S', false},      {"TERESITA G. MENDOZA, MD", 'O', false},
    {"RAMON P. VILLANUEVA, MD", 'M', false},  {"LIZA C. AQUINO, MD", 'M', false},
    {"EDGARDO S. BAUTISTA, MD", 'M', false},  {"CARMELITA R. OCAMPO, MD", 'P', false},
    {"FRANCISCO D. DELA PAZ, MD", 'M', false}, {"GLORIA A. PASCUAL, MD", 'O', false},
    {"MANUEL T. TOLENTINO, MD", 'S', false},  {"ROSALINDA F. GARCIA, MD", 'M', false},
    {"VICENTE O. MACARAEG, MD", 'M', true},
};

// The demo accounts (USERADMIN, ID = position + 1). `physician` is the HIS_PHYSICIANSLIST ID
// (PFID), 0 for users who are not physicians. Sign-in names are in capitals, as the credentials
// dialog stores them (sign-in itself is case sensitive). The README lists these sign-ins.
struct Account {
    const char *login;
    const char *password;
    const char *name;
    // summaryUser uses this link: an admission whose attending has an active account gets its
    // summary and orders written by that account.
    int physician;
    bool administrator;
    // Written to UNPOSTKIV as "Y" or "N".
    bool unpost;
    // Written to PHARMACYACCESS as "Y" or "N".
    bool pharmacy;
    bool cancelled;
};

// Account IDs follow these positions. kAdminUser, kNurseUser, kPostingUsers and summaryUser's
// fallback list all name accounts by these IDs, so reordering the list means updating every one of
// them.
const Account kAccounts[] = {
    {"ADMIN", "admin123", "SYSTEM ADMINISTRATOR", 0, true, false, false, false},
    {"DRSANTOS", "santos123", "JOSE M. SANTOS, MD", 1, false, true, false, false},
    {"DRREYES", "reyes123", "MARIA L. REYES, MD", 2, false, false, false, false},
    {"DRCRUZ", "cruz123", "ANTONIO B. CRUZ, MD", 3, false, false, false, false},
    {"DRMENDOZA", "mendoza123", "TERESITA G. MENDOZA, MD", 4, false, true, false, false},
    {"PHARMACY", "pharma123", "LORNA D. SALAZAR, RPH", 0, false, false, true, false},
    {"NURSE", "nurse123", "ANA P. LIM, RN", 0, false, false, false, false},
    {"FORMER", "former123", "VICENTE O. MACARAEG, MD", 13, false, true, false, true},
};
// Account 1 is written as the creator of the reference rows (users, frequencies, routes, the
// hospital).
constexpr int kAdminUser = 1;
// Account 7 of kAccounts. writeOrders makes it both the creator and the validator of every order
// of type "P".
constexpr int kNurseUser = 7; // enters phone orders
// Users who post clinical summaries in the demo (UNPOSTKIV "Y", not cancelled).
const int kPostingUsers[] = {2, 5};

const char *const kFrequencies[] = {
    "ONCE A DAY", "TWICE A DAY", "THREE TIMES A DAY", "FOUR TIMES A DAY", "EVERY 4 HOURS", "EVERY 6 HOURS",
    "EVERY 8 HOURS", "EVERY 12 HOURS", "AT BEDTIME", "AS NEEDED", "STAT", "BEFORE MEALS", "AFTER MEALS",
    "CONTINUOUS INFUSION", "EVERY 3 HOURS (OLD)",
};
// pickFrequency draws IDs from 1 to count - 1. That leaves out this entry only while it stays the
// last one in kFrequencies.
constexpr int kCancelledFrequency = 15; // ID of "EVERY 3 HOURS (OLD)"

// INV_ROUTE rows, ID = position + 1. RouteId below names the first eight, and kRouteShort
// abbreviates the first nine.
const char *const kRoutes[] = {
    "ORAL", "INTRAVENOUS", "INTRAMUSCULAR", "SUBCUTANEOUS", "INHALATION", "TOPICAL", "RECTAL", "SUBLINGUAL",
    "OPHTHALMIC", "OTIC", "NASAL", "NASOGASTRIC", "INTRADERMAL", "PER OREM (OLD)",
};
// Written with CANCELLED "Y"; no medicine or supply in the lists uses it.
constexpr int kCancelledRoute = 14;
// The values equal the kRoutes IDs, and the route fields of kMedicines and kSupplies use them.
// Ophthalmic (position 9) has no name here and is written as the bare number.
enum RouteId { Oral = 1, Iv = 2, Im = 3, Subq = 4, Inhal = 5, Topical = 6, Rectal = 7, Subling = 8 };

// INV_ITEMUNIT rows, ID = position + 1. itemUnitId maps a name to its ID, and pickQty reads the
// name back through ID - 1.
const char *const kItemUnits[] = {
    "TABLET", "CAPSULE", "BOTTLE", "AMPULE", "VIAL", "NEBULE", "SACHET", "SYRINGE", "PIECE", "PACK", "BOX",
    "PAIR", "TUBE", "SET", "ROLL",
};

// Looks up the ID of an item unit by exact name. A name that is not in kItemUnits gives 1 (TABLET)
// instead of an error.
int itemUnitId(const char *name)
{
    for (int i = 0; i < count(kItemUnits); ++i)
        if (qstrcmp(kItemUnits[i], name) == 0)
            return i + 1;
    return 1;
}

// Units of the medicine library (LIB_UNIT, UNITCODE = position + 1).
const char *const kLibUnits[] = {"mg", "g", "mcg", "mL", "IU", "%", "mEq", "L", "mg/mL", "mg/5mL"};

// The medicine library. Each medicine gets one to three inventory items (brands) that point at it.
struct Medicine {
    const char *generic; // null: a library row without a generic
    const char *salt;    // null: none
    const char *strength;
    const char *form;
    int unit;            // LIB_UNIT code
    const char *package;
    // Matched by itemUnitId. It also decides the quantity range in pickQty and the wording of
    // medicineOrder, e.g. "1 TAB" for TABLET and "5 ML" for other oral units.
    const char *itemUnit;
    // A RouteId value. medicineOrder words the order by it, and the medicine record stores it with
    // its kRoutes name.
    int route;
    // The base price of the first brand. Further brands cost 15% or 30% more (see kBrands).
    double price;
};

// LIB_MEDICINE rows in this order. The position is the library index used by Item::libraryIndex,
// m_drugCodes, m_drugDescriptions and the regimens. Regimen texts in kCaseCare and kWardMedicines
// refer to entries by "GENERIC STRENGTH", adding the form where needed, and readCare fails if one
// does not match.
const Medicine kMedicines[] = {
    {"PARACETAMOL", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.50},
    {"PARACETAMOL", nullptr, "250mg/5mL", "Syrup", 10, "Bottle of 60mL", "BOTTLE", Oral, 65.00},
    {"PARACETAMOL", nullptr, "150mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 45.00},
    {"AMOXICILLIN", "TRIHYDRATE", "500mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 6.00},
    {"AMOXICILLIN", "TRIHYDRATE", "250mg/5mL", "Oral Suspension", 10, "Bottle of 60mL", "BOTTLE", Oral, 85.00},
    {"AMOXICILLIN + CLAVULANIC ACID", "POTASSIUM", "625mg", "Tablet", 1, "Blister pack of 7", "TABLET", Oral, 38.00},
    {"CEFUROXIME", "AXETIL", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 35.00},
    {"CEFUROXIME", "SODIUM", "750mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 180.00},
    {"CEFTRIAXONE", "DISODIUM", "1g", "Powder for Inj.", 2, "Vial", "VIAL", Iv, 150.00},
    {"AZITHROMYCIN", "DIHYDRATE", "500mg", "Tablet", 1, "Blister pack of 3", "TABLET", Oral, 60.00},
    {"CLARITHROMYCIN", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 55.00},
    {"CIPROFLOXACIN", "HYDROCHLORIDE", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 12.00},
    {"METRONIDAZOLE", nullptr, "500mg/100mL", "IV Infusion", 1, "Bottle of 100mL", "BOTTLE", Iv, 95.00},
    {"METRONIDAZOLE", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 4.00},
    {"PIPERACILLIN + TAZOBACTAM", "SODIUM", "4.5g", "Powder for Inj.", 2, "Vial", "VIAL", Iv, 950.00},
    {"MEROPENEM", "TRIHYDRATE", "1g", "Powder for Inj.", 2, "Vial", "VIAL", Iv, 1800.00},
    {"GENTAMICIN", "SULFATE", "40mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Im, 35.00},
    {"AMPICILLIN", "SODIUM", "500mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 45.00},
    {"SULFAMETHOXAZOLE + TRIMETHOPRIM", nullptr, "800mg/160mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 8.00},
    {"DOXYCYCLINE", "HYCLATE", "100mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 7.00},
    {"BENZYLPENICILLIN", "SODIUM", "5,000,000IU", "Powder for Inj.", 5, "Vial", "VIAL", Iv, 150.00},
    {"VANCOMYCIN", "HYDROCHLORIDE", "500mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 650.00},
    {"ISONIAZID + RIFAMPICIN + PYRAZINAMIDE + ETHAMBUTOL", nullptr, "75/150/400/275mg", "Tablet", 1,
     "Blister pack of 28", "TABLET", Oral, 10.00},
    {"OMEPRAZOLE", nullptr, "40mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 10.00},
    {"OMEPRAZOLE", "SODIUM", "40mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 180.00},
    {"PANTOPRAZOLE", "SODIUM SESQUIHYDRATE", "40mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 250.00},
    {"FAMOTIDINE", nullptr, "20mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"METOCLOPRAMIDE", "HYDROCHLORIDE", "5mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 25.00},
    {"ALUMINUM HYDROXIDE & MAGNESIUM HYDROXIDE", nullptr, "225mg/200mg/5mL", "Suspension", 10, "Bottle of 120mL",
     "BOTTLE", Oral, 95.00},
    {"ORAL REHYDRATION SALTS", nullptr, "20.5g", "Powder for Solution", 2, "Sachet", "SACHET", Oral, 12.00},
    {"LOPERAMIDE", "HYDROCHLORIDE", "2mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 3.00},
    {"ZINC", "SULFATE", "20mg/5mL", "Syrup", 10, "Bottle of 60mL", "BOTTLE", Oral, 75.00},
    {"LACTULOSE", nullptr, "3.3g/5mL", "Syrup", 2, "Bottle of 120mL", "BOTTLE", Oral, 320.00},
    {"AMLODIPINE", "BESILATE", "10mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"LOSARTAN", "POTASSIUM", "50mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 8.00},
    {"METOPROLOL", "TARTRATE", "50mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 4.00},
    {"CAPTOPRIL", nullptr, "25mg", "Tablet", 1, "Blister pack of 10", "TABLET", Subling, 3.00},
    {"CLONIDINE", "HYDROCHLORIDE", "75mcg", "Tablet", 3, "Blister pack of 10", "TABLET", Oral, 6.00},
    {"FUROSEMIDE", nullptr, "10mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 18.00},
    {"FUROSEMIDE", nullptr, "40mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"SPIRONOLACTONE", nullptr, "25mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 9.00},
    {"ISOSORBIDE", "MONONITRATE", "30mg", "ER Tablet", 1, "Blister pack of 10", "TABLET", Oral, 12.00},
    {"ACETYLSALICYLIC ACID", nullptr, "80mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 1.50},
    {"CLOPIDOGREL", "BISULFATE", "75mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 15.00},
    {"ATORVASTATIN", "CALCIUM", "40mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 14.00},
    {"ENOXAPARIN", "SODIUM", "40mg/0.4mL", "Injection", 1, "Pre-filled syringe", "SYRINGE", Subq, 450.00},
    {"HEPARIN", "SODIUM", "5,000IU/mL", "Injection", 5, "Vial of 5mL", "VIAL", Iv, 250.00},
    {"METFORMIN", "HYDROCHLORIDE", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.00},
    {"GLICLAZIDE", nullptr, "80mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"INSULIN HUMAN REGULAR", nullptr, "100IU/mL", "Injection", 5, "Vial of 10mL", "VIAL", Subq, 650.00},
    {"INSULIN ISOPHANE HUMAN", nullptr, "100IU/mL", "Inj. Suspension", 5, "Vial of 10mL", "VIAL", Subq, 680.00},
    {"SALBUTAMOL", "SULFATE", "2.5mg/2.5mL", "Neb. Solution", 1, "Nebule", "NEBULE", Inhal, 22.00},
    {"IPRATROPIUM + SALBUTAMOL", nullptr, "500mcg/2.5mg", "Neb. Solution", 3, "Nebule", "NEBULE", Inhal, 35.00},
    {"BUDESONIDE", nullptr, "500mcg/2mL", "Neb. Suspension", 3, "Nebule", "NEBULE", Inhal, 120.00},
    {"HYDROCORTISONE", "SODIUM SUCCINATE", "100mg", "Powder for Inj.", 1, "Vial", "VIAL", Iv, 160.00},
    {"DEXAMETHASONE", "SODIUM PHOSPHATE", "4mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 30.00},
    {"PREDNISONE", nullptr, "20mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"MONTELUKAST", "SODIUM", "10mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 25.00},
    {"CETIRIZINE", "DIHYDROCHLORIDE", "10mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"DIPHENHYDRAMINE", "HYDROCHLORIDE", "50mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 25.00},
    {"TRAMADOL", "HYDROCHLORIDE", "50mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 40.00},
    {"KETOROLAC", "TROMETAMOL", "30mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 35.00},
    {"CELECOXIB", nullptr, "200mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 20.00},
    {"IBUPROFEN", nullptr, "100mg/5mL", "Suspension", 10, "Bottle of 60mL", "BOTTLE", Oral, 70.00},
    {"MEFENAMIC ACID", nullptr, "500mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 3.00},
    {"MORPHINE", "SULFATE", "10mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 120.00},
    {"DIAZEPAM", nullptr, "5mg/mL", "Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 55.00},
    {"PHENOBARBITAL", "SODIUM", "130mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 90.00},
    {"LEVETIRACETAM", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 30.00},
    {"CITICOLINE", "SODIUM", "250mg/mL", "Injection", 9, "Ampule of 4mL", "AMPULE", Iv, 180.00},
    {"MANNITOL", nullptr, "20%", "IV Infusion", 6, "Bottle of 500mL", "BOTTLE", Iv, 280.00},
    {"OXYTOCIN", nullptr, "10IU/mL", "Injection", 5, "Ampule of 1mL", "AMPULE", Im, 45.00},
    {"METHYLERGOMETRINE", "MALEATE", "200mcg/mL", "Injection", 3, "Ampule of 1mL", "AMPULE", Im, 60.00},
    {"MAGNESIUM SULFATE", nullptr, "250mg/mL", "Injection", 9, "Vial of 20mL", "VIAL", Iv, 70.00},
    {"FERROUS SULFATE + FOLIC ACID", nullptr, "60mg/400mcg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.00},
    {"PHYTOMENADIONE", nullptr, "10mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Im, 40.00},
    {"POTASSIUM CHLORIDE", nullptr, "2mEq/mL", "Concentrate", 7, "Vial of 20mL", "VIAL", Iv, 85.00},
    {"POTASSIUM CHLORIDE", nullptr, "600mg", "ER Tablet", 1, "Blister pack of 10", "TABLET", Oral, 8.00},
    {"SODIUM BICARBONATE", nullptr, "650mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"CALCIUM CARBONATE", nullptr, "1.25g", "Tablet", 2, "Blister pack of 10", "TABLET", Oral, 4.00},
    {"SODIUM CHLORIDE", nullptr, "0.9%", "IV Infusion", 6, "Bottle of 1L", "BOTTLE", Iv, 95.00},
    {"LACTATED RINGER'S SOLUTION", nullptr, "1L", "IV Infusion", 8, "Bottle of 1L", "BOTTLE", Iv, 110.00},
    {"DEXTROSE 5% IN LACTATED RINGER'S", nullptr, "1L", "IV Infusion", 8, "Bottle of 1L", "BOTTLE", Iv, 120.00},
    {"DEXTROSE 5% IN 0.3% SODIUM CHLORIDE", nullptr, "500mL", "IV Infusion", 4, "Bottle of 500mL", "BOTTLE",
     Iv, 105.00},
    {"DEXTROSE", nullptr, "50%", "Injection", 6, "Vial of 50mL", "VIAL", Iv, 80.00},
    {"EPOETIN ALFA", nullptr, "4,000IU/0.4mL", "Injection", 5, "Pre-filled syringe", "SYRINGE", Subq,
     1200.00},
    {"TRANEXAMIC ACID", nullptr, "100mg/mL", "Injection", 9, "Ampule of 5mL", "AMPULE", Iv, 75.00},
    {"TAMSULOSIN", "HYDROCHLORIDE", "200mcg", "Capsule", 3, "Blister pack of 10", "CAPSULE", Oral, 18.00},
    {"HYOSCINE", "BUTYLBROMIDE", "20mg/mL", "Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 45.00},
    {"OSELTAMIVIR", "PHOSPHATE", "75mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 95.00},
    {"SILVER SULFADIAZINE", nullptr, "1%", "Cream", 6, "Tube of 20g", "TUBE", Topical, 140.00},
    {"BISACODYL", nullptr, "10mg", "Suppository", 1, "Strip of 5", "PIECE", Rectal, 18.00},
    {"CHLORAMPHENICOL", nullptr, "0.5%", "Eye Drops", 6, "Bottle of 5mL", "BOTTLE", 9, 95.00},
    {nullptr, nullptr, "600mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 4.50}, // no generic
};
// Drug description of the library row without a generic.
const char *const kNoGenericDescription = "LAGUNDI LEAF 600mg TABLET";

// Suffix appended to the library description for brand b. Brand b costs 1 + 0.15 × b times the
// base price, e.g. a 65.00 syrup gives 65.00, 74.75 and 84.50.
const char *const kBrands[] = {"", " (MEDIGEN)", " (PHILCARE)", " (LUZONPHARMA)"};

// Pharmacy items outside the medicine library (INV_DESCRIPTION.MEDICINECODE null).
struct Supply {
    const char *generic;     // INV_GENERIC name
    const char *description; // INV_DESCRIPTION description
    const char *itemUnit;
    int route;               // 0: none
    // Taken as it stands; supplies get no brand markup.
    double price;
    bool medicine;           // dispensed with a frequency
};

// One INV_DESCRIPTION row each, written after all library brands with MEDICINECODE NULL. These
// items form m_otherItems, the pool for newborns and for the share of sales that is not a library
// medicine.
const Supply kSupplies[] = {
    {"SYRINGE", "DISPOSABLE SYRINGE 1CC", "PIECE", 0, 8.00, false},
    {"SYRINGE", "DISPOSABLE SYRINGE 3CC", "PIECE", 0, 9.00, false},
    {"SYRINGE", "DISPOSABLE SYRINGE 5CC", "PIECE", 0, 10.00, false},
    {"SYRINGE", "DISPOSABLE SYRINGE 10CC", "PIECE", 0, 14.00, false},
    {"IV CANNULA", "IV CANNULA G18", "PIECE", 0, 65.00, false},
    {"IV CANNULA", "IV CANNULA G20", "PIECE", 0, 65.00, false},
    {"IV CANNULA", "IV CANNULA G22", "PIECE", 0, 65.00, false},
    {"IV CANNULA", "IV CANNULA G24", "PIECE", 0, 70.00, false},
    {"IV ADMINISTRATION SET", "MACRO SET", "SET", 0, 85.00, false},
    {"IV ADMINISTRATION SET", "MICRO SET (SOLUSET)", "SET", 0, 120.00, false},
    {"FOLEY CATHETER", "FOLEY CATHETER FR 12", "PIECE", 0, 90.00, false},
    {"FOLEY CATHETER", "FOLEY CATHETER FR 14", "PIECE", 0, 90.00, false},
    {"FOLEY CATHETER", "FOLEY CATHETER FR 16", "PIECE", 0, 95.00, false},
    {"FOLEY CATHETER", "FOLEY CATHETER FR 18", "PIECE", 0, 95.00, false},
    {"URINE BAG", "URINE COLLECTION BAG 2000ML", "PIECE", 0, 55.00, false},
    {"NASOGASTRIC TUBE", "NASOGASTRIC TUBE FR 10", "PIECE", 0, 45.00, false},
    {"NASOGASTRIC TUBE", "NASOGASTRIC TUBE FR 14", "PIECE", 0, 45.00, false},
    {"NASOGASTRIC TUBE", "NASOGASTRIC TUBE FR 16", "PIECE", 0, 48.00, false},
    {"GLOVES", "STERILE SURGICAL GLOVES 6.5", "PAIR", 0, 25.00, false},
    {"GLOVES", "STERILE SURGICAL GLOVES 7", "PAIR", 0, 25.00, false},
    {"GLOVES", "STERILE SURGICAL GLOVES 7.5", "PAIR", 0, 25.00, false},
    {"GLOVES", "EXAMINATION GLOVES MEDIUM", "BOX", 0, 320.00, false},
    {"FACE MASK", "SURGICAL FACE MASK", "PIECE", 0, 5.00, false},
    {"GAUZE", "STERILE GAUZE PAD 4X4", "PACK", 0, 35.00, false},
    {"COTTON", "COTTON BALLS 100S", "PACK", 0, 45.00, false},
    {"ADHESIVE TAPE", "MICROPORE TAPE 1 INCH", "ROLL", 0, 60.00, false},
    {"ALCOHOL", "ISOPROPYL ALCOHOL 70% 500ML", "BOTTLE", 0, 95.00, false},
    {"POVIDONE IODINE", "POVIDONE IODINE 10% 120ML", "BOTTLE", Topical, 150.00, false},
    {"NEBULIZER KIT", "NEBULIZER KIT ADULT", "SET", 0, 180.00, false},
    {"NEBULIZER KIT", "NEBULIZER KIT PEDIA", "SET", 0, 180.00, false},
    {"OXYGEN MASK", "OXYGEN MASK ADULT", "PIECE", 0, 150.00, false},
    {"OXYGEN MASK", "OXYGEN MASK PEDIA", "PIECE", 0, 150.00, false},
    {"NASAL CANNULA", "NASAL CANNULA ADULT", "PIECE", 0, 75.00, false},
    {"NASAL CANNULA", "NASAL CANNULA PEDIA", "PIECE", 0, 75.00, false},
    {"SUCTION CATHETER", "SUCTION CATHETER FR 10", "PIECE", 0, 30.00, false},
    {"SUCTION CATHETER", "SUCTION CATHETER FR 14", "PIECE", 0, 30.00, false},
    {"ECG ELECTRODE", "ECG ELECTRODES ADULT", "PIECE", 0, 12.00, false},
    {"LANCET", "BLOOD LANCET", "PIECE", 0, 4.00, false},
    {"GLUCOSE TEST STRIP", "BLOOD GLUCOSE TEST STRIP", "PIECE", 0, 35.00, false},
    {"UMBILICAL CORD CLAMP", "UMBILICAL CORD CLAMP", "PIECE", 0, 15.00, false},
    {"DIAPER", "BABY'S DIAPER NEWBORN", "PIECE", 0, 12.00, false},
    {"DIAPER", "ADULT DIAPER MEDIUM", "PIECE", 0, 28.00, false},
    {"UNDERPAD", "DISPOSABLE UNDERPAD", "PIECE", 0, 22.00, false},
    {"BLOOD TRANSFUSION SET", "BLOOD TRANSFUSION SET", "SET", 0, 160.00, false},
    {"SUTURE", "SUTURE CHROMIC 2-0", "PIECE", 0, 210.00, false},
    {"SUTURE", "SUTURE NYLON 3-0", "PIECE", 0, 180.00, false},
    {"ELASTIC BANDAGE", "ELASTIC BANDAGE 4 INCHES", "ROLL", 0, 85.00, false},
    {"CHLORHEXIDINE", "CHLORHEXIDINE GLUCONATE 4% 60ML", "BOTTLE", Topical, 130.00, false},
    {"MULTIVITAMINS", "MULTIVITAMINS + IRON SYRUP 120ML", "BOTTLE", Oral, 110.00, true},
    {"VITAMIN B COMPLEX", "VITAMIN B1 B6 B12 INJECTION 3ML", "AMPULE", Im, 55.00, true},
    {"ASCORBIC ACID", "ASCORBIC ACID 500MG TABLET", "TABLET", Oral, 3.50, true},
    {"SAMBONG", "SAMBONG LEAF 500MG TABLET", "TABLET", Oral, 4.00, true},
    {"PROBIOTIC", "BACILLUS CLAUSII 2 BILLION SPORES/5ML", "BOTTLE", Oral, 45.00, true},
    {"CALAMINE", "CALAMINE LOTION 60ML", "BOTTLE", Topical, 85.00, true},
    {"HYDROGEN PEROXIDE", "HYDROGEN PEROXIDE 3% 120ML", "BOTTLE", Topical, 40.00, false},
    {"SODIUM CHLORIDE", "STERILE WATER FOR INJECTION 10ML", "VIAL", Iv, 18.00, true},
    {"PARACETAMOL + PHENYLEPHRINE + CHLORPHENAMINE", "PARACETAMOL + PHENYLEPHRINE + CHLORPHENAMINE TAB", "TABLET",
     Oral, 6.50, true},
    {"DEXTROSE", "DEXTROSE 10% IN WATER 500ML", "BOTTLE", Iv, 110.00, true},
};

// ICD-10 codes of the catalogue (HIS_ICDCODE, ID = position + 1). The last two were retired in a
// later revision and are kept cancelled.
struct Icd {
    const char *code;
    const char *description;
};

// HIS_ICDCODE rows, ID = position + 1. writeDiagnoses stores ICDID as position + 1 and searches
// only the entries before the retired ones.
const Icd kIcdCodes[] = {
    {"A00.9", "CHOLERA, UNSPECIFIED"},
    {"A01.0", "TYPHOID FEVER"},
    {"A02.0", "SALMONELLA ENTERITIS"},
    {"A03.9", "SHIGELLOSIS, UNSPECIFIED"},
    {"A06.0", "ACUTE AMOEBIC DYSENTERY"},
    {"A08.4", "VIRAL INTESTINAL INFECTION, UNSPECIFIED"},
    {"A09.0", "OTHER AND UNSPECIFIED GASTROENTERITIS AND COLITIS OF INFECTIOUS ORIGIN"},
    {"A09.9", "GASTROENTERITIS AND COLITIS OF UNSPECIFIED ORIGIN"},
    {"A15.0", "TUBERCULOSIS OF LUNG, CONFIRMED BY SPUTUM MICROSCOPY WITH OR WITHOUT CULTURE"},
    {"A16.2", "TUBERCULOSIS OF LUNG, WITHOUT MENTION OF BACTERIOLOGICAL OR HISTOLOGICAL CONFIRMATION"},
    {"A17.0", "TUBERCULOUS MENINGITIS"},
    {"A27.0", "LEPTOSPIROSIS ICTEROHAEMORRHAGICA"},
    {"A27.9", "LEPTOSPIROSIS, UNSPECIFIED"},
    {"A33", "TETANUS NEONATORUM"},
    {"A35", "OTHER TETANUS"},
    {"A37.9", "WHOOPING COUGH, UNSPECIFIED"},
    {"A41.9", "SEPSIS, UNSPECIFIED"},
    {"A46", "ERYSIPELAS"},
    {"A82.9", "RABIES, UNSPECIFIED"},
    {"A97.0", "DENGUE WITHOUT WARNING SIGNS"},
    {"A97.1", "DENGUE WITH WARNING SIGNS"},
    {"A97.2", "SEVERE DENGUE"},
    {"B01.9", "VARICELLA WITHOUT COMPLICATION"},
    {"B05.9", "MEASLES WITHOUT COMPLICATION"},
    {"B15.9", "HEPATITIS A WITHOUT HEPATIC COMA"},
    {"B16.9", "ACUTE HEPATITIS B WITHOUT DELTA-AGENT AND WITHOUT HEPATIC COMA"},
    {"B18.1", "CHRONIC VIRAL HEPATITIS B WITHOUT DELTA-AGENT"},
    {"B20", "HIV DISEASE RESULTING IN INFECTIOUS AND PARASITIC DISEASES"},
    {"B34.9", "VIRAL INFECTION, UNSPECIFIED"},
    {"B37.0", "CANDIDAL STOMATITIS"},
    {"B50.9", "PLASMODIUM FALCIPARUM MALARIA, UNSPECIFIED"},
    {"B65.9", "SCHISTOSOMIASIS, UNSPECIFIED"},
    {"B77.9", "ASCARIASIS, UNSPECIFIED"},
    {"B86", "SCABIES"},
    {"C16.9", "MALIGNANT NEOPLASM OF STOMACH, UNSPECIFIED"},
    {"C18.9", "MALIGNANT NEOPLASM OF COLON, UNSPECIFIED"},
    {"C22.0", "LIVER CELL CARCINOMA"},
    {"C34.9", "MALIGNANT NEOPLASM OF BRONCHUS OR LUNG, UNSPECIFIED"},
    {"C50.9", "MALIGNANT NEOPLASM OF BREAST, UNSPECIFIED"},
    {"C53.9", "MALIGNANT NEOPLASM OF CERVIX UTERI, UNSPECIFIED"},
    {"C61", "MALIGNANT NEOPLASM OF PROSTATE"},
    {"C73", "MALIGNANT NEOPLASM OF THYROID GLAND"},
    {"C91.0", "ACUTE LYMPHOBLASTIC LEUKAEMIA"},
    {"C92.0", "ACUTE MYELOBLASTIC LEUKAEMIA"},
    {"D25.9", "LEIOMYOMA OF UTERUS, UNSPECIFIED"},
    {"D27", "BENIGN NEOPLASM OF OVARY"},
    {"D50.9", "IRON DEFICIENCY ANAEMIA, UNSPECIFIED"},
    {"D56.1", "BETA THALASSAEMIA"},
    {"D62", "ACUTE POSTHAEMORRHAGIC ANAEMIA"},
    {"D63.8", "ANAEMIA IN OTHER CHRONIC DISEASES CLASSIFIED ELSEWHERE"},
    {"D64.9", "ANAEMIA, UNSPECIFIED"},
    {"D69.6", "THROMBOCYTOPENIA, UNSPECIFIED"},
    {"E03.9", "HYPOTHYROIDISM, UNSPECIFIED"},
    {"E05.0", "THYROTOXICOSIS WITH DIFFUSE GOITRE"},
    {"E10.1", "INSULIN-DEPENDENT DIABETES MELLITUS WITH KETOACIDOSIS"},
    {"E11.0", "NON-INSULIN-DEPENDENT DIABETES MELLITUS WITH COMA"},
    {"E11.1", "NON-INSULIN-DEPENDENT DIABETES MELLITUS WITH KETOACIDOSIS"},
    {"E11.2", "NON-INSULIN-DEPENDENT DIABETES MELLITUS WITH RENAL COMPLICATIONS"},
    {"E11.5", "NON-INSULIN-DEPENDENT DIABETES MELLITUS WITH PERIPHERAL CIRCULATORY COMPLICATIONS"},
    {"E11.9", "NON-INSULIN-DEPENDENT DIABETES MELLITUS WITHOUT COMPLICATIONS"},
    {"E16.2", "HYPOGLYCAEMIA, UNSPECIFIED"},
    {"E43", "UNSPECIFIED SEVERE PROTEIN-ENERGY MALNUTRITION"},
    {"E78.5", "HYPERLIPIDAEMIA, UNSPECIFIED"},
    {"E86", "VOLUME DEPLETION"},
    {"E87.1", "HYPO-OSMOLALITY AND HYPONATRAEMIA"},
    {"E87.5", "HYPERKALAEMIA"},
    {"E87.6", "HYPOKALAEMIA"},
    {"F10.3", "MENTAL AND BEHAVIOURAL DISORDERS DUE TO USE OF ALCOHOL, WITHDRAWAL STATE"},
    {"F20.9", "SCHIZOPHRENIA, UNSPECIFIED"},
    {"F32.9", "DEPRESSIVE EPISODE, UNSPECIFIED"},
    {"F41.9", "ANXIETY DISORDER, UNSPECIFIED"},
    {"G03.9", "MENINGITIS, UNSPECIFIED"},
    {"G04.9", "ENCEPHALITIS, MYELITIS AND ENCEPHALOMYELITIS, UNSPECIFIED"},
    {"G40.9", "EPILEPSY, UNSPECIFIED"},
    {"G41.9", "STATUS EPILEPTICUS, UNSPECIFIED"},
    {"G43.9", "MIGRAINE, UNSPECIFIED"},
    {"G45.9", "TRANSIENT CEREBRAL ISCHAEMIC ATTACK, UNSPECIFIED"},
    {"G51.0", "BELL'S PALSY"},
    {"G61.0", "GUILLAIN-BARRE SYNDROME"},
    {"H10.9", "CONJUNCTIVITIS, UNSPECIFIED"},
    {"H25.9", "SENILE CATARACT, UNSPECIFIED"},
    {"H66.9", "OTITIS MEDIA, UNSPECIFIED"},
    {"H81.1", "BENIGN PAROXYSMAL VERTIGO"},
    {"I10", "ESSENTIAL (PRIMARY) HYPERTENSION"},
    {"I11.0", "HYPERTENSIVE HEART DISEASE WITH (CONGESTIVE) HEART FAILURE"},
    {"I11.9", "HYPERTENSIVE HEART DISEASE WITHOUT (CONGESTIVE) HEART FAILURE"},
    {"I12.0", "HYPERTENSIVE RENAL DISEASE WITH RENAL FAILURE"},
    {"I20.0", "UNSTABLE ANGINA"},
    {"I20.9", "ANGINA PECTORIS, UNSPECIFIED"},
    {"I21.0", "ACUTE TRANSMURAL MYOCARDIAL INFARCTION OF ANTERIOR WALL"},
    {"I21.4", "ACUTE SUBENDOCARDIAL MYOCARDIAL INFARCTION"},
    {"I21.9", "ACUTE MYOCARDIAL INFARCTION, UNSPECIFIED"},
    {"I25.1", "ATHEROSCLEROTIC HEART DISEASE"},
    {"I26.9", "PULMONARY EMBOLISM WITHOUT MENTION OF ACUTE COR PULMONALE"},
    {"I34.0", "MITRAL (VALVE) INSUFFICIENCY"},
    {"I48.9", "ATRIAL FIBRILLATION AND ATRIAL FLUTTER, UNSPECIFIED"},
    {"I50.0", "CONGESTIVE HEART FAILURE"},
    {"I50.9", "HEART FAILURE, UNSPECIFIED"},
    {"I60.9", "SUBARACHNOID HAEMORRHAGE, UNSPECIFIED"},
    {"I61.9", "INTRACEREBRAL HAEMORRHAGE, UNSPECIFIED"},
    {"I63.9", "CEREBRAL INFARCTION, UNSPECIFIED"},
    {"I64", "STROKE, NOT SPECIFIED AS HAEMORRHAGE OR INFARCTION"},
    {"I67.4", "HYPERTENSIVE ENCEPHALOPATHY"},
    {"I80.2", "PHLEBITIS AND THROMBOPHLEBITIS OF OTHER DEEP VESSELS OF LOWER EXTREMITIES"},
    {"I83.9", "VARICOSE VEINS OF LOWER EXTREMITIES WITHOUT ULCER OR INFLAMMATION"},
    {"I95.9", "HYPOTENSION, UNSPECIFIED"},
    {"J00", "ACUTE NASOPHARYNGITIS (COMMON COLD)"},
    {"J01.9", "ACUTE SINUSITIS, UNSPECIFIED"},
    {"J02.9", "ACUTE PHARYNGITIS, UNSPECIFIED"},
    {"J03.9", "ACUTE TONSILLITIS, UNSPECIFIED"},
    {"J04.0", "ACUTE LARYNGITIS"},
    {"J05.0", "ACUTE OBSTRUCTIVE LARYNGITIS (CROUP)"},
    {"J06.9", "ACUTE UPPER RESPIRATORY INFECTION, UNSPECIFIED"},
    {"J11.1", "INFLUENZA WITH OTHER RESPIRATORY MANIFESTATIONS, VIRUS NOT IDENTIFIED"},
    {"J12.9", "VIRAL PNEUMONIA, UNSPECIFIED"},
    {"J13", "PNEUMONIA DUE TO STREPTOCOCCUS PNEUMONIAE"},
    {"J15.9", "BACTERIAL PNEUMONIA, UNSPECIFIED"},
    {"J18.0", "BRONCHOPNEUMONIA, UNSPECIFIED"},
    {"J18.9", "PNEUMONIA, UNSPECIFIED"},
    {"J20.9", "ACUTE BRONCHITIS, UNSPECIFIED"},
    {"J21.9", "ACUTE BRONCHIOLITIS, UNSPECIFIED"},
    {"J30.4", "ALLERGIC RHINITIS, UNSPECIFIED"},
    {"J35.0", "CHRONIC TONSILLITIS"},
    {"J44.0", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE WITH ACUTE LOWER RESPIRATORY INFECTION"},
    {"J44.1", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE WITH ACUTE EXACERBATION, UNSPECIFIED"},
    {"J44.9", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE, UNSPECIFIED"},
    {"J45.0", "PREDOMINANTLY ALLERGIC ASTHMA"},
    {"J45.9", "ASTHMA, UNSPECIFIED"},
    {"J46", "STATUS ASTHMATICUS"},
    {"J69.0", "PNEUMONITIS DUE TO FOOD AND VOMIT"},
    {"J80", "ADULT RESPIRATORY DISTRESS SYNDROME"},
    {"J81", "PULMONARY OEDEMA"},
    {"J90", "PLEURAL EFFUSION, NOT ELSEWHERE CLASSIFIED"},
    {"J93.9", "PNEUMOTHORAX, UNSPECIFIED"},
    {"J96.0", "ACUTE RESPIRATORY FAILURE"},
    {"K04.7", "PERIAPICAL ABSCESS WITHOUT SINUS"},
    {"K21.9", "GASTRO-OESOPHAGEAL REFLUX DISEASE WITHOUT OESOPHAGITIS"},
    {"K25.9", "GASTRIC ULCER, UNSPECIFIED AS ACUTE OR CHRONIC, WITHOUT HAEMORRHAGE OR PERFORATION"},
    {"K26.9", "DUODENAL ULCER, UNSPECIFIED AS ACUTE OR CHRONIC, WITHOUT HAEMORRHAGE OR PERFORATION"},
    {"K27.4", "PEPTIC ULCER, SITE UNSPECIFIED, CHRONIC OR UNSPECIFIED WITH HAEMORRHAGE"},
    {"K29.7", "GASTRITIS, UNSPECIFIED"},
    {"K30", "FUNCTIONAL DYSPEPSIA"},
    {"K35.2", "ACUTE APPENDICITIS WITH GENERALIZED PERITONITIS"},
    {"K35.8", "ACUTE APPENDICITIS, OTHER AND UNSPECIFIED"},
    {"K37", "UNSPECIFIED APPENDICITIS"},
    {"K40.9", "UNILATERAL OR UNSPECIFIED INGUINAL HERNIA, WITHOUT OBSTRUCTION OR GANGRENE"},
    {"K42.9", "UMBILICAL HERNIA WITHOUT OBSTRUCTION OR GANGRENE"},
    {"K52.9", "NONINFECTIVE GASTROENTERITIS AND COLITIS, UNSPECIFIED"},
    {"K56.6", "OTHER AND UNSPECIFIED INTESTINAL OBSTRUCTION"},
    {"K57.3", "DIVERTICULAR DISEASE OF LARGE INTESTINE WITHOUT PERFORATION OR ABSCESS"},
    {"K59.0", "CONSTIPATION"},
    {"K61.0", "ANAL ABSCESS"},
    {"K64.9", "HAEMORRHOIDS, UNSPECIFIED"},
    {"K65.0", "ACUTE PERITONITIS"},
    {"K70.3", "ALCOHOLIC CIRRHOSIS OF LIVER"},
    {"K72.9", "HEPATIC FAILURE, UNSPECIFIED"},
    {"K74.6", "OTHER AND UNSPECIFIED CIRRHOSIS OF LIVER"},
    {"K75.0", "ABSCESS OF LIVER"},
    {"K80.0", "CALCULUS OF GALLBLADDER WITH ACUTE CHOLECYSTITIS"},
    {"K80.2", "CALCULUS OF GALLBLADDER WITHOUT CHOLECYSTITIS"},
    {"K81.0", "ACUTE CHOLECYSTITIS"},
    {"K85.9", "ACUTE PANCREATITIS, UNSPECIFIED"},
    {"K92.0", "HAEMATEMESIS"},
    {"K92.1", "MELAENA"},
    {"K92.2", "GASTROINTESTINAL HAEMORRHAGE, UNSPECIFIED"},
    {"L02.4", "CUTANEOUS ABSCESS, FURUNCLE AND CARBUNCLE OF LIMB"},
    {"L03.1", "CELLULITIS OF OTHER PARTS OF LIMB"},
    {"L03.9", "CELLULITIS, UNSPECIFIED"},
    {"L08.9", "LOCAL INFECTION OF SKIN AND SUBCUTANEOUS TISSUE, UNSPECIFIED"},
    {"L20.9", "ATOPIC DERMATITIS, UNSPECIFIED"},
    {"L50.9", "URTICARIA, UNSPECIFIED"},
    {"L89.9", "DECUBITUS ULCER AND PRESSURE AREA, UNSPECIFIED"},
    {"M06.9", "RHEUMATOID ARTHRITIS, UNSPECIFIED"},
    {"M10.9", "GOUT, UNSPECIFIED"},
    {"M17.9", "GONARTHROSIS, UNSPECIFIED"},
    {"M54.5", "LOW BACK PAIN"},
    {"M79.1", "MYALGIA"},
    {"M86.9", "OSTEOMYELITIS, UNSPECIFIED"},
    {"N04.9", "NEPHROTIC SYNDROME, UNSPECIFIED"},
    {"N10", "ACUTE TUBULO-INTERSTITIAL NEPHRITIS"},
    {"N17.9", "ACUTE RENAL FAILURE, UNSPECIFIED"},
    {"N18.3", "CHRONIC KIDNEY DISEASE, STAGE 3"},
    {"N18.5", "CHRONIC KIDNEY DISEASE, STAGE 5"},
    {"N18.9", "CHRONIC KIDNEY DISEASE, UNSPECIFIED"},
    {"N20.0", "CALCULUS OF KIDNEY"},
    {"N20.1", "CALCULUS OF URETER"},
    {"N30.0", "ACUTE CYSTITIS"},
    {"N39.0", "URINARY TRACT INFECTION, SITE NOT SPECIFIED"},
    {"N40", "HYPERPLASIA OF PROSTATE"},
    {"N45.9", "ORCHITIS, EPIDIDYMITIS AND EPIDIDYMO-ORCHITIS WITHOUT ABSCESS"},
    {"N70.9", "SALPINGITIS AND OOPHORITIS, UNSPECIFIED"},
    {"N73.9", "FEMALE PELVIC INFLAMMATORY DISEASE, UNSPECIFIED"},
    {"N83.2", "OTHER AND UNSPECIFIED OVARIAN CYSTS"},
    {"N92.0", "EXCESSIVE AND FREQUENT MENSTRUATION WITH REGULAR CYCLE"},
    {"N93.9", "ABNORMAL UTERINE AND VAGINAL BLEEDING, UNSPECIFIED"},
    {"O00.9", "ECTOPIC PREGNANCY, UNSPECIFIED"},
    {"O02.1", "MISSED ABORTION"},
    {"O03.4", "SPONTANEOUS ABORTION, INCOMPLETE, WITHOUT COMPLICATION"},
    {"O03.9", "SPONTANEOUS ABORTION, COMPLETE OR UNSPECIFIED, WITHOUT COMPLICATION"},
    {"O13", "GESTATIONAL (PREGNANCY-INDUCED) HYPERTENSION"},
    {"O14.1", "SEVERE PRE-ECLAMPSIA"},
    {"O15.0", "ECLAMPSIA IN PREGNANCY"},
    {"O20.0", "THREATENED ABORTION"},
    {"O21.0", "MILD HYPEREMESIS GRAVIDARUM"},
    {"O23.4", "UNSPECIFIED INFECTION OF URINARY TRACT IN PREGNANCY"},
    {"O24.4", "DIABETES MELLITUS ARISING IN PREGNANCY"},
    {"O42.9", "PREMATURE RUPTURE OF MEMBRANES, UNSPECIFIED"},
    {"O44.1", "PLACENTA PRAEVIA WITH HAEMORRHAGE"},
    {"O45.9", "PREMATURE SEPARATION OF PLACENTA, UNSPECIFIED"},
    {"O47.9", "FALSE LABOUR, UNSPECIFIED"},
    {"O48", "PROLONGED PREGNANCY"},
    {"O60.1", "PRETERM SPONTANEOUS LABOUR WITH PRETERM DELIVERY"},
    {"O62.2", "OTHER UTERINE INERTIA"},
    {"O64.1", "OBSTRUCTED LABOUR DUE TO BREECH PRESENTATION"},
    {"O65.4", "OBSTRUCTED LABOUR DUE TO FETOPELVIC DISPROPORTION, UNSPECIFIED"},
    {"O68.0", "LABOUR AND DELIVERY COMPLICATED BY FETAL HEART RATE ANOMALY"},
    {"O70.0", "FIRST DEGREE PERINEAL LACERATION DURING DELIVERY"},
    {"O72.1", "OTHER IMMEDIATE POSTPARTUM HAEMORRHAGE"},
    {"O75.7", "VAGINAL DELIVERY FOLLOWING PREVIOUS CAESAREAN SECTION"},
    {"O80", "SINGLE SPONTANEOUS DELIVERY"},
    {"O82", "SINGLE DELIVERY BY CAESAREAN SECTION"},
    {"O85", "PUERPERAL SEPSIS"},
    {"O99.0", "ANAEMIA COMPLICATING PREGNANCY, CHILDBIRTH AND THE PUERPERIUM"},
    {"P07.3", "OTHER PRETERM INFANTS"},
    {"P21.9", "BIRTH ASPHYXIA, UNSPECIFIED"},
    {"P22.0", "RESPIRATORY DISTRESS SYNDROME OF NEWBORN"},
    {"P22.1", "TRANSIENT TACHYPNOEA OF NEWBORN"},
    {"P24.0", "NEONATAL ASPIRATION OF MECONIUM"},
    {"P36.9", "BACTERIAL SEPSIS OF NEWBORN, UNSPECIFIED"},
    {"P59.9", "NEONATAL JAUNDICE, UNSPECIFIED"},
    {"P70.4", "OTHER NEONATAL HYPOGLYCAEMIA"},
    {"P92.9", "FEEDING PROBLEM OF NEWBORN, UNSPECIFIED"},
    {"Q21.0", "VENTRICULAR SEPTAL DEFECT"},
    {"Q35.9", "CLEFT PALATE, UNSPECIFIED"},
    {"Q90.9", "DOWN'S SYNDROME, UNSPECIFIED"},
    {"R04.0", "EPISTAXIS"},
    {"R05", "COUGH"},
    {"R06.0", "DYSPNOEA"},
    {"R10.4", "OTHER AND UNSPECIFIED ABDOMINAL PAIN"},
    {"R11", "NAUSEA AND VOMITING"},
    {"R17", "UNSPECIFIED JAUNDICE"},
    {"R19.7", "DIARRHOEA, UNSPECIFIED"},
    {"R31", "UNSPECIFIED HAEMATURIA"},
    {"R50.9", "FEVER, UNSPECIFIED"},
    {"R51", "HEADACHE"},
    {"R55", "SYNCOPE AND COLLAPSE"},
    {"R56.0", "FEBRILE CONVULSIONS"},
    {"R56.8", "OTHER AND UNSPECIFIED CONVULSIONS"},
    {"R57.0", "CARDIOGENIC SHOCK"},
    {"R57.1", "HYPOVOLAEMIC SHOCK"},
    {"R64", "CACHEXIA"},
    {"S00.9", "SUPERFICIAL INJURY OF HEAD, PART UNSPECIFIED"},
    {"S01.9", "OPEN WOUND OF HEAD, PART UNSPECIFIED"},
    {"S06.0", "CONCUSSION"},
    {"S06.5", "TRAUMATIC SUBDURAL HAEMORRHAGE"},
    {"S22.3", "FRACTURE OF RIB"},
    {"S42.0", "FRACTURE OF CLAVICLE"},
    {"S52.5", "FRACTURE OF LOWER END OF RADIUS"},
    {"S61.9", "OPEN WOUND OF WRIST AND HAND, PART UNSPECIFIED"},
    {"S72.0", "FRACTURE OF NECK OF FEMUR"},
    {"S72.3", "FRACTURE OF SHAFT OF FEMUR"},
    {"S82.2", "FRACTURE OF SHAFT OF TIBIA"},
    {"S93.4", "SPRAIN AND STRAIN OF ANKLE"},
    {"T14.0", "SUPERFICIAL INJURY OF UNSPECIFIED BODY REGION"},
    {"T17.9", "FOREIGN BODY IN RESPIRATORY TRACT, PART UNSPECIFIED"},
    {"T30.0", "BURN OF UNSPECIFIED BODY REGION, UNSPECIFIED DEGREE"},
    {"T39.1", "POISONING BY 4-AMINOPHENOL DERIVATIVES"},
    {"T42.4", "POISONING BY BENZODIAZEPINES"},
    {"T60.0", "TOXIC EFFECT OF ORGANOPHOSPHATE AND CARBAMATE INSECTICIDES"},
    {"T63.0", "TOXIC EFFECT OF SNAKE VENOM"},
    {"T78.2", "ANAPHYLACTIC SHOCK, UNSPECIFIED"},
    {"T78.3", "ANGIONEUROTIC OEDEMA"},
    {"T78.4", "ALLERGY, UNSPECIFIED"},
    {"T81.4", "INFECTION FOLLOWING A PROCEDURE, NOT ELSEWHERE CLASSIFIED"},
    {"U07.1", "COVID-19, VIRUS IDENTIFIED"},
    {"U07.2", "COVID-19, VIRUS NOT IDENTIFIED"},
    {"V89.2", "PERSON INJURED IN UNSPECIFIED MOTOR-VEHICLE ACCIDENT, TRAFFIC"},
    {"W54", "BITTEN OR STRUCK BY DOG"},
    {"X20", "CONTACT WITH VENOMOUS SNAKES AND LIZARDS"},
    {"Z30.2", "STERILIZATION"},
    {"Z34.9", "SUPERVISION OF NORMAL PREGNANCY, UNSPECIFIED"},
    {"Z37.0", "SINGLE LIVE BIRTH"},
    {"Z38.0", "SINGLETON, BORN IN HOSPITAL"},
    {"Z38.3", "TWIN, BORN IN HOSPITAL"},
    {"Z49.1", "EXTRACORPOREAL DIALYSIS"},
    {"Z51.1", "CHEMOTHERAPY SESSION FOR NEOPLASM"},
    {"Z76.2", "HEALTH SUPERVISION AND CARE OF OTHER HEALTHY INFANT AND CHILD"},
    {"A90", "DENGUE FEVER (CLASSICAL DENGUE)"},
    {"A91", "DENGUE HAEMORRHAGIC FEVER"},
};
// Number of retired codes at the end of kIcdCodes. writeIcdCodes marks them cancelled and
// writeDiagnoses never uses them; both hold only while these codes stay last.
constexpr int kRetiredIcdCodes = 2;

// Procedure codes (relative value scale) of the case rates beside the ICD codes.
const char *const kProcedureCodes[] = {"59400", "59514", "44950", "47562", "90935", "27236"};

// Clinical pictures the admissions are drawn from.
struct ClinicalCase {
    const char *admitting;
    const char *principal;
    // The case's key into kCaseCare, m_regimens, m_care and m_caseRateIds. It is also the first
    // ICD record of the admission.
    const char *icd;
    const char *complaint;
    // With 'A' the sex is drawn at even chance; 'M' and 'F' fix it.
    char sex;        // 'M', 'F' or 'A'
    // Age in whole years, drawn inclusively by between(). Newborn cases use 0 to 0.
    int minAge, maxAge;
    char service;    // M, P, S, O or N
    // Length of stay in whole days, inclusive. writeAdmissions adds up to five hours either way
    // and enforces at least six hours in all.
    int minStay, maxStay; // days
    // Relative chance of the case in pickCase, e.g. 14 against a total of all weights.
    int weight;
    const char *ros; // review-of-systems columns ticked, separated by blanks
    const char *pe;  // abnormal findings, separated by blanks
    const char *painSite;
    const char *procedure; // case-rate procedure code, or null
};

// Two positions are named by index. kCases[0] (pneumonia) is forced for the two heavy-sales
// admissions, and kCases[7] (heart failure) replaces a newborn case that draws a long diagnosis.
// Both entries must keep their cases.
const ClinicalCase kCases[] = {
    {"COMMUNITY ACQUIRED PNEUMONIA, MODERATE RISK", "COMMUNITY ACQUIRED PNEUMONIA, MODERATE RISK", "J18.9",
     "COUGH AND FEVER", 'A', 6, 92, 'M', 3, 7, 14, "COUGH FEVER DYSPNEA", "CHESTRALES", nullptr, nullptr},
    {"PEDIATRIC COMMUNITY ACQUIRED PNEUMONIA C", "PEDIATRIC COMMUNITY ACQUIRED PNEUMONIA C", "J18.0", "COUGH AND FEVER",
     'A', 0, 5, 'P', 3, 7, 9, "COUGH FEVER DYSPNEA IRRITABILITY", "CHESTRALES", nullptr, nullptr},
    {"ACUTE GASTROENTERITIS WITH MODERATE DEHYDRATION", "ACUTE GASTROENTERITIS WITH MODERATE DEHYDRATION", "A09.9",
     "LOOSE BOWEL MOVEMENTS", 'A', 1, 85, 'M', 1, 4, 12, "DIARRHEA VOMITING ABDOMINALCRAMP BODYWEAKNESS",
     "HEENDRYMUCUS SKINPOOR", nullptr, nullptr},
    {"DENGUE FEVER WITH WARNING SIGNS", "DENGUE WITH WARNING SIGNS", "A97.1", "FEVER FOR FOUR DAYS", 'A', 3, 65, 'M',
     3, 6, 10, "FEVER HEADACHE MYALGIA ABDOMINALCRAMP BLEEDINGGUMS", "ABDTENDER", nullptr, nullptr},
    {"ACUTE PYELONEPHRITIS", "ACUTE PYELONEPHRITIS", "N10", "FLANK PAIN AND FEVER", 'A', 15, 80, 'M', 3, 7, 6,
     "FEVER DYSURIA PAIN FREQOFURINATION", "ABDTENDER", "LEFT FLANK", nullptr},
    {"URINARY TRACT INFECTION", "URINARY TRACT INFECTION", "N39.0", "PAINFUL URINATION", 'A', 1, 90, 'M', 2, 5, 6,
     "DYSURIA FEVER URGENCYOFURINATION", nullptr, nullptr, nullptr},
    {"HYPERTENSIVE URGENCY", "HYPERTENSIVE CARDIOVASCULAR DISEASE", "I11.9", "SEVERE HEADACHE", 'A', 38, 90, 'M', 2,
     4, 8, "HEADACHE DIZZINESS BLURREDVISION", nullptr, nullptr, nullptr},
    {"CONGESTIVE HEART FAILURE", "CONGESTIVE HEART FAILURE, NYHA FUNCTIONAL CLASS III", "I50.0",
     "DIFFICULTY OF BREATHING", 'A', 45, 95, 'M', 4, 10, 7, "DYSPNEA ORTHOPNEA LOWEREXTREMITYEDEMA", "CHESTRALES SKINEDEMA",
     nullptr, nullptr},
    {"CEREBROVASCULAR ACCIDENT, INFARCT", "CEREBRAL INFARCTION, LEFT MIDDLE CEREBRAL ARTERY TERRITORY", "I63.9",
     "RIGHT-SIDED BODY WEAKNESS", 'A', 45, 95, 'M', 5, 14, 6, "BODYWEAKNESS ALTEREDMENTALSENSORIUM DIZZINESS",
     "NEUROPOORMUSCLE", nullptr, nullptr},
    {"TYPE 2 DIABETES MELLITUS, UNCONTROLLED", "TYPE 2 DIABETES MELLITUS, UNCONTROLLED", "E11.9", "BODY WEAKNESS", 'A',
     30, 88, 'M', 3, 7, 5, "BODYWEAKNESS FREQOFURINATION WEIGHTLOSS", nullptr, nullptr, nullptr},
    {"BRONCHIAL ASTHMA IN ACUTE EXACERBATION", "BRONCHIAL ASTHMA IN ACUTE EXACERBATION", "J45.9",
     "DIFFICULTY OF BREATHING", 'A', 4, 70, 'M', 2, 5, 7, "DYSPNEA COUGH", "CHESTWHEEZING", nullptr, nullptr},
    {"COPD IN ACUTE EXACERBATION", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE IN ACUTE EXACERBATION", "J44.1",
     "DIFFICULTY OF BREATHING", 'M', 50, 92, 'M', 4, 9, 5, "DYSPNEA COUGH ORTHOPNEA", "CHESTWHEEZING", nullptr, nullptr},
    {"TYPHOID FEVER", "TYPHOID FEVER", "A01.0", "FEVER AND ABDOMINAL PAIN", 'A', 5, 60, 'M', 4, 9, 4,
     "FEVER ABDOMINALCRAMP ANOREXIA HEADACHE", "ABDTENDER", nullptr, nullptr},
    {"LEPTOSPIROSIS", "LEPTOSPIROSIS, MODERATE TO SEVERE", "A27.9", "FEVER AND CALF PAIN", 'M', 15, 65, 'M', 5, 10, 4,
     "FEVER MYALGIA JAUNDICE PAIN", "HEENTICTERIC", "BOTH CALVES", nullptr},
    {"ACUTE APPENDICITIS", "ACUTE APPENDICITIS, SUPPURATIVE", "K35.8", "RIGHT LOWER QUADRANT PAIN", 'A', 8, 65, 'S', 2,
     5, 7, "ABDOMINALCRAMP PAIN FEVER VOMITING ANOREXIA", "ABDTENDER", "RIGHT LOWER QUADRANT", "44950"},
    {"CHOLELITHIASIS WITH ACUTE CHOLECYSTITIS", "CHOLELITHIASIS WITH ACUTE CHOLECYSTITIS", "K80.0",
     "RIGHT UPPER QUADRANT PAIN", 'A', 25, 78, 'S', 3, 6, 4, "ABDOMINALCRAMP PAIN VOMITING", "ABDTENDER",
     "RIGHT UPPER QUADRANT", "47562"},
    {"PREGNANCY UTERINE, 39 WEEKS AGE OF GESTATION, IN ACTIVE LABOR", "PREGNANCY UTERINE, DELIVERED, SINGLE SPONTANEOUS DELIVERY",
     "O80", "LABOR PAINS", 'F', 16, 42, 'O', 1, 3, 14, "ABDOMINALCRAMP PAIN", "ABDUTERINE", "HYPOGASTRIUM", "59400"},
    {"PREGNANCY UTERINE, 38 WEEKS AGE OF GESTATION, CEPHALOPELVIC DISPROPORTION",
     "PREGNANCY UTERINE, DELIVERED BY LOW SEGMENT CAESAREAN SECTION", "O82", "LABOR PAINS", 'F', 18, 42, 'O', 3, 5, 6,
     "ABDOMINALCRAMP PAIN", "ABDUTERINE", "HYPOGASTRIUM", "59514"},
    {"PREGNANCY UTERINE, 34 WEEKS AGE OF GESTATION, SEVERE PRE-ECLAMPSIA", "SEVERE PRE-ECLAMPSIA", "O14.1",
     "HEADACHE AND BLURRING OF VISION", 'F', 17, 42, 'O', 3, 6, 3, "HEADACHE BLURREDVISION LOWEREXTREMITYEDEMA",
     "SKINEDEMA", nullptr, nullptr},
    {"INCOMPLETE ABORTION", "SPONTANEOUS ABORTION, INCOMPLETE", "O03.4", "VAGINAL BLEEDING", 'F', 18, 42, 'O', 1, 2, 3,
     "ABDOMINALCRAMP PAIN", nullptr, "HYPOGASTRIUM", nullptr},
    {"LIVE BIRTH, TERM, APPROPRIATE FOR GESTATIONAL AGE", "SINGLETON, BORN IN HOSPITAL", "Z38.0", "WELL BABY", 'A', 0,
     0, 'N', 1, 2, 10, "", nullptr, nullptr, nullptr},
    {"NEONATAL SEPSIS", "BACTERIAL SEPSIS OF NEWBORN", "P36.9", "POOR SUCK", 'A', 0, 0, 'N', 5, 10, 3,
     "FEVER IRRITABILITY", nullptr, nullptr, nullptr},
    {"NEONATAL JAUNDICE", "NEONATAL JAUNDICE, PHYSIOLOGIC", "P59.9", "YELLOWISH DISCOLORATION OF SKIN", 'A', 0, 0, 'N',
     2, 5, 3, "JAUNDICE", "HEENTICTERIC", nullptr, nullptr},
    {"ACUTE BRONCHIOLITIS", "ACUTE BRONCHIOLITIS", "J21.9", "COUGH AND WHEEZING", 'A', 0, 1, 'P', 2, 5, 4,
     "COUGH DYSPNEA IRRITABILITY", "CHESTWHEEZING", nullptr, nullptr},
    {"SIMPLE FEBRILE SEIZURE", "SIMPLE FEBRILE SEIZURE", "R56.0", "SEIZURE WITH FEVER", 'A', 1, 5, 'P', 1, 3, 3,
     "SEIZURES FEVER", nullptr, nullptr, nullptr},
    {"PULMONARY TUBERCULOSIS", "PULMONARY TUBERCULOSIS, BACTERIOLOGICALLY CONFIRMED", "A15.0",
     "CHRONIC COUGH AND WEIGHT LOSS", 'A', 18, 85, 'M', 4, 10, 3, "COUGH WEIGHTLOSS FEVER HEMOPTYSIS", "CHESTRALES",
     nullptr, nullptr},
    {"CHRONIC KIDNEY DISEASE STAGE 5", "CHRONIC KIDNEY DISEASE STAGE 5, FOR HEMODIALYSIS", "N18.5",
     "BODY WEAKNESS AND BODY SWELLING", 'A', 35, 85, 'M', 4, 10, 3, "BODYWEAKNESS LOWEREXTREMITYEDEMA DYSPNEA",
     "HEENTPALE SKINEDEMA", nullptr, "90935"},
    {"ACUTE CORONARY SYNDROME", "ACUTE MYOCARDIAL INFARCTION, NON-ST ELEVATION", "I21.4", "CHEST PAIN", 'A', 40, 90,
     'M', 4, 8, 3, "CHESTPAIN DYSPNEA PALPITATIONS", nullptr, nullptr, nullptr},
    {"UPPER GASTROINTESTINAL BLEEDING", "BLEEDING PEPTIC ULCER DISEASE", "K27.4", "VOMITING OF BLOOD", 'A', 30, 85, 'M',
     3, 7, 3, "HEMATEMESIS DIZZINESS BODYWEAKNESS STOOLBLOODY", "HEENTPALE", nullptr, nullptr},
    {"CELLULITIS, LEFT LEG", "CELLULITIS, LEFT LEG", "L03.1", "SWELLING OF THE LEFT LEG", 'A', 15, 85, 'M', 3, 7, 3,
     "PAIN FEVER", "SKINEDEMA", "LEFT LEG", nullptr},
    {"ACUTE TONSILLOPHARYNGITIS", "ACUTE TONSILLOPHARYNGITIS", "J03.9", "SORE THROAT AND FEVER", 'A', 3, 30, 'P', 1, 3,
     3, "FEVER DYSPHAGIA", nullptr, nullptr, nullptr},
    {"HYPOKALEMIA", "HYPOKALEMIA, SEVERE", "E87.6", "BODY WEAKNESS", 'A', 20, 80, 'M', 2, 4, 2, "BODYWEAKNESS MYALGIA",
     "NEUROPOORMUSCLE", nullptr, nullptr},
    {"ACUTE KIDNEY INJURY", "ACUTE KIDNEY INJURY, PRE-RENAL", "N17.9", "DECREASED URINE OUTPUT", 'A', 30, 85, 'M', 4, 8,
     2, "BODYWEAKNESS VOMITING", nullptr, nullptr, nullptr},
    {"CLOSED FRACTURE, FEMUR, RIGHT", "CLOSED COMPLETE FRACTURE, FEMORAL NECK, RIGHT", "S72.0",
     "PAIN ON THE RIGHT HIP AFTER A FALL", 'A', 55, 95, 'S', 5, 12, 2, "PAIN", nullptr, "RIGHT HIP", "27236"},
    {"BENIGN PROSTATIC HYPERPLASIA WITH ACUTE URINARY RETENTION", "BENIGN PROSTATIC HYPERPLASIA", "N40",
     "INABILITY TO URINATE", 'M', 55, 92, 'S', 2, 5, 2, "URGENCYOFURINATION PAIN", "ABDTENDER", "HYPOGASTRIUM", nullptr},
    {"MYOMA UTERI", "LEIOMYOMA OF UTERUS", "D25.9", "HEAVY MENSTRUAL BLEEDING", 'F', 30, 55, 'O', 3, 5, 2,
     "ABDOMINALCRAMP BODYWEAKNESS", "HEENTPALE", nullptr, nullptr},
    {"MILD HEAD INJURY", "CEREBRAL CONCUSSION", "S06.0", "HEAD INJURY AFTER A VEHICULAR ACCIDENT", 'A', 5, 70, 'S', 1,
     3, 3, "HEADACHE DIZZINESS VOMITING", nullptr, nullptr, nullptr},
    {"ALLERGIC REACTION", "ALLERGY TO SEAFOOD", "T78.4", "RASHES AND ITCHINESS", 'A', 5, 70, 'M', 1, 2, 2, "SKINRASHES",
     "SKINPETECHIAE", nullptr, nullptr},
    {"DIABETIC FOOT INFECTION, RIGHT", "TYPE 2 DIABETES MELLITUS WITH DIABETIC FOOT INFECTION, RIGHT", "E11.5",
     "NON-HEALING WOUND ON THE RIGHT FOOT", 'A', 40, 85, 'S', 6, 14, 2, "PAIN FEVER", "SKINEDEMA", "RIGHT FOOT", nullptr},
    {"COVID-19, MODERATE", "COVID-19, VIRUS IDENTIFIED, MODERATE", "U07.1", "FEVER AND COUGH", 'A', 18, 90, 'M', 5, 10,
     2, "FEVER COUGH DYSPNEA MYALGIA", "CHESTRALES", nullptr, nullptr},
};

// Further diagnoses of the admissions whose diagnosis text is long enough for the long CF4 pages.
struct Comorbidity {
    const char *text;
    const char *icd;
};

// A long diagnosis appends two different entries to both diagnosis texts. The first entry's ICD
// code becomes the admission's second case rate (PHICCLASSID2), and both codes get ICD records.
const Comorbidity kComorbidities[] = {
    {"TYPE 2 DIABETES MELLITUS, UNCONTROLLED, WITH DIABETIC NEPHROPATHY", "E11.2"},
    {"HYPERTENSIVE CARDIOVASCULAR DISEASE, NOT IN FAILURE", "I11.9"},
    {"CHRONIC KIDNEY DISEASE STAGE 3 SECONDARY TO HYPERTENSIVE NEPHROSCLEROSIS", "N18.3"},
    {"ANEMIA, MODERATE, SECONDARY TO CHRONIC DISEASE", "D63.8"},
};

// Review-of-systems and physical-examination columns the demo fills in the clinical summary.
const char *const kRosColumns[] = {
    "ALTEREDMENTALSENSORIUM", "ABDOMINALCRAMP", "ANOREXIA", "BLEEDINGGUMS", "BODYWEAKNESS", "BLURREDVISION",
    "CHESTPAIN", "COUGH", "DIARRHEA", "DIZZINESS", "DYSPHAGIA", "DYSPNEA", "DYSURIA", "FEVER", "FREQOFURINATION",
    "HEADACHE", "HEMATEMESIS", "HEMOPTYSIS", "IRRITABILITY", "JAUNDICE", "LOWEREXTREMITYEDEMA", "MYALGIA",
    "ORTHOPNEA", "PAIN", "PALPITATIONS", "SEIZURES", "SKINRASHES", "STOOLBLOODY", "URGENCYOFURINATION", "VOMITING",
    "WEIGHTLOSS",
};

// Body systems: normal box, the finding columns the cases use, and the "Others" text.
struct BodySystem {
    const char *normal;
    const char *findings; // separated by blanks
    const char *others;   // null: the system has no "Others" text
};

// Each system contributes its normal box, its finding boxes and its Others column (if it has one)
// to the CF4 column list built in prepareAdmissionInserters. writeSummary overwrites GENAWAKE from
// the care's sensorium afterwards.
const BodySystem kSystems[] = {
    {"GENAWAKE", "", nullptr},
    {"HEENTEN", "HEENTICTERIC HEENTPALE HEENDRYMUCUS", "HEENOTH"},
    {"CHESTEN", "CHESTRALES CHESTWHEEZING", "CHESOTHERS"},
    {"CVSEN", "", "CVSOTHERS"},
    {"ABDEN", "ABDTENDER ABDUTERINE", "ABDOTHERS"},
    {"GUEN", "", "GUOTHERS"},
    {"SKINEN", "SKINEDEMA SKINPOOR SKINPETECHIAE", "SKINOTHERS"},
    {"NEUROEN", "NEUROPOORMUSCLE", "NEUROOTHERS"},
};

// Past medical history boxes and their text, in the order the history text is composed.
struct History {
    const char *column;
    const char *text;
};

// The order matters: PERTINENTMEDHISTORY is the ticked texts joined in this order, e.g. "DIABETES;
// HIGH BLOOD PRESSURE; ".
const History kHistories[] = {
    {"PMH_ASTHMA", "ASTHMA"},
    {"PMH_DIABETES", "DIABETES"},
    {"PMH_HEARTPROBLEMS", "HEART PROBLEMS"},
    {"PMH_HIGHBLOOD", "HIGH BLOOD PRESSURE"},
    {"PMH_KIDNEYPROBLEMS", "KIDNEY PROBLEMS"},
    {"PMH_OPERATIONS", "OPERATIONS (PREV.)"},
    {"PMH_TUBERCULOSIS", "TUBERCULOSIS"},
};

// The care of each clinical picture (by the case's ICD code): the medicines the ward gives, as
// "GENERIC STRENGTH@FREQUENCY" entries separated by ';' (generic and strength as in kMedicines,
// the form added where the same strength comes in two forms), the diagnostic work-up ordered on
// admission, the diet (null: the service's), the free-text finding of the first abnormal body
// system of the examination, and the general survey when the patient is not awake and alert.
struct CaseCare {
    const char *icd;
    // readCare splits this text into Doses. An entry that names a medicine or frequency that is
    // not known fails the whole run before any admission is written.
    const char *regimen;
    const char *workup;
    const char *diet;
    // Used only when the examination finds an abnormal system that has an Others column; otherwise
    // the note is not written.
    const char *examNote;
    // A non-null value sets the altered-sensorium box, clears GENAWAKE and stores this text.
    const char *sensorium;
};

// One entry per ICD code of kCases; readCare fails when a case has none. Where the same generic
// and strength come in two forms, the form must be named. For example, "OMEPRAZOLE 40mg" resolves
// to the capsule and "OMEPRAZOLE 40mg Powder for Inj." to the vial.
const CaseCare kCaseCare[] = {
    {"J18.9",
     "CEFTRIAXONE 1g@EVERY 12 HOURS;AZITHROMYCIN 500mg@ONCE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS;"
     "SALBUTAMOL 2.5mg/2.5mL@EVERY 6 HOURS;SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "CBC, URINALYSIS, CHEST X-RAY PA; SPUTUM GS/CS", nullptr, "CRACKLES, BOTH LOWER LUNG FIELDS", nullptr},
    {"J18.0",
     "AMPICILLIN 500mg@EVERY 6 HOURS;PARACETAMOL 250mg/5mL@EVERY 4 HOURS;SALBUTAMOL 2.5mg/2.5mL@EVERY 6 HOURS;"
     "DEXTROSE 5% IN 0.3% SODIUM CHLORIDE 500mL@CONTINUOUS INFUSION",
     "CBC WITH PLATELET COUNT, CHEST X-RAY APL", nullptr, "SUBCOSTAL RETRACTIONS, FINE CRACKLES BOTH LUNG FIELDS",
     nullptr},
    {"A09.9",
     "LACTATED RINGER'S SOLUTION 1L@CONTINUOUS INFUSION;OMEPRAZOLE 40mg Powder for Inj.@ONCE A DAY;"
     "METOCLOPRAMIDE 5mg/mL@EVERY 8 HOURS;ORAL REHYDRATION SALTS 20.5g@AFTER MEALS;ZINC 20mg/5mL@ONCE A DAY",
     "CBC, URINALYSIS, FECALYSIS, SERUM NA, K", "CLEAR LIQUIDS, THEN SOFT DIET AS TOLERATED",
     "SUNKEN EYEBALLS, DRY LIPS", nullptr},
    {"A97.1",
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION;PARACETAMOL 500mg@EVERY 4 HOURS;"
     "OMEPRAZOLE 40mg Powder for Inj.@ONCE A DAY",
     "CBC WITH PLATELET COUNT EVERY 12 HOURS, DENGUE NS1 ANTIGEN, URINALYSIS",
     "DIET AS TOLERATED; AVOID DARK-COLORED FOODS", "DIRECT TENDERNESS, EPIGASTRIC AREA", nullptr},
    {"N10", "CEFTRIAXONE 1g@EVERY 12 HOURS;PARACETAMOL 500mg@EVERY 4 HOURS;CIPROFLOXACIN 500mg@TWICE A DAY",
     "CBC, URINALYSIS, URINE GS/CS, KUB ULTRASOUND", nullptr, "(+) KIDNEY PUNCH, LEFT", nullptr},
    {"N39.0", "CIPROFLOXACIN 500mg@TWICE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS;SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "CBC, URINALYSIS, URINE GS/CS", nullptr, nullptr, nullptr},
    {"I11.9", "CLONIDINE 75mcg@STAT;AMLODIPINE 10mg@ONCE A DAY;LOSARTAN 50mg@ONCE A DAY;ATORVASTATIN 40mg@AT BEDTIME",
     "CBC, FBS, LIPID PROFILE, CREATININE, SERUM NA, K, 12-LEAD ECG", "LOW SALT, LOW FAT DIET", nullptr, nullptr},
    {"I50.0",
     "FUROSEMIDE 10mg/mL@EVERY 8 HOURS;SPIRONOLACTONE 25mg@ONCE A DAY;LOSARTAN 50mg@ONCE A DAY;"
     "ISOSORBIDE 30mg@ONCE A DAY;ATORVASTATIN 40mg@AT BEDTIME",
     "CBC, CREATININE, SERUM NA, K, 12-LEAD ECG, CHEST X-RAY PA, 2D ECHO",
     "LOW SALT, LOW FAT DIET; FLUID RESTRICTION 1 L/DAY", "BIBASAL CRACKLES", nullptr},
    {"I63.9",
     "CITICOLINE 250mg/mL@EVERY 12 HOURS;ACETYLSALICYLIC ACID 80mg@ONCE A DAY;ATORVASTATIN 40mg@AT BEDTIME;"
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "CBC, FBS, LIPID PROFILE, CREATININE, 12-LEAD ECG, CRANIAL CT SCAN (PLAIN)", "SOFT DIET; ASPIRATION PRECAUTIONS",
     "RIGHT HEMIPARESIS, MMT 2/5", "DROWSY BUT AROUSABLE"},
    {"E11.9", "INSULIN HUMAN REGULAR 100IU/mL@BEFORE MEALS;METFORMIN 500mg@TWICE A DAY;GLICLAZIDE 80mg@ONCE A DAY",
     "CBC, FBS, HBA1C, CREATININE, URINALYSIS; CBG BEFORE MEALS AND AT BEDTIME", "DIABETIC DIET, 1,800 KCAL/DAY",
     nullptr, nullptr},
    {"J45.9",
     "SALBUTAMOL 2.5mg/2.5mL@EVERY 4 HOURS;IPRATROPIUM + SALBUTAMOL 500mcg/2.5mg@EVERY 6 HOURS;"
     "HYDROCORTISONE 100mg@EVERY 8 HOURS;MONTELUKAST 10mg@AT BEDTIME",
     "CBC, CHEST X-RAY PA, PEAK FLOW BEFORE AND AFTER NEBULIZATION", nullptr, "EXPIRATORY WHEEZES, BOTH LUNG FIELDS",
     nullptr},
    {"J44.1",
     "IPRATROPIUM + SALBUTAMOL 500mcg/2.5mg@EVERY 6 HOURS;BUDESONIDE 500mcg/2mL@EVERY 12 HOURS;"
     "HYDROCORTISONE 100mg@EVERY 8 HOURS;AZITHROMYCIN 500mg@ONCE A DAY",
     "CBC, CHEST X-RAY PA, ABG, 12-LEAD ECG", nullptr, "PROLONGED EXPIRATORY PHASE, DIFFUSE WHEEZES", nullptr},
    {"A01.0", "CEFTRIAXONE 1g@EVERY 12 HOURS;PARACETAMOL 500mg@EVERY 4 HOURS;OMEPRAZOLE 40mg@ONCE A DAY",
     "CBC, TYPHIDOT, BLOOD CULTURE, URINALYSIS, FECALYSIS", "SOFT DIET", "DIFFUSE ABDOMINAL TENDERNESS", nullptr},
    {"A27.9",
     "BENZYLPENICILLIN 5,000,000IU@EVERY 6 HOURS;DOXYCYCLINE 100mg@TWICE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS;"
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "CBC, CREATININE, SGPT, BILIRUBINS, LEPTOSPIRA IGM, URINALYSIS", nullptr, "CONJUNCTIVAL SUFFUSION", nullptr},
    {"K35.8",
     "CEFUROXIME 750mg@EVERY 8 HOURS;METRONIDAZOLE 500mg/100mL@EVERY 8 HOURS;KETOROLAC 30mg/mL@EVERY 8 HOURS;"
     "TRAMADOL 50mg/mL@EVERY 8 HOURS;LACTATED RINGER'S SOLUTION 1L@CONTINUOUS INFUSION",
     "CBC, URINALYSIS, WHOLE ABDOMINAL ULTRASOUND; FOR APPENDECTOMY, SECURE OR CONSENT", "NPO TEMPORARILY",
     "DIRECT AND REBOUND TENDERNESS, RIGHT LOWER QUADRANT", nullptr},
    {"K80.0",
     "CEFTRIAXONE 1g@EVERY 12 HOURS;METRONIDAZOLE 500mg/100mL@EVERY 8 HOURS;KETOROLAC 30mg/mL@EVERY 8 HOURS;"
     "HYOSCINE 20mg/mL@EVERY 8 HOURS;OMEPRAZOLE 40mg Powder for Inj.@ONCE A DAY",
     "CBC, SGPT, ALKALINE PHOSPHATASE, BILIRUBINS, HEPATOBILIARY TREE ULTRASOUND; FOR LAPAROSCOPIC CHOLECYSTECTOMY",
     "NPO TEMPORARILY", "(+) MURPHY'S SIGN", nullptr},
    {"O80",
     "OXYTOCIN 10IU/mL@STAT;MEFENAMIC ACID 500mg@EVERY 8 HOURS;FERROUS SULFATE + FOLIC ACID 60mg/400mcg@ONCE A DAY;"
     "LACTATED RINGER'S SOLUTION 1L@CONTINUOUS INFUSION",
     "CBC, BLOOD TYPING, URINALYSIS, HBSAG", nullptr, "FUNDIC HEIGHT 33 CM, FHT 140S BPM", nullptr},
    {"O82",
     "CEFUROXIME 750mg@EVERY 8 HOURS;OXYTOCIN 10IU/mL@STAT;KETOROLAC 30mg/mL@EVERY 8 HOURS;"
     "TRAMADOL 50mg/mL@EVERY 8 HOURS;FERROUS SULFATE + FOLIC ACID 60mg/400mcg@ONCE A DAY",
     "CBC, BLOOD TYPING AND CROSSMATCHING, URINALYSIS, HBSAG; FOR LOW SEGMENT CAESAREAN SECTION", "NPO TEMPORARILY",
     "FUNDIC HEIGHT 35 CM, FETAL HEAD NOT ENGAGED", nullptr},
    {"O14.1", "MAGNESIUM SULFATE 250mg/mL@EVERY 4 HOURS;CLONIDINE 75mcg@EVERY 6 HOURS;DEXAMETHASONE 4mg/mL@EVERY 12 HOURS",
     "CBC WITH PLATELET COUNT, SGPT, LDH, CREATININE, URINE PROTEIN, BIOPHYSICAL PROFILE", "LOW SALT DIET",
     "BIPEDAL EDEMA, GRADE 2", nullptr},
    {"O03.4",
     "OXYTOCIN 10IU/mL@STAT;METHYLERGOMETRINE 200mcg/mL@EVERY 8 HOURS;DOXYCYCLINE 100mg@TWICE A DAY;"
     "MEFENAMIC ACID 500mg@EVERY 8 HOURS",
     "CBC, BLOOD TYPING, PELVIC ULTRASOUND; FOR COMPLETION CURETTAGE", "NPO TEMPORARILY", nullptr, nullptr},
    {"Z38.0", "", "NEWBORN SCREENING AFTER 24 HOURS OF LIFE; NEWBORN HEARING SCREENING", "BREASTFEED ON DEMAND", nullptr,
     nullptr},
    {"P36.9", "AMPICILLIN 500mg@EVERY 12 HOURS;GENTAMICIN 40mg/mL@ONCE A DAY;PHYTOMENADIONE 10mg/mL@STAT",
     "CBC WITH PLATELET COUNT, CRP, BLOOD CULTURE, BLOOD GLUCOSE", "BREASTFEED; GAVAGE IF POOR SUCK", nullptr,
     "WEAK CRY, LETHARGIC"},
    {"P59.9", "PHYTOMENADIONE 10mg/mL@STAT",
     "TOTAL AND DIRECT BILIRUBIN, BLOOD TYPING OF MOTHER AND BABY; START PHOTOTHERAPY", "BREASTFEED EVERY 2 TO 3 HOURS",
     "JAUNDICE UP TO THE ABDOMEN (KRAMER 3)", nullptr},
    {"J21.9", "SALBUTAMOL 2.5mg/2.5mL@EVERY 6 HOURS;PARACETAMOL 250mg/5mL@EVERY 4 HOURS",
     "CBC, CHEST X-RAY APL, PULSE OXIMETRY", nullptr, "SUBCOSTAL RETRACTIONS, EXPIRATORY WHEEZES", nullptr},
    {"R56.0", "DIAZEPAM 5mg/mL@AS NEEDED;PARACETAMOL 250mg/5mL@EVERY 4 HOURS;IBUPROFEN 100mg/5mL@EVERY 6 HOURS",
     "CBC, SERUM NA, K, CALCIUM, BLOOD GLUCOSE, URINALYSIS; SEIZURE PRECAUTIONS", nullptr, nullptr, nullptr},
    {"A15.0",
     "ISONIAZID + RIFAMPICIN + PYRAZINAMIDE + ETHAMBUTOL 75/150/400/275mg@ONCE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS",
     "CBC, SPUTUM AFB SMEAR X 2, GENEXPERT MTB/RIF, CHEST X-RAY PA, HIV SCREENING", "HIGH PROTEIN DIET",
     "CRACKLES, RIGHT UPPER LUNG FIELD", nullptr},
    {"N18.5",
     "EPOETIN ALFA 4,000IU/0.4mL@ONCE A DAY;CALCIUM CARBONATE 1.25g@THREE TIMES A DAY;"
     "SODIUM BICARBONATE 650mg@THREE TIMES A DAY;FUROSEMIDE 40mg@TWICE A DAY",
     "CBC, CREATININE, BUN, SERUM NA, K, CALCIUM, PHOSPHORUS; FOR HEMODIALYSIS", "RENAL DIET; FLUID RESTRICTION 800 ML/DAY",
     "PALE PALPEBRAL CONJUNCTIVAE", nullptr},
    {"I21.4",
     "ACETYLSALICYLIC ACID 80mg@ONCE A DAY;CLOPIDOGREL 75mg@ONCE A DAY;ATORVASTATIN 40mg@AT BEDTIME;"
     "ENOXAPARIN 40mg/0.4mL@EVERY 12 HOURS;METOPROLOL 50mg@TWICE A DAY",
     "CBC, TROPONIN I, CK-MB, LIPID PROFILE, CREATININE, SERIAL 12-LEAD ECG, 2D ECHO", "LOW SALT, LOW FAT DIET", nullptr,
     nullptr},
    {"K27.4",
     "OMEPRAZOLE 40mg Powder for Inj.@EVERY 12 HOURS;TRANEXAMIC ACID 100mg/mL@EVERY 8 HOURS;"
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "CBC EVERY 12 HOURS, BLOOD TYPING AND CROSSMATCHING, PROTHROMBIN TIME; FOR UPPER GI ENDOSCOPY", "NPO TEMPORARILY",
     "PALE PALPEBRAL CONJUNCTIVAE", nullptr},
    {"L03.1",
     "CEFUROXIME 750mg@EVERY 8 HOURS;AMOXICILLIN + CLAVULANIC ACID 625mg@TWICE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS",
     "CBC, FBS, CREATININE, X-RAY OF THE LEFT LEG", nullptr, "ERYTHEMA AND WARMTH, LEFT LEG, 10 X 8 CM", nullptr},
    {"J03.9", "AMOXICILLIN 500mg@THREE TIMES A DAY;PARACETAMOL 500mg@EVERY 4 HOURS;MEFENAMIC ACID 500mg@EVERY 8 HOURS",
     "CBC, THROAT SWAB GS/CS", "SOFT DIET", nullptr, nullptr},
    {"E87.6",
     "POTASSIUM CHLORIDE 2mEq/mL@CONTINUOUS INFUSION;POTASSIUM CHLORIDE 600mg@THREE TIMES A DAY;"
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION",
     "SERUM NA, K, MAGNESIUM, CREATININE, 12-LEAD ECG", "POTASSIUM-RICH DIET", "GENERALIZED WEAKNESS, MMT 3/5", nullptr},
    {"N17.9",
     "SODIUM CHLORIDE 0.9%@CONTINUOUS INFUSION;SODIUM BICARBONATE 650mg@THREE TIMES A DAY;"
     "FUROSEMIDE 10mg/mL@EVERY 8 HOURS",
     "CBC, CREATININE, BUN, SERUM NA, K, URINALYSIS, KUB ULTRASOUND; STRICT INTAKE AND OUTPUT", "RENAL DIET", nullptr,
     nullptr},
    {"S72.0",
     "TRAMADOL 50mg/mL@EVERY 8 HOURS;KETOROLAC 30mg/mL@EVERY 8 HOURS;CEFUROXIME 750mg@EVERY 8 HOURS;"
     "ENOXAPARIN 40mg/0.4mL@ONCE A DAY;CALCIUM CARBONATE 1.25g@ONCE A DAY",
     "CBC, PROTHROMBIN TIME, CREATININE, 12-LEAD ECG, X-RAY OF THE PELVIS AND RIGHT HIP; FOR HEMIARTHROPLASTY",
     "NPO POST-MIDNIGHT FOR SURGERY", nullptr, nullptr},
    {"N40", "TAMSULOSIN 200mcg@AT BEDTIME;CIPROFLOXACIN 500mg@TWICE A DAY",
     "CBC, URINALYSIS, CREATININE, PSA, KUB-PROSTATE ULTRASOUND; INSERT FOLEY CATHETER FR 16", nullptr,
     "DISTENDED URINARY BLADDER", nullptr},
    {"D25.9",
     "TRANEXAMIC ACID 100mg/mL@EVERY 8 HOURS;FERROUS SULFATE + FOLIC ACID 60mg/400mcg@ONCE A DAY;"
     "MEFENAMIC ACID 500mg@EVERY 8 HOURS",
     "CBC, BLOOD TYPING AND CROSSMATCHING, TRANSVAGINAL ULTRASOUND", nullptr, "PALE PALPEBRAL CONJUNCTIVAE", nullptr},
    {"S06.0", "CITICOLINE 250mg/mL@EVERY 12 HOURS;TRAMADOL 50mg/mL@EVERY 8 HOURS;METOCLOPRAMIDE 5mg/mL@EVERY 8 HOURS",
     "CBC, CRANIAL CT SCAN (PLAIN), CERVICAL SPINE X-RAY; NEURO VITAL SIGNS EVERY HOUR", "NPO TEMPORARILY", nullptr,
     nullptr},
    {"T78.4", "DIPHENHYDRAMINE 50mg/mL@EVERY 8 HOURS;HYDROCORTISONE 100mg@EVERY 8 HOURS;CETIRIZINE 10mg@ONCE A DAY",
     "CBC WITH DIFFERENTIAL COUNT", "AVOID SEAFOOD", "GENERALIZED WHEALS, TRUNK AND EXTREMITIES", nullptr},
    {"E11.5",
     "PIPERACILLIN + TAZOBACTAM 4.5g@EVERY 8 HOURS;INSULIN HUMAN REGULAR 100IU/mL@BEFORE MEALS;"
     "METRONIDAZOLE 500mg/100mL@EVERY 8 HOURS;SILVER SULFADIAZINE 1%@TWICE A DAY",
     "CBC, FBS, HBA1C, CREATININE, WOUND GS/CS, X-RAY OF THE RIGHT FOOT", "DIABETIC DIET, 1,800 KCAL/DAY",
     "NON-HEALING ULCER, PLANTAR AREA OF THE RIGHT FOOT, 3 X 2 CM, WITH PURULENT DISCHARGE", nullptr},
    {"U07.1", "DEXAMETHASONE 4mg/mL@ONCE A DAY;ENOXAPARIN 40mg/0.4mL@ONCE A DAY;PARACETAMOL 500mg@EVERY 4 HOURS",
     "CBC, CRP, D-DIMER, FERRITIN, CHEST X-RAY PA, RT-PCR FOR SARS-COV-2", nullptr, "CRACKLES, BOTH LOWER LUNG FIELDS",
     nullptr},
};

// What the pharmacy dispenses to any adult in the ward beside the case's own regimen (as in the
// regimens: generic and strength, the form added where needed).
const char *const kWardMedicines[] = {
    "PARACETAMOL 500mg", "OMEPRAZOLE 40mg", "OMEPRAZOLE 40mg Powder for Inj.", "FAMOTIDINE 20mg",
    "METOCLOPRAMIDE 5mg/mL", "LACTULOSE 3.3g/5mL", "BISACODYL 10mg", "CETIRIZINE 10mg",
    "ALUMINUM HYDROXIDE & MAGNESIUM HYDROXIDE 225mg/200mg/5mL", "CALCIUM CARBONATE 1.25g",
    "FERROUS SULFATE + FOLIC ACID 60mg/400mcg", "SODIUM CHLORIDE 0.9%", "LACTATED RINGER'S SOLUTION 1L",
    "DEXTROSE 5% IN LACTATED RINGER'S 1L", "KETOROLAC 30mg/mL", "TRAMADOL 50mg/mL", "DIPHENHYDRAMINE 50mg/mL",
    "SALBUTAMOL 2.5mg/2.5mL", "LAGUNDI LEAF 600mg",
};

// Oral medicines the ward gives a child in place of an adult's (and the other way round).
const char *const kChildMedicines[][2] = {
    {"PARACETAMOL 500mg", "PARACETAMOL 250mg/5mL"},
    {"AMOXICILLIN 500mg", "AMOXICILLIN 250mg/5mL"},
    {"MEFENAMIC ACID 500mg", "IBUPROFEN 100mg/5mL"},
};

// Symptoms patients add in their own words ("Others" of the signs and symptoms).
const char *const kOtherSymptoms[] = {
    "BODY MALAISE", "CHILLS", "NAUSEA", "POOR APPETITE", "EASY FATIGABILITY", "NIGHT SWEATS", "GENERALIZED ITCHINESS",
};

// How the ward writes frequencies and routes in an order.
const char *const kFrequencyShort[][2] = {
    {"ONCE A DAY", "OD"},         {"TWICE A DAY", "BID"},       {"THREE TIMES A DAY", "TID"},
    {"FOUR TIMES A DAY", "QID"},  {"EVERY 4 HOURS", "Q4H"},     {"EVERY 6 HOURS", "Q6H"},
    {"EVERY 8 HOURS", "Q8H"},     {"EVERY 12 HOURS", "Q12H"},   {"AT BEDTIME", "HS"},
    {"AS NEEDED", "PRN"},         {"STAT", "STAT"},             {"BEFORE MEALS", "AC"},
    {"AFTER MEALS", "PC"},        {"CONTINUOUS INFUSION", "CONTINUOUS"},
};
// Abbreviations indexed by route ID - 1 for the first nine routes. medicineOrder clamps route IDs
// above nine to the last entry.
const char *const kRouteShort[] = {"PO", "IV", "IM", "SC", "VIA NEBULIZER", "TOPICALLY", "PER RECTUM", "SL", "OU"};

// Orders of the days between admission and discharge.
const char *const kProgressOrders[] = {
    "CONTINUE PRESENT MEDICATIONS",
    "MONITOR VITAL SIGNS EVERY 4 HOURS AND RECORD",
    "FOR REPEAT CBC TOMORROW",
    "INCREASE ORAL FLUID INTAKE",
    "SOFT DIET AS TOLERATED",
    "HEP LOCK IVF IF TOLERATING FEEDING",
    "AMBULATE AS TOLERATED",
    "MONITOR INTAKE AND OUTPUT EVERY SHIFT",
    "REFER FOR ANY CHANGES IN SENSORIUM OR DIFFICULTY OF BREATHING",
    "FOLLOW UP RESULTS OF LABORATORY EXAMS",
    "DISCONTINUE IVF",
    "FOR REPEAT SERUM NA, K",
    "KEEP PATIENT ON MODERATE HIGH BACK REST",
    "O2 INHALATION AT 2 LPM VIA NASAL CANNULA IF O2 SATURATION < 95%",
    "WATCH OUT FOR BLEEDING",
    "CONTINUE CURRENT MANAGEMENT; SEE PROGRESS NOTES",
};

// ---------------------------------------------------------------------------------------------
// Writing rows
// ---------------------------------------------------------------------------------------------

// One prepared INSERT, reused for every row of a table. Columns are checked against the schema
// when it is prepared, so a missing column is reported by name, and every text is checked against
// its column's width when it is written, as the program refuses overlong input.
//
// The rows go through SQLite's own interface on the connection's handle (inside the same
// transaction): binding through QSqlQuery costs more than the insert itself, and the large demo
// databases write over a million rows. Values are still bound, never pasted into the SQL.
class Inserter {
public:
    // Only stores the table and the column list. prepare() must succeed before set() can find any
    // column or add() can write.
    Inserter(Database &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
    }
    // The statement is owned here and finalized with the Inserter, so one prepared INSERT lives
    // exactly as long as its writer.
    ~Inserter()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
    }
    // A copy would finalize the same statement a second time in its destructor, so copying and
    // assignment are removed.
    Inserter(const Inserter &) = delete;
    Inserter &operator=(const Inserter &) = delete;

    // Checks the table and every listed column against Schema. It collects all missing columns
    // before failing, so one message names them all. It then records the widths, builds "INSERT
    // ... VALUES (?, ...)" and compiles it once on the raw SQLite handle.
    Result prepare()
    {
        const TableDef *def = Schema::table(m_table);
        if (!def)
            return Result::failure(
                QStringLiteral("The demo data needs the table %1, which the schema does not define.").arg(m_table));
        QStringList missing;
        // Cleared so that a second call to prepare rebuilds the per-column widths and buffers from
        // scratch.
        m_widths.clear();
        m_buffers.clear();
        for (int i = 0; i < m_columns.size(); ++i) {
            const ColumnDef *column = def->column(m_columns.at(i));
            if (!column)
                missing << m_columns.at(i);
            // Only CHAR and VARCHAR columns get a width. Every other column gets 0, which bind()
            // takes as "no length check".
            const bool sized = column && (column->type == ColType::Char || column->type == ColType::VarChar);
            m_widths.push_back(sized ? column->width : 0);
            // One text buffer per column. Each bound text keeps its own storage until that column
            // is bound again for the next row.
            m_buffers.emplace_back();
            m_index.insert(m_columns.at(i), i);
        }
        if (!missing.isEmpty())
            return Result::failure(QStringLiteral("The demo data needs the columns %1 of %2, which the schema does not define.")
                                       .arg(missing.join(QStringLiteral(", ")), m_table));
        // Yields a handle only for Qt's SQLite driver. A server connection fails here with a
        // message instead of writing.
        sqlite3 *handle = sqliteHandle(m_db);
        if (!handle)
            return Result::failure(QStringLiteral("The demo data is written only into the embedded (SQLite) database."));
        // Example: the columns "ID NAME" of HIS_ROOMLIST give "INSERT INTO HIS_ROOMLIST (ID, NAME)
        // VALUES (?, ?)".
        const QStringList marks(m_columns.size(), QStringLiteral("?"));
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(m_table, m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                                   .toUtf8();
        // Compiled once; add() reuses this statement for every row of the table.
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            return Result::failure(QStringLiteral("The demo data could not prepare the rows of %1: %2")
                                       .arg(m_table, QString::fromUtf8(sqlite3_errmsg(handle))));
        return Result::success();
    }

    // A row of invalid QVariants, one per column. Each column binds as NULL unless set() gives it
    // a value.
    QVariantList blank() const { return QVariantList(m_columns.size()); }

    // Places a value by column name. An unknown name is not thrown away silently: the first such
    // name is kept in m_error and makes the next add() fail.
    void set(QVariantList &row, const QString &column, const QVariant &value)
    {
        const auto it = m_index.constFind(column);
        if (it == m_index.constEnd()) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("The demo data sets %1.%2 without listing the column.").arg(m_table, column);
            return;
        }
        row[*it] = value;
    }
    // The same for a column named by a literal: its position is looked up once per literal.
    void set(QVariantList &row, const char *column, const QVariant &value)
    {
        // The cache is keyed by the literal's address, not by its text, so each distinct literal
        // is looked up once. An unknown name is cached as -1.
        auto it = m_literals.constFind(column);
        if (it == m_literals.constEnd())
            it = m_literals.insert(column, m_index.value(QString::fromLatin1(column), -1));
        // A negative position goes through the QString overload only so that the unlisted column
        // is recorded as an error.
        if (*it < 0)
            set(row, QString::fromLatin1(column), value); // reports the unlisted column
        else
            row[*it] = value;
    }

    // Values are positional: the caller's row must list them in the column order given to the
    // constructor, because only their count is checked. Each add binds all columns, steps once and
    // resets the statement for the next row.
    Result add(const QVariantList &row)
    {
        if (!m_error.isEmpty())
            return Result::failure(m_error);
        // A brace-initialised row with one value too few or too many fails here, before anything
        // is bound.
        if (row.size() != m_columns.size())
            return Result::failure(QStringLiteral("The demo data gave %1 values for the %2 columns of %3.")
                                       .arg(row.size())
                                       .arg(m_columns.size())
                                       .arg(m_table));
        for (int i = 0; i < row.size(); ++i) {
            Result r = bind(i, row.at(i));
            if (!r)
                return r;
        }
        // SQLITE_DONE is the only success for an INSERT. A duplicate key or any other constraint
        // failure comes back as a different code and ends the run.
        const int rc = sqlite3_step(m_stmt);
        // The message is read before the reset, so it describes this step's failure.
        const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        // Resetting re-arms the statement. The old bindings stay, but every column is bound again
        // for the next row, so nothing carries over.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            return Result::failure(QStringLiteral("The demo data could not write a row of %1: %2").arg(m_table, error));
        return Result::success();
    }

private:
    static sqlite3 *sqliteHandle(Database &db)
    {
        const QSqlDatabase handle = db.handle();
        const QVariant v = handle.driver() ? handle.driver()->handle() : QVariant();
        // The driver hands its native handle as a QVariant. The type-name check accepts only a
        // SQLite handle; anything else yields null.
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return nullptr;
        // Copies the sqlite3 pointer out of the variant's storage; the connection keeps owning it.
        return *static_cast<sqlite3 *const *>(v.constData());
    }

    // The embedded database's canonical text of a date-time (SqlDialect::canonicalDateTime),
    // "yyyy-MM-dd HH:mm:ss.zzz", written without QDateTime::toString: the demo binds millions.
    static void dateTimeText(const QVariant &value, std::string &out)
    {
        // A QDate binds as that day at 00:00:00.000.
        QDate d;
        QTime t(0, 0);
        if (value.typeId() == QMetaType::QDate) {
            d = value.toDate();
        } else {
            const QDateTime dt = value.toDateTime();
            d = dt.date();
            t = dt.time();
        }
        // The template fixes the length at 23 characters, and put() overwrites the digits in
        // place. No string is built or resized per value.
        out.assign("0000-00-00 00:00:00.000");
        // Writes a number's last `digits` digits right to left into a fixed field. For example,
        // put(0, 4, 987) writes "0987", and put(20, 3, 45) writes "045".
        auto put = [&out](size_t at, int digits, int number) {
            for (int k = digits - 1; k >= 0; --k, number /= 10)
                out[at + size_t(k)] = char('0' + number % 10);
        };
        put(0, 4, d.year());
        put(5, 2, d.month());
        put(8, 2, d.day());
        put(11, 2, t.hour());
        put(14, 2, t.minute());
        put(17, 2, t.second());
        put(20, 3, t.msec());
    }

    // Text as UTF-8, the database's encoding (plain ASCII, most of the demo, copied directly),
    // from the column's own buffer, which stays as it is until the row has been written.
    int bindText(int i, const QString &text)
    {
        // The column's own buffer: SQLite reads from it at the step, after this function has
        // returned.
        std::string &buffer = m_buffers[size_t(i)];
        const qsizetype n = text.size();
        buffer.resize(size_t(n));
        const QChar *p = text.constData();
        qsizetype k = 0;
        // Copies characters while they are ASCII, where one UTF-16 unit is one UTF-8 byte.
        for (; k < n && p[k].unicode() < 0x80; ++k)
            buffer[size_t(k)] = char(p[k].unicode());
        // A non-ASCII character changes the byte count, so the whole text is converted to UTF-8
        // instead.
        if (k < n)
            buffer = text.toStdString();
        // With SQLITE_STATIC, SQLite does not copy the bytes. The buffer stays untouched until
        // this column is bound again for the next row, which is after the step.
        return sqlite3_bind_text(m_stmt, i + 1, buffer.data(), int(buffer.size()), SQLITE_STATIC);
    }

    // Binds as the Qt SQLite driver does: null, whole numbers, floating point and text; date-times
    // in the embedded database's canonical text form.
    Result bind(int i, const QVariant &value)
    {
        // SQLite numbers its parameters from 1.
        const int at = i + 1;
        int rc = SQLITE_OK;
        // Columns left blank (invalid QVariant) and null values bind as NULL.
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, at);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            // A bool binds as the integer 0 or 1.
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, at, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, at, value.toDouble());
                break;
            case QMetaType::QDateTime:
            // Dates become canonical text in the column's buffer, bound without a copy like other
            // texts.
            case QMetaType::QDate: {
                std::string &text = m_buffers[size_t(i)];
                dateTimeText(value, text);
                rc = sqlite3_bind_text(m_stmt, at, text.data(), int(text.size()), SQLITE_STATIC);
                break;
            }
            default: {
                const QString text = value.toString();
                // A value that converts to a null QString binds as NULL. An empty but non-null
                // text binds as ''.
                if (text.isNull()) {
                    rc = sqlite3_bind_null(m_stmt, at);
                    break;
                }
                // Counts QString characters against the column width. For example, a 60-character
                // column refuses a 61-character text and fails the run with the text in the
                // message; callers cut long texts with left() before setting them.
                const int width = m_widths[size_t(i)];
                if (width > 0 && text.size() > width)
                    return Result::failure(QStringLiteral("The demo data's %1.%2 has %3 characters, more than the %4 "
                                                          "the column holds: %5")
                                               .arg(m_table, m_columns.at(i))
                                               .arg(text.size())
                                               .arg(width)
                                               .arg(text));
                rc = bindText(i, text);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return Result::failure(QStringLiteral("The demo data could not bind a value of %1.%2: %3")
                                       .arg(m_table, m_columns.at(i), QString::fromUtf8(sqlite3_errstr(rc))));
        return Result::success();
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    std::vector<int> m_widths; // characters each text column holds, 0 for no limit
    std::vector<std::string> m_buffers; // the texts bound to the statement, by column
    // Column name to position, filled by prepare() and used by set().
    QHash<QString, int> m_index;
    QHash<const char *, int> m_literals;
    // Null until prepare() succeeds; finalized by the destructor.
    sqlite3_stmt *m_stmt = nullptr;
    // The first unlisted column that set() met, reported by add().
    QString m_error;
};

// Splits a blank-separated column list and drops empty parts, so "" gives an empty list. The well
// baby's review of systems and the systems without findings rely on this.
QStringList columns(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// An invalid QVariant, which Inserter binds as NULL.
QVariant nullValue()
{
    return QVariant();
}

// The "Y"/"N" flags the tables store.
QString yn(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Rounds to cents, half away from zero. For example, 1.5 × 2.75 = 4.125 becomes 4.13.
double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// An inventory item the pharmacy sells.
struct Item {
    // The INV_DESCRIPTION ID, equal to the item's position in m_items + 1.
    qint64 descriptionId = 0;
    // One or two INV_INVENTORY rows. Sales pick one of them at random; returns always use the
    // first.
    std::vector<qint64> inventoryIds;
    // The library description plus the brand suffix, or the supply's own description.
    QString description;
    double price = 0;
    // True for items made from kMedicines. Only these become medicine orders and rows of the
    // medicine record.
    bool library = false;
    bool medicine = false; // dispensed with a frequency
    // The INV_ITEMUNIT ID, which pickQty reads back as a name.
    int unitId = 0;
    int libraryIndex = -1; // position in kMedicines of a library item
};

// One medicine of a regimen: a position in kMedicines and an INV_FREQUENCY ID.
struct Dose {
    // An index into kMedicines. regimen() swaps it for the child's or the adult's form.
    int medicine;
    int frequency;
};

// What one admission looks like, decided before its rows are written.
struct Admission {
    // The HIS_HOSPITALRECORD ID. IDs follow the admission time, oldest first.
    qint64 id = 0;
    // A whole-minute wall-clock time, kept as UTC like m_now.
    QDateTime admitted;
    QDateTime discharged; // invalid while admitted
    // The drawn case. The heavy-sales and long-diagnosis rules may replace it before anything is
    // written.
    const ClinicalCase *clinical = nullptr;
    bool male = false;
    int age = 0;
    // A cancelled admission never gets a clinical summary.
    bool cancelled = false;
    // Adds two comorbidities to both diagnosis texts. It forces an age of at least 50 and a stay
    // of at most six days.
    bool longDiagnosis = false;
    enum Summary { NoSummary, Draft, Posted } summary = NoSummary;
    // Between 30 minutes and three days after discharge, and never after m_now.
    QDateTime postedAt;
    // An account ID from kPostingUsers.
    int poster = 0;
    int physician = 0;   // HIS_PHYSICIANSLIST ID of the attending
    int coPhysician = 0; // co-managing physician, 0 for none
    int comorbidities[2] = {-1, -1}; // positions in kComorbidities of a long diagnosis's further diagnoses
    int disposition = 0; // HIS_DISPOSITION ID once discharged
    QString ward;        // the room the patient was admitted to (after the ER)
    // Looked up from m_care by the case's ICD code; readCare guarantees an entry for every case.
    const CaseCare *care = nullptr;
    int user = 0;             // the account that writes the clinical summary and the orders
    bool orders = false;      // the summary has a course in the ward
    bool manyOrders = false;  // a long course in the ward (it prints over more than one page)
    bool storedDrugs = false; // the medicine record was generated and saved
};

// The pharmacy rows of one admission that medicine generation takes: sales lines of charge
// documents on the patient's statement account, and the returns it deducts.
struct Pharmacy {
    struct Line {
        const Item *item;
        // May be fractional (a half pack) or 0 in the rows written, but taken lines always have a
        // quantity above 0.
        double qty;
        double price;
        // money(qty × price), exactly as written on the sales line.
        double amount;
        int frequency; // INV_FREQUENCY ID, 0 for items dispensed without one
    };
    // In the order written, so the first entry of an item is its first charge; writeOrders starts
    // medicines in this order.
    std::vector<Line> taken;
    // Only returns that are not cancelled and are on statement account 4.
    std::vector<Line> returned;
};

// Draws every admission and writes all demo rows. The reference tables come first and fill the
// item, regimen and case-rate lookups that writeAdmissions then reads. It runs once per writer:
// the per-stay state and the row IDs only grow.
class DemoWriter {
public:
    // Seeds the generator. Every later draw comes from m_rng in the order the writers run, so
    // adding, removing or moving one draw changes every row after it for the same seed.
    DemoWriter(Database &db, const DemoOptions &options) : m_db(db), m_options(options), m_rng(options.seed)
    {
        // Without options.now the clock is read here, and the output then differs from run to run.
        QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
        // The hospital's wall-clock times, kept without a time zone (as UTC) so that the arithmetic
        // on them stays plain and fast; what is stored is the wall-clock text.
        m_now = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), QTimeZone::utc());
        // 182 days before m_now. All admissions fall between the two times.
        m_start = m_now.addDays(-182);
    }

    // Checks the engine and the scale, raises SQLite's page cache, writes everything, then sets
    // the cache back.
    Result run()
    {
        // Inserter binds through the SQLite handle, so other engines are refused up front.
        if (m_db.dialect().kind() != SqlDialect::SQLite)
            return Result::failure(QStringLiteral("The demo data is written only into the embedded (SQLite) database."));
        // At least 20, because writeAdmissions addresses the last three admissions by index and
        // places the long-diagnosis pair at 3/4 and 4/5 of the count.
        if (m_options.scale < 20)
            return Result::failure(QStringLiteral("The demo database needs at least 20 admissions (scale %1 given).")
                                       .arg(m_options.scale));
        // A larger page cache while the rows go in (the connection's own setting, put back after).
        DEMO_TRY(m_db.exec(QStringLiteral("PRAGMA cache_size = -65536")));
        // The cache is put back whether or not the writing succeeded.
        const Result written = writeAll();
        const Result restored = m_db.exec(QStringLiteral("PRAGMA cache_size = -2000"));
        // A failed write wins over the restore's result; otherwise the restore's outcome is
        // returned.
        return written ? restored : written;
    }

private:
    // The order of steps is required. The library fills m_drugDescriptions, which the inventory
    // uses; the inventory fills m_medicineItems for readCare; case rates and ICD codes must exist
    // before admissions refer to them.
    Result writeAll()
    {
        // One transaction for every row. A failing DEMO_TRY returns before commit(), so the demo
        // rows are not committed.
        Transaction tx(m_db);
        DEMO_TRY(tx.status());
        DEMO_TRY(writeHospital());
        DEMO_TRY(writeDispositions());
        DEMO_TRY(writeRooms());
        DEMO_TRY(writePhysicians());
        DEMO_TRY(writeUsers());
        DEMO_TRY(writeFrequenciesAndRoutes());
        DEMO_TRY(writeLibrary());
        DEMO_TRY(writeInventory());
        DEMO_TRY(writeCaseRates());
        DEMO_TRY(writeIcdCodes());
        // Runs after writeInventory, since it needs each medicine's brands, and before
        // writeAdmissions, which reads the regimens and care it fills.
        DEMO_TRY(readCare());
        DEMO_TRY(writeAdmissions());
        // The only commit; its result is the run's result.
        return tx.commit();
    }

    // -- random helpers ---------------------------------------------------------------------
    int below(int n) { return n <= 1 ? 0 : int(m_rng.bounded(quint32(n))); }
    // Inclusive at both ends, e.g. between(1, 3) gives 1, 2 or 3. below() returns 0 for n ≤ 1
    // without drawing, so a one-value range does not advance the generator.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Always draws one number, even for p = 0 or 1, which keeps the sequence of later draws fixed.
    bool chance(double p) { return m_rng.generateDouble() < p; }
    // Picks a uniformly random element of a fixed-size list through below().
    template <typename T, size_t N>
    const T &pick(const T (&list)[N])
    {
        return list[below(int(N))];
    }
    // Adds whole minutes; the demo's times have minute precision.
    QDateTime minutesAfter(const QDateTime &from, qint64 minutes) const { return from.addSecs(minutes * 60); }
    // Draws at minute precision. For example, 10:00 to 10:03 gives 10:00, 10:01 or 10:02. An empty
    // or inverted span returns `from` without drawing.
    QDateTime randomBetween(const QDateTime &from, const QDateTime &to)
    {
        const qint64 span = std::max<qint64>(0, from.secsTo(to) / 60);
        if (span <= 0)
            return from;
        return minutesAfter(from, qint64(m_rng.bounded(quint64(span))));
    }

    // -- reference tables -------------------------------------------------------------------
    Result writeHospital()
    {
        // The hospital's single company row, written with ID 1.
        Inserter ins(m_db, QStringLiteral("SYS_COMPANYLIST"),
                     columns("ID NAME CONTACT PHONENO NOTES CANCELLED CREATEDBYID1 CREATEDDATETIME NOSTREET BARANGAY CITY "
                             "PROVINCE ZIPCODE PHIC_REPRESENTATIVE PHIC_POSITION POSIG1NAME POSIG1DESIGNATION POSIG2NAME "
                             "POSIG2DESIGNATION TIN PHICACCREDITATIONNO EADD"));
        DEMO_TRY(ins.prepare());
        // The values line up with the column list above by position.
        return ins.add({1, s("SAN ISIDRO MEDICAL CENTER"), s("MEDICAL RECORDS SECTION"), s("(049) 541-2345"),
                        s("DEMO DATA: SYNTHETIC PATIENTS ONLY"), s("N"), kAdminUser, m_start.addDays(-400),
                        s("NATIONAL HIGHWAY"), s("BALIBAGO"), s("SANTA ROSA"), s("LAGUNA"), s("4026"),
                        s("MA. TERESA L. DIMAGIBA"), s("PHILHEALTH COORDINATOR"), s("RODOLFO C. DE GUZMAN, MD, FPCP"),
                        s("MEDICAL DIRECTOR"), s("ELVIRA M. SANTOS, RN, MAN"), s("CHIEF NURSE"), s("004-123-456-000"),
                        s("H41012345"), s("records@sanisidromc.example.ph")});
    }

    Result writeDispositions()
    {
        // Disposition IDs are positions + 1, as pickDisposition assumes.
        Inserter ins(m_db, QStringLiteral("HIS_DISPOSITION"), columns("ID NAME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kDispositions); ++i)
            DEMO_TRY(ins.add({i + 1, s(kDispositions[i])}));
        return Result::success();
    }

    Result writeRooms()
    {
        // Room IDs are positions + 1, so room 1 is the ER holding area.
        Inserter ins(m_db, QStringLiteral("HIS_ROOMLIST"), columns("ID NAME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kRooms); ++i)
            DEMO_TRY(ins.add({i + 1, s(kRooms[i].name)}));
        return Result::success();
    }

    Result writePhysicians()
    {
        // Physician IDs are positions + 1, matching Account::physician and the PFID column.
        Inserter ins(m_db, QStringLiteral("HIS_PHYSICIANSLIST"), columns("ID NAME CANCELLED"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kPhysicians); ++i)
            DEMO_TRY(ins.add({i + 1, s(kPhysicians[i].name), yn(kPhysicians[i].cancelled)}));
        return Result::success();
    }

    Result writeUsers()
    {
        // The USERADMIN rows. PFID links physician accounts to HIS_PHYSICIANSLIST.
        Inserter ins(m_db, QStringLiteral("USERADMIN"),
                     columns("ID LOGINNAME LOGINPASSWORD NAME PFID PHARMACYACCESS UNPOSTKIV ADMINISTRATOR CANCELLED "
                             "CREATEDBY CREATEDDATETIME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kAccounts); ++i) {
            const Account &a = kAccounts[i];
            // Creation dates run 300 days before m_start, one day apart per account.
            DEMO_TRY(ins.add({i + 1, s(a.login), s(a.password), s(a.name), a.physician, yn(a.pharmacy), yn(a.unpost),
                              yn(a.administrator), yn(a.cancelled), kAdminUser, m_start.addDays(-300 + i)}));
        }
        return Result::success();
    }

    Result writeFrequenciesAndRoutes()
    {
        // Frequencies and routes share one column list.
        const QStringList cols = columns("ID NAME CANCELLED CREATEDBY CREATEDDATETIME");
        Inserter freq(m_db, QStringLiteral("INV_FREQUENCY"), cols);
        DEMO_TRY(freq.prepare());
        // Only the entry whose ID equals kCancelledFrequency is written as cancelled.
        for (int i = 0; i < count(kFrequencies); ++i)
            DEMO_TRY(freq.add({i + 1, s(kFrequencies[i]), yn(i + 1 == kCancelledFrequency), kAdminUser,
                               m_start.addDays(-200)}));
        Inserter route(m_db, QStringLiteral("INV_ROUTE"), cols);
        DEMO_TRY(route.prepare());
        for (int i = 0; i < count(kRoutes); ++i)
            DEMO_TRY(route.add({i + 1, s(kRoutes[i]), yn(i + 1 == kCancelledRoute), kAdminUser, m_start.addDays(-200)}));
        return Result::success();
    }

    // Code lists of the medicine library: each distinct text gets one code, in first-seen order.
    static QString codeFor(QStringList &seen, const QString &prefix, const QString &text)
    {
        // A linear search through the texts seen so far. For example, the first generic
        // "PARACETAMOL" gets "GEN00001", its later rows reuse that code, and "AMOXICILLIN" gets
        // "GEN00002".
        int at = seen.indexOf(text);
        if (at < 0) {
            seen << text;
            at = int(seen.size()) - 1;
        }
        // Prefix plus position + 1 padded to five digits. writeList rebuilds the codes in the same
        // way, so each code names the same text in both tables.
        return QStringLiteral("%1%2").arg(prefix).arg(at + 1, 5, 10, QLatin1Char('0'));
    }

    Result writeLibrary()
    {
        // Filled in first-seen order while the medicines are written, then written out as the code
        // lists.
        QStringList generics, salts, strengths, forms, packages;
        Inserter med(m_db, QStringLiteral("LIB_MEDICINE"),
                     columns("DRUGCODE DRUGDESCRIPTION GENCODE SALTCODE FORMCODE STRENGTHCODE UNITCODE PACKAGECODE "
                             "GENERICNAME ISMANUAL"));
        DEMO_TRY(med.prepare());
        for (int i = 0; i < count(kMedicines); ++i) {
            const Medicine &m = kMedicines[i];
            // A library row without a generic gets no GENCODE and a NULL GENERICNAME.
            const QString generic = m.generic ? s(m.generic) : QString();
            const QString gencode = m.generic ? codeFor(generics, QStringLiteral("GEN"), generic) : QString();
            const QString saltcode = m.salt ? codeFor(salts, QStringLiteral("SALT"), s(m.salt)) : QString();
            const QString strengthcode = codeFor(strengths, QStringLiteral("STR"), s(m.strength));
            const QString formcode = codeFor(forms, QStringLiteral("FORM"), s(m.form));
            const QString packagecode = codeFor(packages, QStringLiteral("PAC"), s(m.package));
            // For example: "AMOXICILLIN TRIHYDRATE 500mg CAPSULE". The row without a generic uses
            // kNoGenericDescription instead.
            QString description = m.generic ? QStringLiteral("%1%2 %3 %4")
                                                  .arg(generic, m.salt ? QStringLiteral(" ") + s(m.salt) : QString(),
                                                       s(m.strength), s(m.form).toUpper())
                                            : s(kNoGenericDescription);
            // Five letters of the name without blanks, the row number and the form code's last
            // three digits. The first row gives "PARAC00001001"; the row number keeps codes of the
            // same name apart.
            const QString drugcode = QStringLiteral("%1%2%3")
                                         .arg(QString(m.generic ? generic : description).remove(QLatin1Char(' ')).left(5))
                                         .arg(i + 1, 5, 10, QLatin1Char('0'))
                                         .arg(formcode.right(3));
            // Indexed like kMedicines. The inventory descriptions and the medicine record read
            // these by library index.
            m_drugCodes << drugcode;
            m_drugDescriptions << description;
            DEMO_TRY(med.add({drugcode, description, gencode.isEmpty() ? nullValue() : gencode,
                              saltcode.isEmpty() ? nullValue() : saltcode, formcode, strengthcode, m.unit, packagecode,
                              m.generic ? QVariant(generic) : nullValue(), s("N")}));
        }

        // Writes one code list, rebuilding each code from its position exactly as codeFor built
        // it.
        auto writeList = [this](const char *table, const char *cols, const QString &prefix, const QStringList &texts) {
            Inserter ins(m_db, QString::fromLatin1(table), columns(cols));
            DEMO_TRY(ins.prepare());
            for (int i = 0; i < texts.size(); ++i)
                DEMO_TRY(ins.add({QStringLiteral("%1%2").arg(prefix).arg(i + 1, 5, 10, QLatin1Char('0')), texts.at(i)}));
            return Result::success();
        };
        DEMO_TRY(writeList("LIB_GENERIC", "GENERICCODE GENERICDESCRIPTION", QStringLiteral("GEN"), generics));
        DEMO_TRY(writeList("LIB_SALT", "SALTCODE SALTDESCRIPTION", QStringLiteral("SALT"), salts));
        DEMO_TRY(writeList("LIB_STRENGTH", "STRENGTHCODE STRENGTHDESCRIPTION", QStringLiteral("STR"), strengths));
        DEMO_TRY(writeList("LIB_FORM", "FORMCODE FORMDESCRIPTION", QStringLiteral("FORM"), forms));
        DEMO_TRY(writeList("LIB_PACKAGE", "PACKAGECODE PACKAGEDESCRIPTION", QStringLiteral("PAC"), packages));

        // LIB_UNIT codes are positions + 1, as the unit fields of kMedicines assume.
        Inserter unit(m_db, QStringLiteral("LIB_UNIT"), columns("UNITCODE UNITDESCRIPTION"));
        DEMO_TRY(unit.prepare());
        for (int i = 0; i < count(kLibUnits); ++i)
            DEMO_TRY(unit.add({i + 1, s(kLibUnits[i])}));
        return Result::success();
    }

    Result writeInventory()
    {
        // Item-unit IDs are positions + 1, as itemUnitId returns them.
        Inserter unit(m_db, QStringLiteral("INV_ITEMUNIT"), columns("ID NAME"));
        DEMO_TRY(unit.prepare());
        for (int i = 0; i < count(kItemUnits); ++i)
            DEMO_TRY(unit.add({i + 1, s(kItemUnits[i])}));

        Inserter generic(m_db, QStringLiteral("INV_GENERIC"), columns("ID NAME"));
        Inserter desc(m_db, QStringLiteral("INV_DESCRIPTION"),
                      columns("ID MEDICINECODE GENERICID INVUNITID ROUTEID DESCRIPTION PRICE1 CANCELLED"));
        Inserter inv(m_db, QStringLiteral("INV_INVENTORY"), columns("ID INVDESCRIPTIONID"));
        DEMO_TRY(generic.prepare());
        DEMO_TRY(desc.prepare());
        DEMO_TRY(inv.prepare());

        QStringList genericNames;
        // Gives each INV_GENERIC name one ID and writes its row the first time the name is seen
        // (cut to 60 characters). The lambda returns the ID, so a write failure comes back through
        // *r.
        auto genericId = [&](const QString &name, Result *r) -> int {
            int at = genericNames.indexOf(name);
            if (at < 0) {
                genericNames << name;
                at = int(genericNames.size()) - 1;
                *r = generic.add({at + 1, name.left(60)});
            }
            return at + 1;
        };
        // Inventory IDs run on across all items, starting from 1.
        qint64 inventoryId = 0;
        // Takes the item by value, assigns its description and inventory IDs, writes its rows and
        // appends it to m_items.
        auto addItem = [&](Item item, const QVariant &medicineCode, int genId, const QVariant &route) -> Result {
            // The ID is the item's position + 1, so the description rows are numbered in writing
            // order.
            item.descriptionId = qint64(m_items.size()) + 1;
            DEMO_TRY(desc.add({item.descriptionId, medicineCode, genId, item.unitId, route, item.description.left(100),
                               item.price, s("N")}));
            // Most items are stocked in the pharmacy only; some also in a ward's stock room.
            const int stocks = chance(0.3) ? 2 : 1;
            // One stock row, or two at a 30% chance.
            for (int k = 0; k < stocks; ++k) {
                item.inventoryIds.push_back(++inventoryId);
                DEMO_TRY(inv.add({inventoryId, item.descriptionId}));
            }
            // A growing vector may move its elements, so pointers to items are taken only after
            // the last item has been appended.
            m_items.push_back(item);
            return Result::success();
        };

        for (int i = 0; i < count(kMedicines); ++i) {
            const Medicine &m = kMedicines[i];
            Result r;
            // The library row without a generic is filed under the generic "LAGUNDI".
            const int genId = genericId(m.generic ? s(m.generic) : s("LAGUNDI"), &r);
            DEMO_TRY(r);
            // Each medicine gets one to three brands, using the first one to three suffixes of
            // kBrands.
            const int brands = 1 + below(3);
            for (int b = 0; b < brands; ++b) {
                Item item;
                item.description = m_drugDescriptions.at(i) + s(kBrands[b]);
                // For example, base 6.00 gives 6.00, 6.90 and 7.80 for brands 0, 1 and 2.
                item.price = money(m.price * (b == 0 ? 1.0 : 1.0 + 0.15 * b));
                item.library = true;
                item.medicine = true;
                item.unitId = itemUnitId(m.itemUnit);
                item.libraryIndex = i;
                DEMO_TRY(addItem(item, m_drugCodes.at(i), genId, m.route));
            }
        }
        // Supplies are added after every library brand, so their description IDs follow those of
        // the medicines.
        for (const Supply &sup : kSupplies) {
            Result r;
            const int genId = genericId(s(sup.generic), &r);
            DEMO_TRY(r);
            Item item;
            item.description = s(sup.description);
            item.price = sup.price;
            item.medicine = sup.medicine;
            item.unitId = itemUnitId(sup.itemUnit);
            // A supply with route 0 gets ROUTEID NULL.
            DEMO_TRY(addItem(item, nullValue(), genId, sup.route ? QVariant(sup.route) : nullValue()));
        }
        // Medicines a child is given when the pharmacy's pick is not the case's own: liquids,
        // nebules and what is applied.
        static const char *const childForms[] = {"Syrup",     "Oral Suspension", "Suspension", "Neb. Solution",
                                                 "Neb. Suspension", "Powder for Solution", "Eye Drops", "Cream"};
        // One bucket per kMedicines position, holding that medicine's brands.
        m_medicineItems.assign(size_t(count(kMedicines)), {});
        // The pointers stored from here on stay valid only while m_items does not change, and
        // nothing appends to it after this point.
        for (const Item &item : m_items) {
            // Items outside the library, i.e. the supplies, form the pool for non-library picks.
            if (!item.library)
                m_otherItems.push_back(&item);
            if (item.libraryIndex < 0)
                continue;
            m_medicineItems[size_t(item.libraryIndex)].push_back(&item);
            // A library item goes to the child pool when its form is a liquid, nebule, powder for
            // solution, eye drop or cream.
            for (const char *form : childForms)
                if (qstrcmp(kMedicines[item.libraryIndex].form, form) == 0)
                    m_childItems.push_back(&item);
        }
        return Result::success();
    }

    // The regimens of kCaseCare, checked against the library and the frequency list.
    Result readCare()
    {
        // Every medicine is keyed both by "GENERIC STRENGTH" (the first row of that pair) and by
        // "GENERIC STRENGTH FORM", so a regimen names the form only when it must.
        QHash<QString, int> medicines; // "GENERIC STRENGTH" (first of its kind) and "GENERIC STRENGTH FORM"
        for (int i = 0; i < count(kMedicines); ++i) {
            const Medicine &m = kMedicines[i];
            // For example, "OMEPRAZOLE 40mg" maps to the capsule, the earlier of the two rows. The
            // row without a generic is keyed as "LAGUNDI LEAF 600mg".
            const QString key = s(m.generic ? m.generic : "LAGUNDI LEAF") + QLatin1Char(' ') + s(m.strength);
            if (!medicines.contains(key))
                medicines.insert(key, i);
            // The key with the form always names exactly this row.
            medicines.insert(key + QLatin1Char(' ') + s(m.form), i);
        }
        // Matches the full frequency name; 0 means no match.
        auto frequencyId = [](const QString &name) {
            for (int i = 0; i < count(kFrequencies); ++i)
                if (name == QLatin1String(kFrequencies[i]))
                    return i + 1;
            return 0;
        };
        for (const CaseCare &care : kCaseCare) {
            std::vector<Dose> regimen;
            // An empty regimen (the well baby's "") gives no doses.
            for (const QString &entry : s(care.regimen).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // For example, "CEFTRIAXONE 1g@EVERY 12 HOURS" gives the medicine key "CEFTRIAXONE
                // 1g" and frequency ID 8.
                const QStringList parts = entry.split(QLatin1Char('@'));
                const int medicine = medicines.value(parts.value(0), -1);
                const int frequency = frequencyId(parts.value(1));
                // A single unmatched entry fails the run before any admission is written.
                if (medicine < 0 || frequency == 0)
                    return Result::failure(QStringLiteral("The demo care of %1 names \"%2\", which the medicine library "
                                                          "or the frequency list does not hold.")
                                               .arg(s(care.icd), entry));
                regimen.push_back({medicine, frequency});
            }
            m_regimens.insert(s(care.icd), regimen);
            m_care.insert(s(care.icd), &care);
        }
        // Every brand of each ward medicine joins the adult pool used by pickItem.
        for (const char *key : kWardMedicines) {
            const int medicine = medicines.value(s(key), -1);
            if (medicine < 0)
                return Result::failure(
                    QStringLiteral("The demo data's ward medicines name %1, which the library does not hold.").arg(s(key)));
            for (const Item *item : m_medicineItems[size_t(medicine)])
                m_wardItems.push_back(item);
        }
        // Maps an adult medicine's index to its child form's index; regimen() uses the map in both
        // directions.
        for (const auto &pair : kChildMedicines) {
            const int adult = medicines.value(s(pair[0]), -1), child = medicines.value(s(pair[1]), -1);
            if (adult < 0 || child < 0)
                return Result::failure(QStringLiteral("The demo data's child medicines name %1 or %2, which the "
                                                      "medicine library does not hold.")
                                           .arg(s(pair[0]), s(pair[1])));
            m_childMedicine.insert(adult, child);
        }
        // writeSummary and writeOrders read a.care without checking it, so every case must have
        // its care.
        for (const ClinicalCase &c : kCases)
            if (!m_care.contains(s(c.icd)))
                return Result::failure(QStringLiteral("The demo data has no care for the case %1.").arg(s(c.icd)));
        return Result::success();
    }

    Result writeCaseRates()
    {
        Inserter ins(m_db, QStringLiteral("HIS_PHICCASELIST"), columns("ID ICDCODE"));
        DEMO_TRY(ins.prepare());
        // Distinct ICD codes of the cases, then those of the comorbidities. The procedure codes
        // are appended after them as they stand.
        QStringList codes;
        for (const ClinicalCase &c : kCases)
            if (!codes.contains(s(c.icd)))
                codes << s(c.icd);
        for (const Comorbidity &c : kComorbidities)
            if (!codes.contains(s(c.icd)))
                codes << s(c.icd);
        // Procedure codes get the IDs after the ICD codes.
        for (const char *code : kProcedureCodes)
            codes << s(code);
        // Case-rate IDs are positions + 1. m_caseRateIds maps each code to its ID for PHICCLASSID
        // and PHICCLASSID2.
        for (int i = 0; i < codes.size(); ++i) {
            DEMO_TRY(ins.add({i + 1, codes.at(i)}));
            m_caseRateIds.insert(codes.at(i), i + 1);
        }
        return Result::success();
    }

    Result writeIcdCodes()
    {
        Inserter ins(m_db, QStringLiteral("HIS_ICDCODE"), columns("ID CODE DESCRIPTION CANCELLED"));
        DEMO_TRY(ins.prepare());
        // The last kRetiredIcdCodes entries are written with CANCELLED "Y".
        for (int i = 0; i < count(kIcdCodes); ++i)
            DEMO_TRY(ins.add({i + 1, s(kIcdCodes[i].code), s(kIcdCodes[i].description),
                              yn(i >= count(kIcdCodes) - kRetiredIcdCodes)}));
        return Result::success();
    }

    // -- admissions -------------------------------------------------------------------------
    Result prepareAdmissionInserters()
    {
        // All admission tables are prepared once and reused for every admission; each add() writes
        // one row.
        m_hosp = std::make_unique<Inserter>(
            m_db, QStringLiteral("HIS_HOSPITALRECORD"),
            columns("ID LASTNAME FIRSTNAME MIDDLENAME SUFFIX DATETIMEADMITTED DATETIMEDISCHARGED ADMITINGDIAGNOSIS "
                    "PRINCIPALDIAGNOSIS CHIEFCOMPLAINT ATNDGPHYSNAME NURSE AGE AGEYY DOB OCCUPATION SEX NOSTREET BARANGAY "
                    "CITY PROVINCE ZIPCODE DISPOSITIONID NAMEREFHCI TRANSREASON ADMISSIONTYPE CASENO PHICIDNO "
                    "PHICPATIDNO PHICCLASSID PHICCLASSID2 ROOMNAME CANCELLED CF4POSTED CF4POSTEDBY CF4POSTEDDATETIME"));
        m_room = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_ROOMRECORD"),
                                            columns("ID ROOMLISTID HOSPITALRECORDID"));
        m_pf = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_PFRECORD"),
                                          columns("PHYSICIANSLISTID DRNAME JOBTITLEID HOSPITALRECORDID"));
        // The CF4 column list: fixed columns first, then the history boxes, the review of systems
        // and each body system's columns. writeSummary can then set any of them by name.
        QStringList cf4 = columns(
            "ID HOSPITALRECORDID HISTORYOFPRESENTILLNESS PERTINENTMEDHISTORY PMH_OTHERS PMH_OTHERSTEXT OBAPPLICABLE "
            "GRAVIDITY PARITY FULLTERM PREMATURE ABORTION LIVING LMP PAIN_SITE PAINOTH GENALTEREDSENSORIUM BPSTATUS "
            "SYSTOLIC DIALOTIC SYSTOLICBP DIASTOLICBP VITALHR VITALRR VITALTEMP HEIGHT WEIGHT AUTOSATURATION SKINDECMO "
            "OPD NB WB KIVID KIVNAME CF4POSTED CF4POSTEDBY CF4POSTEDDATETIME CREATEDBY CREATEDDATETIME UPDATEDBY "
            "UPDATEDDATETIME PERTINENT_OTHERS PERTINENT_OTHERS_STATE GENALTEREDSENSORIUMTXT");
        for (const History &h : kHistories)
            cf4 << s(h.column);
        for (const char *c : kRosColumns)
            cf4 << s(c);
        for (const BodySystem &b : kSystems) {
            cf4 << s(b.normal);
            cf4 << columns(b.findings);
            if (b.others)
                cf4 << s(b.others);
        }
        m_cf4 = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_PHICCF4"), cf4);
        m_sales = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_SALES"),
                                             columns("ID REFID SALESDATE CANCELLED TRANSTYPEID"));
        m_salesLine = std::make_unique<Inserter>(
            m_db, QStringLiteral("HIS_SALESDETAIL"),
            columns("HEADERID ITEMINVID QTY PRICE AMOUNT DESCRIPTION FREQ FREQID SOAID"));
        m_return = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_SALESRETURN"),
                                              columns("ID REFID RETURNDATE CANCELLED"));
        m_returnLine = std::make_unique<Inserter>(m_db, QStringLiteral("HIS_SALESRETURNDETAIL"),
                                                  columns("HEADERID ITEMINVID QTY PRICE AMOUNT SOAID"));
        m_order = std::make_unique<Inserter>(
            m_db, QStringLiteral("HIS_DOCTORSORDER"),
            columns("ID HOSPITALRECNO DOCTORSORDER DATEORDERED ORDERTYPE ORDERREQUESTEDBY VALIDATE ORDERVALIDATEBY "
                    "ORDERVALIDATEDDATETIME STATUS EXCLUDE CANCELLED CANCELLEDBY CANCELLEDDATETIME CREATEDBY "
                    "CREATEDDATETIME UPDATEDBY UPDATEDATETIME"));
        m_drug = std::make_unique<Inserter>(
            m_db, QStringLiteral("HIS_PHICDRUGS"),
            columns("ID HOSPID INVID DRUGCODE DRUGDESCRIPTION GENERIC QTY DOSSAGE FREQUENCYID FREQNAME ROUTEID ROUTENAME "
                    "COST UNIT STRENGTH FORM PACKAGE CANCELLED"));
        m_icd = std::make_unique<Inserter>(
            m_db, QStringLiteral("HIS_ICDRECORD"),
            columns("ID HOSPITALRECORDID ICDID CODE DESCRIPTION CANCELLED CREATEDBY CREATEDDATETIME CANCELLEDBY "
                    "CANCELLEDDATETIME"));
        // Prepares every inserter. The first failure, such as a column missing from the schema,
        // stops the run before any admission is written.
        for (Inserter *ins : {m_hosp.get(), m_room.get(), m_pf.get(), m_cf4.get(), m_sales.get(), m_salesLine.get(),
                              m_return.get(), m_returnLine.get(), m_order.get(), m_drug.get(), m_icd.get()})
            DEMO_TRY(ins->prepare());
        return Result::success();
    }

    // A weighted draw over kCases. For example, with weights 14 and 9 first, r = 20 passes the
    // first case (20 ≥ 14), becomes 6, and picks the second (6 < 9).
    const ClinicalCase &pickCase()
    {
        int total = 0;
        for (const ClinicalCase &c : kCases)
            total += c.weight;
        // One draw in [0, total of all weights).
        int r = below(total);
        for (const ClinicalCase &c : kCases) {
            if (r < c.weight)
                return c;
            r -= c.weight;
        }
        // Reached only if the loop finds no match.
        return kCases[0];
    }

    // Draws among active physicians of the case's service. Newborns take physicians marked 'P'.
    int pickPhysician(char service)
    {
        std::vector<int> candidates;
        for (int i = 0; i < count(kPhysicians); ++i) {
            const char own = kPhysicians[i].service;
            // A cancelled physician is never a candidate.
            if (!kPhysicians[i].cancelled && (own == service || (service == 'N' && own == 'P')))
                candidates.push_back(i + 1);
        }
        // With no candidate the attending is physician 1.
        if (candidates.empty())
            return 1;
        return candidates[size_t(below(int(candidates.size())))];
    }

    int pickRoom(char service)
    {
        std::vector<int> candidates;
        // '*' rooms go to every service except newborns; newborns get only 'N' rooms.
        for (int i = 1; i < count(kRooms); ++i) // 0 is the ER holding area
            if (kRooms[i].service == service || (kRooms[i].service == '*' && service != 'N'))
                candidates.push_back(i + 1);
        return candidates[size_t(below(int(candidates.size())))];
    }

    // The HIS_DISPOSITION ID of a discharged admission.
    int pickDisposition(const Admission &a)
    {
        // Well babies always leave as WELL BABY.
        if (a.clinical->service == 'N' && qstrcmp(a.clinical->icd, "Z38.0") == 0)
            return 8; // WELL BABY
        // The two heavy-sales admissions always leave IMPROVED.
        if (a.id == DemoHeavySalesAdmission || a.id == DemoMediumSalesAdmission)
            return 6;
        // One draw out of 1000: 55% IMPROVED, 25% DISCHARGE, 6% HAMA, 4% TRANSFERRED, 4% EXPIRED,
        // 3% UNIMPROVED, 1.5% ABSCONDED and 1.5% OTHERS.
        const int r = below(1000);
        if (r < 550)
            return 6; // IMPROVED
        if (r < 800)
            return 1; // DISCHARGE
        if (r < 860)
            return 3; // HAMA
        if (r < 900)
            return 2; // TRANSFERRED
        if (r < 940)
            return 7; // EXPIRED
        if (r < 970)
            return 5; // UNIMPROVED
        if (r < 985)
            return 4; // ABSCONDED
        return 9;     // OTHERS
    }

    Result writeAdmissions()
    {
        DEMO_TRY(prepareAdmissionInserters());
        // The admission count, at least 20 as run() ensures.
        const int n = m_options.scale;
        // Admission moments over the last six months, oldest first: IDs follow the admission order.
        const qint64 span = m_start.secsTo(m_now) / 60;
        // One admission moment per admission, in minutes after m_start.
        std::vector<qint64> offsets(static_cast<size_t>(n));
        for (qint64 &o : offsets)
            o = qint64(m_rng.bounded(quint64(span)));
        // Sorted, so admission IDs follow the admission times.
        std::sort(offsets.begin(), offsets.end());
        // The newest admissions came in during the last hours, so they are still in the ward.
        for (int k = 0; k < 3; ++k)
            offsets[size_t(n - 1 - k)] = std::max(offsets[size_t(n - 1 - k)], span - 600 + k * 60);
        // Sorted again because raising the last three can change their order. With a span of
        // 262080 minutes, the newest three start at 261480 minutes or later (ten hours before
        // now), 261540 and 261600.
        std::sort(offsets.begin(), offsets.end());

        // Rows of the pharmacy: most admissions have a few sales lines; above 60,000 admissions
        // only a share of them, so that the file stays reasonable. Posted summaries always have
        // theirs (their medicine record comes from them), about 43% of the admissions; the share
        // of the others is lowered to match.
        const double share = std::min(1.0, 60000.0 / double(n));
        // The share of admissions expected to have a posted summary, whose sales are always
        // written.
        const double postedShare = 0.43;
        // The share for the other admissions. For 120000 admissions the overall share is 0.5, so
        // this becomes (0.5 - 0.43) / 0.57 ≈ 0.123. From about 140000 admissions upward it is held
        // at 0.1.
        m_salesShare = share >= 1.0 ? 1.0 : std::max(0.1, (share - postedShare) / (1.0 - postedShare));
        // The long-diagnosis pair. For 20 admissions these are IDs 15 and 16.
        const qint64 longA = qint64(n) * 3 / 4, longB = qint64(n) * 4 / 5;

        for (int i = 0; i < n; ++i) {
            Admission a;
            a.id = i + 1;
            a.admitted = minutesAfter(m_start, offsets[size_t(i)]);
            a.clinical = &pickCase();
            // The two heavy-sales admissions get a fixed case, a long stay, a draft and a large
            // pharmacy history.
            const bool heavy = a.id == DemoHeavySalesAdmission || a.id == DemoMediumSalesAdmission;
            if (heavy)
                a.clinical = &kCases[0];
            // The pair always gets a long diagnosis; any other admission that is not heavy gets
            // one at a 0.6% chance.
            a.longDiagnosis = a.id == longA || a.id == longB || (!heavy && chance(0.006));
            // A newborn cannot carry adult comorbidities, so the case becomes heart failure.
            if (a.longDiagnosis && a.clinical->service == 'N')
                a.clinical = &kCases[7]; // heart failure: an adult with further diagnoses
            const ClinicalCase &c = *a.clinical;
            // 'M' forces male, 'F' forces female, and 'A' draws either.
            a.male = c.sex == 'M' || (c.sex == 'A' && chance(0.5));
            a.age = between(c.minAge, c.maxAge);
            // Comorbidities belong to an older adult.
            if (a.longDiagnosis)
                a.age = std::max(a.age, 50);

            // Stay: discharged when the stay ends before now, but a few patients of the last month stay on.
            const int stayDays = between(c.minStay, c.maxStay);
            // Whole days plus up to five hours either way.
            int stayMinutes = stayDays * 1440 + between(-300, 300);
            // Fixed stays: 40 days and 25 days, each plus 185 minutes.
            if (heavy)
                stayMinutes = (a.id == DemoHeavySalesAdmission ? 40 : 25) * 1440 + 185;
            // Capped at six days, so the long-diagnosis admissions are discharged within the six
            // months.
            if (a.longDiagnosis)
                stayMinutes = std::min(stayMinutes, 6 * 1440);
            // Every stay lasts at least six hours.
            const QDateTime end = minutesAfter(a.admitted, std::max(stayMinutes, 360));
            // About 2% of admissions from the last 30 days stay on even if their stay has ended.
            const bool staysOn = !heavy && !a.longDiagnosis && a.admitted.daysTo(m_now) < 30 && chance(0.02);
            // The two newest admissions (IDs n - 1 and n) are never discharged.
            if (end <= m_now && !staysOn && a.id < n - 1)
                a.discharged = end;

            // ID n - 2 is always cancelled, and other admissions are cancelled at a 1% chance.
            // Heavy and long-diagnosis admissions never are.
            a.cancelled = !heavy && !a.longDiagnosis && (a.id == n - 2 || chance(0.01));
            a.physician = pickPhysician(c.service);

            // Clinical summary: posted only after discharge; drafts in both states.
            if (!a.cancelled) {
                // The heavy admissions always have a draft, never a posted summary.
                if (heavy) {
                    a.summary = Admission::Draft;
                } else if (a.discharged.isValid()) {
                    // Discharged admissions: 45% posted, 20% draft, 35% without a summary. ID
                    // longA is forced to posted and longB to draft.
                    const int r = below(100);
                    a.summary = (a.id == longA || r < 45) ? Admission::Posted
                                : (a.id == longB || r < 65) ? Admission::Draft
                                                            : Admission::NoSummary;
                } else {
                    // Admissions still in the ward: 45% draft, never posted.
                    a.summary = chance(0.45) ? Admission::Draft : Admission::NoSummary;
                }
            }
            if (a.summary == Admission::Posted) {
                // One of the accounts allowed to post.
                a.poster = kPostingUsers[below(count(kPostingUsers))];
                // Between 30 minutes and three days after discharge, and never after now.
                a.postedAt = std::min(m_now, minutesAfter(a.discharged, between(30, 3 * 1440)));
                // A few long courses in the ward, among them the long-diagnosis pair's.
                a.manyOrders = a.id == longA || (m_manyOrders < 3 && a.admitted.daysTo(a.discharged) >= 3)
                               || chance(0.003);
                // Counts long courses, so that the three-day rule adds only the first three.
                m_manyOrders += a.manyOrders ? 1 : 0;
            }
            DEMO_TRY(writeAdmission(a));
        }
        return Result::success();
    }

    // The two newest admissions get fixed surnames, one with an apostrophe and one with a blank;
    // every other admission draws one.
    QString lastName(const Admission &a)
    {
        // For these two IDs no surname is drawn, so no draw is consumed.
        if (a.id == m_options.scale)
            return QStringLiteral("O'BRIEN");
        if (a.id == m_options.scale - 1)
            return QStringLiteral("DELA CRUZ");
        return s(pick(kLastNames));
    }

    Result writeAdmission(Admission &a)
    {
        const ClinicalCase &c = *a.clinical;
        // Starts from all-NULL; columns not set below stay NULL.
        QVariantList h = m_hosp->blank();
        // Sets a column of the hospital record through the literal cache.
        auto set = [&](const char *col, const QVariant &v) { m_hosp->set(h, col, v); };

        const QString last = lastName(a);
        // The middle name is drawn from the surname list.
        QString middle = s(pick(kLastNames));
        const bool newborn = c.service == 'N';
        // Half of the newborns are named "BABY BOY" or "BABY GIRL" instead of drawing a first
        // name.
        const QString first = newborn && chance(0.5) ? (a.male ? QStringLiteral("BABY BOY") : QStringLiteral("BABY GIRL"))
                                                      : s(a.male ? pick(kMaleFirstNames) : pick(kFemaleFirstNames));
        set("ID", a.id);
        set("LASTNAME", last);
        set("FIRSTNAME", first);
        set("MIDDLENAME", middle);
        set("SUFFIX", a.male && a.age >= 18 && chance(0.06) ? QVariant(s(pick(kSuffixes))) : nullValue());
        set("DATETIMEADMITTED", a.admitted);
        set("DATETIMEDISCHARGED", a.discharged.isValid() ? QVariant(a.discharged) : nullValue());

        QString admitting = s(c.admitting), principal = s(c.principal);
        int secondRate = 0;
        if (a.longDiagnosis) {
            // Draws two different comorbidities.
            const int first2 = below(count(kComorbidities));
            // The offset runs from 1 to count - 1, so the second index never equals the first. For
            // example, first2 = 3 and a draw of 0 give (3 + 1 + 0) % 4 = 0.
            const int second2 = (first2 + 1 + below(count(kComorbidities) - 1)) % count(kComorbidities);
            a.comorbidities[0] = first2;
            a.comorbidities[1] = second2;
            const QString more = QStringLiteral("; ") + s(kComorbidities[first2].text) + QStringLiteral("; ")
                                 + s(kComorbidities[second2].text);
            admitting += more;
            principal += more;
            // The first comorbidity's code becomes the second case rate.
            secondRate = m_caseRateIds.value(s(kComorbidities[first2].icd));
        } else if (c.procedure && a.discharged.isValid()) {
            // Otherwise a surgical or obstetric procedure gives the second case rate, but only
            // once the patient is discharged.
            secondRate = m_caseRateIds.value(s(c.procedure));
        }
        set("ADMITINGDIAGNOSIS", admitting.left(255));
        set("PRINCIPALDIAGNOSIS", a.discharged.isValid() ? QVariant(principal.left(255)) : nullValue());
        set("CHIEFCOMPLAINT", s(c.complaint));
        set("ATNDGPHYSNAME", s(kPhysicians[a.physician - 1].name));
        set("NURSE", s(pick(kNurses)));

        // Age and date of birth; newborns were born on the day of admission.
        const QDate birth = newborn ? a.admitted.date() : a.admitted.date().addYears(-a.age).addDays(-below(365));
        set("AGE", QString::number(a.age));
        set("AGEYY", a.age);
        set("DOB", QDateTime(birth, QTime(0, 0)));
        // Under 5 NONE, under 22 STUDENT, 65 and over RETIRED. A woman otherwise is HOUSEWIFE at a
        // 40% chance; everyone else draws from kOccupations.
        QString occupation;
        if (a.age < 5)
            occupation = QStringLiteral("NONE");
        else if (a.age < 22)
            occupation = QStringLiteral("STUDENT");
        else if (a.age >= 65)
            occupation = QStringLiteral("RETIRED");
        else if (!a.male && chance(0.4))
            occupation = QStringLiteral("HOUSEWIFE");
        else
            occupation = s(pick(kOccupations));
        set("OCCUPATION", occupation);
        set("SEX", a.male ? QStringLiteral("MALE") : QStringLiteral("FEMALE"));

        // City, province and ZIP code come from one entry; street and barangay are drawn
        // separately.
        const Place &place = pick(kPlaces);
        set("NOSTREET", chance(0.5) ? QStringLiteral("%1 %2").arg(between(1, 999)).arg(s(pick(kStreets)))
                                    : QStringLiteral("BLK %1 LOT %2").arg(between(1, 40)).arg(between(1, 30)));
        set("BARANGAY", s(pick(kBarangays)));
        set("CITY", s(place.city));
        set("PROVINCE", s(place.province));
        set("ZIPCODE", s(place.zip));
        // 0 while admitted, written as NULL.
        a.disposition = a.discharged.isValid() ? pickDisposition(a) : 0;
        set("DISPOSITIONID", a.disposition ? QVariant(a.disposition) : nullValue());
        // Newborns are never referred from another facility.
        if (!newborn && chance(0.12)) {
            set("NAMEREFHCI", s(pick(kReferringFacilities)));
            set("TRANSREASON", s(pick(kReferralReasons)));
        }
        // Newborns are "NB". Others are 60% "ER", 28% "OPD" (70% of the rest) and 12% "DIR"; the
        // second draw happens only when the first is not ER.
        const QString type = newborn ? QStringLiteral("NB")
                                     : (chance(0.6) ? QStringLiteral("ER") : (chance(0.7) ? QStringLiteral("OPD") : QStringLiteral("DIR")));
        set("ADMISSIONTYPE", type);
        set("CASENO", QStringLiteral("%1-%2").arg(a.admitted.date().year() % 100, 2, 10, QLatin1Char('0'))
                          .arg(a.id, 7, 10, QLatin1Char('0')));
        // 90% of patients get a member number, in the form "07-012345678-3": two digits, nine
        // digits, one digit.
        if (!chance(0.1)) {
            // The patient's own number is drawn the same way for patients under 21 and for 30% of
            // the others; otherwise it equals the member number.
            const QString member = QStringLiteral("%1-%2-%3")
                                       .arg(between(1, 19), 2, 10, QLatin1Char('0'))
                                       .arg(qint64(m_rng.bounded(quint64(1000000000))), 9, 10, QLatin1Char('0'))
                                       .arg(below(10));
            set("PHICIDNO", member);
            set("PHICPATIDNO", a.age < 21 || chance(0.3)
                                   ? QStringLiteral("%1-%2-%3")
                                         .arg(between(1, 19), 2, 10, QLatin1Char('0'))
                                         .arg(qint64(m_rng.bounded(quint64(1000000000))), 9, 10, QLatin1Char('0'))
                                         .arg(below(10))
                                   : member);
        } else if (a.summary == Admission::Posted) {
            // A posted claim always has a PIN (the electronic CF4 cannot go without one); it is
            // derived from the record number so that the rest of the data stays as it was.
            set("PHICIDNO", QStringLiteral("%1-%2-%3")
                                .arg(a.id % 19 + 1, 2, 10, QLatin1Char('0'))
                                .arg(a.id * 7919 % 1000000000, 9, 10, QLatin1Char('0'))
                                .arg(a.id % 10));
        }
        set("PHICCLASSID", m_caseRateIds.value(s(c.icd)));
        set("PHICCLASSID2", secondRate ? QVariant(secondRate) : nullValue());
        set("CANCELLED", yn(a.cancelled));
        // The record's posting columns repeat those of its summary.
        const bool posted = a.summary == Admission::Posted;
        set("CF4POSTED", yn(posted));
        set("CF4POSTEDBY", posted ? QVariant(a.poster) : nullValue());
        set("CF4POSTEDDATETIME", posted ? QVariant(a.postedAt) : nullValue());

        // Room history: admitted through the ER holding area, then one or two rooms.
        std::vector<int> rooms;
        // An ER admission passes through room 1, the ER holding area, first.
        if (type == QStringLiteral("ER"))
            rooms.push_back(1);
        rooms.push_back(pickRoom(c.service));
        if (chance(0.15))
            rooms.push_back(pickRoom(c.service));
        set("ROOMNAME", s(kRooms[rooms.back() - 1].name));
        // The ward is the first room after the ER. It is named in the admitting order, while
        // ROOMNAME holds the last room.
        a.ward = s(kRooms[rooms[type == QStringLiteral("ER") ? 1 : 0] - 1].name);
        // The hospital record goes in before the rows that point at it.
        DEMO_TRY(m_hosp->add(h));
        for (int room : rooms)
            DEMO_TRY(m_room->add({++m_roomRecordId, room, a.id}));

        // Physicians' fee records: the attending, sometimes a co-managing physician or a surgeon.
        DEMO_TRY(m_pf->add({a.physician, s(kPhysicians[a.physician - 1].name), 1, a.id}));
        // A co-managing physician at a 25% chance.
        if (chance(0.25)) {
            // Surgical and other cases take a medical physician; obstetric cases take a pediatric
            // one.
            const int other = pickPhysician(c.service == 'S' ? 'M' : (c.service == 'O' ? 'P' : 'M'));
            // Drawing the attending again gives no second row and no co-management order.
            if (other != a.physician) {
                DEMO_TRY(m_pf->add({other, s(kPhysicians[other - 1].name), 2, a.id}));
                a.coPhysician = other;
            }
        }
        // Surgical cases with a procedure get physician 3 as surgeon, unless that physician is
        // already the attending.
        if (c.procedure && c.service == 'S' && a.physician != 3)
            DEMO_TRY(m_pf->add({3, s(kPhysicians[2].name), 3, a.id}));

        // What the physician's work on the admission amounts to: a posted summary has its course
        // in the ward and its medicine record (generated from the pharmacy's sales and saved); a
        // draft may not have reached those pages yet.
        a.care = m_care.value(s(c.icd));
        const bool heavy = a.id == DemoHeavySalesAdmission || a.id == DemoMediumSalesAdmission;
        if (a.summary != Admission::NoSummary) {
            // The account that writes the summary, the orders and the ICD records.
            a.user = summaryUser(a);
            // Posted summaries always have orders; drafts have them at a 75% chance.
            a.orders = posted || chance(0.75);
            // A stored medicine record needs orders and a discharge, is never made for the heavy
            // admissions, and is made for every posted summary and for 60% of the other drafts.
            a.storedDrugs = !heavy && a.orders && a.discharged.isValid() && (posted || chance(0.6));
        }

        Pharmacy pharmacy;
        // Frequencies may change during the stay unless the medicine record is stored, so that
        // record sees one frequency per item.
        m_frequencyMayChange = !a.storedDrugs;
        // Well babies have no pharmacy sales.
        const bool wellBaby = qstrcmp(c.icd, "Z38.0") == 0;
        // The heavy admissions get their fixed history. Others get ordinary sales at m_salesShare,
        // and posted ones always, since their medicine record is built from those sales.
        if (a.id == DemoHeavySalesAdmission)
            DEMO_TRY(writeHeavySales(a, 5000, 280, 60, pharmacy));
        else if (a.id == DemoMediumSalesAdmission)
            DEMO_TRY(writeHeavySales(a, 2000, 150, 25, pharmacy));
        else if (!wellBaby && (chance(m_salesShare) || posted))
            DEMO_TRY(writeSales(a, pharmacy));

        // Without a summary nothing further is written; the sales above stay.
        if (a.summary == Admission::NoSummary)
            return Result::success();
        DEMO_TRY(writeSummary(a));
        // Orders come after the sales, because the medicines charged become medicine orders.
        if (a.orders)
            DEMO_TRY(writeOrders(a, pharmacy));
        if (a.storedDrugs)
            DEMO_TRY(writeMedicineRecord(a, pharmacy));
        // ICD records for every posted summary and half of the drafts.
        if (posted || chance(0.5))
            DEMO_TRY(writeDiagnoses(a));
        return Result::success();
    }

    // The user who writes the clinical summary: the attending when he or she has an account,
    // else one of the physicians who do.
    int summaryUser(const Admission &a)
    {
        // The first active account linked to the attending.
        for (int i = 0; i < count(kAccounts); ++i)
            if (kAccounts[i].physician == a.physician && !kAccounts[i].cancelled)
                return i + 1;
        // Otherwise one of the physician accounts 2 to 5.
        static const int physicianUsers[] = {2, 3, 4, 5};
        return physicianUsers[below(count(physicianUsers))];
    }

    Result writeSummary(const Admission &a)
    {
        const ClinicalCase &c = *a.clinical;
        const bool posted = a.summary == Admission::Posted;
        QVariantList r = m_cf4->blank();
        auto set = [&](const auto &col, const QVariant &v) { m_cf4->set(r, col, v); };
        const int user = a.user;
        // Created between 1 hour and 1 day after admission, and not after now.
        const QDateTime created = std::min(m_now, minutesAfter(a.admitted, between(60, 1440)));
        // A posted summary was last updated when it was posted; a draft up to two days after
        // creation.
        const QDateTime updated = posted ? a.postedAt : std::min(m_now, minutesAfter(created, between(0, 2 * 1440)));

        set("ID", ++m_summaryId);
        set("HOSPITALRECORDID", double(a.id));
        // Only the duration in the history text; no other column uses it.
        const int days = between(1, 7);
        set("HISTORYOFPRESENTILLNESS",
            QStringLiteral("%1 OF %2 DAY(S) DURATION PRIOR TO ADMISSION. NO CONSULTATION DONE. PERSISTENCE OF SYMPTOMS "
                           "PROMPTED ADMISSION.")
                .arg(s(c.complaint))
                .arg(days));
        // Some drafts carry the deficiencies the electronic CF4's checker shows (chosen by record
        // number, so that no random draw changes): an "N/A" history of present illness, a ticked
        // pain without its site, a child's blood pressure left at "N/A".
        const bool naHistory = !posted && a.id % 7 == 3;
        // Chosen by record number, not by a draw, so the random sequence is the same whether these
        // apply or not.
        const bool painWithoutSite = !posted && a.id % 4 == 1;
        // A child aged 3 to 11 with an even ID in a draft.
        const bool childWithoutBp = !posted && a.age >= 3 && a.age < 12 && a.id % 2 == 0;
        if (naHistory)
            set("HISTORYOFPRESENTILLNESS", QStringLiteral("N/A"));
        // Past medical history and its composed text.
        QString history;
        for (const History &hx : kHistories) {
            // Patients under 30 never have a ticked history box; for older ones each box is ticked
            // at a 15% chance.
            const bool ticked = a.age >= 30 && chance(0.15);
            set(hx.column, yn(ticked));
            if (ticked)
                history += s(hx.text) + QStringLiteral("; ");
        }
        // With no box ticked, "Others" is used for every posted summary and for half of the
        // drafts.
        const bool others = history.isEmpty() && (posted || chance(0.5));
        set("PMH_OTHERS", yn(others));
        if (others) {
            // Posted summaries say it in words; drafts keep the "NONE" that PhilHealth refuses.
            const QString none = posted ? QStringLiteral("NO PERTINENT PAST MEDICAL HISTORY") : QStringLiteral("NONE");
            set("PMH_OTHERSTEXT", none);
            history += none;
        }
        set("PERTINENTMEDHISTORY", history.isEmpty() ? nullValue() : QVariant(history));

        // OB/GYN history for women of child-bearing age.
        const bool ob = !a.male && a.age >= 14 && a.age <= 50;
        set("OBAPPLICABLE", yn(!ob));
        // Women aged 14 to 50 have an OB history; OBAPPLICABLE holds the opposite flag.
        if (ob) {
            // Obstetric cases have at least one pregnancy.
            const int g = c.service == 'O' ? between(1, 5) : between(0, 4);
            // The current pregnancy is not counted in the parity of an obstetric case. For
            // example, G3 gives P2.
            const int p = std::max(0, g - (c.service == 'O' ? 1 : 0));
            set("GRAVIDITY", QString::number(g));
            set("PARITY", QString::number(p));
            set("FULLTERM", QString::number(p));
            set("PREMATURE", QStringLiteral("0"));
            set("ABORTION", QString::number(g - p > 1 ? 1 : 0));
            set("LIVING", QString::number(p));
            // The last menstrual period is 34 to 40 weeks back for obstetric cases and 1 to 4
            // weeks back otherwise.
            const int weeks = c.service == 'O' ? between(34, 40) : between(1, 4);
            set("LMP", QDateTime(a.admitted.date().addDays(-7 * weeks), QTime(0, 0)));
        }

        // Signs and symptoms.
        const QStringList ros = columns(c.ros);
        // Every review-of-systems box is written, "Y" only for the case's own.
        for (const char *col : kRosColumns)
            set(col, yn(ros.contains(s(col))));
        // The draft deficiency leaves pain ticked but its site empty.
        if (c.painSite && !painWithoutSite) {
            set("PAIN_SITE", s(c.painSite));
            set("PAINOTH", s(c.painSite));
        }
        // "Others": what the patient adds in his or her own words; a well baby has no symptom at all.
        QString otherSymptom;
        // An empty review of systems (the well baby) gets a fixed no-symptom text; others add a
        // symptom at a 12% chance.
        if (ros.isEmpty())
            otherSymptom = QStringLiteral("NONE; FOR ROUTINE NEWBORN CARE");
        else if (chance(0.12))
            otherSymptom = s(pick(kOtherSymptoms));
        set("PERTINENT_OTHERS", yn(!otherSymptom.isEmpty()));
        set("PERTINENT_OTHERS_STATE", otherSymptom.isEmpty() ? nullValue() : QVariant(otherSymptom));

        // Physical examination: normal unless the case has a finding in the system. A draft
        // may not have reached these pages yet.
        const bool examined = posted || chance(0.6);
        // Every posted summary has its examination; a draft has one at a 60% chance.
        if (examined) {
            // Findings of the case ticked, the other systems essentially normal; the first
            // abnormal system carries the case's finding in its "Others" text.
            const QStringList findings = columns(c.pe);
            // Only the first abnormal system with an Others column gets the care's note.
            bool noted = false;
            for (const BodySystem &b : kSystems) {
                bool abnormal = false;
                for (const QString &f : columns(b.findings)) {
                    const bool on = findings.contains(f);
                    set(f, yn(on));
                    abnormal = abnormal || on;
                }
                set(b.normal, yn(!abnormal));
                // Needs the system to be abnormal and to have an Others column, and the care to
                // have a note.
                if (abnormal && !noted && b.others && a.care->examNote) {
                    set(b.others, s(a.care->examNote));
                    noted = true;
                }
            }
            // The general survey comes from the care. Cases without a sensorium text are awake and
            // alert.
            const bool altered = a.care->sensorium != nullptr;
            set("GENAWAKE", yn(!altered));
            set("GENALTEREDSENSORIUM", yn(altered));
            set("GENALTEREDSENSORIUMTXT", altered ? QVariant(s(a.care->sensorium)) : nullValue());
            set("SKINDECMO", QStringLiteral("N"));
            set("BPSTATUS", QStringLiteral("W"));
            // Children under 12 get children's ranges for blood pressure, heart rate and
            // respiratory rate.
            const bool child = a.age < 12;
            const int systolic = child ? between(80, 110) : between(100, 180);
            // The adult diastolic stays at least 30 below the systolic and at most 110. For
            // example, a systolic of 100 gives 60 to 70.
            const int diastolic = child ? between(50, 70) : between(60, std::min(110, systolic - 30));
            set("SYSTOLIC", QString::number(systolic));
            set("DIALOTIC", QString::number(diastolic));
            set("SYSTOLICBP", QString::number(systolic));
            set("DIASTOLICBP", QString::number(diastolic));
            // Under three a blood pressure is not required: "N/A" (1/1), as PhilHealth expects.
            if (a.age < 3 || childWithoutBp) {
                set("BPSTATUS", QStringLiteral("N"));
                // All four pressure columns are set to "1".
                for (const char *bp : {"SYSTOLIC", "DIALOTIC", "SYSTOLICBP", "DIASTOLICBP"})
                    set(bp, QStringLiteral("1"));
            }
            set("VITALHR", QString::number(child ? between(90, 150) : between(60, 120)));
            set("VITALRR", QString::number(child ? between(24, 45) : between(16, 28)));
            set("VITALTEMP", QString::number(36.0 + below(35) / 10.0, 'f', 1));
            // Newborns: 46 to 56 cm and 2.5 to 4.0 kg. Children: by age. Adults: by sex.
            double height, weight;
            if (a.age == 0) {
                height = between(46, 56);
                weight = between(25, 40) / 10.0;
            } else if (a.age < 18) {
                // For example, a 5-year-old is 105 to 114 cm and weighs 23 to 28 kg.
                height = 75 + 6 * a.age + below(10);
                weight = 9 + 2.8 * a.age + below(6);
            } else {
                height = a.male ? between(158, 180) : between(148, 168);
                weight = a.male ? between(55, 90) : between(45, 80);
            }
            set("HEIGHT", height);
            set("WEIGHT", weight);
            set("AUTOSATURATION", double(between(92, 99)));
        }

        // Only the well-baby case ticks WB.
        const bool wellBaby = qstrcmp(c.icd, "Z38.0") == 0;
        set("OPD", QStringLiteral("N"));
        set("NB", QStringLiteral("N"));
        set("WB", yn(wellBaby));
        set("KIVID", user);
        set("KIVNAME", s(kAccounts[user - 1].name));
        set("CF4POSTED", yn(posted));
        set("CF4POSTEDBY", posted ? QVariant(a.poster) : nullValue());
        set("CF4POSTEDDATETIME", posted ? QVariant(a.postedAt) : nullValue());
        set("CREATEDBY", user);
        set("CREATEDDATETIME", created);
        set("UPDATEDBY", posted ? a.poster : user);
        set("UPDATEDDATETIME", updated);
        // One CF4 row per admission with a summary.
        return m_cf4->add(r);
    }

    // -- pharmacy ---------------------------------------------------------------------------
    // A pharmacy item picked at random: most are library medicines given in any ward; a child
    // gets liquids, nebules and what is applied, a newborn no medicine from the shelf.
    const Item &pickItem(const Admission &a)
    {
        // A library medicine at a 72% chance, except for newborns (age 0), who always get a
        // supply.
        const bool library = a.age > 0 && chance(0.72);
        // Supplies when not a library pick; the child pool under 12; the ward pool otherwise.
        const std::vector<const Item *> &pool = !library ? m_otherItems : a.age < 12 ? m_childItems : m_wardItems;
        return *pool[size_t(below(int(pool.size())))];
    }

    double pickQty(const Item &item)
    {
        // The unit's name, read back by ID.
        const QString unit = s(kItemUnits[item.unitId - 1]);
        double qty;
        if (unit == QStringLiteral("TABLET") || unit == QStringLiteral("CAPSULE"))
            qty = between(1, 30);
        else if (unit == QStringLiteral("PIECE") || unit == QStringLiteral("PAIR"))
            qty = between(1, 10);
        else
            qty = between(1, 6);
        // 2% of quantities get an extra half unit.
        if (chance(0.02))
            qty += 0.5; // a part of a pack
        return qty;
    }

    // Picks a frequency ID at random.
    int pickFrequency()
    {
        // Active frequencies only; the cancelled one is the last.
        return between(1, count(kFrequencies) - 1);
    }

    struct Line {
        const Item *item;
        double qty;
        double price;
        // The statement account (SOAID). Only 4 counts as the patient's pharmacy account.
        int soa;
    };

    // Writes one sales header and its lines, and collects in `pharmacy` the lines that medicine
    // generation takes.
    Result writeSalesDocument(const Admission &a, const QDateTime &when, int transType, bool cancelled,
                              const std::vector<Line> &lines, Pharmacy &pharmacy)
    {
        const qint64 id = ++m_salesId;
        DEMO_TRY(m_sales->add({id, a.id, when, yn(cancelled), transType}));
        // Only documents that are not cancelled and have transaction type 1 or 2 count.
        const bool taken = !cancelled && (transType == 1 || transType == 2);
        for (const Line &l : lines) {
            const Item &item = *l.item;
            // One of the item's stock rows, drawn per line.
            const qint64 inventory = item.inventoryIds[size_t(below(int(item.inventoryIds.size())))];
            QVariant freqName, freqId;
            int f = 0;
            if (item.medicine) {
                // An item keeps its frequency during a stay, but now and then the order changes
                // (not in a stay whose medicine record is stored: see writeMedicineRecord).
                auto known = m_itemFrequency.constFind(&item);
                // The item's first sale draws a frequency; later sales keep it, except for a 10%
                // chance of change when changes are allowed.
                if (known == m_itemFrequency.constEnd() || (m_frequencyMayChange && chance(0.1))) {
                    f = pickFrequency();
                    m_itemFrequency.insert(&item, f);
                } else {
                    f = *known;
                }
                freqId = f;
                freqName = s(kFrequencies[f - 1]);
            }
            // The line amount, rounded to cents.
            const double amount = money(l.qty * l.price);
            DEMO_TRY(m_salesLine->add(
                {id, inventory, l.qty, l.price, amount, item.description.left(50), freqName, freqId, l.soa}));
            // Lines on another account or with quantity 0 are written but not taken.
            if (taken && l.soa == 4 && l.qty > 0)
                pharmacy.taken.push_back({&item, l.qty, l.price, amount, f});
        }
        return Result::success();
    }

    // Writes one return header and its lines; only the lines that are not cancelled and are on
    // account 4 are collected.
    Result writeReturn(const Admission &a, const QDateTime &when, bool cancelled, const std::vector<Line> &lines,
                       Pharmacy &pharmacy)
    {
        const qint64 id = ++m_returnId;
        DEMO_TRY(m_return->add({id, a.id, when, yn(cancelled)}));
        for (const Line &l : lines) {
            const Item &item = *l.item;
            const double amount = money(l.qty * l.price);
            // Returns go to the item's first stock row.
            DEMO_TRY(m_returnLine->add({id, item.inventoryIds.front(), l.qty, l.price, amount, l.soa}));
            // The frequency is not recorded for returns.
            if (!cancelled && l.soa == 4)
                pharmacy.returned.push_back({&item, l.qty, l.price, amount, 0});
        }
        return Result::success();
    }

    // Admissions still in the ward end at now.
    QDateTime stayEnd(const Admission &a) const { return a.discharged.isValid() ? a.discharged : m_now; }

    // One draw: 55% type 1, 38% type 2, 4% type 3 and 3% type 4.
    int pickTransType()
    {
        const int r = below(100);
        return r < 55 ? 1 : r < 93 ? 2 : r < 97 ? 3 : 4;
    }

    // The case's regimen as dispensed to this patient: every medicine of it but now and then one,
    // the child's form of an oral medicine for a child.
    std::vector<Dose> regimen(const Admission &a)
    {
        // The regimen read by readCare for the case's ICD code.
        std::vector<Dose> out;
        const std::vector<Dose> &all = m_regimens[s(a.clinical->icd)];
        for (size_t k = 0; k < all.size(); ++k) {
            // The first medicine is always given; each later one is left out at a 15% chance.
            if (k > 0 && chance(0.15))
                continue;
            Dose d = all[k];
            // A child gets the child's form where one exists.
            if (a.age < 12) {
                d.medicine = m_childMedicine.value(d.medicine, d.medicine);
            } else {
                // An adult gets the adult form of a child's medicine named in the regimen.
                for (auto it = m_childMedicine.constBegin(); it != m_childMedicine.constEnd(); ++it)
                    if (it.value() == d.medicine)
                        d.medicine = it.key();
            }
            out.push_back(d);
        }
        return out;
    }

    // The case's regimen charged on admission, then a few sales documents of a few lines each,
    // now and then a return.
    Result writeSales(const Admission &a, Pharmacy &pharmacy)
    {
        // Frequencies are kept per stay and start fresh for each admission.
        m_itemFrequency.clear();
        std::vector<Line> first;
        for (const Dose &d : regimen(a)) {
            const std::vector<const Item *> &brands = m_medicineItems[size_t(d.medicine)];
            const Item *item = brands[size_t(below(int(brands.size())))];
            // The regimen's frequency is set first, so the first sale keeps it unless a change is
            // drawn.
            m_itemFrequency.insert(item, d.frequency);
            first.push_back({item, pickQty(*item), item->price, 4});
        }
        // The regimen is charged 20 minutes to 3 hours after admission (not after the stay ends),
        // as a type-1 document on account 4.
        if (!first.empty())
            DEMO_TRY(writeSalesDocument(a, std::min(stayEnd(a), minutesAfter(a.admitted, between(20, 180))), 1, false,
                                        first, pharmacy));

        // One or two more documents without a regimen; zero or one with a regimen.
        const int documents = first.empty() ? between(1, 2) : between(0, 1);
        for (int d = 0; d < documents; ++d) {
            std::vector<Line> lines;
            const int count = between(1, 3);
            for (int l = 0; l < count; ++l) {
                const Item &item = pickItem(a);
                // 3% of lines have quantity 0, 8% are priced 10% higher, and 5% go on accounts 1
                // to 3.
                double qty = chance(0.03) ? 0.0 : pickQty(item);
                const double price = chance(0.08) ? money(item.price * 1.1) : item.price;
                // One draw picks the account number 1, 2 or 3.
                const int soa = chance(0.05) ? between(1, 3) : 4;
                lines.push_back({&item, qty, price, soa});
            }
            // At a random time within the stay.
            const QDateTime when = randomBetween(a.admitted, stayEnd(a));
            const int transType = pickTransType();
            const bool cancelled = chance(0.04);
            DEMO_TRY(writeSalesDocument(a, when, transType, cancelled, lines, pharmacy));
        }
        // Returns take back part of a line, never all of it: every medicine charged keeps a
        // quantity on the record.
        if (!pharmacy.taken.empty() && chance(0.15)) {
            // A return at a 15% chance, of one line already charged.
            const Pharmacy::Line back = pharmacy.taken[size_t(below(int(pharmacy.taken.size())))];
            // Lines under 2 units are not returned.
            if (back.qty >= 2) {
                // Half or a third of the line, rounded down, and at least 1. For example, 7 units
                // with a divisor of 3 give 2.
                const double qty = std::max(1.0, std::floor(back.qty / double(between(2, 3))));
                const int soa = chance(0.1) ? between(1, 3) : 4;
                const QDateTime when = randomBetween(a.admitted, stayEnd(a));
                const bool cancelled = chance(0.05);
                DEMO_TRY(writeReturn(a, when, cancelled, {{back.item, qty, back.price, soa}}, pharmacy));
            }
        }
        return Result::success();
    }

    // A long stay with a very large pharmacy history: `lines` sales lines over `items` items,
    // in documents of ten lines, with every kind of row that generation leaves out, and returns.
    Result writeHeavySales(const Admission &a, int lines, int items, int returns, Pharmacy &pharmacy)
    {
        // Frequencies start fresh for this stay.
        m_itemFrequency.clear();
        std::vector<const Item *> chosen;
        for (const Item &item : m_items)
            chosen.push_back(&item);
        // A Fisher–Yates shuffle driven by m_rng, so the chosen items depend only on the seed.
        for (size_t k = chosen.size(); k > 1; --k) // deterministic shuffle
            std::swap(chosen[k - 1], chosen[size_t(below(int(k)))]);
        // For example, 280 items for the heaviest admission, or all items if fewer exist.
        chosen.resize(std::min(chosen.size(), size_t(items)));

        // Ten lines per document, rounded up: 5000 lines make 500 documents.
        const int documents = (lines + 9) / 10;
        const qint64 stay = a.admitted.secsTo(stayEnd(a)) / 60;
        int written = 0;
        for (int d = 0; d < documents; ++d) {
            std::vector<Line> doc;
            for (int l = 0; l < 10 && written < lines; ++l, ++written) {
                // Every chosen item is sold at least once; later lines repeat them at random.
                const Item &item = *chosen[size_t(written < int(chosen.size()) ? written : below(int(chosen.size())))];
                // Quantities still come from pickQty; the exceptions below are fixed by line
                // number.
                double qty = pickQty(item);
                // Line numbers 17, 106, 195 and so on get quantity 0.
                if (written % 89 == 17)
                    qty = 0;
                // Every fiftieth line from number 7 is priced 10% higher, so those items have two
                // prices.
                const double price = written % 50 == 7 ? money(item.price * 1.1) : item.price;
                // Line numbers 31, 128 and so on go on account 2.
                const int soa = written % 97 == 31 ? 2 : 4;
                doc.push_back({&item, qty, price, soa});
            }
            // Documents 1 to 3 are of the kinds generation leaves out; the rest charge the patient.
            const int transType = d == 2 ? 3 : d == 3 ? 4 : (d % 2 ? 2 : 1);
            // The documents are spread evenly over the stay, the first at admission.
            const QDateTime when = minutesAfter(a.admitted, stay * d / std::max(1, documents));
            // Document 1 is cancelled; documents 2 and 3 have types 3 and 4. These three are the
            // excluded kinds.
            DEMO_TRY(writeSalesDocument(a, when, transType, d == 1, doc, pharmacy));
        }
        // Stops early if nothing was taken.
        for (int r = 0; r < returns && !pharmacy.taken.empty(); ++r) {
            const Pharmacy::Line back = pharmacy.taken[size_t(below(int(pharmacy.taken.size())))];
            // Half of the chosen line, rounded down, at least 1 and at most the line's quantity.
            const double qty = std::max(1.0, std::floor(back.qty / 2));
            const int soa = r == 1 ? 1 : 4;
            const QDateTime when = minutesAfter(a.admitted, stay * (r + 1) / (returns + 1));
            // Return 0 is cancelled and return 1 goes on account 1; neither reaches
            // `pharmacy.returned`.
            DEMO_TRY(writeReturn(a, when, r == 0, {{back.item, std::min(qty, back.qty), back.price, soa}}, pharmacy));
        }
        return Result::success();
    }

    // -- course in the ward -------------------------------------------------------------------
    static QString doctorName(int physician)
    {
        // "NAME, MD" becomes "DR. NAME"; names without ", MD" keep their text.
        QString name = s(kPhysicians[physician - 1].name);
        if (name.endsWith(QStringLiteral(", MD")))
            name.chop(4);
        return QStringLiteral("DR. ") + name;
    }

    static QString shortFrequency(int frequency)
    {
        // Maps a frequency to the ward's abbreviation, e.g. EVERY 12 HOURS to Q12H.
        for (const auto &f : kFrequencyShort)
            if (qstrcmp(f[0], kFrequencies[frequency - 1]) == 0)
                return s(f[1]);
        // Frequencies without an abbreviation keep their full name.
        return s(kFrequencies[frequency - 1]);
    }

    // The order that starts a medicine, as the ward writes it: "CEFTRIAXONE 1G IV Q12H".
    static QString medicineOrder(const Item &item, int frequency)
    {
        // Reads kMedicines through libraryIndex, so only library items may be passed here.
        const Medicine &m = kMedicines[item.libraryIndex];
        // Strengths are upper-cased, e.g. "40mg/mL" becomes "40MG/ML".
        const QString name = s(m.generic ? m.generic : "LAGUNDI LEAF") + QLatin1Char(' ') + s(m.strength).toUpper();
        // With no frequency the text ends in a blank.
        const QString when = frequency > 0 ? shortFrequency(frequency) : QString();
        const QString unit = s(m.itemUnit);
        // Oral paracetamol is always ordered as needed for fever, whatever its frequency.
        if (qstrcmp(m.generic, "PARACETAMOL") == 0 && m.route == Oral)
            return name + (unit == QLatin1String("TABLET") ? QStringLiteral(" 1 TAB") : QStringLiteral(", 5 ML"))
                   + QStringLiteral(" PO Q4H PRN FOR FEVER >= 38.5");
        switch (m.route) {
        case Oral:
            if (unit == QLatin1String("TABLET"))
                return name + QStringLiteral(" 1 TAB PO ") + when;
            if (unit == QLatin1String("CAPSULE"))
                return name + QStringLiteral(" 1 CAP PO ") + when;
            if (unit == QLatin1String("SACHET"))
                return name + QStringLiteral(", 1 SACHET IN 200 ML WATER PO ") + when;
            // Other oral units are liquids, e.g. "AMOXICILLIN 250MG/5ML, 5 ML PO TID".
            return name + QStringLiteral(", 5 ML PO ") + when;
        case Inhal:
            return QStringLiteral("NEBULIZE WITH ") + name + QStringLiteral(", 1 NEB ") + when;
        case Topical:
            return QStringLiteral("APPLY ") + name + QStringLiteral(" TO THE AFFECTED AREA ") + when;
        case Rectal:
            return name + QStringLiteral(" 1 SUPPOSITORY PER RECTUM ") + when;
        default:
            // For example, gentamicin given IM once a day gives "GENTAMICIN 40MG/ML IM OD".
            return name + QLatin1Char(' ') + s(kRouteShort[std::min(m.route, count(kRouteShort)) - 1])
                   + QLatin1Char(' ') + when;
        }
    }

    // An IVF order by patient group; adults draw one of three.
    QString intravenousFluid(const Admission &a)
    {
        if (a.clinical->service == 'N')
            return QStringLiteral("IVF: D10W 250 ML X 24 HOURS");
        if (a.age < 12)
            return QStringLiteral("IVF: D5 0.3 NACL 500 ML X 8 HOURS");
        // Drawn, so this order consumes a random number.
        static const char *const adult[] = {"IVF: PNSS 1L X 8 HOURS", "IVF: PLR 1L X 8 HOURS",
                                            "IVF: D5LR 1L X 12 HOURS"};
        return s(pick(adult));
    }

    // The care's diet, or else the service's default.
    QString diet(const Admission &a) const
    {
        if (a.care->diet)
            return s(a.care->diet);
        switch (a.clinical->service) {
        case 'S':
            return QStringLiteral("NPO TEMPORARILY");
        case 'P':
            return QStringLiteral("DIET FOR AGE");
        case 'N':
            return QStringLiteral("BREASTFEED ON DEMAND");
        default:
            return QStringLiteral("DIET AS TOLERATED");
        }
    }

    // The last orders of a stay, by how it ended.
    QStringList dischargeOrders(const Admission &a, const QStringList &homeMedicines)
    {
        // Chosen by disposition ID; dispositions 1, 5, 6 and 9 take the default.
        switch (a.disposition) {
        case 2:
            return {QStringLiteral("FOR TRANSFER TO A TERTIARY HOSPITAL PER RELATIVES' REQUEST; SECURE REFERRAL LETTER "
                                   "AND CLINICAL ABSTRACT")};
        case 3:
            return {QStringLiteral("PATIENT REQUESTS DISCHARGE AGAINST MEDICAL ADVICE; RISKS EXPLAINED; WAIVER SIGNED")};
        case 4:
            return {QStringLiteral("PATIENT NOT FOUND IN THE ROOM; REPORT AS ABSCONDED")};
        case 7:
            return {QStringLiteral("PATIENT PRONOUNCED DEAD; INFORM THE RELATIVES; SECURE DEATH CERTIFICATE")};
        case 8:
            return {QStringLiteral("MAY GO HOME WITH THE MOTHER"),
                    QStringLiteral("FOLLOW-UP AT THE PEDIATRIC OPD AFTER 1 WEEK; CONTINUE BREASTFEEDING")};
        // A discharge home, with the home medicines and a follow-up with the attending.
        default: {
            QStringList out{QStringLiteral("MAY GO HOME")};
            if (!homeMedicines.isEmpty())
                out << QStringLiteral("HOME MEDS: ") + homeMedicines.join(QStringLiteral("; "));
            out << QStringLiteral("FOLLOW-UP AT OPD AFTER 1 WEEK WITH ") + doctorName(a.physician);
            return out;
        }
        }
    }

    // The admission's doctor's orders: the admitting orders, an order or two each day of the
    // stay, and the orders of its end; for a long course about forty. Dates increase with the ID
    // and stay within the stay. Posted summaries have every active order validated; a draft may
    // have its latest orders still waiting; now and then an order was entered and removed again.
    Result writeOrders(const Admission &a, const Pharmacy &pharmacy)
    {
        // An order's text and day. Day -1 sorts after every day.
        struct Planned {
            QString text;
            int day; // days after admission; -1 for the end of the stay
        };
        std::vector<Planned> plan;
        auto add = [&plan](const QString &text, int day) { plan.push_back({text, day}); };

        // Names the first room after the ER and the attending.
        add(QStringLiteral("ADMIT TO %1 UNDER %2").arg(a.ward, doctorName(a.physician)), 0);
        add(QStringLiteral("SECURE CONSENT FOR ADMISSION AND MANAGEMENT; VITAL SIGNS EVERY 4 HOURS; RECORD INTAKE "
                           "AND OUTPUT EVERY SHIFT; REFER ACCORDINGLY"),
            0);
        add(QStringLiteral("DIET: ") + diet(a), 0);
        // Well babies get no IVF order.
        if (qstrcmp(a.clinical->icd, "Z38.0") != 0)
            add(intravenousFluid(a), 0);
        add(s(a.care->workup), 0);
        // The medicines charged, in the order they were first charged (fluids are the IVF order).
        QList<const Item *> started;
        QStringList home;
        // Walks the taken lines in charging order.
        for (const Pharmacy::Line &l : pharmacy.taken) {
            // At most six distinct library items are considered. IV infusions count toward the
            // six, but the IVF order covers them.
            if (!l.item->library || started.contains(l.item) || started.size() >= 6)
                continue;
            started << l.item;
            const Medicine &m = kMedicines[l.item->libraryIndex];
            // Infusions count as started but get no order of their own.
            if (qstrcmp(m.form, "IV Infusion") == 0)
                continue;
            add(medicineOrder(*l.item, l.frequency), 0);
            // Up to three oral medicines other than paracetamol become home medicines, e.g.
            // "AMOXICILLIN 500MG 1 CAP PO TID X 7 DAYS".
            if (m.route == Oral && home.size() < 3 && qstrcmp(m.generic, "PARACETAMOL") != 0)
                home << medicineOrder(*l.item, l.frequency) + QStringLiteral(" X 7 DAYS");
        }

        const QDateTime end = stayEnd(a);
        // Whole days of the stay. For a stay shorter than a day this is 0, which gives no daily
        // orders.
        const int days = int(a.admitted.daysTo(end));
        // The daily orders of a stay, each once before any comes again.
        std::vector<int> daily(static_cast<size_t>(count(kProgressOrders)));
        // The order texts in a shuffle bag, so each is used once before any repeats.
        for (size_t k = 0; k < daily.size(); ++k)
            daily[k] = int(k);
        // Set to the end, so the first call shuffles.
        size_t next = daily.size();
        // Returns the next progress order, reshuffling when all have been used.
        auto progress = [&]() {
            if (next == daily.size()) {
                for (size_t k = daily.size(); k > 1; --k)
                    std::swap(daily[k - 1], daily[size_t(below(int(k)))]);
                next = 0;
            }
            return s(kProgressOrders[daily[next++]]);
        };
        // On day 1, or on day 0 for a stay shorter than a day.
        if (a.coPhysician)
            add(QStringLiteral("REFER TO %1 FOR CO-MANAGEMENT").arg(doctorName(a.coPhysician)), std::min(1, days));
        // One order on each day between admission and the last day, and a second at a 25% chance.
        for (int d = 1; d < days; ++d) {
            add(progress(), d);
            if (chance(0.25))
                add(progress(), d);
        }
        QStringList last;
        if (a.discharged.isValid())
            last = dischargeOrders(a, home);
        // Pads a long course until the plan and the final orders reach 40, on random days inside
        // the stay.
        if (a.manyOrders) // a long course: the ward's daily orders in full
            while (int(plan.size() + last.size()) < 40)
                add(progress(), std::max(0, days > 1 ? between(1, days - 1) : days));
        for (const QString &text : last)
            add(text, -1);
        // Stable, so orders of the same day keep the order they were planned in, and the final
        // orders come last.
        std::stable_sort(plan.begin(), plan.end(), [](const Planned &x, const Planned &y) {
            return (x.day < 0 ? INT_MAX : x.day) < (y.day < 0 ? INT_MAX : y.day);
        });
        // Now and then an order entered by mistake, removed again before it was validated.
        int removed = -1;
        // At a 12% chance, an extra order that is later cancelled.
        if (chance(0.12)) {
            // Never position 0, so the admitting order stays first.
            removed = between(1, int(plan.size()) - 1);
            // Takes the day of the order it displaces, so the plan stays sorted by day.
            plan.insert(plan.begin() + removed, Planned{s(pick(kProgressOrders)), plan[size_t(removed)].day});
        }

        // Times: the admitting orders within the first hour, each day's on the morning rounds, the
        // last ones before discharge; then made strictly increasing within the stay.
        const int n = int(plan.size());
        // The stay in minutes, at least one minute per order.
        const qint64 span = std::max<qint64>(n, a.admitted.secsTo(end) / 60);
        std::vector<qint64> at(static_cast<size_t>(n));
        int onDay = 0;
        for (int k = 0; k < n; ++k) {
            const int day = plan[size_t(k)].day;
            // The position within the day's group; it resets at each new day.
            onDay = k > 0 && plan[size_t(k - 1)].day == day ? onDay + 1 : 0;
            qint64 t;
            if (day == 0)
                t = 15 + 4 * onDay;
            else if (day > 0)
                t = a.admitted.secsTo(QDateTime(a.admitted.date().addDays(day), QTime(7, 0), QTimeZone::utc())) / 60
                    + 10 * onDay;
            else
                t = span - 90 + 10 * onDay;
            // For example, admitted at 22:30: day-0 orders at 15, 19 and 23 minutes; day 1 at
            // 07:00, i.e. 510 minutes plus 10 per order; end orders from 90 minutes before the
            // stay ends.
            at[size_t(k)] = t;
        }
        for (int k = 0; k < n; ++k) {
            qint64 &t = at[size_t(k)];
            // Leaves k minutes before and n - k - 1 minutes after each order. For example, with n
            // = 5 and span = 100, order 0 lies in 0 to 95 and order 4 in 4 to 99.
            t = std::clamp<qint64>(t, k, span - (n - k)); // room for the orders before and after
            // Makes the times strictly increasing; the clamp above keeps them inside the stay.
            if (k > 0)
                t = std::max(t, at[size_t(k - 1)] + 1);
        }

        // Which orders are still waiting for validation (a draft's latest), entered by phone, or
        // removed again.
        const bool posted = a.summary == Admission::Posted;
        // 40% of drafts leave their last one to three orders unvalidated.
        const int waiting = !posted && chance(0.4) ? between(1, 3) : 0;
        // A posted summary's orders are validated by its posting time at the latest.
        const QDateTime validUntil = posted ? a.postedAt : m_now;
        for (int k = 0; k < n; ++k) {
            const QDateTime ordered = minutesAfter(a.admitted, at[size_t(k)]);
            // Phone orders make up 15%.
            const bool phone = chance(0.15);
            const int creator = phone ? kNurseUser : a.user;
            // Entered up to three minutes after the order time, not after now.
            const QDateTime created = std::min(m_now, minutesAfter(ordered, between(0, 3)));
            // The co-managing physician requests 20% of orders when there is one.
            const int requester = a.coPhysician && chance(0.2) ? a.coPhysician : a.physician;
            // Columns: ID HOSPITALRECNO DOCTORSORDER DATEORDERED ORDERTYPE ORDERREQUESTEDBY VALIDATE
            // ORDERVALIDATEBY ORDERVALIDATEDDATETIME STATUS EXCLUDE CANCELLED CANCELLEDBY CANCELLEDDATETIME
            // CREATEDBY CREATEDDATETIME UPDATEDBY UPDATEDATETIME.
            QVariant type = phone ? QStringLiteral("P") : QStringLiteral("D"), validate = QStringLiteral("Y");
            QVariant validatedBy, validatedAt = ordered, cancelled = QStringLiteral("N"), cancelledBy, cancelledAt;
            QVariant createdBy = creator, updatedBy, updatedAt;
            // Cancelled 5 minutes to 4 hours after entry, by the summary's user.
            if (k == removed) {
                // Entered, not validated, and removed: it stays in the table, out of the list.
                type = QStringLiteral("D");
                validate = QStringLiteral("N");
                createdBy = a.user;
                cancelled = QStringLiteral("Y");
                cancelledBy = a.user;
                cancelledAt = std::min(m_now, minutesAfter(created, between(5, 240)));
            } else if (phone) {
                // A phone order is validated as the nurse enters it.
                validatedBy = creator;
            } else if (k >= n - waiting) {
                validate = QStringLiteral("N");
            } else {
                // Validated in the order's own dialog, or later by editing it.
                validatedBy = a.user;
                // 70% are validated on entry; the rest up to ten hours later, by editing the
                // order.
                if (chance(0.7)) {
                    validatedAt = created;
                } else {
                    // Never before entry and never after validUntil.
                    const QDateTime validated =
                        std::max(created, std::min(validUntil, minutesAfter(created, between(30, 600))));
                    validatedAt = validated;
                    updatedBy = a.user;
                    updatedAt = validated;
                }
            }
            // One row per planned order, with IDs running on across admissions.
            DEMO_TRY(m_order->add({++m_orderId, double(a.id), plan[size_t(k)].text, ordered, type, requester, validate,
                                   validatedBy, validatedAt, QStringLiteral("SAVED"), QStringLiteral("N"), cancelled,
                                   cancelledBy, cancelledAt, createdBy, created, updatedBy, updatedAt}));
        }
        return Result::success();
    }

    // -- medicine record ----------------------------------------------------------------------
    static QString cleanName(QString name)
    {
        // As medicine generation shows a name.
        name.replace(QLatin1Char('&'), QStringLiteral(" AND "));
        // "&" becomes " AND " with its blanks, so "A & B" becomes "A  AND  B".
        name.replace(QLatin1Char('<'), QLatin1Char(' '));
        name.replace(QLatin1Char('"'), QLatin1Char(' '));
        name.replace(QLatin1Char('\''), QLatin1Char(' '));
        return name;
    }

    // Examples: 2.2 gives 2, 2.7 gives 3, 2.5 gives 2 and 3.5 gives 4.
    static double roundQty(double qty)
    {
        // Whole units, halves to the even neighbour, as generation counts them.
        const double down = std::floor(qty);
        const double frac = qty - down;
        if (frac != 0.5)
            return frac > 0.5 ? down + 1 : down;
        // Ties go to the even integer.
        return std::fmod(down, 2.0) == 0.0 ? down : down + 1;
    }

    // The admission's medicine record as "Generate Medicine Record" followed by "Save Medicine
    // Record" stores it: one row per library item the pharmacy charged, with the quantity sold
    // less the quantity returned, the unit cost (the price, or the net amount over the net
    // quantity when the item was sold at two prices), the dosage from the library's strength and
    // form, and the frequency and route of the sales. Items outside the library are not stored;
    // the frequency of an item does not change during such a stay, so that each item's texts
    // are the same whichever of its sales rows generation reads first.
    Result writeMedicineRecord(const Admission &a, const Pharmacy &pharmacy)
    {
        // The sums of one item over the stay, with its first frequency and price.
        struct Total {
            const Item *item;
            int frequency;
            double sold = 0, soldAmount = 0, returned = 0, returnedAmount = 0, firstPrice = 0;
            bool onePrice = true;
        };
        std::vector<Total> totals;
        // Item to its position in totals, in first-charged order.
        QHash<const Item *, size_t> at;
        for (const Pharmacy::Line &l : pharmacy.taken) {
            if (!l.item->library)
                continue;
            auto it = at.constFind(l.item);
            // The first line of an item fixes its frequency and first price.
            if (it == at.constEnd()) {
                it = at.insert(l.item, totals.size());
                totals.push_back({l.item, l.frequency});
                totals.back().firstPrice = l.price;
            }
            Total &t = totals[*it];
            t.sold += l.qty;
            t.soldAmount += l.amount;
            // A price that differs from the first by half a cent or more marks two prices.
            if (std::abs(l.price - t.firstPrice) >= 0.005)
                t.onePrice = false;
        }
        // Returns of items that were never taken are ignored.
        for (const Pharmacy::Line &l : pharmacy.returned) {
            const auto it = at.constFind(l.item);
            if (it == at.constEnd())
                continue;
            totals[*it].returned += l.qty;
            totals[*it].returnedAmount += l.amount;
        }
        auto generic = [](const Total &t) {
            const Medicine &m = kMedicines[t.item->libraryIndex];
            return cleanName(m.generic ? s(m.generic) : s(kNoGenericDescription));
        };
        // Stable, so items of the same generic keep their first-charged order.
        std::stable_sort(totals.begin(), totals.end(),
                         [&generic](const Total &x, const Total &y) { return generic(x) < generic(y); });

        for (const Total &t : totals) {
            // Rounded sold less rounded returned. For example, 10.5 sold and 3 returned give 10 -
            // 3 = 7.
            const double net = roundQty(t.sold) - roundQty(t.returned);
            if (net <= 0)
                continue;
            const Medicine &m = kMedicines[t.item->libraryIndex];
            const double amount = money(t.soldAmount - t.returnedAmount);
            // For example, 10 sold at 5.00 and 5 at 5.50 make an amount of 77.50 over 15 units,
            // giving a cost of 5.17.
            const double cost = t.onePrice ? t.firstPrice : amount / net;
            // "500mg Tablet(s)" for a library medicine. The row without a generic uses the net
            // quantity as calc::generalNumber writes it, followed by its item unit.
            const QString dosage = m.generic ? s(m.strength) + QLatin1Char(' ') + s(m.form) + QStringLiteral("(s)")
                                             : calc::generalNumber(net) + QLatin1Char(' ') + s(m.itemUnit)
                                                   + QStringLiteral("(s)");
            // One HIS_PHICDRUGS row per item with a positive net quantity.
            DEMO_TRY(m_drug->add({++m_drugId, double(a.id), t.item->descriptionId, m_drugCodes.at(t.item->libraryIndex),
                                  m_drugDescriptions.at(t.item->libraryIndex), generic(t), net, dosage, t.frequency,
                                  s(kFrequencies[t.frequency - 1]), m.route, s(kRoutes[m.route - 1]), money(cost),
                                  s(kLibUnits[m.unit - 1]), s(m.strength), s(m.form), s(m.package), s("N")}));
        }
        return Result::success();
    }

    // -- diagnoses ----------------------------------------------------------------------------
    // The admission's ICD records: the case's code and, for a long diagnosis, those of its further
    // diagnoses; now and then a code entered by mistake and removed again.
    Result writeDiagnoses(const Admission &a)
    {
        // The case's code first, then any distinct comorbidity codes.
        QStringList codes{s(a.clinical->icd)};
        // -1 marks an unused slot.
        for (int c : a.comorbidities)
            if (c >= 0 && !codes.contains(s(kComorbidities[c].icd)))
                codes << s(kComorbidities[c].icd);
        const QDateTime created = std::min(m_now, minutesAfter(a.admitted, between(60, 1440)));
        auto write = [&](int icdIndex, bool cancelled) {
            const Icd &icd = kIcdCodes[icdIndex];
            // Spread by the record counter, 0 to 6 minutes after creation, and not after now.
            const QDateTime when = std::min(m_now, minutesAfter(created, m_icdId % 7));
            return m_icd->add({++m_icdId, double(a.id), icdIndex + 1, s(icd.code), s(icd.description), yn(cancelled),
                               a.user, when, cancelled ? QVariant(a.user) : nullValue(),
                               cancelled ? QVariant(std::min(m_now, minutesAfter(when, 10))) : nullValue()});
        };
        // Only active codes are searched. A code that is not found gets no row.
        for (const QString &code : codes)
            for (int i = 0; i < count(kIcdCodes) - kRetiredIcdCodes; ++i)
                if (code == QLatin1String(kIcdCodes[i].code)) {
                    DEMO_TRY(write(i, false));
                    break;
                }
        // At a 5% chance, a random active code entered and cancelled ten minutes later.
        if (chance(0.05))
            DEMO_TRY(write(below(count(kIcdCodes) - kRetiredIcdCodes), true));
        return Result::success();
    }

    Database &m_db;
    // Held by value.
    DemoOptions m_options;
    // The single source of randomness for the whole run.
    QRandomGenerator m_rng;
    QDateTime m_now, m_start;
    // The chance of sales for admissions without a posted summary.
    double m_salesShare = 1.0;

    QStringList m_drugCodes, m_drugDescriptions;
    // Every pharmacy item, library brands first. Items are referenced by pointer, so this must not
    // change after writeInventory.
    std::vector<Item> m_items;
    std::vector<const Item *> m_otherItems; // pharmacy items outside the medicine library
    // Code to HIS_PHICCASELIST ID.
    QHash<QString, int> m_caseRateIds;
    QHash<const Item *, int> m_itemFrequency; // frequency of each item during the current stay

    std::vector<std::vector<const Item *>> m_medicineItems; // the brands of each medicine of kMedicines
    // The child and adult pools of pickItem.
    std::vector<const Item *> m_childItems, m_wardItems;
    // Regimens by the case's ICD code.
    QHash<QString, std::vector<Dose>> m_regimens;           // by the case's ICD code
    // Care entries by ICD code.
    QHash<QString, const CaseCare *> m_care;
    QHash<int, int> m_childMedicine;                         // adult's medicine -> child's
    bool m_frequencyMayChange = true;                        // during the current stay
    // The number of long courses given by the three-day rule.
    int m_manyOrders = 0;

    // One prepared insert per admission table, created in prepareAdmissionInserters.
    std::unique_ptr<Inserter> m_hosp, m_room, m_pf, m_cf4, m_sales, m_salesLine, m_return, m_returnLine, m_order, m_drug,
        m_icd;
    // The last IDs written; each add pre-increments its counter.
    qint64 m_roomRecordId = 0, m_summaryId = 0, m_salesId = 0, m_returnId = 0, m_orderId = 0, m_drugId = 0, m_icdId = 0;
};

} // namespace

// Copies every schema table row by row with its keys. Each table is copied in its own transaction,
// so tables copied before a failure stay committed.
Result copyDatabase(Database &from, Database &to)
{
    if (!from.isOpen() || !to.isOpen())
        return Result::failure(QStringLiteral("The database is not connected."));
    // SQL Server is refused.
    if (to.dialect().kind() == SqlDialect::MsSql)
        return Result::failure(QStringLiteral("Rows with their keys are copied into SQLite or PostgreSQL only."));
    // Copies in the order Schema lists the tables.
    for (const TableDef &t : Schema::tables()) {
        QStringList names;
        for (const ColumnDef &c : t.columns)
            names << c.name;
        const QString list = names.join(QStringLiteral(", "));
        QSqlQuery src(from.handle());
        // Forward-only, so rows are read without being buffered for scrolling back.
        src.setForwardOnly(true);
        if (!src.exec(QStringLiteral("SELECT %1 FROM %2").arg(list, t.name)))
            return from.failure(src.lastError(), t.name + QStringLiteral(": "));
        // One transaction per table.
        Transaction tx(to);
        if (!tx.status())
            return tx.status();
        QSqlQuery ins(to.handle());
        if (!ins.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(t.name, list, QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")))))
            return to.failure(ins.lastError(), t.name + QStringLiteral(": "));
        while (src.next()) {
            for (int c = 0; c < t.columns.size(); ++c) {
                QVariant v = src.value(c);
                // Date-times that arrive as text are parsed before binding.
                if (!v.isNull() && t.columns[c].type == ColType::DateTime && v.typeId() != QMetaType::QDateTime)
                    v = SqlDialect::parseDateTime(v.toString());
                // The target dialect converts each value for its own engine.
                ins.bindValue(c, to.dialect().bindValue(v));
            }
            if (!ins.exec())
                return to.failure(ins.lastError(), t.name + QStringLiteral(": "));
        }
        // Postgres sequences stay where they were when rows are inserted with explicit keys.
        if (to.dialect().kind() == SqlDialect::Postgres) {
            // Keys given with the rows leave the identity where it was: move it past them.
            for (const ColumnDef &c : t.columns) {
                if (!c.identity)
                    continue;
                QSqlQuery seq(to.handle());
                // With is_called false the next value is MAX + 1. For example, a maximum key of
                // 120 makes the next identity 121; an empty table gives 1.
                if (!seq.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                             "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                                  .arg(t.name.toLower(), c.name.toLower())))
                    return to.failure(seq.lastError(), t.name + QStringLiteral(": "));
            }
        }
        // Commits this table before the next one starts.
        const Result done = tx.commit();
        if (!done)
            return done;
    }
    return Result::success();
}

// Gathers the planner's statistics over the demo tables. Without them SQLite guesses at the join
// order of the larger queries and, for the pharmacy's sales items, picks one that is fifty times
// slower; a hospital's server keeps its statistics itself.
static Result gatherStatistics(Database &db)
{
    // Refreshes the query planner's statistics after the bulk load.
    QSqlQuery q(db.handle());
    // SQLite analyzes the whole file in one statement.
    if (db.dialect().kind() == SqlDialect::SQLite) {
        if (!q.exec(QStringLiteral("ANALYZE")))
            return db.failure(q.lastError(), QStringLiteral("ANALYZE: "));
        return Result::success();
    }
    // Servers are analyzed table by table.
    for (const TableDef &t : Schema::tables()) {
        if (!q.exec(QStringLiteral("ANALYZE %1").arg(t.name)))
            return db.failure(q.lastError(), t.name + QStringLiteral(": "));
    }
    return Result::success();
}

// SQLite is filled directly; other engines get a temporary SQLite copy that is then moved over.
Result fillDemoDatabase(Database &db, const DemoOptions &options)
{
    if (!db.isOpen())
        return Result::failure(QStringLiteral("The database is not connected."));
    // Statistics are gathered only after the demo rows are in.
    if (db.dialect().kind() == SqlDialect::SQLite) {
        DemoWriter writer(db, options);
        Result r = writer.run();
        if (r)
            r = gatherStatistics(db);
        return r;
    }
    // A server: the rows are made in a temporary SQLite file and copied over.
    QTemporaryDir dir;
    // The temporary folder and its file are removed when `dir` goes out of scope.
    if (!dir.isValid())
        return Result::failure(QStringLiteral("No temporary folder for the demo data: %1").arg(dir.errorString()));
    // A separately named connection, so it does not clash with the target connection.
    Database made(QStringLiteral("demo-source"));
    Result r = made.openSqlite(dir.filePath(QStringLiteral("demo.sqlite")));
    // The temporary file gets the full schema before it is filled.
    if (r)
        r = made.createSchema();
    if (r) {
        DemoWriter writer(made, options);
        r = writer.run();
    }
    // Copies the rows into the target, keys included.
    if (r)
        r = copyDatabase(made, db);
    // Closed before the temporary folder is removed.
    made.close();
    if (r)
        r = gatherStatistics(db);
    return r;
}

// Creates a new SQLite file, writes the schema and fills it with the demo data.
Result createDemoDatabase(const QString &path, const DemoOptions &options)
{
    // An existing file is refused and never overwritten.
    if (QFile::exists(path))
        return Result::failure(QStringLiteral("%1 exists already; the demo database is only created anew.").arg(path));
    // A link (even to nothing yet) would make SQLite create the file wherever it points.
    if (QFileInfo(path).isSymLink())
        return Result::failure(QStringLiteral("%1 is a symbolic link; the demo database is only created as a plain "
                                              "file.")
                                   .arg(path));
    Result r;
    {
        // Scoped, so the connection is closed and gone before the file is removed.
        Database db(QStringLiteral("demo"));
        r = db.openSqlite(path);
        if (r)
            r = db.createSchema();
        if (r)
            r = fillDemoDatabase(db, options);
        // Closed before any removal.
        db.close();
    }
    // On any failure the partly written file is deleted.
    if (!r)
        QFile::remove(path); // no half-made demo database is left behind
    return r;
}

} // namespace kiv
