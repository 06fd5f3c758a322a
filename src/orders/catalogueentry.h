#pragma once

#include "medicinerecord.h"
#include "result.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

namespace kiv {

class DataModule;
class Prompter;
class ProgressReporter;

// The two name lists a physician can add to.
enum class NameList {
    Frequency, // INV_FREQUENCY through qry_Freq, listed by brw_Frequency
    Route,     // INV_ROUTE through qry_Route, listed by brw_Route
};

// The library codes the dialog's five read-only drop-downs show (salt, strength, form, unit,
// package). A picked medicine sets the codes it has; an empty code of the medicine leaves the
// previous one in place.
struct LibraryCodes {
    QVariant salt, strength, form, unit, package;
};

// What storing a hand-entered medicine did.
struct StoreOutcome {
    enum Status {
        Stored,    // written; qry_Drugs holds a fresh row; the record was reloaded (`view`)
        Duplicate, // "Generic already exists!"; nothing written
        Invalid,   // quantity, cost, medicine, frequency or route missing (warned); nothing written
        Failed,    // the write failed (not shown; `result` says why); the entry is kept for another try
    };
    Status status = Stored;
    Result result;
    DrugsView view;
    QString stored; // the description of the medicine stored
};

// Hand entry of medicines ("Drugs and Medicines"), and the adding of frequencies and routes.
// The medicine being entered is the one appended row of qry_Drugs; the record on screen is
// tb_Drugs. Failed writes are returned, not shown; the windows show them.
class CatalogueEntry {
public:
    CatalogueEntry(DataModule &dm, Prompter &prompter, ProgressReporter *progress = nullptr);

    qint64 hospitalRecordId = 0; // the admission in work
    qint64 userId = 0;           // the signed-in user
    // The progress window of the reload after a stored medicine (may be null).
    void setProgress(ProgressReporter *progress) { m_progress = progress; }

    // "Add Medicine", before the dialog shows: the library lists reopened, the active
    // frequencies, routes and prices listed, and qry_Drugs empty-opened with one new row (QTY 1).
    Result prepare();

    // The drug drop-down closed on a medicine (qry_Drugs.DRUGCODE): its generic, its library
    // codes and its price (the first inventory item with that medicine code) are filled in.
    Result pickMedicine();
    const LibraryCodes &codes() const { return m_codes; }
    // The description of a library code in its list (brw_Salt, brw_Strength, brw_Form,
    // brw_Unit, brw_Package), or an empty text.
    QString saltText() const;
    QString strengthText() const;
    QString formText() const;
    QString unitText() const;
    QString packageText() const;

    // "&Save Generic": stores a new library medicine (LIB_MEDICINE, ISMANUAL 'Y') described by
    // `text` and puts its code into the entry. A blank text stores nothing. The code is the first
    // five characters of the upper-cased text and a five-digit number: the count of hand-made
    // library medicines, or the next number after it that no library medicine uses yet.
    Result saveGeneric(const QString &text, QString *code = nullptr);
    static QString codePrefix(const QString &description);
    // prefix + n written with at least five digits (PARAC00012).
    static QString numberedCode(const QString &prefix, int n);
    // The first code prefix + n, prefix + (n + 1) ... (n taken as 0 when below 1) that is not in
    // `taken` (upper-case codes).
    static QString firstFreeCode(const QString &prefix, int count, const QSet<QString> &taken);

    // "&Save": stores the entry as a medicine of the admission when its quantity and cost are
    // above 0 and its medicine is not on screen yet; then a fresh row for the next medicine.
    StoreOutcome storeMedicine();
    // "&Close": the pending entry is dropped.
    void closeEntry();

    // Adding a frequency or route: a new row of qry_Freq / qry_Route for the dialog ...
    Result prepareName(NameList list);
    // ... stored ("&Save", with its creator, creation time and CANCELLED 'N'), the list reopened,
    // and the new name put where it was asked for: into the dialog's entry while the medicine
    // dialog is shown (dm.meds), else into the current row of tb_Drugs (name and ID). On failure
    // nothing is stored and the new row is dropped.
    Result storeName(NameList list);
    // ... or dropped ("&Cancel").
    void cancelName(NameList list);
    // The whole adding: prepare, `dialog` (true for "&Save"), store or drop.
    Result addName(NameList list, const std::function<bool()> &dialog);

    static QString duplicateText() { return QStringLiteral("Generic already exists!"); }
    static QString quantityText() { return QStringLiteral("Quantity must be greater than zero!"); }
    static QString costText() { return QStringLiteral("Cost must be greater than zero!"); }
    static QString noMedicineText() { return QStringLiteral("Please choose a Drug Description!"); }
    // The fields a medicine is not stored without (FREQUENCY, ROUTE), named as the order dialog does.
    static QString missingText(const QStringList &fields)
    {
        return QStringLiteral("To save, fill in: ") + fields.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    static QString activeNamesClause()
    {
        return QStringLiteral("WHERE CANCELLED = 'N' AND (NAME IS NOT NULL AND  NAME <> '')");
    }

private:
    QString listText(const char *dataset, const char *codeField, const char *textField, const QVariant &code) const;

    DataModule &m_dm;
    Prompter &m_prompter;
    ProgressReporter *m_progress;
    LibraryCodes m_codes;
};

} // namespace kiv
