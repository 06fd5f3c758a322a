#pragma once

#include "doctororders.h"

#include <QWidget>
#include <memory>

class QAction;
class QPushButton;

namespace kiv {

class DataModule;
class DatasetModel;
class FooterGrid;
class Prompter;
class Tf_DoctorOrder;

// The "Doctors Order" page of the clinical summary window: the admission's active orders
// (qry_DocOrder) with the buttons to add and edit them, and, on the grid's context menu (or the
// Delete key), the removal of an order that is not validated.
class OrdersPage : public QWidget {
    Q_OBJECT
public:
    OrdersPage(DataModule &dm, Prompter &prompter, qint64 userid = 0, const QString &username = QString(),
               QWidget *parent = nullptr);
    ~OrdersPage() override;

    // The signed-in user and the admission in work (the window's `refid`).
    void setUser(qint64 userid, const QString &username);
    void setRefid(qint64 refid);

    // Reloads the order list (search(1)); false when it could not be read (reported).
    bool reload();
    // The page state: "&Add Doctors Order" and the removal follow the posting of the open
    // clinical summary (qry_RFA).
    void UIDRORDERExecute();
    // The same with the posting state given: locked while the CF4 is posted.
    void setLocked(bool posted);
    bool isLocked() const { return m_locked || m_readOnly; }
    // A record opened read-only: the orders can be viewed (the dialog shows them without Save),
    // nothing can be added, changed or removed.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    DoctorOrders &orders() { return m_orders; }
    Tf_DoctorOrder *dialog() const { return m_dialog; }

    // The grid's texts, for the window and its tests.
    QString footerText() const;
    static QString countText(int rows);

    QPushButton *cxButton3;     // "&Add Doctors Order"
    QPushButton *cxButton4;     // "&Edit Doctors Order"
    QAction *actRemoveOrder;    // "&Remove Doctors Order"
    FooterGrid *grid;           // objectName "cxGridDocOrders"
    DatasetModel *model() const { return m_model; }

    enum Column { ColId, ColDate, ColOrder, ColOrderedBy, ColCreatedBy, ColValidated };

private:
    void AddOrderExecute();
    void editOrderExecute();
    void DelOrderExecute();
    void showCurrent();
    void updateFooter();
    QString nameOf(const QString &dataset, const QVariant &id) const;

    DataModule &m_dm;
    DoctorOrders m_orders;
    Tf_DoctorOrder *m_dialog;
    DatasetModel *m_model;
    void applyLock();

    bool m_locked = false;
    bool m_readOnly = false;
    bool m_syncing = false;
};

} // namespace kiv
