#pragma once

#include <QDialog>

class QPushButton;

namespace kiv {

class DataModule;
class DbTextEdit;

// A small dialog that names one new entry of a list: a "Description:" field bound to NAME of the
// list's new row, "&Save" (accepted) and "&Cancel" (rejected). Fixed border, centred on the
// desktop; the field has the focus when it shows.
class NameEntryDialog : public QDialog {
    Q_OBJECT
public:
    NameEntryDialog(DataModule &dm, const QString &dataset, const QString &objectName, const QString &title,
                    QWidget *parent);

    DbTextEdit *cxDBTextEdit1; // "Description:"
    QPushButton *cxButton1;    // "&Save"
    QPushButton *cxButton2;    // "&Cancel"

protected:
    void showEvent(QShowEvent *event) override;
};

// "Add Frequency": the name of a new frequency (qry_Freq, at most 30 characters).
class Tf_Freq : public NameEntryDialog {
    Q_OBJECT
public:
    explicit Tf_Freq(DataModule &dm, QWidget *parent = nullptr);
};

} // namespace kiv
