#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QPushButton;
class QTableView;
class QWidget;

namespace kiv {

class DataModule;
class DatasetModel;
class Referrals;

// Pages 13 "Refferal Form" (qry_refForm, with the admission's diagnosis list) and 14 "Refferal
// Letter" (qry_refLetter) of the clinical summary window. Editors carry their column's name as
// objectName. The referral pages stay editable when the summary is posted.
class ReferralPages : public QObject {
    Q_OBJECT
public:
    ReferralPages(DataModule &dm, Referrals &referrals, QObject *parent = nullptr);
    ~ReferralPages() override;

    QWidget *page(int index) const; // 13 or 14; the caller takes ownership
    QTableView *diagnosisList() const { return m_list; }
    // The ID of the diagnosis selected in the list (null for none).
    QVariant selectedDiagnosis() const;

    // Whether the pages are locked (a summary opened read-only); asked each time a page is shown.
    std::function<bool()> isLocked;
    void setLocked(bool locked);

    void btnAddClick();
    void btnDeleteClick();
    void cxButton20Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildLetter();

    DataModule &m_dm;
    Referrals &m_referrals;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_letter;
    QTableView *m_list = nullptr;
    DatasetModel *m_model = nullptr;
    QList<QPointer<QWidget>> m_buttons;
};

} // namespace kiv
