#pragma once

#include "dbeditors.h"

#include <QTimeEdit>
#include <QWidget>

namespace kiv {

class DataModule;

// A time of day (hours and minutes, 12-hour display) over a date-time column whose time part is
// the value; every change is written at once. An empty field shows a blank box; Delete empties it.
// (A time of exactly 12:00 AM shows as blank, as the empty value does.)
class DbTimeEdit : public QTimeEdit, public DbEditor {
    Q_OBJECT
public:
    explicit DbTimeEdit(QWidget *parent = nullptr);
    DbTimeEdit(Dataset *dataset, const QString &field, QWidget *parent = nullptr);
    bool isEmpty() const { return time() == minimumTime(); }

protected:
    void readField() override;
    void applyLocked(bool locked) override { setReadOnly(locked); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onTimeChanged(const QTime &time);
};

// The CF3's two pages of the clinical summary window, bound to qry_CF3: page 11 "Prenatal
// Consultation" and page 12 "Delivery Outcome && Postpartum Care". Editors carry their column's
// name as objectName.
namespace cf3pages {
QWidget *buildPrenatalPage(DataModule &dm, QWidget *parent = nullptr);
QWidget *buildDeliveryPage(DataModule &dm, QWidget *parent = nullptr);
} // namespace cf3pages

} // namespace kiv
