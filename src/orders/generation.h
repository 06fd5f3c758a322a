#pragma once

#include "medicinerecord.h"
#include "result.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;
class ProgressReporter;

// The signed-in user as the medicine-record operations need it.
struct DrugsUser {
    qint64 id = 0;
    QString name;
};

// What one generation did.
struct GenerationOutcome {
    enum Status {
        Generated,  // tb_Drugs merged with the admission's sales
        NoCharges,  // no sales of either kind: told, tb_Drugs unchanged
        Failed,     // a query failed: nothing changed on screen; not told (the caller shows `result`)
    };
    Status status = Generated;
    Result result;
    int added = 0;    // rows appended to tb_Drugs
    int updated = 0;  // rows already on screen whose quantity, cost and total were refreshed
};

// One pharmacy item of the admission as generation sees it: every sales group of the item
// (prices, frequencies) and its returns taken together.
struct ItemSales {
    double soldQty = 0;       // sum of the groups' quantities
    double soldAmount = 0;    // sum of the groups' amounts
    double returnedQty = 0;
    double returnedAmount = 0;
    bool returnedAmountKnown = true; // the return lines carried an amount
    double firstPrice = 0;
    bool onePrice = true;     // every group has the same unit price
    int firstRow = -1;        // the item's first row in its sales query: its texts are taken from there

    // Quantity sold (rounded to a whole number, halves to the even neighbour) less the quantity
    // returned (rounded the same way).
    double netQty() const;
    // Amount charged less the amount returned, to the centavo. A return without an amount is
    // valued at the unit cost.
    double netAmount() const;
    // The common price when every group has it, else the net amount over the net quantity
    // (unrounded: quantity times unit cost gives the total).
    double unitCost() const;
};

// The medicine record of one admission on the page "Drugs and Medicine": generation from the
// pharmacy's sales, saving to HIS_PHICDRUGS, removal of one medicine, and the guard of the
// "NO MEDICINE CATEGORY" boxes. The record on screen is the data module's tb_Drugs.
//
// Failures are returned, never shown: the window shows them (as the clinical summary's save and
// posting do). The messages these operations show themselves are the ones of normal work.
class DrugsRecord {
public:
    // `progress` may be null (nothing is shown then).
    DrugsRecord(DataModule &dm, Prompter &prompter, ProgressReporter *progress = nullptr);

    qint64 hospitalRecordId = 0; // the admission in work
    DrugsUser user;              // the signed-in user
    // Whether a prompted save tells its own outcome ("No medicine record to save!", "Updating
    // medicine record complete."). The clinical summary's Save clears it: its own message then
    // tells the outcome of the whole action. Items outside the library are warned about in any
    // case, as they are not stored.
    bool reportsOutcome = true;

    // "&Generate Medicine Record": merges the admission's pharmacy sales, less returns, into
    // tb_Drugs, one row per item and kind (library medicine or not). Items already on screen keep
    // their texts (generic name, dosage, frequency, route, generation data) and take the new
    // quantity, unit cost and total. Shows "No medicine charges found." when there are no sales,
    // "Generating medicine record complete." at the end.
    GenerationOutcome GenerateExecute();

    // "&Save Medicine Record" (and the silent saves of the clinical summary): stores every
    // library row of tb_Drugs in HIS_PHICDRUGS (new rows inserted, stored rows updated) in one
    // transaction, then reloads the record. Its messages appear only while the data module's
    // promptSaveDrugs is set; "Updating medicine record complete." only after the commit.
    Result UpdateExecute();
    // Whether the last UpdateExecute reloaded the record, and the record as that reload left it
    // (its generation label).
    bool reloaded() const { return m_reloaded; }
    const DrugsView &lastView() const { return m_view; }

    // "Delete" of the grid's menu: the current row of tb_Drugs leaves the screen; a stored row is
    // marked cancelled first. When that write fails the row stays.
    Result DeleteMedsClick();

    // A click on one of the "NO MEDICINE CATEGORY" boxes (OPD, NB, WB of qry_RFA). When one is
    // ticked, generation runs; if the record then has medicines, the three boxes are set back to
    // 'N' with the message below. Returns the generation's failure, if any.
    Result NOMEDSClick();

    // The medicine name as generation shows it: "&" becomes " AND ", "<", the double quote and
    // the apostrophe become blanks.
    static QString cleanName(const QString &name);
    // Whole units, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    static double roundQty(double qty);

    static QString noChargesText() { return QStringLiteral("No medicine charges found."); }
    static QString generatedText() { return QStringLiteral("Generating medicine record complete."); }
    static QString nothingToSaveText() { return QStringLiteral("No medicine record to save!"); }
    static QString noGenericText()
    {
        return QStringLiteral("Some item(s) has/have no generic code indicated and cannot be saved at the moment!");
    }
    static QString updatedText() { return QStringLiteral("Updating medicine record complete."); }
    static QString hasMedicinesText()
    {
        return QStringLiteral("Patient has drugs and medicine charges found. Cannot perform this function!");
    }
    static QString libraryCaption() { return QStringLiteral("Loading Medicine Record"); }
    static QString otherCaption() { return QStringLiteral("Loading Drugs and Medicine Record 2"); }

private:
    Result openSources();
    Result mergeLibraryItems(GenerationOutcome &out);
    Result mergeOtherItems(GenerationOutcome &out);
    Result saveRows();
    // INVID -> (DATEGENERATED, GENERATEDBY) of the library rows on screen that show them, and
    // putting them back on the reloaded rows that lack them.
    static QHash<qint64, QPair<QVariant, QVariant>> generationTexts(const Dataset &tb);
    static Result restoreGenerationTexts(Dataset &tb, const QHash<qint64, QPair<QVariant, QVariant>> &texts);

    DataModule &m_dm;
    Prompter &m_prompter;
    ProgressReporter *m_progress;
    DrugsView m_view;
    bool m_reloaded = false;
};

} // namespace kiv
