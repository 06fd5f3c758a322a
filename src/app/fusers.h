#pragma once

#include "usersop.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kiv {

class DataModule;
class DatasetModel;
class Prompter;
class Session;
class Tf_UserTemp;

// "Users": the active accounts, searched by name, added and edited through the credentials
// dialog. Not modal. Only an administrator gets it open, and every action checks that again.
class Tf_Users : public QDialog {
    Q_OBJECT
public:
    Tf_Users(DataModule &dm, Session &session, Prompter &prompter, QWidget *parent = nullptr);

    // The program's credentials dialog; without one the window makes its own on first use.
    void setCredentialsDialog(Tf_UserTemp *dialog);
    Tf_UserTemp *credentialsDialog();

    // "Settings" > "Users": re-reads the active accounts and the physicians and shows the window.
    // Refused with a message (and nothing shown) when the signed-in user is no administrator.
    bool prepareAndShow();

    // Re-reads the list for the search box's text (the search box's button).
    void search();
    void cxButton3Click(); // &Add
    void cxButton1Click(); // &Edit, also a double-click on a row
    void cxButton2Click(); // &Close

    UsersOperation &operation() { return m_op; }
    DatasetModel *model() const { return m_model; }

    // What the grid shows in its flag columns.
    static QIcon tickIcon();
    static QIcon crossIcon();

    QPushButton *cxButton3;     // &Add
    QPushButton *cxButton1;     // &Edit
    QPushButton *cxButton2;     // &Close
    QLineEdit *cxButtonEdit1;   // search text
    QAction *cxButtonEdit1Button; // its search button
    QTableView *cxGrid1;
    QLabel *footerCount;        // number of accounts listed, under the first column

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool runCredentials();
    void syncSelection();
    void updateFooter();

    DataModule &m_dm;
    Session &m_session;
    Prompter &m_prompter;
    UsersOperation m_op;
    DatasetModel *m_model;
    Tf_UserTemp *m_userTemp = nullptr;
};

} // namespace kiv
