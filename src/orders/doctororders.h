#pragma once

#include "result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kiv {

class DataModule;
class Dataset;
class Prompter;

// The order dialog as the operations see it: shown modally over the current row of qry_DocOrder
// (in insert or edit state), with the caption the operation chooses.
class OrderDialog {
public:
    virtual ~OrderDialog() = default;
    // True when the user closed it with "&Save" ("OK"), false for "&Cancel".
    virtual bool execute(const QString &caption) = 0;
};

// The doctor's orders of one admission ("Course in the Ward"): the order list, adding, editing
// and removing orders, and the rules of the order dialog (who may validate, when Save is allowed).
// Orders are rows of HIS_DOCTORSORDER edited through qry_DocOrder; rows are never deleted,
// removal marks them CANCELLED.
//
// Every write is one transaction; a write that fails is reported through the prompter and leaves
// the list as the database has it.
class DoctorOrders {
public:
    DoctorOrders(DataModule &dm, Prompter &prompter, qint64 userid = 0, const QString &username = QString());

    // The signed-in user (USERADMIN.ID and NAME), recorded in the audit columns.
    void setUser(qint64 userid, const QString &username);
    qint64 userid() const { return m_userid; }
    const QString &username() const { return m_username; }
    // The hospital record id of the admission whose orders these are.
    void setRefid(qint64 refid) { m_refid = refid; }
    qint64 refid() const { return m_refid; }
    // The dialog that add and edit show (not owned); without one, add and edit do nothing.
    void setDialog(OrderDialog *dialog) { m_dialog = dialog; }
    OrderDialog *dialog() const { return m_dialog; }

    Dataset &orders() const; // qry_DocOrder

    // Reloads the list: the admission's active orders in ID order (qry_DocOrder) and the active
    // users for the names of their creators (brw_docordersUsers). Only `which` 1 does anything.
    // A failure is reported; false then.
    bool search(int which = 1);

    // "&Add Doctors Order": a new order in the dialog; stored on "OK". True when an order was
    // written.
    bool AddOrderExecute();
    // "&Edit Doctors Order" and a double-click on the list: the current order in the dialog;
    // stored on "OK". True when the order was written.
    bool editOrderExecute();
    // Removal of the current order after the user confirms; validated orders are refused.
    // True when the order was marked removed.
    bool DelOrderExecute();

    // A record opened read-only: orders can be viewed, not added, changed or removed.
    void setViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    bool viewOnly() const { return m_viewOnly; }

    // --- Rules of the order dialog
    // The open clinical summary is posted (CF4POSTED of qry_RFA is 'Y').
    bool posted() const;
    // Orders may be changed: the summary is not posted and the record is not read-only.
    bool editable() const { return !m_viewOnly && !posted(); }
    // What still stands in the way of "&Save" for the current order, as the dialog names it:
    // empty when Save may be enabled (the `manageui` rule).
    QStringList missingForSave() const;
    bool canSave() const { return missingForSave().isEmpty(); }
    // The text the dialog shows beside its buttons while Save is not allowed (empty when it is).
    QString saveHint() const;
    // After a click of "VALIDATE" has written VALIDATE: a user without a physician link may not
    // validate (told, and VALIDATE goes back to 'N'); a physician's validation takes the server
    // date as its validation date. Unticking changes nothing else.
    void validateClicked();
    // Refills tb_OrderType with the two order types.
    Result rebuildOrderTypes();

    // Whether the signed-in user's account is linked to a physician (PFID greater than 0),
    // read through brw_user1.
    Result physicianLink(bool &linked);
    // The server clock (NOW of a freshly reopened brw_ST).
    Result serverNow(QDateTime &now);

    // Captions and messages.
    static QString newCaption() { return QStringLiteral("New Doctors Order"); }
    static QString updateCaption() { return QStringLiteral("Update Doctors Order"); }
    static QString notAllowedToValidateText() { return QStringLiteral("Your account is not allowed to validate doctors order."); }
    static QString confirmDeleteText() { return QStringLiteral("Continue to delete this order?"); }
    static QString cannotDeleteValidatedText() { return QStringLiteral("Cannot delete validated doctors order."); }
    static QString orderTypeName(const QString &type);

private:
    Result reload();
    Result loadPhysicians();
    // Puts the audit values into the posted row and writes it in one transaction.
    Result store(const QString &whoField, const QString &whenField);
    // A failed write: the pending change is dropped and the list re-read from the database.
    void dropAndReload();
    void reportFailure(const QString &what, const Result &r);

    DataModule &m_dm;
    Prompter &m_prompter;
    qint64 m_userid = 0;
    QString m_username;
    qint64 m_refid = 0;
    OrderDialog *m_dialog = nullptr;
    bool m_viewOnly = false;
};

} // namespace kiv
