// Users, the hospital's own record, physicians, admissions and the clinical summary record.
//
// Most of these tables belong to the hospital information system; only the columns this program
// reads or writes are declared (plus the few that the data module's field lists name). The
// clinical summary table HIS_PHICCF4 is declared in full, section by section, in the order of the
// form's pages.
#include "schema.h"

#include <initializer_list>

namespace kiv {

using namespace col;

namespace {

// Appends one flag column per name, in the order given and without a description. Names are read
// as Latin-1. Nothing here checks whether the table already has a column of that name, so each
// name passed must be new to the table.
void addFlags(TableDef &t, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        t.columns << flag(QString::fromLatin1(n));
}

// Rights flags of the hospital information system's other modules. This program never reads or
// writes them, but the user queries select every column and the columns must exist.
const char *const kModuleFlags[] = {
    "CHRNG_CASHIER", "CHRNG_SUPERVISOR", "GL_JV", "GL_JVADD", "GL_JVEDIT", "GL_JVDELETE", "GL_BUDGET",
    "GL_BUDGETADD", "GL_BUDGETEDIT", "GL_BUDGETDELETE", "GL_SETUP", "AP_PR", "AP_PRADD", "AP_PREDIT",
    "AP_PRDELETE", "AP_PO", "AP_POADD", "AP_POEDIT", "AP_PODELETE", "AP_RECIEPT", "AP_RECIEPTADD",
    "AP_RECIEPTEDIT", "AP_RECIEPTDELETE", "AP_PAYMENT", "AP_PAYMENTADD", "AP_PAYMENTEDIT", "AP_PAYMENTDELETE",
    "AP_MEMO", "AP_MEMOADD", "AP_MEMOEDIT", "AP_MEMODELETE", "AP_SETUP", "INV_ITEMS", "INV_ITEMSADD",
    "INV_ITEMSEDIT", "INV_ITEMSDELETE", "INV_ST", "INV_STADD", "INV_STEDIT", "INV_STDELETE", "INV_SR",
    "INV_SRADD", "INV_SREDIT", "INV_SRDELETE", "INV_SETUP", "SALES_CHARGING", "SALES_SETUP", "REPORTS_GL",
    "REPORTS_TB", "REPORTS_JV", "INV_ITEMSCOPY", "GL_JVPOST", "AP_PRPOST", "AP_POPOST", "AP_RECIEPTPOST",
    "AP_PAYMENTPOST", "AP_MEMOPOST", "INV_STPOST", "INV_SRPOST", "MAIN_ROOM", "MAIN_ROOMLIST",
    "MAIN_ROOMLISTADD", "MAIN_ROOMLISTEDIT", "MAIN_ROOMLISTDELETE", "MAIN_ROOMACCOMCLASS",
    "MAIN_ROOMACCOMCLASSADD", "MAIN_ROOMACCOMCLASSEDIT", "MAIN_ROOMACCOMCLASSDELETE", "MAIN_ROOMSTATION",
    "MAIN_ROOMSTATIONADD", "MAIN_ROOMSTATIONEDIT", "MAIN_ROOMSTATIONDELETE", "MAIN_COMPLIST", "MAIN_COMPLISTADD",
    "MAIN_COMPLISTEDIT", "MAIN_COMPLISTDELETE", "MAIN_HMOLIST", "MAIN_HMOLISTADD", "MAIN_HMOLISTEDIT",
    "MAIN_HMOLISTDELETE", "MAIN_ICD10", "MAIN_ICD10ADD", "MAIN_ICD10EDIT", "MAIN_ICD10DELETE", "MAIN_PF",
    "MAIN_PFLIST", "MAIN_PFLISTADD", "MAIN_PFLISTEDIT", "MAIN_PFLISTDELETE", "MAIN_PFJOBTITLE",
    "MAIN_PFJOBTITLEADD", "MAIN_PFJOBTITLEEDIT", "MAIN_PFJOBTITLEDELETE", "MAIN_DISCLIST", "MAIN_DISCLISTADD",
    "MAIN_DISCLISTEDIT", "MAIN_DISCLISTDELETE", "MAIN_SERVICE", "MAIN_SERVICEADD", "MAIN_SERVICEEDIT",
    "MAIN_SERVICEDELETE", "MAIN_PHICCLASS", "PATIENT_IPDOPDREC", "PATIENT_IPDOPDRECVIEW",
    "PATIENT_IPDOPDRECSAVE", "PATIENT_IPDOPDRECVOID", "PATIENT_IPDOPDRECROOM", "PATIENT_IPDOPDRECDISC",
    "PATIENT_IPDOPDRECPATBILL", "PATIENT_IPDOPDRECPOST", "PATIENT_PATREG", "PATIENT_PATREGADD",
    "PATIENT_PATREGEDIT", "PATIENT_PATREGDELETE", "PATIENT_PATREGPIC", "PATIENT_PATREGIPD", "PATIENT_PATREGOPD",
    "PATIENT_PATREGMEDICARE", "PATIENT_SETUP", "MAIN_PFMEDFIELD", "MAIN_PFMEDFIELDADD", "MAIN_PFMEDFIELDEDIT",
    "MAIN_PFMEDFIELDDELETE", "MAIN_WALKINREG", "MAIN_WALKINREGADD", "MAIN_WALKINREGEDIT", "MAIN_WALKINREGDELETE",
    "PATIENT_IPDOPDRECPHIC", "PATIENT_IPDOPDRECCOVERSHEET", "MERGEPATID", "AP_CPR", "AP_CPRADD", "AP_CPREDIT",
    "AP_CPRDELETE", "AP_CPRPOST", "INV_INVITEMSADD", "INV_INVITEMSEDIT", "INV_INVITEMSDELETE", "INV_INVITEMS",
    "R_INV", "R_AP", "R_SALES", "R_ACCOUNTING", "R_PUR", "INV_ADJADD", "INV_ADJEDIT", "INV_ADJDELETE",
    "INV_ADJPOST", "INV_ADJ", "MAIN_EMPREGLIST", "MAIN_EMPREGLISTADD", "MAIN_EMPREGLISTEDIT",
    "MAIN_EMPREGLISTDELETE", "MED_TRANSRECORD", "MED_TRANSRECORDADD", "MED_TRANSRECORDEDIT",
    "MED_TRANSRECORDDELETE", "MED_PAYRECORD", "MED_PAYRECORDADD", "MED_PAYRECORDEDIT", "MED_PAYRECORDDELETE",
    "MED_MEDREFUND", "MED_MEDREFUNDADD", "MED_MEDREFUNDEDIT", "MED_MEDREFUNDDELETE", "MED_PHICREMARKS",
    "MED_PHICREMARKSADD", "MED_PHICREMARKSEDIT", "MED_PHICREMARKSDELETE", "REP_MAIN", "REP_MED", "REP_BILLING",
    "REP_INSURANCE", "PC_CR", "PC_CRADD", "PC_CREDIT", "PC_CRDELETE", "PC_CAD", "INS_GROUPREG",
    "INS_GROUPREGADD", "INS_GROUPREGEDIT", "INS_GROUPREGDELETE", "INS_BILLINGPROCESS", "INS_BILLINGPROCESSADD",
    "INS_BILLINGPROCESSEDIT", "INS_BILLINGPROCESSDELETE", "INS_BILLINGPROCESSPOST", "INS_PAYPROCESS",
    "INS_PAYPROCESSADD", "INS_PAYPROCESSEDIT", "INS_PAYPROCESSDELETE", "INS_PAYPROCESSPOST", "INS_GROUPPACK",
    "INS_GROUPPACKADD", "INS_GROUPPACKEDIT", "INS_GROUPPACKDELETE", "INS_WALKINBILL", "INS_WALKINBILLADD",
    "INS_WALKINBILLEDIT", "INS_WALKINBILLDELETE", "INS_WALKINBILLPOST", "INS_IPDOPDBILL", "INS_IPDOPDBILLADD",
    "INS_IPDOPDBILLEDIT", "INS_IPDOPDBILLDELETE", "INS_IPDOPDBILLPOST", "INS_WALKINPAY", "INS_WALKINPAYADD",
    "INS_WALKINPAYEDIT", "INS_WALKINPAYDELETE", "INS_WALKINPAYPOST", "INS_IPDOPDPAY", "INS_IPDOPDPAYADD",
    "INS_IPDOPDPAYEDIT", "INS_IPDOPDPAYDELETE", "INS_IPDOPDPAYPOST", "INS_PFSERVICE", "INS_PFSERVICEADD",
    "INS_PFSERVICEEDIT", "INS_PFSERVICEDELETE", "INS_LOCSETUP", "PAT_ROOMOCCUPANT", "ADMINLOC", "MEDICARE",
    "ALLOWCHARGE", "CHANGELOC", "POSTPATIENTDEMO", "CHRNG_MANAGER", "PROVID", "CREDITLIMIT"
};

// Declares HIS_HOSPITALRECORD. Going by the column descriptions, CF4POSTED, CF4POSTEDBY and
// CF4POSTEDDATETIME here copy the same-named columns of HIS_PHICCF4. Posting or unposting a
// summary has to set both tables to keep them equal.
TableDef hospitalRecord()
{
    TableDef t{"HIS_HOSPITALRECORD", {}, "admissions (hospital records) of the hospital information system; "
                                         "this program writes only the chief complaint and the posting copy"};
    // Assigning the list replaces the empty column list given in the braces above. The text after
    // that list is the table's description.
    t.columns = {
        id(),
        ch("LASTNAME", 30), ch("FIRSTNAME", 30), ch("MIDDLENAME", 30), ch("SUFFIX", 5),
        dt("DATETIMEADMITTED"), dt("DATETIMEDISCHARGED", "null while the patient is admitted"),
        ch("ADMITINGDIAGNOSIS", 255), ch("PRINCIPALDIAGNOSIS", 255),
        ch("CHIEFCOMPLAINT", 255, "edited on the clinical summary form"),
        ch("PERTINENTMEDHISTORY", 255), ch("CLINICHISTORY", 255),
        ch("ATNDGPHYSNAME", 60, "attending physician"), vc("NURSE", 200),
        ch("AGE", 4, "age as text"), i32("AGEYY", "age in years"), dt("DOB", "date of birth"),
        ch("OCCUPATION", 30), ch("SEX", 10, "MALE or FEMALE"),
        ch("NOSTREET", 30), ch("BARANGAY", 30), ch("CITY", 30), ch("PROVINCE", 30), ch("ZIPCODE", 10),
        i32("DISPOSITIONID", "HIS_DISPOSITION.ID"),
        vc("NAMEREFHCI", 100, "referring health care institution"), vc("TRANSREASON", 255, "reason for referral or transfer"),
        ch("ADMISSIONTYPE", 3), ch("CASENO", 10),
        ch("PHICIDNO", 30, "PhilHealth member number"), ch("PHICPATIDNO", 30, "PhilHealth patient number"),
        i32("PHICCLASSID", "HIS_PHICCASELIST.ID, first case rate"), i32("PHICCLASSID2", "HIS_PHICCASELIST.ID, second case rate"),
        ch("ROOMNAME", 30),
        flag("CANCELLED", "N for a valid admission"),
        flag("CF4POSTED", "copy of the clinical summary's posting state"),
        i32("CF4POSTEDBY", "USERADMIN.ID"), dt("CF4POSTEDDATETIME"),
    };
    return t;
}

// The clinical summary (clinical part of the PhilHealth Claim Form 4), one row per admission.
TableDef clinicalSummary()
{
    // The list starts with the key and HOSPITALRECORDID, then grows section by section with <<.
    // Column order therefore follows the form's pages; keep new columns in their section.
    TableDef t{"HIS_PHICCF4", {}, "clinical summary (CF4) of an admission, one row per hospital record"};
    t.columns = {id(), num("HOSPITALRECORDID", "HIS_HOSPITALRECORD.ID")};

    // Reason for admission, past medical history, OB/GYN history.
    t.columns << text("HISTORYOFPRESENTILLNESS")
              << vc("PERTINENTMEDHISTORY", 2000, "composed from the past-medical-history boxes");
    // One flag per past-medical-history box. PMH_OTHERS is paired with the free text
    // PMH_OTHERSTEXT declared next, and PERTINENTMEDHISTORY holds the text composed from all of
    // these boxes.
    addFlags(t, {"PMH_ASTHMA", "PMH_CANCERTUMOR", "PMH_CHRONICCOUGH", "PMH_DIABETES", "PMH_ENDOCRINE",
                 "PMH_EYEPROBLEMS", "PMH_FAINTINGSPELLS", "PMH_FREQHEADACHES", "PMH_HEARTPROBLEMS", "PMH_HERNIA",
                 "PMH_HIGHCHOLES", "PMH_HIGHBLOOD", "PMH_JOINTPAINS", "PMH_KIDNEYPROBLEMS", "PMH_MALARIA",
                 "PMH_MENTALDISORDER", "PMH_NOSETHROAT", "PMH_OPERATIONS", "PMH_OTHERLUND", "PMH_STOMACHPAINS",
                 "PMH_RHEUMATIC", "PMH_SEXUALLYTRANS", "PMH_TUBERCULOSIS", "PMH_TYPHOIDFEVER", "PMH_OTHERS"});
    // OBAPPLICABLE reads the opposite way to its name: Y marks the OB/GYN history as not
    // applicable.
    t.columns << vc("PMH_OTHERSTEXT", 500) << vc("GRAVIDITY", 10) << vc("PARITY", 10) << vc("FULLTERM", 10)
              << vc("PREMATURE", 10) << vc("ABORTION", 10) << vc("LIVING", 10)
              << dt("LMP", "last menstruation period (date only)")
              << flag("OBAPPLICABLE", "Y: the OB/GYN history is not applicable");

    // Pertinent signs and symptoms (review of systems).
    addFlags(t, {"ALTEREDMENTALSENSORIUM", "ABDOMINALCRAMP", "ANOREXIA", "BLEEDINGGUMS", "BODYWEAKNESS",
                 "BLURREDVISION", "CHESTPAIN", "CONSTIPATION", "COUGH", "DIARRHEA", "DIZZINESS", "DYSPNEA", "DYSURIA",
                 "EPISTAXIS", "FEVER", "FREQOFURINATION", "HEADACHE", "DYSPHAGIA", "HEMATEMESIS", "HEMATURIA",
                 "HEMOPTYSIS", "IRRITABILITY", "JAUNDICE", "LOWEREXTREMITYEDEMA", "MYALGIA", "ORTHOPNEA", "PAIN"});
    // PAIN_SITE sits right after the PAIN flag it qualifies; PAINOTH further down holds a copy of
    // it.
    t.columns << vc("PAIN_SITE", 100);
    // The review of systems resumes after PAIN_SITE, so the flags keep the form's order.
    // PERTINENT_OTHERS is paired with PERTINENT_OTHERS_STATE declared next.
    addFlags(t, {"PALPITATIONS", "SEIZURES", "SKINRASHES", "STOOLBLOODY", "SWEATS", "URGENCYOFURINATION",
                 "VOMITING", "WEIGHTLOSS", "PERTINENT_OTHERS"});
    t.columns << vc("PERTINENT_OTHERS_STATE", 100);

    // General survey and vital signs.
    t.columns << flag("GENAWAKE") << flag("GENALTEREDSENSORIUM") << vc("GENALTEREDSENSORIUMTXT", 200)
              << flag("BPSTATUS", "W with BP, N not available, P palpatory")
              << vc("SYSTOLIC", 10) << vc("DIALOTIC", 10, "diastolic")
              << ch("VITALHR", 100) << vc("VITALRR", 100) << vc("VITALTEMP", 100)
              << flt("HEIGHT", "cm") << flt("WEIGHT", "kg") << flt("AUTOSATURATION", "oxygen saturation, %")
              << vc("SYSTOLICBP", 10, "copy of SYSTOLIC") << vc("DIASTOLICBP", 10, "copy of DIALOTIC");

    // Physical examination per body system: "Essentially normal" first, then the findings, then "Others".
    addFlags(t, {"HEENTEN", "HEENTICTERIC", "HEENTPALE", "HEENABNORMALPR", "HEENCERVICALLYMP", "HEENTSUNKENEB",
                 "HEENSUNKENFON", "HEENDRYMUCUS"});
    // Each body system follows the same pattern: an "essentially normal" flag ending in EN, then
    // the finding flags, then one text column for other findings. The six systems after HEEN
    // repeat it.
    t.columns << text("HEENOTH");
    addFlags(t, {"CHESTEN", "CHESTLUMPS", "CHESTRALES", "CHESTASYM", "CHESTDECREASEDBS", "CHESTINTER", "CHESTWHEEZING"});
    t.columns << text("CHESOTHERS");
    addFlags(t, {"CVSEN", "CVSIRREG", "CVSMUFFLED", "CVSDISPLACED", "CVSHEAVES", "CVSMURMUR", "CVSPERI"});
    t.columns << text("CVSOTHERS");
    addFlags(t, {"ABDEN", "ABDMASS", "ABDLYMPANITIC", "ABDRIGIDITY", "ABDTENDER", "ABDUTERINE", "ABDHYPERACTIVE"});
    t.columns << text("ABDOTHERS");
    addFlags(t, {"GUEN", "GUBLOOD", "GUCERVICAL", "GUDISCHARGE"});
    t.columns << text("GUOTHERS");
    addFlags(t, {"SKINEN", "SKINEDEMA", "SKINMUSCLES", "SKINCLUBBING", "SKINCOLD", "SKINPALE", "SKINCYANOSIS",
                 "SKINPETECHIAE", "SKINWEAK", "SKINPOOR"});
    t.columns << text("SKINOTHERS");
    addFlags(t, {"NEUROEN", "NEUROREFLEXES", "NEUROPOORMEMORY", "NEUROGAIT", "NEUROPOSITION", "NEUROPOORMUSCLE",
                 "NEUROSENSATION", "NEUROPOORCOORDINATION"});
    t.columns << text("NEUROOTHERS");
    // Per their descriptions both columns are copies of earlier ones (PAIN_SITE and SKINMUSCLES),
    // just as SYSTOLICBP and DIASTOLICBP copy SYSTOLIC and DIALOTIC. Each pair should carry the
    // same value.
    t.columns << vc("PAINOTH", 100, "copy of PAIN_SITE") << flag("SKINDECMO", "copy of SKINMUSCLES");

    // Drugs and medicines: the no-medicine category.
    t.columns << flag("OPD", "OPD/Hemodialysis") << flag("NB", "newborn package") << flag("WB", "well-baby");

    // Physician on duty, posting and audit.
    t.columns << i32("KIVID", "USERADMIN.ID of the physician on duty") << vc("KIVNAME", 100)
              << flag("CF4POSTED", "Y posted; N or null draft") << i32("CF4POSTEDBY", "USERADMIN.ID")
              << dt("CF4POSTEDDATETIME") << vc("UNPOSTREMARKS", 500)
              << i32("CREATEDBY", "USERADMIN.ID") << dt("CREATEDDATETIME")
              << i32("UPDATEDBY", "USERADMIN.ID") << dt("UPDATEDDATETIME");

    // Record holder: who has the summary open (information only).
    t.columns << i32("RECORDHOLDERID", "USERADMIN.ID; null when nobody holds the record")
              << vc("RECORDHOLDERNAME", 50) << vc("RECORDHOLDERIP", 25, "workstation IPv4 address")
              << dt("RECORDHOLDERTIME");

    // Columns the table carries that this program neither shows nor writes.
    addFlags(t, {"BLOODYSTOOLS", "MUCOIDSTOOLS", "BLACKTARRYSTOOLS", "LOWEREXTREMITYCRAMPS", "CALFLEGPAIN",
                 "CHANGEINBOWELHABITS"});
    // From the block above to the end, the columns are ones this program neither shows nor writes.
    // Some look like ones it does use: OBGYNHISTORY and OBGYN_G beside GRAVIDITY and PARITY,
    // VITALWEIGHT and VITALSATURATION beside WEIGHT and AUTOSATURATION, VITALBP beside SYSTOLIC.
    // The used ones are those declared in the earlier sections.
    t.columns << vc("OTHERS", 200);
    addFlags(t, {"CHILLS", "NAUSEA", "INCSLEEPINGTIME", "INCIRRITABILITY", "DROWSINESS", "NAPEPAIN", "WEAKNESS",
                 "FATIGUE", "LETHARGIC", "SPUTUM", "SYNCOPE", "SHORTNESSOFBREATH", "WHEEZING", "FLANKPAIN",
                 "EPIGASTRICPAIN", "HYPOGASTRIC", "RUQPAIN", "ABDOMINALPAIN", "LOWERBACKPAIN", "ABDOMINALBLOATING",
                 "ABDOMINALDISTENTION"});
    t.columns << vc("OBGYNHISTORY", 255);
    addFlags(t, {"ANEMIA", "BREATHLESSNESS", "COUGHPROD", "LEGCRAMPS", "PHOTOPHOBIA", "STOOLWATERY"});
    t.columns << vc("VITALCR", 100) << vc("VITALBP", 100);
    addFlags(t, {"HEENCOUGHDRY", "CVSTACHY", "CVSBRAD", "CVSTHRILLS", "SKINSWELLING"});
    // The seven OBGYN_ columns share one declaration through this loop; like addFlags, it reads
    // the names as Latin-1.
    for (const char *n : {"OBGYN_G", "OBGYN_P", "OBGYN_1", "OBGYN_2", "OBGYN_3", "OBGYN_4", "OBGYN_LMP"})
        t.columns << vc(QString::fromLatin1(n), 100);
    // NOMEDS is declared here, apart from the OPD, NB and WB no-medicine categories declared
    // earlier.
    t.columns << vc("OBGYN_NA", 1) << flag("NOMEDS") << vc("VITALWEIGHT", 20) << vc("VITALSATURATION", 20);
    return t;
}

TableDef userAdmin()
{
    TableDef t{"USERADMIN", {}, "user accounts, shared with the hospital information system; "
                                "written by sign-in password changes and user administration"};
    // PFID links a user to HIS_PHYSICIANSLIST, and its description gives both 0 and null as "not a
    // physician". Readers have to treat both values as absent.
    t.columns = {
        id(),
        ch("LOGINNAME", 10, "sign-in name"), ch("LOGINPASSWORD", 10), ch("NAME", 60, "display name"),
        i32("PFID", "HIS_PHYSICIANSLIST.ID; 0 or null when not a physician"),
        flag("PHARMACYACCESS"), flag("UNPOSTKIV", "may post and unpost clinical summaries"),
        flag("ADMINISTRATOR", "may administer users"), flag("CANCELLED", "N for an active account"),
        i32("CREATEDBY"), dt("CREATEDDATETIME"), i32("UPDATEDBY"), dt("UPDATEDDATETIME"),
        i32("CANCELLEDBY"), dt("CANCELLEDDATETIME"), i32("LOCATIONID"), flag("LOGIN"), vc("LOGINIP", 30),
        vc("GENDER", 10), vc("MOBILENO", 50), vc("NURSELICENSENO", 50), i32("USERCODE"), blob("ESIGNATURE"),
        flag("KIV"),
    };
    // The module flags come after the fixed columns, in kModuleFlags' order, each with no
    // description.
    for (const char *n : kModuleFlags)
        t.columns << flag(QString::fromLatin1(n));
    return t;
}

TableDef userAdminDetail()
{
    TableDef t{"USERADMINDETAIL", {}, "per-user menu rights of the hospital information system (not used here)"};
    // Rows point to their user through HEADERID.
    t.columns = {i32("HEADERID", "USERADMIN.ID"), ch("GROUPMENU", 100), ch("MENUITEM", 100)};
    addFlags(t, {"ADDFUNCTION", "UPDATEFUNCTION", "DELETEFUNCTION", "POSTFUNCTION", "SHOWFUNCTION"});
    // Unlike the other definitions that use id(), this one declares it last, after SORTORDER.
    t.columns << ch("APPLICATION", 20) << i32("SORTORDER") << id();
    return t;
}

TableDef companyList()
{
    TableDef t{"SYS_COMPANYLIST", {}, "the hospital's own record; the program uses the row with ID 1 "
                                      "and reads the server clock over this table"};
    t.columns = {
        id(), ch("NAME", 50, "hospital name"), ch("CONTACT", 50), ch("PHONENO", 50), ch("NOTES", 255),
        flag("CANCELLED"), i32("CREATEDBYID1"), i32("UPDATEDBYID"), i32("CANCELLEDBYID"),
        dt("CREATEDDATETIME"), dt("UPDATEDDATETIME"), dt("CANCELLEDDATETIME"),
        i32("GL_ACCTID"), i32("GL_SUBACCTID"), i32("IT_GL_ACCTID"), i32("IT_GL_SUBACCTID"),
        ch("NOSTREET", 30), ch("BARANGAY", 30), ch("CITY", 30), ch("PROVINCE", 30), ch("ZIPCODE", 10),
        ch("PHIC_REPRESENTATIVE", 70), ch("PHIC_POSITION", 30), i32("SIGYAXISVAL"),
    };
    // Two separate loops: all five POSIGnNAME columns come first, then all five POSIGnDESIGNATION
    // columns. With i = 3, the first loop adds POSIG3NAME and the second adds POSIG3DESIGNATION.
    for (int i = 1; i <= 5; ++i)
        t.columns << vc(QStringLiteral("POSIG%1NAME").arg(i), 100);
    for (int i = 1; i <= 5; ++i)
        t.columns << vc(QStringLiteral("POSIG%1DESIGNATION").arg(i), 100);
    t.columns << blob("LOGO") << vc("VERSIONNO", 8) << vc("CASHIERVERSION", 8) << vc("HASVERSION", 8)
              << vc("HISVERSION", 8) << vc("TIN", 50)
              << vc("PHICACCREDITATIONNO", 50, "PhilHealth accreditation number, printed on the forms")
              << vc("EADD", 50, "e-mail address, on the referral documents");
    return t;
}

} // namespace

// Returns the core tables in a fixed order: user tables, the hospital's record, physicians and
// their fee records, admissions, the look-up tables, room history, and finally the clinical
// summary. buildTableDefs appends the document tables after these.
QList<TableDef> coreTableDefs()
{
    QList<TableDef> t;
    t << userAdmin() << userAdminDetail() << companyList();
    // Tables the program only looks up are declared inline, with just the columns it reads.
    t << TableDef{"HIS_PHYSICIANSLIST",
                  {id(), ch("NAME", 60), flag("CANCELLED")},
                  "physicians of the hospital"};
    t << TableDef{"HIS_PFRECORD",
                  {id(), i32("PHYSICIANSLISTID", "HIS_PHYSICIANSLIST.ID"), ch("DRNAME", 60), i32("JOBTITLEID"),
                   i64("HOSPITALRECORDID", "HIS_HOSPITALRECORD.ID")},
                  "physicians' fee records: the physicians of each admission"};
    t << hospitalRecord();
    // These three look-up tables declare their key through i32("ID") rather than id().
    t << TableDef{"HIS_DISPOSITION", {i32("ID"), ch("NAME", 20, "IMPROVED, DISCHARGE, HAMA, EXPIRED, ...")},
                  "dispositions of discharged patients"};
    t << TableDef{"HIS_PHICCASELIST", {i32("ID"), ch("ICDCODE", 30)}, "PhilHealth case rates"};
    t << TableDef{"HIS_ROOMLIST", {i32("ID"), ch("NAME", 30, "room name")}, "rooms of the hospital"};
    t << TableDef{"HIS_ROOMRECORD",
                  {id(), i32("ROOMLISTID", "HIS_ROOMLIST.ID"), i64("HOSPITALRECORDID", "HIS_HOSPITALRECORD.ID")},
                  "room history of each admission; the highest ID is the latest room"};
    t << clinicalSummary();
    return t;
}

// Indexes for the look-ups that run on every list refresh, sign-in and record opening.
QList<QPair<QString, QString>> coreIndexDefs()
{
    // Each pair is a table and one of its columns, and every one is declared in coreTableDefs.
    // buildIndexDefs appends the document indexes after these.
    return {
        {"HIS_HOSPITALRECORD", "DATETIMEADMITTED"},
        {"HIS_HOSPITALRECORD", "DATETIMEDISCHARGED"},
        {"HIS_PHICCF4", "HOSPITALRECORDID"},
        {"HIS_ROOMRECORD", "HOSPITALRECORDID"},
        {"HIS_PFRECORD", "HOSPITALRECORDID"},
        {"HIS_PFRECORD", "PHYSICIANSLISTID"},
        {"USERADMIN", "LOGINNAME"},
    };
}

} // namespace kiv
