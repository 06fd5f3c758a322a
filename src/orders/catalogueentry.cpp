/*
 * Drives hand entry of medicines through one appended row of qry_Drugs, and the adding of
 * frequencies and routes. prepare opens the browse lists and the fresh row. pickMedicine then
 * fills the generic, the cost and the LibraryCodes in m_codes, which the *Text methods turn into
 * descriptions and storeMedicine writes into the row; saveGeneric can first create a library
 * medicine with a generated code. storeMedicine checks the row, posts it and applies it inside a
 * Transaction, then resets the row and m_codes and reloads the record. New frequency and route
 * names go to qry_Drugs or tb_Drugs depending on m_dm.meds, which closeEntry clears.
 */
#include "catalogueentry.h"

#include "datamodule.h"
#include "prompter.h"

namespace kiv {

namespace {

// Dataset and field names here are plain ASCII literals, read as Latin-1.
QString S(const char *text)
{
    return QString::fromLatin1(text);
}

bool blank(const QVariant &v)
{
    // Null, empty and whitespace-only values all count as blank.
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// The row of `ds` whose `field`, as trimmed text, equals `key` as trimmed text; -1 for none.
// Library codes are text in one table and numbers in another (units).
int findCode(const Dataset &ds, const QString &field, const QVariant &key)
{
    // A blank key or a closed dataset matches nothing; rows are scanned in order and the first
    // match wins, so a key of 12 matches a stored " 12".
    if (blank(key) || !ds.isOpen())
        return -1;
    const QString k = key.toString().trimmed();
    // The column index is looked up once, outside the row loop.
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.rowValue(r, f).toString().trimmed() == k)
            return r;
    return -1;
}

struct ListNames {
    const char *editable; // qry_Freq / qry_Route
    const char *browse;   // brw_Frequency / brw_Route
    const char *entryField; // qry_Drugs field that takes the name in the medicine dialog
    const char *gridName;   // tb_Drugs fields that take name and ID from the grid
    const char *gridId;
};

ListNames names(NameList list)
{
    // Any value other than Frequency gets the route names.
    if (list == NameList::Frequency)
        return {"qry_Freq", "brw_Frequency", "FREQNAME", "FREQ", "FREQID"};
    return {"qry_Route", "brw_Route", "ROUTENAME", "ROUTE", "ROUTEID"};
}

} // namespace

CatalogueEntry::CatalogueEntry(DataModule &dm, Prompter &prompter, ProgressReporter *progress)
    : m_dm(dm), m_prompter(prompter), m_progress(progress)
{
}

// ---------------------------------------------------------------- the dialog's lists and entry

Result CatalogueEntry::prepare()
{
    // Each step runs only while every earlier one succeeded, and the first failure is returned.
    Result r;
    for (const char *list : {"brw_Generic", "brw_Unit", "brw_Strength", "brw_Form", "brw_Package", "brw_Salt",
                             "brw_Medicine"})
        if (r)
            r = reopenWith(m_dm.ds(S(list)), QString());
    // Frequencies and routes are listed only when not cancelled and with a non-empty name.
    for (const char *list : {"brw_Frequency", "brw_Route"})
        if (r)
            r = reopenWith(m_dm.ds(S(list)), activeNamesClause());
    if (r)
        r = reopenWith(m_dm.ds(S("brw_Cost")), S("WHERE CANCELLED = 'N'"));
    Dataset &entry = m_dm.ds(S("qry_Drugs"));
    if (r)
        r = entry.openEmpty();
    if (r)
        r = entry.append();
    if (r)
        r = entry.setValue(S("QTY"), 1);
    // The codes are cleared even when a step failed, so no drop-down keeps the previous medicine's
    // value.
    m_codes = LibraryCodes();
    return r;
}

Result CatalogueEntry::pickMedicine()
{
    Dataset &entry = m_dm.ds(S("qry_Drugs"));
    // With no entry row, or with a code not found in brw_Medicine, nothing changes and success is
    // returned.
    if (!entry.isOpen() || entry.currentRow() < 0)
        return Result::success();
    const QVariant code = entry.value(S("DRUGCODE"));
    const Dataset &medicines = m_dm.ds(S("brw_Medicine"));
    // A null code skips the search.
    const int m = code.isNull() ? -1 : medicines.find({S("DRUGCODE")}, {code});
    if (m < 0)
        return Result::success();

    // The generic of the medicine's generic code.
    const Dataset &generics = m_dm.ds(S("brw_Generic"));
    const int g = findCode(generics, S("GENERICCODE"), medicines.rowValue(m, S("GENCODE")));
    // A generic code that is not in brw_Generic clears GENERIC.
    Result r = entry.setValue(S("GENERIC"), g >= 0 ? generics.rowValue(g, S("GENERICDESCRIPTION")) : QVariant());

    // The codes the medicine has; the others stay as they were.
    const struct {
        const char *field;
        QVariant LibraryCodes::*slot;
    } codes[] = {{"SALTCODE", &LibraryCodes::salt},
                 {"STRENGTHCODE", &LibraryCodes::strength},
                 {"FORMCODE", &LibraryCodes::form},
                 {"UNITCODE", &LibraryCodes::unit},
                 {"PACKAGECODE", &LibraryCodes::package}};
    // Member pointers map each medicine column to its LibraryCodes slot, so one loop handles all
    // five, storing codes trimmed; this loop runs even when setting GENERIC failed.
    for (const auto &c : codes) {
        const QVariant v = medicines.rowValue(m, S(c.field));
        if (!blank(v))
            m_codes.*c.slot = v.toString().trimmed();
    }

    // Its price: the first inventory item of that medicine.
    const Dataset &prices = m_dm.ds(S("brw_Cost"));
    // When brw_Cost is closed, or has no item of this medicine, COST is cleared.
    const int p = prices.isOpen() ? prices.find({S("MEDICINECODE")}, {code}) : -1;
    if (r)
        r = entry.setValue(S("COST"), p >= 0 ? prices.rowValue(p, S("PRICE1")) : QVariant());
    return r;
}

QString CatalogueEntry::listText(const char *dataset, const char *codeField, const char *textField,
                                 const QVariant &code) const
{
    const Dataset &list = m_dm.ds(S(dataset));
    const int r = findCode(list, S(codeField), code);
    // A blank code or a code not in the list gives an empty text.
    return r >= 0 ? list.rowValue(r, S(textField)).toString().trimmed() : QString();
}

QString CatalogueEntry::saltText() const
{
    return listText("brw_Salt", "SALTCODE", "SALTDESCRIPTION", m_codes.salt);
}

QString CatalogueEntry::strengthText() const
{
    return listText("brw_Strength", "STRENGTHCODE", "STRENGTHDESCRIPTION", m_codes.strength);
}

QString CatalogueEntry::formText() const
{
    return listText("brw_Form", "FORMCODE", "FORMDESCRIPTION", m_codes.form);
}

QString CatalogueEntry::unitText() const
{
    return listText("brw_Unit", "UNITCODE", "UNITDESCRIPTION", m_codes.unit);
}

QString CatalogueEntry::packageText() const
{
    return listText("brw_Package", "PACKAGECODE", "PACKAGEDESCRIPTION", m_codes.package);
}

// ---------------------------------------------------------------- a new library medicine

QString CatalogueEntry::codePrefix(const QString &description)
{
    // E.g. " paracetamol " gives "PARAC"; a text shorter than five characters, such as "ASA", is
    // kept whole.
    return description.trimmed().toUpper().left(5);
}

QString CatalogueEntry::numberedCode(const QString &prefix, int n)
{
    // rightJustified pads but never cuts, so n 7 gives "00007" and n 123456 keeps six digits.
    return prefix + QString::number(n).rightJustified(5, QLatin1Char('0'));
}

QString CatalogueEntry::firstFreeCode(const QString &prefix, int count, const QSet<QString> &taken)
{
    // Counts below 1, negatives included, start at 0; e.g. count 3 with PARAC00003 and PARAC00004
    // taken returns PARAC00005.
    int n = count < 1 ? 0 : count;
    QString code = numberedCode(prefix, n);
    // The code is upper-cased because `taken` holds upper-case codes.
    while (taken.contains(code.toUpper()))
        code = numberedCode(prefix, ++n);
    return code;
}

Result CatalogueEntry::saveGeneric(const QString &text, QString *code)
{
    const QString description = text.trimmed();
    // The out code is cleared first, so it stays empty for a blank text or any failure before the
    // commit.
    if (code)
        code->clear();
    if (description.isEmpty())
        return Result::success();

    // How many library medicines were made by hand so far.
    Dataset &count = m_dm.ds(S("brw_MaxCode"));
    Result r = reopenWith(count, S("WHERE ISMANUAL = 'Y'"));
    if (!r)
        return r;
    // An empty result counts as no hand-made medicines so far.
    const int made = count.isEmpty() ? 0 : count.rowValue(0, S("MAXMANUAL")).toInt();

    // The whole library, for the codes in use.
    Dataset &library = m_dm.ds(S("qry_Medicine"));
    r = reopenWith(library, QString());
    if (!r)
        return r;
    QSet<QString> taken;
    const int fCode = library.fieldIndex(S("DRUGCODE"));
    taken.reserve(library.recordCount());
    // Codes are trimmed and upper-cased to match how firstFreeCode compares them.
    for (int row = 0; row < library.recordCount(); ++row)
        taken.insert(library.rowValue(row, fCode).toString().trimmed().toUpper());
    const QString newCode = firstFreeCode(codePrefix(description), made, taken);

    {
        // The transaction lives in this block only, so its lifetime ends before the failure
        // handling below runs.
        Transaction tx(m_dm.db());
        r = tx.status();
        if (r)
            r = library.append();
        if (r)
            r = library.setValue(S("DRUGCODE"), newCode);
        if (r)
            r = library.setValue(S("DRUGDESCRIPTION"), description);
        if (r)
            r = library.setValue(S("GENERICNAME"), description);
        // ISMANUAL 'Y' puts the new row inside the WHERE ISMANUAL = 'Y' count used for the next
        // code.
        if (r)
            r = library.setValue(S("ISMANUAL"), S("Y"));
        if (r)
            r = library.post();
        if (r)
            r = library.applyUpdates();
        if (r)
            r = tx.commit();
    }
    if (!r) {
        // On failure, the pending append is discarded and the library closed, so no half-written
        // row stays in qry_Medicine.
        library.cancelUpdates();
        library.close();
        return Result::failure(QStringLiteral("The new medicine was not saved: %1").arg(r.message()));
    }
    library.close();

    Dataset &entry = m_dm.ds(S("qry_Drugs"));
    // The new code goes into the entry only when a row is open; brw_Medicine is reopened so
    // pickMedicine and storeMedicine can find the new medicine.
    if (entry.isOpen() && entry.currentRow() >= 0)
        r = entry.setValue(S("DRUGCODE"), newCode);
    if (r)
        r = reopenWith(m_dm.ds(S("brw_Medicine")), QString());
    // The code is reported whenever the row was committed, even if a step after the commit failed.
    if (code)
        *code = newCode;
    return r;
}

// ---------------------------------------------------------------- storing the medicine

StoreOutcome CatalogueEntry::storeMedicine()
{
    StoreOutcome out;
    Dataset &entry = m_dm.ds(S("qry_Drugs"));
    // Checks run in this order and stop at the first that fails: entry row, cost and quantity,
    // medicine, duplicate, then frequency and route. Only the first gives Failed; the others warn
    // and give Invalid or Duplicate.
    if (!entry.isOpen() || entry.currentRow() < 0) {
        out.status = StoreOutcome::Failed;
        out.result = Result::failure(QStringLiteral("No medicine is being entered."));
        return out;
    }
    const double cost = entry.asFloat(S("COST"));
    const double qty = entry.asFloat(S("QTY"));
    // Zero and negative values of either one are refused.
    if (!(cost > 0 && qty > 0)) {
        out.status = StoreOutcome::Invalid;
        m_prompter.warning(qty < 1 ? quantityText() : costText());
        return out;
    }
    const QVariant code = entry.value(S("DRUGCODE"));
    if (blank(code)) {
        out.status = StoreOutcome::Invalid;
        m_prompter.warning(noMedicineText());
        return out;
    }
    const Dataset &onScreen = m_dm.ds(S("tb_Drugs"));
    // A medicine already in the record on screen is refused.
    if (onScreen.isOpen() && onScreen.find({S("DRUGCODE")}, {code}) >= 0) {
        out.status = StoreOutcome::Duplicate;
        m_prompter.warning(duplicateText());
        return out;
    }

    // A medicine without its frequency or route could not be posted; nothing is stored without them.
    QStringList missing;
    if (entry.asString(S("FREQNAME")).trimmed().isEmpty())
        missing << S("FREQUENCY");
    if (entry.asString(S("ROUTENAME")).trimmed().isEmpty())
        missing << S("ROUTE");
    // E.g. with both empty, the warning is "To save, fill in: FREQUENCY, ROUTE."
    if (!missing.isEmpty()) {
        out.status = StoreOutcome::Invalid;
        m_prompter.warning(missingText(missing));
        return out;
    }

    // Library texts of the drop-downs that show a value.
    Result r;
    const struct {
        const char *field;
        QString text;
    } texts[] = {{"STRENGTH", strengthText()}, {"FORM", formText()}, {"UNIT", unitText()}, {"PACKAGE", packageText()}};
    // Only texts found in their lists overwrite the row; an empty text leaves that field as it
    // was.
    for (const auto &t : texts)
        if (r && !t.text.isEmpty())
            r = entry.setValue(S(t.field), t.text);
    // E.g. STRENGTH "500 mg" and FORM "TABLET" give "500 mg TABLET".
    if (r)
        r = entry.setValue(S("DOSSAGE"), entry.asString(S("STRENGTH")) + S(" ") + entry.asString(S("FORM")));
    if (r)
        r = entry.setValue(S("HOSPID"), double(hospitalRecordId));
    const Dataset &medicines = m_dm.ds(S("brw_Medicine"));
    const int m = medicines.isOpen() ? medicines.find({S("DRUGCODE")}, {code}) : -1;
    // The flag and the description come from the library row when the medicine is listed there.
    if (r && m >= 0) {
        r = entry.setValue(S("ISMANUAL"), medicines.rowValue(m, S("ISMANUAL")));
        if (r)
            r = entry.setValue(S("DRUGDESCRIPTION"), medicines.rowValue(m, S("DRUGDESCRIPTION")));
    }
    // For a hand-made medicine, the description is copied into GENERIC.
    if (r && entry.asString(S("ISMANUAL")).trimmed() == QLatin1String("Y"))
        r = entry.setValue(S("GENERIC"), entry.value(S("DRUGDESCRIPTION")));
    // A quantity between 0 and 1, such as 0.5, passed the check above and is stored as 1.
    if (r && qty < 1)
        r = entry.setValue(S("QTY"), 1);
    if (r)
        r = entry.setValue(S("GENERATEDBY"), userId);
    if (r) {
        // The server time as it was read last (the opening of the admission read it).
        Dataset &clock = m_dm.ds(S("brw_ServerDateTime"));
        // When the clock row is missing or unreadable, the server is asked; if that fails too, the
        // failure carries serverNow's error text.
        QDateTime now = clock.isOpen() && !clock.isEmpty() ? clock.rowValue(0, S("NOW")).toDateTime() : QDateTime();
        QString error;
        if (!now.isValid())
            now = m_dm.serverNow(&error);
        r = now.isValid() ? entry.setValue(S("DATEGENERATED"), now) : Result::failure(error);
    }
    // Read before the row is reset below, for the outcome's `stored`.
    const QString description = entry.asString(S("DRUGDESCRIPTION")).trimmed();
    if (r)
        r = entry.post();
    // The row is applied inside a transaction that commits only after the apply succeeded.
    if (r) {
        Transaction tx(m_dm.db());
        r = tx.status();
        if (r)
            r = entry.applyUpdates();
        if (r)
            r = tx.commit();
    }
    if (!r) {
        // The entry stays in the dialog, editable, for another try.
        (void)entry.edit();
        out.status = StoreOutcome::Failed;
        out.result = Result::failure(QStringLiteral("The medicine was not saved: %1").arg(r.message()));
        return out;
    }

    // From here on, the status stays Stored even if the reset or the reload fails; `result` then
    // carries that failure.
    out.stored = description;
    // A fresh row for the next medicine (nothing of the stored one stays), and the record
    // reloaded with the new one.
    m_codes = LibraryCodes();
    r = entry.openEmpty();
    if (r)
        r = entry.append();
    if (r)
        r = entry.setValue(S("QTY"), 1);
    // A new MedicineRecord reloads the record, using the progress window if one is set.
    MedicineRecord record(m_dm, m_progress);
    out.view = record.viewDrugs(hospitalRecordId);
    if (r && !out.view.result)
        r = Result::failure(QStringLiteral("The medicine was saved, but the record could not be shown again: %1")
                                .arg(out.view.result.message()));
    out.result = r;
    return out;
}

void CatalogueEntry::closeEntry()
{
    // Clearing meds sends names added later to tb_Drugs instead of this entry.
    m_dm.meds = false;
    Dataset &entry = m_dm.ds(S("qry_Drugs"));
    if (entry.isOpen()) {
        entry.cancel();
        entry.cancelUpdates();
    }
}

// ---------------------------------------------------------------- frequencies and routes

Result CatalogueEntry::prepareName(NameList list)
{
    Dataset &qry = m_dm.ds(S(names(list).editable));
    Result r = qry.openEmpty();
    // The append runs only if the empty open succeeded.
    return r ? qry.append() : r;
}

Result CatalogueEntry::storeName(NameList list)
{
    const ListNames n = names(list);
    Dataset &qry = m_dm.ds(S(n.editable));
    if (!qry.isOpen() || qry.currentRow() < 0)
        return Result::failure(QStringLiteral("No new entry is open."));
    QString error;
    const QDateTime now = m_dm.serverNow(&error);
    // Without a server time nothing is written, and the failure carries its error.
    Result r = now.isValid() ? Result::success() : Result::failure(error);
    if (r)
        r = qry.setValue(S("CREATEDBY"), userId);
    if (r)
        r = qry.setValue(S("CREATEDDATETIME"), now);
    if (r)
        r = qry.setValue(S("CANCELLED"), S("N"));
    if (r)
        r = qry.post();
    if (r) {
        Transaction tx(m_dm.db());
        r = tx.status();
        if (r)
            r = qry.applyUpdates();
        if (r)
            r = tx.commit();
    }
    // On any failure, the new row is dropped and the frequency or route message wraps the cause.
    if (!r) {
        const Result why = Result::failure(
            (list == NameList::Frequency ? QStringLiteral("The frequency was not saved: %1")
                                         : QStringLiteral("The route was not saved: %1"))
                .arg(r.message()));
        cancelName(list);
        return why;
    }
    // Name and ID are read from the stored row before the browse list is reopened.
    const QVariant name = qry.value(S("NAME"));
    const QVariant id = qry.value(S("ID"));
    // The browse list is reopened so the new name shows in the drop-downs.
    r = reopenWith(m_dm.ds(S(n.browse)), activeNamesClause());

    // E.g. a new frequency goes to qry_Drugs.FREQNAME while the medicine dialog is open; otherwise
    // it goes to tb_Drugs.FREQ and FREQID, which are posted at once.
    if (m_dm.meds) {
        Dataset &entry = m_dm.ds(S("qry_Drugs"));
        if (r && entry.isOpen() && entry.currentRow() >= 0)
            r = entry.setValue(S(n.entryField), name);
    } else {
        Dataset &tb = m_dm.ds(S("tb_Drugs"));
        if (r && tb.isOpen() && tb.currentRow() >= 0) {
            r = tb.setValue(S(n.gridName), name);
            if (r)
                r = tb.setValue(S(n.gridId), id);
            if (r)
                r = tb.post();
        }
    }
    return r;
}

void CatalogueEntry::cancelName(NameList list)
{
    Dataset &qry = m_dm.ds(S(names(list).editable));
    // Nothing is dropped when the list's dataset is closed.
    if (!qry.isOpen())
        return;
    qry.cancel();
    qry.cancelUpdates();
}

Result CatalogueEntry::addName(NameList list, const std::function<bool()> &dialog)
{
    Result r = prepareName(list);
    if (!r)
        return r;
    // An unset dialog counts as cancelled; a cancel is not an error, so success is returned.
    if (!dialog || !dialog()) {
        cancelName(list);
        return Result::success();
    }
    return storeName(list);
}

} // namespace kiv
