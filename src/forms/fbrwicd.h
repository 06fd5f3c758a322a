#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kiv {

class DataModule;
class Dataset;
class DatasetModel;
class Prompter;

// The ICD code browser ("Select ICD"): a filter by code or by description over the ICD catalogue
// (brw_icdcode), the list of matching active codes, OK and Cancel. The catalogue row selected when
// the dialog closes is the chosen code. The filter is bound into the query as a LIKE pattern, so a
// quote in it is an ordinary character.
//
// On showing, the list is first searched with the choice and text left from the previous showing
// (at the first showing no choice is made, so nothing is searched); then the choice becomes "Code",
// the filter field is emptied and takes the focus.
class Tf_brwICD : public QDialog {
    Q_OBJECT
public:
    Tf_brwICD(DataModule &dm, Prompter &prompter, QWidget *parent = nullptr);

    // Lists the active codes whose code (choice "Code") or description ("Description") contains
    // `filter` in any case; without a choice nothing happens. An empty filter lists every active code.
    void search(const QString &filter);
    // The catalogue row selected (null ID when the list is empty).
    QVariant selectedId() const;
    QString selectedCode() const;
    QString selectedDescription() const;

    QLabel *Label1;
    QComboBox *cxComboBox1;   // "Code", "Description"
    QLineEdit *cxTextEdit1;   // the filter, capitals
    QPushButton *cxButton1;   // search
    QTableView *cxGrid1;      // brw_icdcode: CODE, DESCRIPTION
    QPushButton *cxButton2;   // "OK"
    QPushButton *cxButton3;   // "Cancel"

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void syncCurrentRow();
    Prompter &m_prompter;
    Dataset &m_codes;
    DatasetModel *m_model;
};

} // namespace kiv
