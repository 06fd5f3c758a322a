// Companion documents, doctor's orders, the drugs record, pharmacy and the medicine library.
//
// The companion documents, orders and the drugs record are written by this program. The pharmacy,
// inventory and library tables belong to the hospital information system; they are listed with the
// columns this program reads (and, for the library, frequency and route lists, the ones it appends).
#include "schema.h"

#include <functional>

namespace kiv {

using namespace col;

namespace {

using Builder = std::function<ColumnDef(const QString &)>;

// Numbered columns: NAME1 to NAME5, DOV_2 to DOV_12 and the like.
QList<ColumnDef> series(const QString &prefix, int from, int to, const Builder &make)
{
    // Builds one column per number from from to to, with both ends included and numbers not
    // padded: series("DOV_", 2, 12, dtb) gives DOV_2 through DOV_12, eleven columns in ascending
    // order. When from is greater than to the loop never runs and the list is empty.
    QList<ColumnDef> out;
    for (int i = from; i <= to; ++i)
        out << make(prefix + QString::number(i));
    return out;
}

// Lettered columns: OB_A to OB_I and the like.
QList<ColumnDef> lettered(const QString &prefix, char from, char to, const Builder &make)
{
    // Works like series but steps through character codes, with both ends included:
    // lettered("OB_", 'A', 'I', flagb) gives the nine columns OB_A to OB_I, and 'A' to 'K' gives
    // eleven.
    QList<ColumnDef> out;
    for (char c = from; c <= to; ++c)
        out << make(prefix + QLatin1Char(c));
    return out;
}

// The same builder over a list of names.
QList<ColumnDef> each(const QStringList &names, const Builder &make)
{
    // Adds one column per entry and keeps the order of the names. A name listed twice yields two
    // columns of that name, and an empty list adds nothing.
    QList<ColumnDef> out;
    for (const QString &n : names)
        out << make(n);
    return out;
}

// Captures the width by value and returns a builder that needs only the name, so one width is
// shared by every column of a series or list; vcb(20) gives G1 to G5 all the same width.
Builder vcb(int width) { return [width](const QString &n) { return vc(n, width); }; }
Builder chb(int width) { return [width](const QString &n) { return ch(n, width); }; }
// These builders are for column kinds that take no width. With nothing to bind they are plain
// objects rather than factories, and they are passed straight to series, lettered and each.
const Builder flagb = [](const QString &n) { return flag(n); };
const Builder i32b = [](const QString &n) { return i32(n); };
const Builder dtb = [](const QString &n) { return dt(n); };
const Builder textb = [](const QString &n) { return text(n); };
const Builder fltb = [](const QString &n) { return flt(n); };

QStringList words(const char *list)
{
    // Splits a space-separated literal into names and drops empty pieces, so doubled or trailing
    // spaces add no blank column. Adjacent literals are joined before the split. In the cf3 care
    // list, the space ending the first piece is what keeps PROVFAMPLANNING apart from
    // REFERREDTOPHYSICIAN.
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A time of day. The dialects know no separate time type; it is held as a date-time whose time part
// is the value.
ColumnDef timeOfDay(const QString &name, const QString &note = {})
{
    // An empty note, which is the default, becomes the fixed note "time of day"; any other note
    // passes through unchanged.
    return dt(name, note.isEmpty() ? QStringLiteral("time of day") : note);
}

// ------------------------------------------------------------------ companion documents

TableDef dischargeSummary()
{
    // The table starts with an empty column list between its name and note, and the columns are
    // filled in afterwards; the order they are added in is the column order of the table.
    TableDef t{QStringLiteral("HIS_PHICDISCHARGESUMMARY"), {}, QStringLiteral("discharge summary, one per admission")};
    // The hospital record id is 64-bit here. The companion tables differ on its type: it is 32-bit
    // in the medical abstract and both referral tables, and floating-point in the clinical record
    // and ICD record.
    t.columns = {id(),
                 i64(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id")),
                 vc(QStringLiteral("PERTINENTLABFINDINGS"), 500),
                 text(QStringLiteral("COURSEINTHEWARD")),
                 text(QStringLiteral("DISPOSITION")),
                 i32(QStringLiteral("CREATEDBYID")),
                 dt(QStringLiteral("CREATEDDATETIME")),
                 dt(QStringLiteral("UPDATEDDATETIME")),
                 i32(QStringLiteral("UPDATEDBYID")),
                 vc(QStringLiteral("BRIEFCLINICALHISTORY"), 2000)};
    return t;
}

// Column order runs from the admission key and gestation to the obstetric score, then five
// numbered slots per past-pregnancy field, then vitals, the systems review, and audit and
// narrative columns.
TableDef obHistory()
{
    TableDef t{QStringLiteral("HIS_PHICOB"), {}, QStringLiteral("OB history and physical examination, one per admission")};
    t.columns << id() << i64(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id"))
              << vc(QStringLiteral("EDC"), 100, QStringLiteral("expected date of confinement"))
              << vc(QStringLiteral("AOG"), 100, QStringLiteral("age of gestation"));
    // The six obstetric score columns are text 20 wide rather than integers.
    t.columns << each(words("GRAVIDA PARAGRAVIDA FULLTERM PREMATURE ABORTION LIVING"), vcb(20));
    // Each past-pregnancy attribute gets five slots, and the slots are grouped by attribute: G1 to
    // G5 first, then YEAR1 to YEAR5, and so on. AOG1 to AOG5 stay distinct from the single AOG
    // column above because of their number suffix.
    t.columns << series(QStringLiteral("G"), 1, 5, vcb(20));
    t.columns << series(QStringLiteral("YEAR"), 1, 5, i32b);
    t.columns << series(QStringLiteral("PLACEOFCONF"), 1, 5, vcb(100));
    t.columns << series(QStringLiteral("AOG"), 1, 5, vcb(20));
    t.columns << series(QStringLiteral("MANNEROFDEL"), 1, 5, vcb(100));
    t.columns << series(QStringLiteral("PRESENTATION"), 1, 5, vcb(100));
    t.columns << series(QStringLiteral("COMPLICATIONS"), 1, 5, vcb(100));
    t.columns << vc(QStringLiteral("PRENATALHISTORY"), 500) << vc(QStringLiteral("PHYSICALEXAM"), 500);
    // Vitals are 20-wide text, and each systems-review field is 200 wide.
    t.columns << each(words("BP HR RR TEMP PATWEIGHT"), vcb(20));
    t.columns << each(words("SKIN HEENT CHEST CVS ABDOMEN GENITOURINARY EXTRMITIES"), vcb(200));
    t.columns << i32(QStringLiteral("CREATEDBYID")) << i32(QStringLiteral("UPDATEDBYID"))
              << dt(QStringLiteral("UPDATEDDATETIME"))
              << vc(QStringLiteral("LMP"), 50, QStringLiteral("last menstrual period as text mm/dd/yyyy"))
              << dt(QStringLiteral("CREATEDDATETIME")) << vc(QStringLiteral("GENSURVEY"), 500)
              << vc(QStringLiteral("NEURO"), 500) << vc(QStringLiteral("HISTORYOFPRESENTILLNESS"), 2000);
    return t;
}

TableDef medicalAbstract()
{
    TableDef t{QStringLiteral("HIS_PHICMEDABSTRACT"), {}, QStringLiteral("medical abstract, one per admission")};
    // The columns are assigned as one brace list, so the listed order is the table's column order.
    // Here the admission key is 32-bit.
    t.columns = {id(),
                 i32(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id")),
                 vc(QStringLiteral("PHYSICALASSESSMENT"), 500),
                 vc(QStringLiteral("IMPRESSION"), 500, QStringLiteral("the admitting diagnosis")),
                 text(QStringLiteral("MEDICATION")),
                 vc(QStringLiteral("PATPROCEDURE"), 500),
                 vc(QStringLiteral("FINALDIAGNOSIS"), 500, QStringLiteral("the principal diagnosis")),
                 vc(QStringLiteral("RECOMMENDATION"), 500),
                 i32(QStringLiteral("CREATEDBYID")),
                 dt(QStringLiteral("CREATEDDATETIME")),
                 i32(QStringLiteral("UPDATEDBYID")),
                 dt(QStringLiteral("UPDATEDDATETIME")),
                 vc(QStringLiteral("BRIEFHISTORY"), 2000)};
    return t;
}

TableDef clinicalRecord()
{
    TableDef t{QStringLiteral("HIS_PHICPCR"), {}, QStringLiteral("patient's clinical record, one per admission")};
    // The admission key goes through flt, and its note records that it is stored as a
    // floating-point number.
    t.columns << id() << flt(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id, stored as a floating-point number"));
    // There are seven history columns 500 wide each, followed by six vitals columns 20 wide.
    t.columns << each(words("FAMHISTORY NUTSTATUS IMMUNIZATIONS CHIEFCOMP TOI POI DOI"), vcb(500));
    t.columns << each(words("BP HR RR TEMP WT HT"), vcb(20));
    t.columns << vc(QStringLiteral("PAINASSESS"), 500) << vc(QStringLiteral("NEUROEXAM"), 500)
              << i32(QStringLiteral("CREATEDBY")) << i32(QStringLiteral("UPDATEDBY"))
              << vc(QStringLiteral("OBSHISTORY"), 500) << dt(QStringLiteral("CREATEDDATETIME"))
              << dt(QStringLiteral("UPDATEDDATETIME")) << text(QStringLiteral("PASTMEDHISTORY"))
              << vc(QStringLiteral("NOI"), 2000, QStringLiteral("brief history of present illness / medico-legal case"))
              << vc(QStringLiteral("AUTOSATURATION"), 20, QStringLiteral("oxygen saturation"));
    return t;
}

TableDef cf3()
{
    // CF3 runs in sequence through prenatal consultation, obstetric and medical risk flags,
    // per-visit measurements, the delivery and newborn, and postpartum care with a done flag and
    // remarks per item.
    TableDef t{QStringLiteral("HIS_PHICCF3"), {},
               QStringLiteral("CF3: prenatal consultation, delivery outcome and postpartum care, one per admission")};
    t.columns << id() << i64(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id"))
              << i32(QStringLiteral("CREATEDBY")) << dt(QStringLiteral("CREATEDDATETIME"))
              << i32(QStringLiteral("UPDATEDBY")) << dt(QStringLiteral("UPDATEDDATETIME"))
              << dt(QStringLiteral("IPC"), QStringLiteral("initial prenatal consultation"))
              << flag(QStringLiteral("CLIN_A"), QStringLiteral("vital signs are normal"))
              << flag(QStringLiteral("CLIN_B"), QStringLiteral("present pregnancy ascertained low-risk"))
              << dt(QStringLiteral("CLIN_C_LMP"), QStringLiteral("last menstrual period"))
              << vc(QStringLiteral("CLIN_C_AOM"), 100, QStringLiteral("age of menarche"));
    t.columns << each(words("CLIN_GRAVIDA CLIN_PARITY CLIN_FULLTERM CLIN_PREMATURE CLIN_ABORTION CLIN_LIVING"), vcb(100));
    // The table has nine obstetric flags, OB_A to OB_I, followed by eleven medical risk flags,
    // MEDRISK_A to MEDRISK_K.
    t.columns << lettered(QStringLiteral("OB_"), 'A', 'I', flagb);
    t.columns << lettered(QStringLiteral("MEDRISK_"), 'A', 'K', flagb);
    t.columns << flag(QStringLiteral("DEVORIENTATION"), QStringLiteral("orientation to the maternity care package given"))
              << dt(QStringLiteral("EXPDATEOFDEL"), QStringLiteral("expected date of delivery"));
    // The visit dates are numbered from 2 to 12, which makes eleven date columns.
    t.columns << series(QStringLiteral("DOV_"), 2, 12, dtb);
    // Five per-visit measurements over the same numbers give 55 columns of width 100, grouped by
    // measurement: AOG_2 to AOG_12 first, then WEIGHT_2 to WEIGHT_12, and so on through BP_2 to
    // BP_12.
    for (const char *p : {"AOG_", "WEIGHT_", "CARDIAC_", "RESPRATE_", "BP_"})
        t.columns << series(QString::fromLatin1(p), 2, 12, vcb(100));
    t.columns << dt(QStringLiteral("DELIVERYDATE")) << timeOfDay(QStringLiteral("DELIVERYTIME"))
              << vc(QStringLiteral("OBINDEX"), 100);
    t.columns << each(words("AOGBYLMP MANNEROFDELIVERY PRESENTATION FETALOUTCOME"), vcb(255));
    t.columns << vc(QStringLiteral("SEX"), 20, QStringLiteral("sex of the newborn"))
              << vc(QStringLiteral("BIRTHWEIGHT"), 100) << vc(QStringLiteral("APGARSCORE"), 100);
    // There are seven postpartum care items, and each one gets a flag and a remarks column below.
    const QStringList care = words("PERINEALWOUNDCARE SIGNSOFPOSTPARTUM BREASTFEEDING FAMPLANNING PROVFAMPLANNING "
                                   "REFERREDTOPHYSICIAN SCHEDOFFOLLOWUP");
    // Two passes over the same list put all seven _DONE flags first and all seven _REMARKS columns
    // after them. So PERINEALWOUNDCARE_DONE is followed by SIGNSOFPOSTPARTUM_DONE, not by its own
    // remarks.
    for (const QString &c : care)
        t.columns << flag(c + QStringLiteral("_DONE"));
    for (const QString &c : care)
        t.columns << vc(c + QStringLiteral("_REMARKS"), 500);
    // TEMP_2 to TEMP_12 are eleven one-character columns. They are much narrower than the 100-wide
    // per-visit measurements above.
    t.columns << series(QStringLiteral("TEMP_"), 2, 12, chb(1));
    t.columns << dt(QStringLiteral("FOLLOWUPCONS"), QStringLiteral("scheduled postpartum follow-up consultation"));
    return t;
}

TableDef referralLetter()
{
    TableDef t{QStringLiteral("HIS_REFFERALLETTER"), {}, QStringLiteral("referral letter, one per admission")};
    // The letter uses a 32-bit admission key, and HOSPNO repeats that id as text for printing on
    // the letter.
    t.columns << id() << i32(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id"))
              << text(QStringLiteral("REFFEREDTO")) << dt(QStringLiteral("REFFEREDDATE"))
              << timeOfDay(QStringLiteral("REFFEREDTIME")) << text(QStringLiteral("REFFEREDADDRESS"))
              << text(QStringLiteral("PATIENTNAME"))
              << text(QStringLiteral("HOSPNO"), QStringLiteral("the hospital record id as text"))
              << text(QStringLiteral("ADDRESS")) << text(QStringLiteral("OCCUPATION")) << i32(QStringLiteral("AGE"))
              << ch(QStringLiteral("SEX"), 10);
    // Ten free-text sections share the text builder.
    t.columns << each(words("HISTORYOFPRESENTILLNESS PHYSICALEXAMINATION COURSEINTHEWARD MEDICATIONGIVEN "
                            "LABORATORYEXAMINATION PLANS REASONFORREFFERAL NOTEDBY MEDICALDIRECTOR REFFEREDBY"),
                      textb);
    t.columns << dt(QStringLiteral("UPDATEDDATETIME")) << i32(QStringLiteral("UPDATEDBY"))
              << dt(QStringLiteral("CREATEDDATETIME")) << i32(QStringLiteral("CREATEDBY"))
              << text(QStringLiteral("FINALDIAGNOSIS")) << text(QStringLiteral("LATESTPHYSICALEXAMINATION"));
    return t;
}

TableDef referralForm()
{
    TableDef t{QStringLiteral("HIS_REFFERALFORM"), {},
               QStringLiteral("referral form, one per admission (RF referring, PI patient, RHCI receiving institution)")};
    // The referral form repeats the letter's 32-bit key and pairs each date with a separate
    // time-of-day column.
    t.columns << id() << i32(QStringLiteral("HOSPRECID"), QStringLiteral("hospital record id"))
              << dt(QStringLiteral("RFDATE")) << timeOfDay(QStringLiteral("RFTIME"));
    t.columns << each(words("RFHCI RFHCIPHICNO RFHCIADDRESS RFATNDNGPHYSICIAN PIPATIENTNAME"), textb);
    // PIICD10CODE is built with i32, and PIDOB and RHCIDOB are both date columns.
    t.columns << dt(QStringLiteral("PIDOB")) << i32(QStringLiteral("PIAGE")) << text(QStringLiteral("PIDIAGNOSIS"))
              << i32(QStringLiteral("PIICD10CODE")) << text(QStringLiteral("PIREFERRALREASON"))
              << dt(QStringLiteral("RHCIRECEIPTDATE")) << timeOfDay(QStringLiteral("RHCIRECEIPTTIME"))
              << dt(QStringLiteral("RHCIDOB"));
    t.columns << each(words("RHCIHCI RHCIHCIPHICNO RHCCIADDRESS RHCIRECIEVINGPHYSCIAN RHCINURSE"), textb);
    t.columns << dt(QStringLiteral("CREATEDDATETIME")) << i32(QStringLiteral("CREATEDBY"))
              << i32(QStringLiteral("UPDATEDBY")) << dt(QStringLiteral("UPDATEDDATETIME"));
    return t;
}

TableDef icdRecord()
{
    // Per its note, a diagnosis is withdrawn by marking CANCELLED and filling CANCELLEDBY and
    // CANCELLEDDATETIME rather than deleting the row. The index below on HOSPITALRECORDID with
    // CANCELLED serves reads of an admission's diagnoses.
    TableDef t{QStringLiteral("HIS_ICDRECORD"), {},
               QStringLiteral("diagnoses of an admission as ICD records (rows are marked cancelled, never deleted)")};
    t.columns = {id(),
                 flt(QStringLiteral("HOSPITALRECORDID"), QStringLiteral("hospital record id (single precision)")),
                 i32(QStringLiteral("ICDID"), QStringLiteral("HIS_ICDCODE.ID")),
                 ch(QStringLiteral("CODE"), 30),
                 ch(QStringLiteral("DESCRIPTION"), 255),
                 flag(QStringLiteral("REPORTABLE")),
                 flag(QStringLiteral("CANCELLED")),
                 i32(QStringLiteral("CREATEDBY")),
                 dt(QStringLiteral("CREATEDDATETIME")),
                 i32(QStringLiteral("UPDATEDBY")),
                 dt(QStringLiteral("UPDATEDDATETIME")),
                 i32(QStringLiteral("CANCELLEDBY")),
                 dt(QStringLiteral("CANCELLEDDATETIME")),
                 ch(QStringLiteral("GROUPING"), 1),
                 i32(QStringLiteral("ORDERING")),
                 i32(QStringLiteral("CRORDER")),
                 ch(QStringLiteral("PRIMARY1"), 1)};
    return t;
}

TableDef icdCode()
{
    // Returns the whole definition as one brace list of name, columns and note. CANCELLED's note
    // says that N marks an active code.
    return {QStringLiteral("HIS_ICDCODE"),
            {id(), ch(QStringLiteral("CODE"), 30), ch(QStringLiteral("DESCRIPTION"), 255),
             flag(QStringLiteral("CANCELLED"), QStringLiteral("N = active"))},
            QStringLiteral("ICD code catalogue (read only)")};
}

// ------------------------------------------------------------------ orders and the drugs record

TableDef doctorsOrder()
{
    TableDef t{QStringLiteral("HIS_DOCTORSORDER"), {}, QStringLiteral("doctor's orders, one row per order")};
    // Each order row carries its own validation, cancellation, nurse and audit columns. Per the
    // notes, ORDERREQUESTEDBY refers to a physician list id and ORDERVALIDATEBY to USERADMIN.ID.
    t.columns = {id(),
                 num(QStringLiteral("HOSPITALRECNO"), QStringLiteral("hospital record id")),
                 vc(QStringLiteral("DOCTORSORDER"), 2000, QStringLiteral("the order text, upper case")),
                 dt(QStringLiteral("DATEORDERED")),
                 vc(QStringLiteral("ORDERTYPE"), 1, QStringLiteral("P phone order, D doctor's order")),
                 i32(QStringLiteral("ORDERREQUESTEDBY"), QStringLiteral("HIS_PFRECORD.PHYSICIANSLISTID")),
                 vc(QStringLiteral("VALIDATE"), 1, QStringLiteral("Y validated, N not validated")),
                 i32(QStringLiteral("ORDERVALIDATEBY"), QStringLiteral("USERADMIN.ID")),
                 dt(QStringLiteral("ORDERVALIDATEDDATETIME")),
                 vc(QStringLiteral("STATUS"), 30),
                 ch(QStringLiteral("EXCLUDE"), 1),
                 vc(QStringLiteral("CANCELLED"), 1),
                 i32(QStringLiteral("CANCELLEDBY")),
                 dt(QStringLiteral("CANCELLEDDATETIME")),
                 i32(QStringLiteral("CREATEDBY")),
                 dt(QStringLiteral("CREATEDDATETIME")),
                 i32(QStringLiteral("UPDATEDBY")),
                 dt(QStringLiteral("UPDATEDATETIME"), QStringLiteral("time of the last edit (spelled so)")),
                 dt(QStringLiteral("DATECREATED")),
                 dt(QStringLiteral("TIMEIN")),
                 i32(QStringLiteral("NURSEID")),
                 dt(QStringLiteral("NURSEDATETIME")),
                 ch(QStringLiteral("NURSEVALIDATE"), 1),
                 vc(QStringLiteral("NURSENOTE"), 1000),
                 vc(QStringLiteral("PROGRESSNOTE"), 1000),
                 vc(QStringLiteral("IVF"), 500),
                 vc(QStringLiteral("DIAGNOSTICS"), 500),
                 vc(QStringLiteral("REMARKS"), 100),
                 vc(QStringLiteral("MEDICATION"), 1000)};
    return t;
}

TableDef phicDrugs()
{
    TableDef t{QStringLiteral("HIS_PHICDRUGS"), {}, QStringLiteral("drugs and medicines record, one row per medicine")};
    // Per the notes, each row points back to the inventory item it came from (INVID) and to the
    // library (DRUGCODE). Next to FREQUENCYID and ROUTEID it stores the names FREQNAME and
    // ROUTENAME, and CANCELLED treats both N and null as active.
    t.columns = {id(),
                 num(QStringLiteral("HOSPID"), QStringLiteral("hospital record id")),
                 i32(QStringLiteral("INVID"), QStringLiteral("INV_DESCRIPTION.ID the row was generated from")),
                 vc(QStringLiteral("DRUGCODE"), 50, QStringLiteral("LIB_MEDICINE.DRUGCODE")),
                 vc(QStringLiteral("DRUGDESCRIPTION"), 500),
                 vc(QStringLiteral("GENERIC"), 500),
                 flt(QStringLiteral("QTY")),
                 vc(QStringLiteral("DOSSAGE"), 30, QStringLiteral("dosage text (spelled so)")),
                 i32(QStringLiteral("FREQUENCYID"), QStringLiteral("INV_FREQUENCY.ID")),
                 vc(QStringLiteral("FREQNAME"), 100),
                 i32(QStringLiteral("ROUTEID"), QStringLiteral("INV_ROUTE.ID")),
                 vc(QStringLiteral("ROUTENAME"), 100),
                 money(QStringLiteral("COST"), QStringLiteral("unit cost in pesos")),
                 vc(QStringLiteral("UNIT"), 50),
                 vc(QStringLiteral("STRENGTH"), 50),
                 vc(QStringLiteral("FORM"), 50),
                 vc(QStringLiteral("PACKAGE"), 50),
                 ch(QStringLiteral("ISMANUAL"), 1, QStringLiteral("Y for a hand-entered library medicine")),
                 dt(QStringLiteral("DATEGENERATED")),
                 i32(QStringLiteral("GENERATEDBY"), QStringLiteral("USERADMIN.ID")),
                 ch(QStringLiteral("CANCELLED"), 1, QStringLiteral("N or null active, Y removed")),
                 i32(QStringLiteral("CANCELLEDBY")),
                 dt(QStringLiteral("CANCELLEDDATETIME")),
                 vc(QStringLiteral("ITEMDESCRIPTION"), 255)};
    return t;
}

// ------------------------------------------------------------------ pharmacy sales and returns

TableDef sales()
{
    // Sales and returns share one shape. A header carries the admission in REFID, and its lines
    // point to it by HEADERID and to stock by ITEMINVID.
    return {QStringLiteral("HIS_SALES"),
            {id(), flt(QStringLiteral("REFID"), QStringLiteral("hospital record id of the admission charged")),
             dt(QStringLiteral("SALESDATE")), flag(QStringLiteral("CANCELLED")), i32(QStringLiteral("TRANSTYPEID"))},
            QStringLiteral("pharmacy sales documents (read only)")};
}

TableDef salesDetail()
{
    // Each sales line also holds the frequency as typed at dispensing (FREQ) next to FREQID, and
    // QTY, PRICE and AMOUNT are all built with flt.
    return {QStringLiteral("HIS_SALESDETAIL"),
            {id(), i64(QStringLiteral("HEADERID"), QStringLiteral("HIS_SALES.ID")),
             i64(QStringLiteral("ITEMINVID"), QStringLiteral("INV_INVENTORY.ID")), flt(QStringLiteral("QTY")),
             flt(QStringLiteral("PRICE")), flt(QStringLiteral("AMOUNT")), ch(QStringLiteral("DESCRIPTION"), 50),
             ch(QStringLiteral("FREQ"), 50, QStringLiteral("frequency entered at dispensing")), i32(QStringLiteral("FREQID")),
             i32(QStringLiteral("SOAID"))},
            QStringLiteral("pharmacy sales lines (read only)")};
}

TableDef salesReturn()
{
    // A return header mirrors a sales header, with RETURNDATE in place of SALESDATE and without a
    // transaction type.
    return {QStringLiteral("HIS_SALESRETURN"),
            {id(), flt(QStringLiteral("REFID"), QStringLiteral("hospital record id of the admission")),
             dt(QStringLiteral("RETURNDATE")), flag(QStringLiteral("CANCELLED"))},
            QStringLiteral("pharmacy return documents (read only)")};
}

TableDef salesReturnDetail()
{
    // Return lines mirror sales lines but have no description or frequency columns.
    return {QStringLiteral("HIS_SALESRETURNDETAIL"),
            {id(), i64(QStringLiteral("HEADERID"), QStringLiteral("HIS_SALESRETURN.ID")),
             i64(QStringLiteral("ITEMINVID"), QStringLiteral("INV_INVENTORY.ID")), flt(QStringLiteral("QTY")),
             flt(QStringLiteral("PRICE")), flt(QStringLiteral("AMOUNT")), i32(QStringLiteral("SOAID"))},
            QStringLiteral("pharmacy return lines (read only)")};
}

// ------------------------------------------------------------------ inventory

TableDef invInventory()
{
    // Per the column notes, a stock entry leads to its item through INVDESCRIPTIONID. The item
    // then leads to the library through MEDICINECODE, which is null for items outside the medicine
    // library.
    return {QStringLiteral("INV_INVENTORY"),
            {id(), i64(QStringLiteral("INVDESCRIPTIONID"), QStringLiteral("INV_DESCRIPTION.ID"))},
            QStringLiteral("pharmacy stock entries (read only)")};
}

TableDef invDescription()
{
    // Per its notes, an item links to INV_GENERIC, INV_ITEMUNIT and INV_ROUTE by id, and PRICE1 is
    // the price used for the item.
    return {QStringLiteral("INV_DESCRIPTION"),
            {id(),
             vc(QStringLiteral("MEDICINECODE"), 50, QStringLiteral("LIB_MEDICINE.DRUGCODE; null outside the medicine library")),
             i32(QStringLiteral("GENERICID"), QStringLiteral("INV_GENERIC.ID")),
             i32(QStringLiteral("INVUNITID"), QStringLiteral("INV_ITEMUNIT.ID")),
             i32(QStringLiteral("ROUTEID"), QStringLiteral("INV_ROUTE.ID")), ch(QStringLiteral("DESCRIPTION"), 100),
             flt(QStringLiteral("PRICE1"), QStringLiteral("the item's price")), flag(QStringLiteral("CANCELLED"))},
            QStringLiteral("pharmacy inventory items (read only)")};
}

TableDef invGeneric()
{
    return {QStringLiteral("INV_GENERIC"), {id(), ch(QStringLiteral("NAME"), 60)},
            QStringLiteral("the inventory's own generic names (read only)")};
}

TableDef invItemUnit()
{
    return {QStringLiteral("INV_ITEMUNIT"), {id(), ch(QStringLiteral("NAME"), 20)},
            QStringLiteral("units of issue, such as tablet or bottle (read only)")};
}

// Frequencies and routes share their columns.
TableDef nameList(const QString &name, const QString &note)
{
    // Frequencies and routes get identical columns, so only the table name and note differ between
    // INV_FREQUENCY and INV_ROUTE.
    return {name,
            {id(), vc(QStringLiteral("NAME"), 100), vc(QStringLiteral("CANCELLED"), 1), i32(QStringLiteral("CREATEDBY")),
             dt(QStringLiteral("CREATEDDATETIME")), i32(QStringLiteral("UPDATEDBY")), dt(QStringLiteral("UPDATEDDATETIME")),
             i32(QStringLiteral("CANCELLEDBY")), dt(QStringLiteral("CANCELLEDDATETIME"))},
            note};
}

// ------------------------------------------------------------------ medicine library

TableDef libMedicine()
{
    // The medicine library has no id column; DRUGCODE is its key. GENCODE and the five code
    // columns added below link it to the LIB_ code lists.
    TableDef t{QStringLiteral("LIB_MEDICINE"), {},
               QStringLiteral("medicine library; hand-entered medicines are added with ISMANUAL = Y")};
    t.columns << vc(QStringLiteral("DRUGCODE"), 100, QStringLiteral("key")) << vc(QStringLiteral("DRUGDESCRIPTION"), 255)
              << vc(QStringLiteral("GENCODE"), 100, QStringLiteral("LIB_GENERIC.GENERICCODE"));
    t.columns << each(words("SALTCODE FORMCODE STRENGTHCODE UNITCODE PACKAGECODE"), vcb(100));
    t.columns << vc(QStringLiteral("GENERICNAME"), 500) << ch(QStringLiteral("ISMANUAL"), 1);
    return t;
}

TableDef codeList(const QString &table, const QString &prefix, int descWidth, const QString &note)
{
    // Builds a two-column code list with no id, named from the prefix. For example,
    // codeList("LIB_GENERIC", "GENERIC", 500, ...) gives GENERICCODE (100 wide) and
    // GENERICDESCRIPTION (500 wide), and the index on LIB_GENERIC names GENERICCODE.
    return {table, {vc(prefix + QStringLiteral("CODE"), 100), vc(prefix + QStringLiteral("DESCRIPTION"), descWidth)}, note};
}

} // namespace

QList<TableDef> documentTableDefs()
{
    // The tables come in a fixed order: companion documents, ICD, orders and drugs, pharmacy,
    // inventory, then the library. LIB_UNIT is written out here because its UNITCODE is built with
    // i32, while codeList would make it 100-wide text.
    return {
        dischargeSummary(),
        obHistory(),
        medicalAbstract(),
        clinicalRecord(),
        cf3(),
        referralLetter(),
        referralForm(),
        icdRecord(),
        icdCode(),
        doctorsOrder(),
        phicDrugs(),
        sales(),
        salesDetail(),
        salesReturn(),
        salesReturnDetail(),
        invInventory(),
        invDescription(),
        invGeneric(),
        invItemUnit(),
        nameList(QStringLiteral("INV_FREQUENCY"), QStringLiteral("frequencies; hand-entered ones are appended")),
        nameList(QStringLiteral("INV_ROUTE"), QStringLiteral("routes of administration; hand-entered ones are appended")),
        libMedicine(),
        codeList(QStringLiteral("LIB_GENERIC"), QStringLiteral("GENERIC"), 500, QStringLiteral("generic names of the library")),
        codeList(QStringLiteral("LIB_SALT"), QStringLiteral("SALT"), 500, QStringLiteral("salts of the library")),
        codeList(QStringLiteral("LIB_STRENGTH"), QStringLiteral("STRENGTH"), 255, QStringLiteral("strengths of the library")),
        codeList(QStringLiteral("LIB_FORM"), QStringLiteral("FORM"), 500, QStringLiteral("dosage forms of the library")),
        {QStringLiteral("LIB_UNIT"),
         {i32(QStringLiteral("UNITCODE"), QStringLiteral("required")), vc(QStringLiteral("UNITDESCRIPTION"), 255)},
         QStringLiteral("units of the library")},
        codeList(QStringLiteral("LIB_PACKAGE"), QStringLiteral("PACKAGE"), 500, QStringLiteral("packages of the library")),
    };
}

QList<QPair<QString, QString>> documentIndexDefs()
{
    // Turns a table name and a comma-separated column list into one pair. The column list stays a
    // single string, so "HOSPITALRECORDID, CANCELLED" makes one two-column index rather than two.
    auto ix = [](const char *table, const char *cols) {
        return QPair<QString, QString>(QString::fromLatin1(table), QString::fromLatin1(cols));
    };
    // Every table and column named below is defined in documentTableDefs. The inventory tables and
    // both name lists get no index here.
    return {
        // Each companion document is looked up by its admission.
        ix("HIS_PHICDISCHARGESUMMARY", "HOSPRECID"),
        ix("HIS_PHICOB", "HOSPRECID"),
        ix("HIS_PHICMEDABSTRACT", "HOSPRECID"),
        ix("HIS_PHICPCR", "HOSPRECID"),
        ix("HIS_PHICCF3", "HOSPRECID"),
        ix("HIS_REFFERALLETTER", "HOSPRECID"),
        ix("HIS_REFFERALFORM", "HOSPRECID"),
        ix("HIS_ICDRECORD", "HOSPITALRECORDID, CANCELLED"),
        // The ICD browser lists the catalogue in code order.
        ix("HIS_ICDCODE", "CODE"),
        // Orders and the drugs record of an admission; the drugs record also by item.
        ix("HIS_DOCTORSORDER", "HOSPITALRECNO, CANCELLED"),
        ix("HIS_PHICDRUGS", "HOSPID, INVID"),
        // Sales and returns of an admission, their lines by document.
        ix("HIS_SALES", "REFID"),
        ix("HIS_SALESDETAIL", "HEADERID"),
        ix("HIS_SALESRETURN", "REFID"),
        ix("HIS_SALESRETURNDETAIL", "HEADERID"),
        // Library look-ups joined to every sales line.
        ix("LIB_MEDICINE", "DRUGCODE"),
        ix("LIB_GENERIC", "GENERICCODE"),
        ix("LIB_STRENGTH", "STRENGTHCODE"),
        ix("LIB_FORM", "FORMCODE"),
        ix("LIB_UNIT", "UNITCODE"),
        ix("LIB_PACKAGE", "PACKAGECODE"),
    };
}

} // namespace kiv
