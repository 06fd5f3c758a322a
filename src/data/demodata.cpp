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
#include "demodata.h"
#include "database.h"
#include "schema.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kiv {
namespace {

#define DEMO_TRY(expr)                                                                                                 \
    do {                                                                                                               \
        Result demoResult_ = (expr);                                                                                   \
        if (!demoResult_)                                                                                              \
            return demoResult_;                                                                                        \
    } while (0)

template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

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

const char *const kSuffixes[] = {"JR.", "SR.", "II", "III"};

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

const char *const kNurses[] = {
    "RN ANA P. LIM", "RN MARK JOSEPH S. TAN", "RN CHERRY MAE D. BAUTISTA", "RN JOHN REY C. OCAMPO",
    "RN KAREN T. VILLAREAL", "RN LEA MARIE F. DOMINGO", "RN ARJAY B. PASCUAL", "RN JOANNA R. SAMSON",
    "RN MICHAEL L. ESPIRITU", "RN PATRICIA G. NAVARRO",
};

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
    char service;
};

const Room kRooms[] = {
    {"ER HOLDING", '*'},     {"MEDICAL WARD 1", 'M'}, {"MEDICAL WARD 2", 'M'},  {"MEDICAL WARD 3", 'M'},
    {"PEDIA WARD 1", 'P'},   {"PEDIA WARD 2", 'P'},   {"SURGICAL WARD 1", 'S'}, {"SURGICAL WARD 2", 'S'},
    {"OB WARD 1", 'O'},      {"OB WARD 2", 'O'},      {"NURSERY", 'N'},         {"NICU", 'N'},
    {"ICU 1", 'M'},          {"ICU 2", 'M'},          {"ISOLATION 1", 'M'},     {"PRIVATE 201", '*'},
    {"PRIVATE 202", '*'},    {"PRIVATE 203", '*'},    {"PRIVATE 204", '*'},     {"PRIVATE 205", '*'},
    {"SEMI-PRIVATE 301", '*'}, {"SEMI-PRIVATE 302", '*'}, {"SEMI-PRIVATE 303", '*'}, {"SEMI-PRIVATE 304", '*'},
};

const char *const kDispositions[] = {
    "DISCHARGE", "TRANSFERRED", "HAMA", "ABSCONDED", "UNIMPROVED", "IMPROVED", "EXPIRED", "WELL BABY", "OTHERS",
};

// Physicians of HIS_PHYSICIANSLIST (ID = position + 1) with the service they mostly admit to.
struct Physician {
    const char *name;
    char service;
    bool cancelled;
};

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
    int physician;
    bool administrator;
    bool unpost;
    bool pharmacy;
    bool cancelled;
};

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
constexpr int kAdminUser = 1;
// Users who post clinical summaries in the demo (UNPOSTKIV "Y", not cancelled).
const int kPostingUsers[] = {2, 5};

const char *const kFrequencies[] = {
    "ONCE A DAY", "TWICE A DAY", "THREE TIMES A DAY", "FOUR TIMES A DAY", "EVERY 4 HOURS", "EVERY 6 HOURS",
    "EVERY 8 HOURS", "EVERY 12 HOURS", "AT BEDTIME", "AS NEEDED", "STAT", "BEFORE MEALS", "AFTER MEALS",
    "CONTINUOUS INFUSION", "EVERY 3 HOURS (OLD)",
};
constexpr int kCancelledFrequency = 15; // ID of "EVERY 3 HOURS (OLD)"

const char *const kRoutes[] = {
    "ORAL", "INTRAVENOUS", "INTRAMUSCULAR", "SUBCUTANEOUS", "INHALATION", "TOPICAL", "RECTAL", "SUBLINGUAL",
    "OPHTHALMIC", "OTIC", "NASAL", "NASOGASTRIC", "INTRADERMAL", "PER OREM (OLD)",
};
constexpr int kCancelledRoute = 14;
enum RouteId { Oral = 1, Iv = 2, Im = 3, Subq = 4, Inhal = 5, Topical = 6, Rectal = 7, Subling = 8 };

const char *const kItemUnits[] = {
    "TABLET", "CAPSULE", "BOTTLE", "AMPULE", "VIAL", "NEBULE", "SACHET", "SYRINGE", "PIECE", "PACK", "BOX",
    "PAIR", "TUBE", "SET", "ROLL",
};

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
    const char *itemUnit;
    int route;
    double price;
};

const Medicine kMedicines[] = {
    {"PARACETAMOL", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.50},
    {"PARACETAMOL", nullptr, "250mg/5mL", "Syrup", 10, "Bottle of 60mL", "BOTTLE", Oral, 65.00},
    {"PARACETAMOL", nullptr, "150mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 45.00},
    {"AMOXICILLIN", "TRIHYDRATE", "500mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 6.00},
    {"AMOXICILLIN", "TRIHYDRATE", "250mg/5mL", "Powder for Suspension", 10, "Bottle of 60mL", "BOTTLE", Oral, 85.00},
    {"AMOXICILLIN + CLAVULANIC ACID", "POTASSIUM", "625mg", "Tablet", 1, "Blister pack of 7", "TABLET", Oral, 38.00},
    {"CEFUROXIME", "AXETIL", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 35.00},
    {"CEFUROXIME", "SODIUM", "750mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 180.00},
    {"CEFTRIAXONE", "DISODIUM", "1g", "Powder for Injection", 2, "Vial", "VIAL", Iv, 150.00},
    {"AZITHROMYCIN", "DIHYDRATE", "500mg", "Tablet", 1, "Blister pack of 3", "TABLET", Oral, 60.00},
    {"CLARITHROMYCIN", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 55.00},
    {"CIPROFLOXACIN", "HYDROCHLORIDE", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 12.00},
    {"METRONIDAZOLE", nullptr, "500mg/100mL", "Solution for Infusion", 1, "Bottle of 100mL", "BOTTLE", Iv, 95.00},
    {"METRONIDAZOLE", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 4.00},
    {"PIPERACILLIN + TAZOBACTAM", "SODIUM", "4.5g", "Powder for Injection", 2, "Vial", "VIAL", Iv, 950.00},
    {"MEROPENEM", "TRIHYDRATE", "1g", "Powder for Injection", 2, "Vial", "VIAL", Iv, 1800.00},
    {"GENTAMICIN", "SULFATE", "40mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Im, 35.00},
    {"AMPICILLIN", "SODIUM", "500mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 45.00},
    {"SULFAMETHOXAZOLE + TRIMETHOPRIM", nullptr, "800mg/160mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 8.00},
    {"DOXYCYCLINE", "HYCLATE", "100mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 7.00},
    {"BENZYLPENICILLIN", "SODIUM", "5,000,000IU", "Powder for Injection", 5, "Vial", "VIAL", Iv, 150.00},
    {"VANCOMYCIN", "HYDROCHLORIDE", "500mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 650.00},
    {"ISONIAZID + RIFAMPICIN + PYRAZINAMIDE + ETHAMBUTOL", nullptr, "75mg/150mg/400mg/275mg", "Tablet", 1,
     "Blister pack of 28", "TABLET", Oral, 10.00},
    {"OMEPRAZOLE", nullptr, "40mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 10.00},
    {"OMEPRAZOLE", "SODIUM", "40mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 180.00},
    {"PANTOPRAZOLE", "SODIUM SESQUIHYDRATE", "40mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 250.00},
    {"FAMOTIDINE", nullptr, "20mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"METOCLOPRAMIDE", "HYDROCHLORIDE", "5mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 25.00},
    {"ALUMINUM HYDROXIDE & MAGNESIUM HYDROXIDE", nullptr, "225mg/200mg per 5mL", "Suspension", 10, "Bottle of 120mL",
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
    {"FUROSEMIDE", nullptr, "10mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 18.00},
    {"FUROSEMIDE", nullptr, "40mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"SPIRONOLACTONE", nullptr, "25mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 9.00},
    {"ISOSORBIDE", "MONONITRATE", "30mg", "Extended-release Tablet", 1, "Blister pack of 10", "TABLET", Oral, 12.00},
    {"ACETYLSALICYLIC ACID", nullptr, "80mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 1.50},
    {"CLOPIDOGREL", "BISULFATE", "75mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 15.00},
    {"ATORVASTATIN", "CALCIUM", "40mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 14.00},
    {"ENOXAPARIN", "SODIUM", "40mg/0.4mL", "Solution for Injection", 1, "Pre-filled syringe", "SYRINGE", Subq, 450.00},
    {"HEPARIN", "SODIUM", "5,000IU/mL", "Solution for Injection", 5, "Vial of 5mL", "VIAL", Iv, 250.00},
    {"METFORMIN", "HYDROCHLORIDE", "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.00},
    {"GLICLAZIDE", nullptr, "80mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"INSULIN HUMAN REGULAR", nullptr, "100IU/mL", "Solution for Injection", 5, "Vial of 10mL", "VIAL", Subq, 650.00},
    {"INSULIN ISOPHANE HUMAN", nullptr, "100IU/mL", "Suspension for Injection", 5, "Vial of 10mL", "VIAL", Subq, 680.00},
    {"SALBUTAMOL", "SULFATE", "2.5mg/2.5mL", "Solution for Inhalation", 1, "Nebule", "NEBULE", Inhal, 22.00},
    {"IPRATROPIUM + SALBUTAMOL", nullptr, "500mcg/2.5mg", "Solution for Inhalation", 3, "Nebule", "NEBULE", Inhal, 35.00},
    {"BUDESONIDE", nullptr, "500mcg/2mL", "Suspension for Inhalation", 3, "Nebule", "NEBULE", Inhal, 120.00},
    {"HYDROCORTISONE", "SODIUM SUCCINATE", "100mg", "Powder for Injection", 1, "Vial", "VIAL", Iv, 160.00},
    {"DEXAMETHASONE", "SODIUM PHOSPHATE", "4mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 30.00},
    {"PREDNISONE", nullptr, "20mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"MONTELUKAST", "SODIUM", "10mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 25.00},
    {"CETIRIZINE", "DIHYDROCHLORIDE", "10mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 5.00},
    {"DIPHENHYDRAMINE", "HYDROCHLORIDE", "50mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 25.00},
    {"TRAMADOL", "HYDROCHLORIDE", "50mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 40.00},
    {"KETOROLAC", "TROMETAMOL", "30mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 35.00},
    {"CELECOXIB", nullptr, "200mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 20.00},
    {"IBUPROFEN", nullptr, "100mg/5mL", "Suspension", 10, "Bottle of 60mL", "BOTTLE", Oral, 70.00},
    {"MEFENAMIC ACID", nullptr, "500mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 3.00},
    {"MORPHINE", "SULFATE", "10mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 120.00},
    {"DIAZEPAM", nullptr, "5mg/mL", "Solution for Injection", 9, "Ampule of 2mL", "AMPULE", Iv, 55.00},
    {"PHENOBARBITAL", "SODIUM", "130mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 90.00},
    {"LEVETIRACETAM", nullptr, "500mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 30.00},
    {"CITICOLINE", "SODIUM", "250mg/mL", "Solution for Injection", 9, "Ampule of 4mL", "AMPULE", Iv, 180.00},
    {"MANNITOL", nullptr, "20%", "Solution for Infusion", 6, "Bottle of 500mL", "BOTTLE", Iv, 280.00},
    {"OXYTOCIN", nullptr, "10IU/mL", "Solution for Injection", 5, "Ampule of 1mL", "AMPULE", Im, 45.00},
    {"METHYLERGOMETRINE", "MALEATE", "200mcg/mL", "Solution for Injection", 3, "Ampule of 1mL", "AMPULE", Im, 60.00},
    {"MAGNESIUM SULFATE", nullptr, "250mg/mL", "Solution for Injection", 9, "Vial of 20mL", "VIAL", Iv, 70.00},
    {"FERROUS SULFATE + FOLIC ACID", nullptr, "60mg/400mcg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 2.00},
    {"PHYTOMENADIONE", nullptr, "10mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Im, 40.00},
    {"POTASSIUM CHLORIDE", nullptr, "2mEq/mL", "Concentrate for Infusion", 7, "Vial of 20mL", "VIAL", Iv, 85.00},
    {"POTASSIUM CHLORIDE", nullptr, "600mg", "Extended-release Tablet", 1, "Blister pack of 10", "TABLET", Oral, 8.00},
    {"SODIUM BICARBONATE", nullptr, "650mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 3.00},
    {"CALCIUM CARBONATE", nullptr, "1.25g", "Tablet", 2, "Blister pack of 10", "TABLET", Oral, 4.00},
    {"SODIUM CHLORIDE", nullptr, "0.9%", "Solution for Infusion", 6, "Bottle of 1L", "BOTTLE", Iv, 95.00},
    {"LACTATED RINGER'S SOLUTION", nullptr, "1L", "Solution for Infusion", 8, "Bottle of 1L", "BOTTLE", Iv, 110.00},
    {"DEXTROSE 5% IN LACTATED RINGER'S", nullptr, "1L", "Solution for Infusion", 8, "Bottle of 1L", "BOTTLE", Iv, 120.00},
    {"DEXTROSE 5% IN 0.3% SODIUM CHLORIDE", nullptr, "500mL", "Solution for Infusion", 4, "Bottle of 500mL", "BOTTLE",
     Iv, 105.00},
    {"DEXTROSE", nullptr, "50%", "Solution for Injection", 6, "Vial of 50mL", "VIAL", Iv, 80.00},
    {"EPOETIN ALFA", nullptr, "4,000IU/0.4mL", "Solution for Injection", 5, "Pre-filled syringe", "SYRINGE", Subq,
     1200.00},
    {"TRANEXAMIC ACID", nullptr, "100mg/mL", "Solution for Injection", 9, "Ampule of 5mL", "AMPULE", Iv, 75.00},
    {"TAMSULOSIN", "HYDROCHLORIDE", "200mcg", "Capsule", 3, "Blister pack of 10", "CAPSULE", Oral, 18.00},
    {"HYOSCINE", "BUTYLBROMIDE", "20mg/mL", "Solution for Injection", 9, "Ampule of 1mL", "AMPULE", Iv, 45.00},
    {"OSELTAMIVIR", "PHOSPHATE", "75mg", "Capsule", 1, "Blister pack of 10", "CAPSULE", Oral, 95.00},
    {"SILVER SULFADIAZINE", nullptr, "1%", "Cream", 6, "Tube of 20g", "TUBE", Topical, 140.00},
    {"BISACODYL", nullptr, "10mg", "Suppository", 1, "Strip of 5", "PIECE", Rectal, 18.00},
    {"CHLORAMPHENICOL", nullptr, "0.5%", "Eye Drops", 6, "Bottle of 5mL", "BOTTLE", 9, 95.00},
    {nullptr, nullptr, "600mg", "Tablet", 1, "Blister pack of 10", "TABLET", Oral, 4.50}, // no generic
};
// Drug description of the library row without a generic.
const char *const kNoGenericDescription = "LAGUNDI LEAF 600mg TABLET";

const char *const kBrands[] = {"", " (MEDIGEN)", " (PHILCARE)", " (LUZONPHARMA)"};

// Pharmacy items outside the medicine library (INV_DESCRIPTION.MEDICINECODE null).
struct Supply {
    const char *generic;     // INV_GENERIC name
    const char *description; // INV_DESCRIPTION description
    const char *itemUnit;
    int route;               // 0: none
    double price;
    bool medicine;           // dispensed with a frequency
};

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
constexpr int kRetiredIcdCodes = 2;

// Procedure codes (relative value scale) of the case rates beside the ICD codes.
const char *const kProcedureCodes[] = {"59400", "59514", "44950", "47562", "90935", "27236"};

// Clinical pictures the admissions are drawn from.
struct ClinicalCase {
    const char *admitting;
    const char *principal;
    const char *icd;
    const char *complaint;
    char sex;        // 'M', 'F' or 'A'
    int minAge, maxAge;
    char service;    // M, P, S, O or N
    int minStay, maxStay; // days
    int weight;
    const char *ros; // review-of-systems columns ticked, separated by blanks
    const char *pe;  // abnormal findings, separated by blanks
    const char *painSite;
    const char *procedure; // case-rate procedure code, or null
};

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

// Body systems: normal box and the finding columns the cases use.
struct BodySystem {
    const char *normal;
    const char *findings; // separated by blanks
};

const BodySystem kSystems[] = {
    {"GENAWAKE", ""},
    {"HEENTEN", "HEENTICTERIC HEENTPALE HEENDRYMUCUS"},
    {"CHESTEN", "CHESTRALES CHESTWHEEZING"},
    {"CVSEN", ""},
    {"ABDEN", "ABDTENDER ABDUTERINE"},
    {"GUEN", ""},
    {"SKINEN", "SKINEDEMA SKINPOOR SKINPETECHIAE"},
    {"NEUROEN", "NEUROPOORMUSCLE"},
};

// Past medical history boxes and their text, in the order the history text is composed.
struct History {
    const char *column;
    const char *text;
};

const History kHistories[] = {
    {"PMH_ASTHMA", "ASTHMA"},
    {"PMH_DIABETES", "DIABETES"},
    {"PMH_HEARTPROBLEMS", "HEART PROBLEMS"},
    {"PMH_HIGHBLOOD", "HIGH BLOOD PRESSURE"},
    {"PMH_KIDNEYPROBLEMS", "KIDNEY PROBLEMS"},
    {"PMH_OPERATIONS", "OPERATIONS (PREV.)"},
    {"PMH_TUBERCULOSIS", "TUBERCULOSIS"},
};

// ---------------------------------------------------------------------------------------------
// Writing rows
// ---------------------------------------------------------------------------------------------

// One prepared INSERT, reused for every row of a table. Columns are checked against the schema
// when it is prepared, so a missing column is reported by name.
class Inserter {
public:
    Inserter(Database &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
    }

    Result prepare()
    {
        const TableDef *def = Schema::table(m_table);
        if (!def)
            return Result::failure(
                QStringLiteral("The demo data needs the table %1, which the schema does not define.").arg(m_table));
        QStringList missing;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!def->column(m_columns.at(i)))
                missing << m_columns.at(i);
            m_index.insert(m_columns.at(i), i);
        }
        if (!missing.isEmpty())
            return Result::failure(QStringLiteral("The demo data needs the columns %1 of %2, which the schema does not define.")
                                       .arg(missing.join(QStringLiteral(", ")), m_table));
        m_query = QSqlQuery(m_db.handle());
        const QStringList marks(m_columns.size(), QStringLiteral("?"));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_table, m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (!m_query.prepare(sql))
            return Result::failure(QStringLiteral("The demo data could not prepare the rows of %1: %2")
                                       .arg(m_table, Database::errorText(m_query.lastError())));
        return Result::success();
    }

    QVariantList blank() const { return QVariantList(m_columns.size()); }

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

    Result add(const QVariantList &row)
    {
        if (!m_error.isEmpty())
            return Result::failure(m_error);
        if (row.size() != m_columns.size())
            return Result::failure(QStringLiteral("The demo data gave %1 values for the %2 columns of %3.")
                                       .arg(row.size())
                                       .arg(m_columns.size())
                                       .arg(m_table));
        for (int i = 0; i < row.size(); ++i)
            m_query.bindValue(i, m_db.dialect().bindValue(row.at(i)));
        if (!m_query.exec())
            return Result::failure(QStringLiteral("The demo data could not write a row of %1: %2")
                                       .arg(m_table, Database::errorText(m_query.lastError())));
        return Result::success();
    }

private:
    Database &m_db;
    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_index;
    QSqlQuery m_query;
    QString m_error;
};

QStringList columns(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QVariant nullValue()
{
    return QVariant();
}

QString yn(bool value)
{
    return value ? QStringLiteral("Y") : QStringLiteral("N");
}

double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// An inventory item the pharmacy sells.
struct Item {
    qint64 descriptionId = 0;
    std::vector<qint64> inventoryIds;
    QString description;
    double price = 0;
    bool library = false;
    bool medicine = false; // dispensed with a frequency
    int unitId = 0;
};

// What one admission looks like, decided before its rows are written.
struct Admission {
    qint64 id = 0;
    QDateTime admitted;
    QDateTime discharged; // invalid while admitted
    const ClinicalCase *clinical = nullptr;
    bool male = false;
    int age = 0;
    bool cancelled = false;
    bool longDiagnosis = false;
    enum Summary { NoSummary, Draft, Posted } summary = NoSummary;
    QDateTime postedAt;
    int poster = 0;
    int physician = 0; // HIS_PHYSICIANSLIST ID of the attending
};

// A sales line that medicine generation takes, remembered so that returns refer to real sales.
struct Sold {
    const Item *item;
    double qty;
    double price;
};

class DemoWriter {
public:
    DemoWriter(Database &db, const DemoOptions &options) : m_db(db), m_options(options), m_rng(options.seed)
    {
        QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
        m_now = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
        m_start = m_now.addDays(-182);
    }

    Result run()
    {
        if (m_db.dialect().kind() != SqlDialect::SQLite)
            return Result::failure(QStringLiteral("The demo data is written only into the embedded (SQLite) database."));
        if (m_options.scale < 20)
            return Result::failure(QStringLiteral("The demo database needs at least 20 admissions (scale %1 given).")
                                       .arg(m_options.scale));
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
        DEMO_TRY(writeAdmissions());
        return tx.commit();
    }

private:
    // -- random helpers ---------------------------------------------------------------------
    int below(int n) { return n <= 1 ? 0 : int(m_rng.bounded(quint32(n))); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return m_rng.generateDouble() < p; }
    template <typename T, size_t N>
    const T &pick(const T (&list)[N])
    {
        return list[below(int(N))];
    }
    QDateTime minutesAfter(const QDateTime &from, qint64 minutes) const { return from.addSecs(minutes * 60); }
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
        Inserter ins(m_db, QStringLiteral("SYS_COMPANYLIST"),
                     columns("ID NAME CONTACT PHONENO NOTES CANCELLED CREATEDBYID1 CREATEDDATETIME NOSTREET BARANGAY CITY "
                             "PROVINCE ZIPCODE PHIC_REPRESENTATIVE PHIC_POSITION POSIG1NAME POSIG1DESIGNATION POSIG2NAME "
                             "POSIG2DESIGNATION TIN PHICACCREDITATIONNO EADD"));
        DEMO_TRY(ins.prepare());
        return ins.add({1, s("SAN ISIDRO MEDICAL CENTER"), s("MEDICAL RECORDS SECTION"), s("(049) 541-2345"),
                        s("DEMO DATA: SYNTHETIC PATIENTS ONLY"), s("N"), kAdminUser, m_start.addDays(-400),
                        s("NATIONAL HIGHWAY"), s("BALIBAGO"), s("SANTA ROSA"), s("LAGUNA"), s("4026"),
                        s("MA. TERESA L. DIMAGIBA"), s("PHILHEALTH COORDINATOR"), s("RODOLFO C. DE GUZMAN, MD, FPCP"),
                        s("MEDICAL DIRECTOR"), s("ELVIRA M. SANTOS, RN, MAN"), s("CHIEF NURSE"), s("004-123-456-000"),
                        s("H41012345"), s("records@sanisidromc.example.ph")});
    }

    Result writeDispositions()
    {
        Inserter ins(m_db, QStringLiteral("HIS_DISPOSITION"), columns("ID NAME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kDispositions); ++i)
            DEMO_TRY(ins.add({i + 1, s(kDispositions[i])}));
        return Result::success();
    }

    Result writeRooms()
    {
        Inserter ins(m_db, QStringLiteral("HIS_ROOMLIST"), columns("ID NAME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kRooms); ++i)
            DEMO_TRY(ins.add({i + 1, s(kRooms[i].name)}));
        return Result::success();
    }

    Result writePhysicians()
    {
        Inserter ins(m_db, QStringLiteral("HIS_PHYSICIANSLIST"), columns("ID NAME CANCELLED"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kPhysicians); ++i)
            DEMO_TRY(ins.add({i + 1, s(kPhysicians[i].name), yn(kPhysicians[i].cancelled)}));
        return Result::success();
    }

    Result writeUsers()
    {
        Inserter ins(m_db, QStringLiteral("USERADMIN"),
                     columns("ID LOGINNAME LOGINPASSWORD NAME PFID PHARMACYACCESS UNPOSTKIV ADMINISTRATOR CANCELLED "
                             "CREATEDBY CREATEDDATETIME"));
        DEMO_TRY(ins.prepare());
        for (int i = 0; i < count(kAccounts); ++i) {
            const Account &a = kAccounts[i];
            DEMO_TRY(ins.add({i + 1, s(a.login), s(a.password), s(a.name), a.physician, yn(a.pharmacy), yn(a.unpost),
                              yn(a.administrator), yn(a.cancelled), kAdminUser, m_start.addDays(-300 + i)}));
        }
        return Result::success();
    }

    Result writeFrequenciesAndRoutes()
    {
        const QStringList cols = columns("ID NAME CANCELLED CREATEDBY CREATEDDATETIME");
        Inserter freq(m_db, QStringLiteral("INV_FREQUENCY"), cols);
        DEMO_TRY(freq.prepare());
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
        int at = seen.indexOf(text);
        if (at < 0) {
            seen << text;
            at = int(seen.size()) - 1;
        }
        return QStringLiteral("%1%2").arg(prefix).arg(at + 1, 5, 10, QLatin1Char('0'));
    }

    Result writeLibrary()
    {
        QStringList generics, salts, strengths, forms, packages;
        Inserter med(m_db, QStringLiteral("LIB_MEDICINE"),
                     columns("DRUGCODE DRUGDESCRIPTION GENCODE SALTCODE FORMCODE STRENGTHCODE UNITCODE PACKAGECODE "
                             "GENERICNAME ISMANUAL"));
        DEMO_TRY(med.prepare());
        for (int i = 0; i < count(kMedicines); ++i) {
            const Medicine &m = kMedicines[i];
            const QString generic = m.generic ? s(m.generic) : QString();
            const QString gencode = m.generic ? codeFor(generics, QStringLiteral("GEN"), generic) : QString();
            const QString saltcode = m.salt ? codeFor(salts, QStringLiteral("SALT"), s(m.salt)) : QString();
            const QString strengthcode = codeFor(strengths, QStringLiteral("STR"), s(m.strength));
            const QString formcode = codeFor(forms, QStringLiteral("FORM"), s(m.form));
            const QString packagecode = codeFor(packages, QStringLiteral("PAC"), s(m.package));
            QString description = m.generic ? QStringLiteral("%1%2 %3 %4")
                                                  .arg(generic, m.salt ? QStringLiteral(" ") + s(m.salt) : QString(),
                                                       s(m.strength), s(m.form).toUpper())
                                            : s(kNoGenericDescription);
            const QString drugcode = QStringLiteral("%1%2%3")
                                         .arg(QString(m.generic ? generic : description).remove(QLatin1Char(' ')).left(5))
                                         .arg(i + 1, 5, 10, QLatin1Char('0'))
                                         .arg(formcode.right(3));
            m_drugCodes << drugcode;
            m_drugDescriptions << description;
            DEMO_TRY(med.add({drugcode, description, gencode.isEmpty() ? nullValue() : gencode,
                              saltcode.isEmpty() ? nullValue() : saltcode, formcode, strengthcode, m.unit, packagecode,
                              m.generic ? QVariant(generic) : nullValue(), s("N")}));
        }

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

        Inserter unit(m_db, QStringLiteral("LIB_UNIT"), columns("UNITCODE UNITDESCRIPTION"));
        DEMO_TRY(unit.prepare());
        for (int i = 0; i < count(kLibUnits); ++i)
            DEMO_TRY(unit.add({i + 1, s(kLibUnits[i])}));
        return Result::success();
    }

    Result writeInventory()
    {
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
        auto genericId = [&](const QString &name, Result *r) -> int {
            int at = genericNames.indexOf(name);
            if (at < 0) {
                genericNames << name;
                at = int(genericNames.size()) - 1;
                *r = generic.add({at + 1, name.left(60)});
            }
            return at + 1;
        };
        qint64 inventoryId = 0;
        auto addItem = [&](Item item, const QVariant &medicineCode, int genId, const QVariant &route) -> Result {
            item.descriptionId = qint64(m_items.size()) + 1;
            DEMO_TRY(desc.add({item.descriptionId, medicineCode, genId, item.unitId, route, item.description.left(100),
                               item.price, s("N")}));
            // Most items are stocked in the pharmacy only; some also in a ward's stock room.
            const int stocks = chance(0.3) ? 2 : 1;
            for (int k = 0; k < stocks; ++k) {
                item.inventoryIds.push_back(++inventoryId);
                DEMO_TRY(inv.add({inventoryId, item.descriptionId}));
            }
            m_items.push_back(item);
            return Result::success();
        };

        for (int i = 0; i < count(kMedicines); ++i) {
            const Medicine &m = kMedicines[i];
            Result r;
            const int genId = genericId(m.generic ? s(m.generic) : s("LAGUNDI"), &r);
            DEMO_TRY(r);
            const int brands = 1 + below(3);
            for (int b = 0; b < brands; ++b) {
                Item item;
                item.description = m_drugDescriptions.at(i) + s(kBrands[b]);
                item.price = money(m.price * (b == 0 ? 1.0 : 1.0 + 0.15 * b));
                item.library = true;
                item.medicine = true;
                item.unitId = itemUnitId(m.itemUnit);
                DEMO_TRY(addItem(item, m_drugCodes.at(i), genId, m.route));
            }
        }
        for (const Supply &sup : kSupplies) {
            Result r;
            const int genId = genericId(s(sup.generic), &r);
            DEMO_TRY(r);
            Item item;
            item.description = s(sup.description);
            item.price = sup.price;
            item.medicine = sup.medicine;
            item.unitId = itemUnitId(sup.itemUnit);
            DEMO_TRY(addItem(item, nullValue(), genId, sup.route ? QVariant(sup.route) : nullValue()));
        }
        for (const Item &item : m_items)
            (item.library ? m_libraryItems : m_otherItems).push_back(&item);
        return Result::success();
    }

    Result writeCaseRates()
    {
        Inserter ins(m_db, QStringLiteral("HIS_PHICCASELIST"), columns("ID ICDCODE"));
        DEMO_TRY(ins.prepare());
        QStringList codes;
        for (const ClinicalCase &c : kCases)
            if (!codes.contains(s(c.icd)))
                codes << s(c.icd);
        for (const Comorbidity &c : kComorbidities)
            if (!codes.contains(s(c.icd)))
                codes << s(c.icd);
        for (const char *code : kProcedureCodes)
            codes << s(code);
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
        for (int i = 0; i < count(kIcdCodes); ++i)
            DEMO_TRY(ins.add({i + 1, s(kIcdCodes[i].code), s(kIcdCodes[i].description),
                              yn(i >= count(kIcdCodes) - kRetiredIcdCodes)}));
        return Result::success();
    }

    // -- admissions -------------------------------------------------------------------------
    Result prepareAdmissionInserters()
    {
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
        QStringList cf4 = columns(
            "ID HOSPITALRECORDID HISTORYOFPRESENTILLNESS PERTINENTMEDHISTORY PMH_OTHERS PMH_OTHERSTEXT OBAPPLICABLE "
            "GRAVIDITY PARITY FULLTERM PREMATURE ABORTION LIVING LMP PAIN_SITE PAINOTH GENALTEREDSENSORIUM BPSTATUS "
            "SYSTOLIC DIALOTIC SYSTOLICBP DIASTOLICBP VITALHR VITALRR VITALTEMP HEIGHT WEIGHT AUTOSATURATION SKINDECMO "
            "OPD NB WB KIVID KIVNAME CF4POSTED CF4POSTEDBY CF4POSTEDDATETIME CREATEDBY CREATEDDATETIME UPDATEDBY "
            "UPDATEDDATETIME");
        for (const History &h : kHistories)
            cf4 << s(h.column);
        for (const char *c : kRosColumns)
            cf4 << s(c);
        for (const BodySystem &b : kSystems) {
            cf4 << s(b.normal);
            cf4 << columns(b.findings);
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
        for (Inserter *ins : {m_hosp.get(), m_room.get(), m_pf.get(), m_cf4.get(), m_sales.get(), m_salesLine.get(),
                              m_return.get(), m_returnLine.get()})
            DEMO_TRY(ins->prepare());
        return Result::success();
    }

    const ClinicalCase &pickCase()
    {
        int total = 0;
        for (const ClinicalCase &c : kCases)
            total += c.weight;
        int r = below(total);
        for (const ClinicalCase &c : kCases) {
            if (r < c.weight)
                return c;
            r -= c.weight;
        }
        return kCases[0];
    }

    int pickPhysician(char service)
    {
        std::vector<int> candidates;
        for (int i = 0; i < count(kPhysicians); ++i) {
            const char own = kPhysicians[i].service;
            if (!kPhysicians[i].cancelled && (own == service || (service == 'N' && own == 'P')))
                candidates.push_back(i + 1);
        }
        if (candidates.empty())
            return 1;
        return candidates[size_t(below(int(candidates.size())))];
    }

    int pickRoom(char service)
    {
        std::vector<int> candidates;
        for (int i = 1; i < count(kRooms); ++i) // 0 is the ER holding area
            if (kRooms[i].service == service || (kRooms[i].service == '*' && service != 'N'))
                candidates.push_back(i + 1);
        return candidates[size_t(below(int(candidates.size())))];
    }

    int pickDisposition(const Admission &a)
    {
        if (a.clinical->service == 'N' && qstrcmp(a.clinical->icd, "Z38.0") == 0)
            return 8; // WELL BABY
        if (a.id == DemoHeavySalesAdmission || a.id == DemoMediumSalesAdmission)
            return 6;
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
        const int n = m_options.scale;
        // Admission moments over the last six months, oldest first: IDs follow the admission order.
        const qint64 span = m_start.secsTo(m_now) / 60;
        std::vector<qint64> offsets(static_cast<size_t>(n));
        for (qint64 &o : offsets)
            o = qint64(m_rng.bounded(quint64(span)));
        std::sort(offsets.begin(), offsets.end());
        // The newest admissions came in during the last hours, so they are still in the ward.
        for (int k = 0; k < 3; ++k)
            offsets[size_t(n - 1 - k)] = std::max(offsets[size_t(n - 1 - k)], span - 600 + k * 60);
        std::sort(offsets.begin(), offsets.end());

        // Rows of the pharmacy: most admissions have a few sales lines; above 60,000 admissions
        // only a share of them, so that the file stays reasonable.
        m_salesShare = std::min(1.0, 60000.0 / double(n));
        const qint64 longA = qint64(n) * 3 / 4, longB = qint64(n) * 4 / 5;

        for (int i = 0; i < n; ++i) {
            Admission a;
            a.id = i + 1;
            a.admitted = minutesAfter(m_start, offsets[size_t(i)]);
            a.clinical = &pickCase();
            const bool heavy = a.id == DemoHeavySalesAdmission || a.id == DemoMediumSalesAdmission;
            if (heavy)
                a.clinical = &kCases[0];
            a.longDiagnosis = a.id == longA || a.id == longB || (!heavy && chance(0.006));
            if (a.longDiagnosis && a.clinical->service == 'N')
                a.clinical = &kCases[7]; // heart failure: an adult with further diagnoses
            const ClinicalCase &c = *a.clinical;
            a.male = c.sex == 'M' || (c.sex == 'A' && chance(0.5));
            a.age = between(c.minAge, c.maxAge);
            if (a.longDiagnosis)
                a.age = std::max(a.age, 50);

            // Stay: discharged when the stay ends before now, but a few patients stay on.
            const int stayDays = between(c.minStay, c.maxStay);
            int stayMinutes = stayDays * 1440 + between(-300, 300);
            if (heavy)
                stayMinutes = (a.id == DemoHeavySalesAdmission ? 40 : 25) * 1440 + 185;
            if (a.longDiagnosis)
                stayMinutes = std::min(stayMinutes, 6 * 1440);
            const QDateTime end = minutesAfter(a.admitted, std::max(stayMinutes, 360));
            const bool staysOn = !heavy && !a.longDiagnosis && a.admitted.daysTo(m_now) < 45 && chance(0.02);
            if (end <= m_now && !staysOn && a.id < n - 1)
                a.discharged = end;

            a.cancelled = !heavy && !a.longDiagnosis && (a.id == n - 2 || chance(0.01));
            a.physician = pickPhysician(c.service);

            // Clinical summary: posted only after discharge; drafts in both states.
            if (!a.cancelled) {
                if (heavy) {
                    a.summary = Admission::Draft;
                } else if (a.discharged.isValid()) {
                    const int r = below(100);
                    a.summary = (a.id == longA || r < 45) ? Admission::Posted
                                : (a.id == longB || r < 65) ? Admission::Draft
                                                            : Admission::NoSummary;
                } else {
                    a.summary = chance(0.45) ? Admission::Draft : Admission::NoSummary;
                }
            }
            if (a.summary == Admission::Posted) {
                a.poster = kPostingUsers[below(count(kPostingUsers))];
                a.postedAt = std::min(m_now, minutesAfter(a.discharged, between(30, 3 * 1440)));
            }
            DEMO_TRY(writeAdmission(a));
        }
        return Result::success();
    }

    QString lastName(const Admission &a)
    {
        if (a.id == m_options.scale)
            return QStringLiteral("O'BRIEN");
        if (a.id == m_options.scale - 1)
            return QStringLiteral("DELA CRUZ");
        return s(pick(kLastNames));
    }

    Result writeAdmission(const Admission &a)
    {
        const ClinicalCase &c = *a.clinical;
        QVariantList h = m_hosp->blank();
        auto set = [&](const char *col, const QVariant &v) { m_hosp->set(h, s(col), v); };

        const QString last = lastName(a);
        QString middle = s(pick(kLastNames));
        const bool newborn = c.service == 'N';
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
            const int first2 = below(count(kComorbidities));
            const int second2 = (first2 + 1 + below(count(kComorbidities) - 1)) % count(kComorbidities);
            const QString more = QStringLiteral("; ") + s(kComorbidities[first2].text) + QStringLiteral("; ")
                                 + s(kComorbidities[second2].text);
            admitting += more;
            principal += more;
            secondRate = m_caseRateIds.value(s(kComorbidities[first2].icd));
        } else if (c.procedure && a.discharged.isValid()) {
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

        const Place &place = pick(kPlaces);
        set("NOSTREET", chance(0.5) ? QStringLiteral("%1 %2").arg(between(1, 999)).arg(s(pick(kStreets)))
                                    : QStringLiteral("BLK %1 LOT %2").arg(between(1, 40)).arg(between(1, 30)));
        set("BARANGAY", s(pick(kBarangays)));
        set("CITY", s(place.city));
        set("PROVINCE", s(place.province));
        set("ZIPCODE", s(place.zip));
        set("DISPOSITIONID", a.discharged.isValid() ? QVariant(pickDisposition(a)) : nullValue());
        if (!newborn && chance(0.12)) {
            set("NAMEREFHCI", s(pick(kReferringFacilities)));
            set("TRANSREASON", s(pick(kReferralReasons)));
        }
        const QString type = newborn ? QStringLiteral("NB")
                                     : (chance(0.6) ? QStringLiteral("ER") : (chance(0.7) ? QStringLiteral("OPD") : QStringLiteral("DIR")));
        set("ADMISSIONTYPE", type);
        set("CASENO", QStringLiteral("%1-%2").arg(a.admitted.date().year() % 100, 2, 10, QLatin1Char('0'))
                          .arg(a.id, 7, 10, QLatin1Char('0')));
        if (!chance(0.1)) {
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
        }
        set("PHICCLASSID", m_caseRateIds.value(s(c.icd)));
        set("PHICCLASSID2", secondRate ? QVariant(secondRate) : nullValue());
        set("CANCELLED", yn(a.cancelled));
        const bool posted = a.summary == Admission::Posted;
        set("CF4POSTED", yn(posted));
        set("CF4POSTEDBY", posted ? QVariant(a.poster) : nullValue());
        set("CF4POSTEDDATETIME", posted ? QVariant(a.postedAt) : nullValue());

        // Room history: admitted through the ER holding area, then one or two rooms.
        std::vector<int> rooms;
        if (type == QStringLiteral("ER"))
            rooms.push_back(1);
        rooms.push_back(pickRoom(c.service));
        if (chance(0.15))
            rooms.push_back(pickRoom(c.service));
        set("ROOMNAME", s(kRooms[rooms.back() - 1].name));
        DEMO_TRY(m_hosp->add(h));
        for (int room : rooms)
            DEMO_TRY(m_room->add({++m_roomRecordId, room, a.id}));

        // Physicians' fee records: the attending, sometimes a co-managing physician or a surgeon.
        DEMO_TRY(m_pf->add({a.physician, s(kPhysicians[a.physician - 1].name), 1, a.id}));
        if (chance(0.25)) {
            const int other = pickPhysician(c.service == 'S' ? 'M' : (c.service == 'O' ? 'P' : 'M'));
            if (other != a.physician)
                DEMO_TRY(m_pf->add({other, s(kPhysicians[other - 1].name), 2, a.id}));
        }
        if (c.procedure && c.service == 'S' && a.physician != 3)
            DEMO_TRY(m_pf->add({3, s(kPhysicians[2].name), 3, a.id}));

        if (a.summary != Admission::NoSummary)
            DEMO_TRY(writeSummary(a));

        if (a.id == DemoHeavySalesAdmission)
            return writeHeavySales(a, 5000, 280, 60);
        if (a.id == DemoMediumSalesAdmission)
            return writeHeavySales(a, 2000, 150, 25);
        const bool wellBaby = qstrcmp(c.icd, "Z38.0") == 0;
        if (!wellBaby && chance(m_salesShare))
            return writeSales(a);
        return Result::success();
    }

    // The user who writes the clinical summary: the attending when he or she has an account,
    // else one of the physicians who do.
    int summaryUser(const Admission &a)
    {
        for (int i = 0; i < count(kAccounts); ++i)
            if (kAccounts[i].physician == a.physician && !kAccounts[i].cancelled)
                return i + 1;
        static const int physicianUsers[] = {2, 3, 4, 5};
        return physicianUsers[below(count(physicianUsers))];
    }

    Result writeSummary(const Admission &a)
    {
        const ClinicalCase &c = *a.clinical;
        const bool posted = a.summary == Admission::Posted;
        QVariantList r = m_cf4->blank();
        auto set = [&](const QString &col, const QVariant &v) { m_cf4->set(r, col, v); };
        const int user = summaryUser(a);
        const QDateTime created = std::min(m_now, minutesAfter(a.admitted, between(60, 1440)));
        const QDateTime updated = posted ? a.postedAt : std::min(m_now, minutesAfter(created, between(0, 2 * 1440)));

        set(QStringLiteral("ID"), ++m_summaryId);
        set(QStringLiteral("HOSPITALRECORDID"), double(a.id));
        const int days = between(1, 7);
        set(QStringLiteral("HISTORYOFPRESENTILLNESS"),
            QStringLiteral("%1 OF %2 DAY(S) DURATION PRIOR TO ADMISSION. NO CONSULTATION DONE. PERSISTENCE OF SYMPTOMS "
                           "PROMPTED ADMISSION.")
                .arg(s(c.complaint))
                .arg(days));
        // Past medical history and its composed text.
        QString history;
        for (const History &hx : kHistories) {
            const bool ticked = a.age >= 30 && chance(0.15);
            set(s(hx.column), yn(ticked));
            if (ticked)
                history += s(hx.text) + QStringLiteral("; ");
        }
        const bool others = history.isEmpty() && (posted || chance(0.5));
        set(QStringLiteral("PMH_OTHERS"), yn(others));
        if (others) {
            set(QStringLiteral("PMH_OTHERSTEXT"), QStringLiteral("NONE"));
            history += QStringLiteral("NONE");
        }
        set(QStringLiteral("PERTINENTMEDHISTORY"), history.isEmpty() ? nullValue() : QVariant(history));

        // OB/GYN history for women of child-bearing age.
        const bool ob = !a.male && a.age >= 14 && a.age <= 50;
        set(QStringLiteral("OBAPPLICABLE"), yn(!ob));
        if (ob) {
            const int g = c.service == 'O' ? between(1, 5) : between(0, 4);
            const int p = std::max(0, g - (c.service == 'O' ? 1 : 0));
            set(QStringLiteral("GRAVIDITY"), QString::number(g));
            set(QStringLiteral("PARITY"), QString::number(p));
            set(QStringLiteral("FULLTERM"), QString::number(p));
            set(QStringLiteral("PREMATURE"), QStringLiteral("0"));
            set(QStringLiteral("ABORTION"), QString::number(g - p > 1 ? 1 : 0));
            set(QStringLiteral("LIVING"), QString::number(p));
            const int weeks = c.service == 'O' ? between(34, 40) : between(1, 4);
            set(QStringLiteral("LMP"), QDateTime(a.admitted.date().addDays(-7 * weeks), QTime(0, 0)));
        }

        // Signs and symptoms.
        const QStringList ros = columns(c.ros);
        for (const char *col : kRosColumns)
            set(s(col), yn(ros.contains(s(col))));
        if (c.painSite) {
            set(QStringLiteral("PAIN_SITE"), s(c.painSite));
            set(QStringLiteral("PAINOTH"), s(c.painSite));
        }

        // Physical examination: normal unless the case has a finding in the system. A draft
        // may not have reached these pages yet.
        const bool examined = posted || chance(0.6);
        if (examined) {
            const QStringList findings = columns(c.pe);
            for (const BodySystem &b : kSystems) {
                bool abnormal = false;
                for (const QString &f : columns(b.findings)) {
                    const bool on = findings.contains(f);
                    set(f, yn(on));
                    abnormal = abnormal || on;
                }
                set(s(b.normal), yn(!abnormal));
            }
            set(QStringLiteral("GENALTEREDSENSORIUM"), QStringLiteral("N"));
            set(QStringLiteral("SKINDECMO"), QStringLiteral("N"));
            set(QStringLiteral("BPSTATUS"), QStringLiteral("W"));
            const bool child = a.age < 12;
            const int systolic = child ? between(80, 110) : between(100, 180);
            const int diastolic = child ? between(50, 70) : between(60, std::min(110, systolic - 30));
            set(QStringLiteral("SYSTOLIC"), QString::number(systolic));
            set(QStringLiteral("DIALOTIC"), QString::number(diastolic));
            set(QStringLiteral("SYSTOLICBP"), QString::number(systolic));
            set(QStringLiteral("DIASTOLICBP"), QString::number(diastolic));
            set(QStringLiteral("VITALHR"), QString::number(child ? between(90, 150) : between(60, 120)));
            set(QStringLiteral("VITALRR"), QString::number(child ? between(24, 45) : between(16, 28)));
            set(QStringLiteral("VITALTEMP"), QString::number(36.0 + below(35) / 10.0, 'f', 1));
            double height, weight;
            if (a.age == 0) {
                height = between(46, 56);
                weight = between(25, 40) / 10.0;
            } else if (a.age < 18) {
                height = 75 + 6 * a.age + below(10);
                weight = 9 + 2.8 * a.age + below(6);
            } else {
                height = a.male ? between(158, 180) : between(148, 168);
                weight = a.male ? between(55, 90) : between(45, 80);
            }
            set(QStringLiteral("HEIGHT"), height);
            set(QStringLiteral("WEIGHT"), weight);
            set(QStringLiteral("AUTOSATURATION"), double(between(92, 99)));
        }

        const bool wellBaby = qstrcmp(c.icd, "Z38.0") == 0;
        set(QStringLiteral("OPD"), QStringLiteral("N"));
        set(QStringLiteral("NB"), QStringLiteral("N"));
        set(QStringLiteral("WB"), yn(wellBaby));
        set(QStringLiteral("KIVID"), user);
        set(QStringLiteral("KIVNAME"), s(kAccounts[user - 1].name));
        set(QStringLiteral("CF4POSTED"), yn(posted));
        set(QStringLiteral("CF4POSTEDBY"), posted ? QVariant(a.poster) : nullValue());
        set(QStringLiteral("CF4POSTEDDATETIME"), posted ? QVariant(a.postedAt) : nullValue());
        set(QStringLiteral("CREATEDBY"), user);
        set(QStringLiteral("CREATEDDATETIME"), created);
        set(QStringLiteral("UPDATEDBY"), posted ? a.poster : user);
        set(QStringLiteral("UPDATEDDATETIME"), updated);
        return m_cf4->add(r);
    }

    // -- pharmacy ---------------------------------------------------------------------------
    const Item &pickItem()
    {
        const std::vector<const Item *> &pool = chance(0.72) ? m_libraryItems : m_otherItems;
        return *pool[size_t(below(int(pool.size())))];
    }

    double pickQty(const Item &item)
    {
        const QString unit = s(kItemUnits[item.unitId - 1]);
        double qty;
        if (unit == QStringLiteral("TABLET") || unit == QStringLiteral("CAPSULE"))
            qty = between(1, 30);
        else if (unit == QStringLiteral("PIECE") || unit == QStringLiteral("PAIR"))
            qty = between(1, 10);
        else
            qty = between(1, 6);
        if (chance(0.02))
            qty += 0.5; // a part of a pack
        return qty;
    }

    int pickFrequency()
    {
        // Active frequencies only; the cancelled one is the last.
        return between(1, count(kFrequencies) - 1);
    }

    struct Line {
        const Item *item;
        double qty;
        double price;
        int soa;
    };

    Result writeSalesDocument(const Admission &a, const QDateTime &when, int transType, bool cancelled,
                              const std::vector<Line> &lines, std::vector<Sold> *sold)
    {
        const qint64 id = ++m_salesId;
        DEMO_TRY(m_sales->add({id, a.id, when, yn(cancelled), transType}));
        const bool taken = !cancelled && (transType == 1 || transType == 2);
        for (const Line &l : lines) {
            const Item &item = *l.item;
            const qint64 inventory = item.inventoryIds[size_t(below(int(item.inventoryIds.size())))];
            QVariant freqName, freqId;
            if (item.medicine) {
                // An item keeps its frequency during a stay, but now and then the order changes.
                auto known = m_itemFrequency.constFind(&item);
                int f = 0;
                if (known == m_itemFrequency.constEnd() || chance(0.1)) {
                    f = pickFrequency();
                    m_itemFrequency.insert(&item, f);
                } else {
                    f = *known;
                }
                freqId = f;
                freqName = s(kFrequencies[f - 1]);
            }
            DEMO_TRY(m_salesLine->add({id, inventory, l.qty, l.price, money(l.qty * l.price), item.description.left(50),
                                       freqName, freqId, l.soa}));
            if (taken && l.soa == 4 && l.qty > 0)
                sold->push_back({&item, l.qty, l.price});
        }
        return Result::success();
    }

    Result writeReturn(const Admission &a, const QDateTime &when, bool cancelled, const std::vector<Line> &lines)
    {
        const qint64 id = ++m_returnId;
        DEMO_TRY(m_return->add({id, a.id, when, yn(cancelled)}));
        for (const Line &l : lines) {
            const Item &item = *l.item;
            DEMO_TRY(m_returnLine->add({id, item.inventoryIds.front(), l.qty, l.price, money(l.qty * l.price), l.soa}));
        }
        return Result::success();
    }

    QDateTime stayEnd(const Admission &a) const { return a.discharged.isValid() ? a.discharged : m_now; }

    int pickTransType()
    {
        const int r = below(100);
        return r < 55 ? 1 : r < 93 ? 2 : r < 97 ? 3 : 4;
    }

    // A few sales documents of a few lines each, now and then a return.
    Result writeSales(const Admission &a)
    {
        m_itemFrequency.clear();
        std::vector<Sold> sold;
        const int documents = between(1, 3);
        for (int d = 0; d < documents; ++d) {
            std::vector<Line> lines;
            const int count = between(1, 3);
            for (int l = 0; l < count; ++l) {
                const Item &item = pickItem();
                double qty = chance(0.03) ? 0.0 : pickQty(item);
                const double price = chance(0.08) ? money(item.price * 1.1) : item.price;
                const int soa = chance(0.05) ? between(1, 3) : 4;
                lines.push_back({&item, qty, price, soa});
            }
            const QDateTime when = randomBetween(a.admitted, stayEnd(a));
            const int transType = pickTransType();
            const bool cancelled = chance(0.04);
            DEMO_TRY(writeSalesDocument(a, when, transType, cancelled, lines, &sold));
        }
        if (!sold.empty() && chance(0.15)) {
            const Sold &back = sold[size_t(below(int(sold.size())))];
            const double qty = std::max(1.0, std::floor(back.qty / double(between(1, 3))));
            const int soa = chance(0.1) ? between(1, 3) : 4;
            const QDateTime when = randomBetween(a.admitted, stayEnd(a));
            const bool cancelled = chance(0.05);
            DEMO_TRY(writeReturn(a, when, cancelled, {{back.item, std::min(qty, back.qty), back.price, soa}}));
        }
        return Result::success();
    }

    // A long stay with a very large pharmacy history: `lines` sales lines over `items` items,
    // in documents of ten lines, with every kind of row that generation leaves out, and returns.
    Result writeHeavySales(const Admission &a, int lines, int items, int returns)
    {
        m_itemFrequency.clear();
        std::vector<const Item *> chosen;
        for (const Item &item : m_items)
            chosen.push_back(&item);
        for (size_t k = chosen.size(); k > 1; --k) // deterministic shuffle
            std::swap(chosen[k - 1], chosen[size_t(below(int(k)))]);
        chosen.resize(std::min(chosen.size(), size_t(items)));

        std::vector<Sold> sold;
        const int documents = (lines + 9) / 10;
        const qint64 stay = a.admitted.secsTo(stayEnd(a)) / 60;
        int written = 0;
        for (int d = 0; d < documents; ++d) {
            std::vector<Line> doc;
            for (int l = 0; l < 10 && written < lines; ++l, ++written) {
                // Every chosen item is sold at least once; later lines repeat them at random.
                const Item &item = *chosen[size_t(written < int(chosen.size()) ? written : below(int(chosen.size())))];
                double qty = pickQty(item);
                if (written % 89 == 17)
                    qty = 0;
                const double price = written % 50 == 7 ? money(item.price * 1.1) : item.price;
                const int soa = written % 97 == 31 ? 2 : 4;
                doc.push_back({&item, qty, price, soa});
            }
            // Documents 1 to 3 are of the kinds generation leaves out; the rest charge the patient.
            const int transType = d == 2 ? 3 : d == 3 ? 4 : (d % 2 ? 2 : 1);
            const QDateTime when = minutesAfter(a.admitted, stay * d / std::max(1, documents));
            DEMO_TRY(writeSalesDocument(a, when, transType, d == 1, doc, &sold));
        }
        for (int r = 0; r < returns && !sold.empty(); ++r) {
            const Sold &back = sold[size_t(below(int(sold.size())))];
            const double qty = std::max(1.0, std::floor(back.qty / 2));
            const int soa = r == 1 ? 1 : 4;
            const QDateTime when = minutesAfter(a.admitted, stay * (r + 1) / (returns + 1));
            DEMO_TRY(writeReturn(a, when, r == 0, {{back.item, std::min(qty, back.qty), back.price, soa}}));
        }
        return Result::success();
    }

    Database &m_db;
    DemoOptions m_options;
    QRandomGenerator m_rng;
    QDateTime m_now, m_start;
    double m_salesShare = 1.0;

    QStringList m_drugCodes, m_drugDescriptions;
    std::vector<Item> m_items;
    std::vector<const Item *> m_libraryItems, m_otherItems;
    QHash<QString, int> m_caseRateIds;
    QHash<const Item *, int> m_itemFrequency; // frequency of each item during the current stay

    std::unique_ptr<Inserter> m_hosp, m_room, m_pf, m_cf4, m_sales, m_salesLine, m_return, m_returnLine;
    qint64 m_roomRecordId = 0, m_summaryId = 0, m_salesId = 0, m_returnId = 0;
};

} // namespace

Result fillDemoDatabase(Database &db, const DemoOptions &options)
{
    if (!db.isOpen())
        return Result::failure(QStringLiteral("The database is not connected."));
    DemoWriter writer(db, options);
    return writer.run();
}

Result createDemoDatabase(const QString &path, const DemoOptions &options)
{
    if (QFile::exists(path))
        return Result::failure(QStringLiteral("%1 exists already; the demo database is only created anew.").arg(path));
    Result r;
    {
        Database db(QStringLiteral("demo"));
        r = db.openSqlite(path);
        if (r)
            r = db.createSchema();
        if (r)
            r = fillDemoDatabase(db, options);
        db.close();
    }
    if (!r)
        QFile::remove(path); // no half-made demo database is left behind
    return r;
}

} // namespace kiv
