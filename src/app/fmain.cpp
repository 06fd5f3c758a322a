#include "fmain.h"

#include "appinfo.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "flogin.h"
#include "patientlist.h"
#include "prompter.h"
#include "shells.h"
#include "windows.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace kiv {

Tf_Main::Tf_Main(DataModule &dm, Prompter &prompter, const StartupPaths &paths, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_prompter(prompter), m_paths(paths),
      m_quit([](int code) { QCoreApplication::exit(code); })
{
    setObjectName(QStringLiteral("f_Main"));
    setWindowTitle(initialMainTitle());
    resize(1024, 700);

    // Cell styles of the patient list.
    AGreenStyle = QBrush(QColor(0x00, 0x80, 0x00));
    AYellowStyle = QBrush(QColor(0xFF, 0xFF, 0x00));

    auto action = [this](const char *name, const QString &text) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Logoff1 = action("Logoff1", QStringLiteral("Log off"));
    ExitApplication1 = action("ExitApplication1", QStringLiteral("Exit Application"));
    Users1 = action("Users1", QStringLiteral("Users"));
    SystemUpdate1 = action("SystemUpdate1", QStringLiteral("System Update"));
    Unpost1 = action("Unpost1", QStringLiteral("Unpost"));
    // Nobody is signed in yet: the entries that depend on the user's rights start disabled.
    Users1->setEnabled(false);
    Unpost1->setEnabled(false);

    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("Menu1"));
    menu->addAction(Logoff1);
    menu->addSeparator();
    menu->addAction(ExitApplication1);
    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    settings->addAction(Users1);
    settings->addAction(SystemUpdate1);

    connect(Logoff1, &QAction::triggered, this, &Tf_Main::Logoff1Click);
    connect(ExitApplication1, &QAction::triggered, this, &Tf_Main::ExitApplication1Click);
    connect(Users1, &QAction::triggered, this, &Tf_Main::Users1Click);
    connect(SystemUpdate1, &QAction::triggered, this, &Tf_Main::SystemUpdate1Click);

    buildPatientList();

    statusPanel1 = new QLabel(this);
    statusPanel1->setObjectName(QStringLiteral("statusPanel1"));
    statusPanel2 = new QLabel(this);
    statusPanel2->setObjectName(QStringLiteral("statusPanel2"));
    statusPanel2->setMinimumWidth(260);
    statusBar()->addWidget(statusPanel1, 1);
    statusBar()->addPermanentWidget(statusPanel2);

    tmr_Update = new QTimer(this);
    tmr_Update->setObjectName(QStringLiteral("tmr_Update"));
    tmr_Update->setInterval(1000000);

    connect(&m_session, &Session::changed, this, &Tf_Main::showSignedInUser);

    // Start-up is done: first filter entry, "Admitted", and the first list.
    connect(this, &Tf_Main::started, this, [this] {
        cxComboBox1->setCurrentIndex(0);
        rbAdmitted->setChecked(true);
        search(QString());
    });
}

void Tf_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_formShown)
        return;
    m_formShown = true;
    // Start-up runs from the event loop, once the window is on screen.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void Tf_Main::FormShow()
{
    StartupOp startup(m_dm, m_prompter);
    if (!startup.connect(m_paths) || !startup.loadCompany()) {
        quit(1);
        return;
    }
    statusPanel1->setText(startup.connectionLabel());

    buildStamp = kiv::buildStamp();
    dateUpdated = buildDate();
    tmr_Update->start();

    if (m_windows && m_windows->f_Login)
        m_windows->f_Login->setWindowTitle(loginTitle());
    if (!showLogin())
        return;

    setWindowTitle(mainTitle(startup.companyName()));
    const Period period = defaultPeriod(QDateTime::currentDateTime());
    d1 = period.start;
    d2 = period.end;
    emit started();
}

bool Tf_Main::showLogin()
{
    if (!m_windows || !m_windows->f_Login)
        return false;
    if (m_windows->f_Login->exec() == QDialog::Accepted)
        return true;
    quit(0);
    return false;
}

void Tf_Main::showSignedInUser()
{
    statusPanel2->setText(QStringLiteral("User : ") + m_session.username());
    Users1->setEnabled(m_session.administrator());
    Unpost1->setEnabled(m_session.unpostKiv());
}

void Tf_Main::Logoff1Click()
{
    showLogin();
}

void Tf_Main::ExitApplication1Click()
{
    if (m_prompter.confirm(QStringLiteral("Do you want to exit application?")))
        quit(0);
}

void Tf_Main::Users1Click()
{
    if (m_windows && m_windows->f_Users) {
        QWidget *w = m_windows->f_Users;
        w->show();
        w->raise();
    }
}

void Tf_Main::SystemUpdate1Click()
{
    if (m_windows && m_windows->f_ChangeLogs) {
        QWidget *w = m_windows->f_ChangeLogs;
        w->show();
        w->raise();
    }
}

void Tf_Main::closeEvent(QCloseEvent *event)
{
    event->accept();
    quit(0);
}

void Tf_Main::quit(int code)
{
    if (m_ending)
        return;
    m_ending = true;
    m_quit(code);
}

} // namespace kiv
