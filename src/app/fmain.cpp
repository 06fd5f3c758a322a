/*
 * Runs the main window: it builds the menus, the patient list and the status bar, then, once the
 * window is first shown, runs the start-up steps from the event loop, asks for a sign-in and fills
 * the list. The patient list is a chain from the brw_IpdList dataset through a DatasetModel and a
 * SortFilter to the table view, and the dataset's current row and the view's current row are kept
 * in step both ways. search() reads the period, filter entry and mode from the top panel and
 * refreshes the legend counts. Column widths and row heights are refitted whenever the list or the
 * view size changes, row heights only for rows in view. Every path that ends the program goes
 * through quit(), which first closes the open admission form in order and then calls the injected
 * m_quit.
 */
#include "fmain.h"
#include "refusal.h"

#include "appinfo.h"
#include "dbeditors.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "datetext.h"
#include "fchangelogs.h"
#include "flogin.h"
#include "freport.h"
#include "frfa.h"
#include "fusers.h"
#include "instancechannel.h"
#include "patientlist.h"
#include "prompter.h"
#include "updatenotifier.h"
#include "windows.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QToolTip>
#include <QPainterPath>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv {

// m_quit defaults to ending the Qt event loop with the given code; every exit path below reaches
// it only through quit().
Tf_Main::Tf_Main(DataModule &dm, Prompter &prompter, const StartupPaths &paths, QWidget *parent)
    : QMainWindow(parent), m_dm(dm), m_prompter(prompter), m_paths(paths),
      m_quit([](int code) { QCoreApplication::exit(code); }), m_updateStep(prompter)
{
    setObjectName(QStringLiteral("f_Main"));
    setWindowTitle(initialMainTitle());
    resize(1024, 700);

    // Cell styles of the patient list.
    AGreenStyle = QBrush(QColor(0x00, 0x80, 0x00));
    // Both brushes are set before buildPatientList runs, since setUpModel and the legend read them
    // there.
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
    ExportCF41 = action("ExportCF41", QStringLiteral("Export CF4s as PDF\u2026"));
    ExportECF41 = action("ExportECF41", QStringLiteral("Export eCF4 XML\u2026"));
    // Nobody is signed in yet: the entries that depend on the user's rights start disabled, and
    // say so.
    Users1->setEnabled(false);
    // Each entry stays disabled, with the no-right text as its explanation, until showSignedInUser
    // sets it from the session.
    allowOrExplain(Unpost1, false, unpostTip(), noUnpostRightText());
    allowOrExplain(ExportCF41, false, exportTip(), noExportRightText());
    allowOrExplain(ExportECF41, false, exportEcf4Tip(), noExportRightText());

    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Menu"));
    menu->setObjectName(QStringLiteral("Menu1"));
    menu->setToolTipsVisible(true); // a greyed entry says why
    menu->addAction(ExportCF41);
    menu->addAction(ExportECF41);
    menu->addSeparator();
    menu->addAction(Logoff1);
    menu->addSeparator();
    menu->addAction(ExitApplication1);
    QMenu *settings = menuBar()->addMenu(QStringLiteral("&Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    settings->addAction(Users1);
    settings->addAction(SystemUpdate1);

    // The export entries do nothing until onExportCf4s or onExportEcf4s is set.
    connect(ExportCF41, &QAction::triggered, this, [this] {
        if (onExportCf4s)
            onExportCf4s();
    });
    connect(ExportECF41, &QAction::triggered, this, [this] {
        if (onExportEcf4s)
            onExportEcf4s();
    });
    connect(Logoff1, &QAction::triggered, this, &Tf_Main::Logoff1Click);
    connect(ExitApplication1, &QAction::triggered, this, &Tf_Main::ExitApplication1Click);
    connect(Users1, &QAction::triggered, this, &Tf_Main::Users1Click);
    connect(SystemUpdate1, &QAction::triggered, this, &Tf_Main::SystemUpdate1Click);

    // Built only after the actions exist, because buildPatientList connects Unpost1.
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
    // QTimer intervals are in milliseconds, so the background update check runs every 1,000,000
    // ms, about 16.7 minutes; the timer is started only in FormShow.
    tmr_Update->setInterval(1000000);
    // The notifier is handed pointers to dateUpdated, exactDate, bugsfixed and updatelogs, the
    // same fields TrayIcon1BalloonClick reads.
    m_updateNotifier = new UpdateNotifier({&dateUpdated, &exactDate, &bugsfixed, &updatelogs}, this);
    setUpdateBalloon(new TrayBalloon(this));
    connect(tmr_Update, &QTimer::timeout, this, &Tf_Main::tmr_UpdateTimer);
    m_instanceChannel = new InstanceChannel(QString(), this);
    // Another copy of this user's asks this one to close: the open admission's unsaved entries,
    // an open order or medicine dialog's included, are put to the physician as the one closing
    // question; the program ends only once the admission closed in order.
    m_instanceChannel->onCloseRequest = [this] {
        // No form, or none open, means there is nothing to save, so the program ends at once.
        Tf_RFA *form = m_windows ? m_windows->f_RFA : nullptr;
        if (!form || !form->isOpen()) {
            quit(0);
            return;
        }
        // The program ends only if the form reports that it closed; otherwise the physician stays
        // with the admission.
        form->closeOnRequest([this](bool closed) {
            if (closed)
                quit(0);
        });
    };
    // The update step reuses the same in-order close as log-off and quit, and quit(0) to end the
    // program.
    m_updateStep.closeInOrder = [this] { return closeForUpdate(); };
    m_updateStep.askOthersToClose = [this] { m_instanceChannel->askOthersToClose(); };
    m_updateStep.quit = [this] { quit(0); };

    // The status bar and the rights-dependent menu entries follow every change of the session.
    connect(&m_session, &Session::changed, this, &Tf_Main::showSignedInUser);

    // Start-up is done: first filter entry, "Admitted", and the first list.
    connect(this, &Tf_Main::started, this, [this] {
        // The first filter entry, Admitted mode and a search with no text; this runs only after
        // start-up has signed someone in.
        cxComboBox1->setCurrentIndex(0);
        rbAdmitted->setChecked(true);
        search(QString());
    });
}

void Tf_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show event starts start-up; later show events don't repeat it.
    if (m_formShown)
        return;
    m_formShown = true;
    // Start-up runs from the event loop, once the window is on screen.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void Tf_Main::FormShow()
{
    // StartupOp is a local object: its connection label, update service, updater and company name
    // are read from it before it goes out of scope.
    StartupOp startup(m_dm, m_prompter);
    // The server is sought off this thread, so that the window paints and Cancel answers meanwhile.
    startup.reachServer = [this](const ConnectionSettings &settings) { return reachServer(settings, this); };
    // The three steps run in this order and stop at the first failure; any failure ends the
    // program with exit code 1.
    if (!startup.connect(m_paths) || !startup.checkTables() || !startup.loadCompany()) {
        quit(1);
        return;
    }
    statusPanel1->setText(startup.connectionLabel());
    // The report window's own connection, on the same database; the forms folder beside
    // config.txt holds the hospital's own form pictures.
    if (m_windows && m_windows->f_Report) {
        m_windows->f_Report->setFormsFolder(QDir(m_paths.workDir).filePath(QStringLiteral("forms")));
        // A failed report connection only warns; start-up goes on without it.
        const Result r = m_windows->f_Report->openConnection(m_dm.db().settings());
        if (!r)
            m_prompter.warning(QStringLiteral("The report connection could not be opened; referral letters "
                                              "cannot be printed.\n\n%1").arg(r.message()));
    }

    buildStamp = kiv::buildStamp();
    dateUpdated = buildDate();
    m_updateNotifier->setServiceUrl(startup.updateService());
    m_updateStep.setUpdater(startup.updater());
    (void)m_instanceChannel->listen(); // logs its own failure
    // The periodic check starts only now that the notifier has its service address.
    tmr_Update->start();

    if (m_windows && m_windows->f_Login)
        m_windows->f_Login->setWindowTitle(loginTitle());
    // A rejected sign-in has already asked the program to end, so start-up stops here.
    if (!showLogin())
        return;

    setWindowTitle(mainTitle(startup.companyName()));
    // The default period and the started signal come last, so the first search runs with a
    // signed-in user and these dates.
    const Period period = defaultPeriod(QDateTime::currentDateTime());
    d1 = period.start;
    d2 = period.end;
    emit started();
}

bool Tf_Main::showLogin()
{
    if (!m_windows || !m_windows->f_Login)
        return false;
    // Accepted means a user signed in; Tf_Login turns any other close into Rejected, which ends
    // the program here.
    if (m_windows->f_Login->exec() == QDialog::Accepted)
        return true;
    quit(0);
    return false;
}

void Tf_Main::showSignedInUser()
{
    statusPanel2->setText(QStringLiteral("User : ") + m_session.username());
    // Users follows the administrator flag; Unpost and both exports all follow the session's
    // unpostKiv right.
    Users1->setEnabled(m_session.administrator());
    allowOrExplain(Unpost1, m_session.unpostKiv(), unpostTip(), noUnpostRightText());
    allowOrExplain(ExportCF41, m_session.unpostKiv(), exportTip(), noExportRightText());
    allowOrExplain(ExportECF41, m_session.unpostKiv(), exportEcf4Tip(), noExportRightText());
}

void Tf_Main::Logoff1Click()
{
    // The admission open under this user closes in order first; Cancel keeps it and the user.
    if (!closeForUpdate())
        return;
    // A rejected sign-in here ends the program through showLogin's quit(0).
    showLogin();
}

void Tf_Main::ExitApplication1Click()
{
    // quit still closes the open admission first, so a Cancel there keeps the program running
    // after this confirmation.
    if (m_prompter.confirm(QStringLiteral("Do you want to exit application?")))
        quit(0);
}

void Tf_Main::Users1Click()
{
    if (m_windows && m_windows->f_Users)
        m_windows->f_Users->prepareAndShow();
}

QString Tf_Main::noUpdateServiceText()
{
    return QStringLiteral("No update service is set up for this workstation (the \"update:\" line of config.txt).");
}

QString Tf_Main::checkRunningText()
{
    return QStringLiteral("A check for updates is running; the update goes on as soon as it has ended.");
}

void Tf_Main::SystemUpdate1Click()
{
    // Without a service address there is nothing to check, so the message is all the click does.
    if (!m_updateNotifier->configured()) {
        m_prompter.information(noUpdateServiceText());
        return;
    }
    // A click while an earlier click's check is pending only shows the message; a check started by
    // the timer also shows it, but the click still goes on to start its own check with a
    // follow-up.
    if (m_systemUpdateRunning || m_updateNotifier->isChecking()) {
        // The check under way ends within its deadline; its end leads on as a click would.
        m_prompter.information(checkRunningText());
        if (m_systemUpdateRunning)
            return;
    }
    // Cleared only in the queued follow-up, so a second click can't register a second follow-up
    // meanwhile.
    m_systemUpdateRunning = true;
    // The check runs in the background; its end leads to the follow-up (from the event loop, not
    // from inside the network reply's handler, since the follow-up may show a modal window).
    m_updateNotifier->check([this](UpdateNotifier::Outcome) {
        QMetaObject::invokeMethod(this, [this] {
            m_systemUpdateRunning = false;
            TrayIcon1BalloonClick();
        }, Qt::QueuedConnection);
    });
}

void Tf_Main::tmr_UpdateTimer()
{
    // The timer's check has no follow-up callback, unlike the one from the menu.
    m_updateNotifier->check();
}

void Tf_Main::setUpdateBalloon(UpdateBalloon *balloon)
{
    // A click on the balloon leads to the same follow-up as the menu's check.
    balloon->clicked = [this] { TrayIcon1BalloonClick(); };
    m_updateNotifier->setBalloon(balloon);
}

void Tf_Main::TrayIcon1BalloonClick()
{
    // With no change texts there is nothing to show, so the update runs straight away.
    if (bugsfixed.isEmpty() && updatelogs.isEmpty()) {
        SysUpdate();
        return;
    }
    Tf_ChangeLogs *viewer = m_windows ? m_windows->f_ChangeLogs : nullptr;
    // If the viewer is missing or already up, the click does nothing.
    if (!viewer || viewer->isVisible())
        return;
    // Both texts: full height with Bug Fixes first. One text: small height, headed by whichever
    // text is there.
    if (!bugsfixed.isEmpty() && !updatelogs.isEmpty()) {
        viewer->setHeight(Tf_ChangeLogs::fullHeight);
        viewer->setFirstHeading(QStringLiteral("Bug Fixes"));
        viewer->setTexts(bugsfixed, updatelogs);
    } else if (!bugsfixed.isEmpty()) {
        viewer->setHeight(Tf_ChangeLogs::smallHeight);
        viewer->setFirstHeading(QStringLiteral("Bug Fixes"));
        viewer->setTexts(bugsfixed, QString());
    } else {
        viewer->setHeight(Tf_ChangeLogs::smallHeight);
        viewer->setFirstHeading(QStringLiteral("What's New"));
        viewer->setTexts(updatelogs, QString());
    }
    // The viewer reads exactDate through a lambda, so it gets the value current at the time it
    // asks.
    viewer->exactDate = [this] { return exactDate; };
    viewer->onUpdate = [this] { return SysUpdate(); };
    viewer->exec();
}

bool Tf_Main::SysUpdate()
{
    return m_updateStep.run();
}

bool Tf_Main::closeForUpdate()
{
    // True when no admission is open; otherwise the form's own close decides, and false keeps the
    // admission and the caller stops.
    if (m_windows && m_windows->f_RFA && m_windows->f_RFA->isOpen())
        return m_windows->f_RFA->close();
    return true;
}

void Tf_Main::closeEvent(QCloseEvent *event)
{
    // Once quit() has begun (m_ending set), the close is accepted without asking again.
    if (!m_ending && !closeForUpdate()) {
        event->ignore(); // the physician stays with the open admission
        return;
    }
    event->accept();
    // quit() ends the program through m_quit; its m_ending guard makes any later call do nothing.
    quit(0);
}

void Tf_Main::quit(int code)
{
    // One-shot: once m_ending is set, every later call returns at once.
    if (m_ending)
        return;
    // The open admission closes in order before the program ends (its unsaved entries asked
    // about, its medicine record kept, its record holder released); Cancel keeps the program.
    if (!closeForUpdate())
        return;
    // Set only after the admission closed, so a Cancel leaves quit() callable again.
    m_ending = true;
    // An orderly end releases the clinical summary held here, as closing its window does.
    if (m_windows && m_windows->f_RFA)
        (void)m_windows->f_RFA->releaseOnExit(); // reports its own failure
    m_quit(code);
}

// ---------------------------------------------------------------------------------------------
// The patient list

namespace {

using namespace patientlist;

// Typed text is shown and entered in capitals.
void keepCapitals(QLineEdit *edit)
{
    // textEdited fires only for the user's own edits, not for setText, so rewriting the text here
    // does not loop.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, and the saved position puts it back. For example,
        // typing b into AC between the letters gives AbC with the cursor at 2, shown as ABC with
        // the cursor still at 2.
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

QIcon searchIcon()
{
    // A 32 by 32 transparent pixmap with a ring and a diagonal handle, drawn at run time.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(5, 5, 15, 15));
    p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
    p.end();
    return QIcon(pm);
}

QFrame *swatch(const QColor &colour, const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFixedSize(28, 14);
    f->setFrameShape(QFrame::Box);
    // colour.name() gives #rrggbb, so any QColor can serve as the background.
    f->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid #7a7a7a; }").arg(colour.name()));
    return f;
}

// These words are the legend labels' texts and are passed with each count to
// PatientListSearch::legendText in search().
const QString kEmpty = QStringLiteral("Empty"), kDraft = QStringLiteral("Draft"), kPosted = QStringLiteral("Posted");

} // namespace

void Tf_Main::buildPatientList()
{
    patientListArea = new QWidget(this);
    patientListArea->setObjectName(QStringLiteral("patientListArea"));
    auto *layout = new QVBoxLayout(patientListArea);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(6);
    // Order matters: the legend reads the grid's palette, and the connections below need
    // cxCheckBox1 from the legend.
    layout->addWidget(buildTopPanel());
    layout->addWidget(buildGrid(), 1);
    layout->addWidget(buildLegend());
    setCentralWidget(patientListArea);

    tmr_Refresh = new QTimer(this);
    tmr_Refresh->setObjectName(QStringLiteral("tmr_Refresh"));
    // 20000 ms: while Auto-Refresh is ticked, the list is searched again every 20 seconds with the
    // search box's trimmed text.
    tmr_Refresh->setInterval(20000);
    connect(tmr_Refresh, &QTimer::timeout, this, [this] { search(cxButtonEdit2->text().trimmed()); });
    connect(cxCheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            tmr_Refresh->start();
        else
            tmr_Refresh->stop();
    });
    connect(Unpost1, &QAction::triggered, this, [this] {
        if (onUnpost)
            onUnpost();
    });
}

QWidget *Tf_Main::buildTopPanel()
{
    auto *panel = new QFrame(patientListArea);
    panel->setObjectName(QStringLiteral("pnlTop"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);

    auto label = [panel](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, panel);
        l->setBuddy(buddy);
        return l;
    };
    auto dateEdit = [panel](const char *name) {
        auto *d = new DbDateEdit(panel);
        d->setObjectName(QLatin1String(name));
        d->setAllowEmpty(false); // a period always has its two dates
        d->setMinimumWidth(115);
        d->setDate(QDate::currentDate()); // the remembered period replaces it at the first search
        return d;
    };
    cxDateEdit1 = dateEdit("cxDateEdit1");
    cxDateEdit2 = dateEdit("cxDateEdit2");
    // A date the physician changes is the period of the next search.
    for (DbDateEdit *d : {cxDateEdit1, cxDateEdit2})
        connect(d, &DbDateEdit::dateChanged, this, [this] {
            // Dates set by search() itself arrive with m_showingPeriod true, so only the
            // physician's own changes mark the period as typed.
            if (!m_showingPeriod)
                m_periodTyped = true;
        });
    row->addWidget(label(QStringLiteral("Date Admitted"), cxDateEdit1));
    row->addWidget(cxDateEdit1);
    row->addWidget(new QLabel(QStringLiteral("–"), panel));
    row->addWidget(cxDateEdit2);
    row->addSpacing(10);

    cxComboBox1 = new QComboBox(panel);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setEditable(true);
    // Typed filter text is not added to the list of entries.
    cxComboBox1->setInsertPolicy(QComboBox::NoInsert);
    cxComboBox1->addItems(filterEntries());
    cxComboBox1->setMinimumWidth(120);
    keepCapitals(cxComboBox1->lineEdit());
    row->addWidget(label(QStringLiteral("Filter"), cxComboBox1));
    row->addWidget(cxComboBox1);
    row->addSpacing(10);

    cxButtonEdit2 = new QLineEdit(panel);
    cxButtonEdit2->setObjectName(QStringLiteral("cxButtonEdit2"));
    cxButtonEdit2->setMinimumWidth(140);
    cxButtonEdit2->setClearButtonEnabled(false);
    cxButtonEdit2->setMaxLength(searchTextMaxLength());
    keepCapitals(cxButtonEdit2);
    // The icon sits at the edit's right end; it and Enter both search with the untrimmed text.
    cxButtonEdit2Search = cxButtonEdit2->addAction(searchIcon(), QLineEdit::TrailingPosition);
    cxButtonEdit2Search->setObjectName(QStringLiteral("cxButtonEdit2Search"));
    cxButtonEdit2Search->setToolTip(QStringLiteral("Search"));
    connect(cxButtonEdit2, &QLineEdit::returnPressed, this, [this] { search(cxButtonEdit2->text()); });
    connect(cxButtonEdit2Search, &QAction::triggered, this, [this] { search(cxButtonEdit2->text()); });
    row->addWidget(label(QStringLiteral("Search"), cxButtonEdit2));
    row->addWidget(cxButtonEdit2, 1);
    row->addSpacing(10);

    cxRadioGroup1 = new QGroupBox(panel);
    cxRadioGroup1->setObjectName(QStringLiteral("cxRadioGroup1"));
    cxRadioGroup1->setFlat(true);
    cxRadioGroup1->setStyleSheet(QStringLiteral("QGroupBox#cxRadioGroup1 { border: 0; margin: 0; padding: 0; }"));
    auto *radios = new QHBoxLayout(cxRadioGroup1);
    radios->setContentsMargins(0, 0, 0, 0);
    radios->setSpacing(12);
    rbAdmitted = new QRadioButton(QStringLiteral("Admitted"), cxRadioGroup1);
    rbAdmitted->setObjectName(QStringLiteral("rbAdmitted"));
    rbDischarged = new QRadioButton(QStringLiteral("Discharged"), cxRadioGroup1);
    rbDischarged->setObjectName(QStringLiteral("rbDischarged"));
    // Ids 0 and 1 follow the order of the radios; listMode() reads only rbDischarged.
    auto *group = new QButtonGroup(cxRadioGroup1);
    group->addButton(rbAdmitted, 0);
    group->addButton(rbDischarged, 1);
    rbAdmitted->setChecked(true);
    radios->addWidget(rbAdmitted);
    radios->addWidget(rbDischarged);
    row->addWidget(cxRadioGroup1);
    row->addSpacing(10);

    auto *hint = new QLabel(QStringLiteral("Note: Double click to view patient"), panel);
    hint->setObjectName(QStringLiteral("lblHint"));
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    hint->setStyleSheet(QStringLiteral("color: #d00000;"));
    hint->setWordWrap(true); // wraps on a small screen instead of widening the window
    row->addWidget(hint);
    return panel;
}

QWidget *Tf_Main::buildGrid()
{
    auto *box = new QWidget(patientListArea);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    cxGrid1 = new QTableView(box);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The view shows the dataset through two layers: listModel adapts brw_IpdList, and listView
    // sorts and filters it. View rows must be mapped through listView before they index the
    // dataset.
    listModel = new DatasetModel(&m_dm.ds(QStringLiteral("brw_IpdList")), this);
    listModel->setObjectName(QStringLiteral("brw_IpdListModel"));
    setUpModel(*listModel, AGreenStyle, AYellowStyle);
    listView = new SortFilter(this);
    listView->setSourceModel(listModel);

    m_listHeader = new Header(cxGrid1);
    m_listHeader->setObjectName(QStringLiteral("cxGrid1Header"));
    cxGrid1->setHorizontalHeader(m_listHeader);
    cxGrid1->setModel(listView);
    cxGrid1->setItemDelegate(new Delegate(cxGrid1));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header clicks sort through listSectionClicked instead, which allows only two columns.
    cxGrid1->setSortingEnabled(false);
    cxGrid1->setShowGrid(false);
    cxGrid1->setWordWrap(true);
    cxGrid1->setTextElideMode(Qt::ElideRight);
    cxGrid1->setAlternatingRowColors(true);
    // A little smaller than the window's text, so that ten columns fit a 1366-pixel screen.
    QFont gridFont = cxGrid1->font();
    gridFont.setPointSizeF(gridFont.pointSizeF() * 0.9);
    cxGrid1->setFont(gridFont);
    cxGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    cxGrid1->verticalHeader()->setMinimumSectionSize(8);
    // The default row height is the text height plus 8; fitVisibleRows grows the rows in view from
    // there.
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 8);
    m_listHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_listHeader->setStretchLastSection(false);
    m_listHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    // Hidden for Admitted mode, where the list starts; search() shows it for Discharged.
    cxGrid1->setColumnHidden(Disposition, true);
    // The viewport filter handles resizes and tooltips; the grid's own filter handles Enter.
    cxGrid1->viewport()->installEventFilter(this);
    cxGrid1->installEventFilter(this); // Enter opens the selected admission

    connect(m_listHeader, &QHeaderView::sectionClicked, this, &Tf_Main::listSectionClicked);
    connect(m_listHeader, &Header::filterButtonClicked, this, &Tf_Main::showStatusFilterMenu);
    connect(m_listHeader, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_listHeader->logicalIndexAt(pos) == Posted)
            showStatusFilterMenu(m_listHeader->mapToGlobal(pos));
    });
    // New column widths change how the diagnosis wraps, so every row must be measured again.
    connect(m_listHeader, &QHeaderView::sectionResized, this, [this] {
        m_rowFitted.fill(false);
        scheduleRowFit();
    });
    connect(cxGrid1, &QWidget::customContextMenuRequested, this, &Tf_Main::gridContextMenu);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, &Tf_Main::gridDoubleClicked);
    connect(cxGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tf_Main::scheduleRowFit);
    // This connection and the dataset one below keep the view's selection and the dataset's
    // current row in step both ways; m_syncingRows stops each from answering the other.
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current); });
    connect(&m_dm.ds(QStringLiteral("brw_IpdList")), &Dataset::currentChanged, this, &Tf_Main::datasetRowChanged);
    // Any change in the rows the view shows refreshes the footer, the empty text and the fitting.
    connect(listView, &QAbstractItemModel::modelReset, this, &Tf_Main::listChanged);
    connect(listView, &QAbstractItemModel::layoutChanged, this, &Tf_Main::listChanged);
    connect(listView, &QAbstractItemModel::rowsInserted, this, &Tf_Main::listChanged);
    connect(listView, &QAbstractItemModel::rowsRemoved, this, &Tf_Main::listChanged);

    // A child of the viewport, placed by eventFilter on each resize; it lets mouse events through
    // to the grid.
    gridEmptyText = new QLabel(QStringLiteral("No Data To Display"), cxGrid1->viewport());
    gridEmptyText->setObjectName(QStringLiteral("cxGrid1EmptyText"));
    gridEmptyText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    gridEmptyText->setStyleSheet(QStringLiteral("color: #808080;"));
    gridEmptyText->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *footer = new QFrame(box);
    footer->setObjectName(QStringLiteral("cxGrid1FooterPanel"));
    footer->setFrameShape(QFrame::StyledPanel);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(6, 3, 6, 3);
    gridFooter = new QLabel(footer);
    gridFooter->setObjectName(QStringLiteral("cxGrid1Footer"));
    QFont bold = gridFooter->font();
    bold.setBold(true);
    gridFooter->setFont(bold);
    footerRow->addWidget(gridFooter);
    footerRow->addStretch(1);

    col->addWidget(cxGrid1, 1);
    col->addWidget(footer);
    // Run once here so the footer and empty text are right before the first search.
    listChanged();
    return box;
}

QWidget *Tf_Main::buildLegend()
{
    auto *bar = new QWidget(patientListArea);
    bar->setObjectName(QStringLiteral("pnlLegend"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("LEGEND:"), bar);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addSpacing(6);
    auto entry = [&](const QColor &colour, const char *swatchName, const char *labelName, const QString &text) {
        row->addWidget(swatch(colour, swatchName, bar));
        auto *l = new QLabel(text, bar);
        l->setObjectName(QLatin1String(labelName));
        row->addWidget(l);
        row->addSpacing(16);
        return l;
    };
    // An empty record's row has no colour of its own: the swatch shows the grid's plain row.
    cxLabel6 = entry(cxGrid1->palette().color(QPalette::Base), "swatchEmpty", "cxLabel6", kEmpty);
    // These are the same brushes setUpModel was given, so the swatches match the rows' colours.
    cxLabel5 = entry(AYellowStyle.color(), "swatchDraft", "cxLabel5", kDraft);
    cxLabel7 = entry(AGreenStyle.color(), "swatchPosted", "cxLabel7", kPosted);
    row->addStretch(1);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Auto-Refresh"), bar);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    row->addWidget(cxCheckBox1);
    return bar;
}

ListMode Tf_Main::listMode() const
{
    // Anything but Discharged counts as Admitted.
    return rbDischarged->isChecked() ? ListMode::Discharged : ListMode::Admitted;
}

void Tf_Main::search(const QString &text)
{
    // A timer tick while a message about a failed search is up waits for the next tick.
    if (m_searching)
        return;
    // Cleared at the end on both the success and the error path.
    m_searching = true;
    // The period shown in the date fields is the one searched, and the one remembered.
    if (m_periodTyped) {
        // Whole days: for 1 March to 31 March the search runs from 1 March 00:00 to 31 March
        // 23:59:59.999.
        d1 = QDateTime(cxDateEdit1->date(), QTime(0, 0));
        d2 = QDateTime(cxDateEdit2->date(), QTime(23, 59, 59, 999));
        m_periodTyped = false;
    }
    {
        // The flag is true only while the fields are being set and is restored at the end of the
        // block, so these setDate calls don't count as typed.
        const QScopedValueRollback<bool> showing(m_showingPeriod, true);
        cxDateEdit1->setDate(d1.date());
        cxDateEdit2->setDate(d2.date());
    }
    const ListMode mode = listMode();
    // The column is toggled and the columns refitted only when its visibility has to change.
    if (cxGrid1->isColumnHidden(Disposition) != (mode != ListMode::Discharged)) {
        cxGrid1->setColumnHidden(Disposition, mode != ListMode::Discharged);
        fitColumns();
    }

    SearchRequest request;
    request.d1 = d1;
    request.d2 = d2;
    request.mode = mode;
    request.filterEntry = filterEntryOf(cxComboBox1->currentText());
    request.text = text;
    // An admission kept by searchKeeping takes precedence over the last viewed one.
    request.hospid = m_keepAdmission > 0 ? m_keepAdmission : hospid;
    PatientListSearch op(m_dm);
    const SearchOutcome out = op.search(request);
    // The legend counts change only on success; a failed search keeps the previous counts and
    // reports the error.
    if (out.result) {
        cxLabel6->setText(PatientListSearch::legendText(kEmpty, out.empty));
        cxLabel5->setText(PatientListSearch::legendText(kDraft, out.draft));
        cxLabel7->setText(PatientListSearch::legendText(kPosted, out.posted));
    } else {
        m_prompter.error(QStringLiteral("The patient list could not be read.\n\n") + out.result.message());
    }
    m_searching = false;
}

void Tf_Main::searchKeeping(qint64 admission, const QString &text)
{
    // m_keepAdmission holds the admission only for this search and is restored afterwards, even if
    // search() returns early.
    const QScopedValueRollback<qint64> keep(m_keepAdmission, admission);
    search(text);
}

void Tf_Main::ViewPatExecute()
{
    Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    // Nothing happens without an open list and a current row.
    if (!list.isOpen() || list.currentRow() < 0)
        return;
    // The dates in the fields become the remembered period, turned into whole days as in search().
    d1 = QDateTime(cxDateEdit1->date(), QTime(0, 0));
    d2 = QDateTime(cxDateEdit2->date(), QTime(23, 59, 59, 999));
    m_periodTyped = false;
    // No refresh while the patient is viewed; the timer restarts below only if no summary came up.
    tmr_Refresh->stop();
    hospid = list.asLargeInt(QStringLiteral("ID"));
    if (onViewPatient)
        onViewPatient(hospid);
    // No clinical summary came up (the opening failed, or the physician declined it): the list
    // refreshes itself again as its box says. When the physician stayed with the admission open
    // before, that one stays the list's admission.
    const Tf_RFA *form = m_windows ? m_windows->f_RFA : nullptr;
    if (!form)
        return;
    if (form->isOpen())
        hospid = form->refid;
    else if (cxCheckBox1->isChecked())
        tmr_Refresh->start();
}

void Tf_Main::gridDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The clicked row is a view row; after sorting or filtering it can differ from the dataset
    // row, hence the mapping.
    const QModelIndex source = listView->mapToSource(index);
    m_dm.ds(QStringLiteral("brw_IpdList")).setCurrentRow(source.row());
    ViewPatExecute();
}

void Tf_Main::gridContextMenu(const QPoint &pos)
{
    const QModelIndex index = cxGrid1->indexAt(pos);
    // A right-click on a row selects it first, so explainUnpost below judges that row through the
    // row sync.
    if (index.isValid())
        cxGrid1->setCurrentIndex(index);
    QMenu menu(cxGrid1);
    menu.setObjectName(QStringLiteral("PopupMenu1"));
    menu.setToolTipsVisible(true);
    explainUnpost();
    menu.addAction(Unpost1);
    menu.exec(cxGrid1->viewport()->mapToGlobal(pos));
}

QString Tf_Main::unpostTip()
{
    return QStringLiteral("Unposts the selected patient's clinical summary (remarks are asked for)");
}

QString Tf_Main::noUnpostRightText()
{
    return QStringLiteral("Unposting needs the unposting right.");
}

QString Tf_Main::notPostedText()
{
    return QStringLiteral("The selected clinical summary is not posted.");
}

QString Tf_Main::exportTip()
{
    return QStringLiteral("Writes the posted CF4 of every patient discharged in the listed period as one PDF file "
                          "each into a folder");
}

QString Tf_Main::noExportRightText()
{
    return QStringLiteral("Exporting CF4s needs the posting right.");
}

QString Tf_Main::exportEcf4Tip()
{
    return QStringLiteral("Writes PhilHealth's electronic CF4 (XML) of every patient discharged in the listed period "
                          "whose summary is posted into a folder");
}

void Tf_Main::explainUnpost()
{
    if (!m_session.unpostKiv()) {
        allowOrExplain(Unpost1, false, unpostTip(), noUnpostRightText());
        return;
    }
    const Dataset &list = m_dm.ds(QStringLiteral("brw_IpdList"));
    // Unposting is offered only for a current row whose CF4POSTED is Y after trimming; any other
    // value, or no row, gives the not-posted explanation.
    const bool posted = list.isOpen() && list.currentRow() >= 0
                        && list.asString(QStringLiteral("CF4POSTED")).trimmed() == QLatin1String("Y");
    allowOrExplain(Unpost1, posted, unpostTip(), notPostedText());
}

void Tf_Main::listSectionClicked(int column)
{
    // Only the record number and posted columns sort; clicks on the others are ignored.
    if (column != HospRecNo && column != Posted)
        return;
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        // Ctrl+click: back to the list's own order.
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
    } else if (column == m_sortColumn) {
        // Clicking the sorted column again flips the order, and another column starts ascending:
        // clicking HospRecNo twice gives ascending, then descending.
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    }
    listView->sort(m_sortColumn, m_sortOrder);
    m_listHeader->setSortState(m_sortColumn, m_sortOrder);
    // Keeps the selected row in view after its position changes.
    if (cxGrid1->currentIndex().isValid())
        cxGrid1->scrollTo(cxGrid1->currentIndex());
}

void Tf_Main::showStatusFilterMenu(const QPoint &globalPos)
{
    QMenu menu(cxGrid1);
    menu.setObjectName(QStringLiteral("PostedFilterMenu"));
    // An empty list means no filter, with every status shown.
    QStringList shown = listView->statusFilter();
    QAction *all = menu.addAction(QStringLiteral("(All)"));
    all->setCheckable(true);
    all->setChecked(shown.isEmpty());
    menu.addSeparator();
    struct Choice {
        QString status;
        QString text;
        const QIcon *icon;
    };
    const Choice choices[] = {{QStringLiteral("Y"), QStringLiteral("Y  (Posted)"), &postedIcon()},
                              {QStringLiteral("N"), QStringLiteral("N  (Draft)"), &unpostedIcon()},
                              {QStringLiteral("E"), QStringLiteral("E  (Empty)"), &unpostedIcon()}};
    for (const Choice &c : choices) {
        QAction *a = menu.addAction(*c.icon, c.text);
        a->setCheckable(true);
        a->setChecked(shown.contains(c.status));
        a->setData(c.status);
    }
    // Checkable actions have already toggled when exec returns, so isChecked below is the new
    // state.
    QAction *chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == all) {
        shown.clear();
    } else {
        const QString status = chosen->data().toString();
        if (chosen->isChecked())
            shown << status;
        else
            shown.removeAll(status);
        // All three ticked is the same as no filter. For example, with Y and N shown, ticking E
        // makes the list empty and clears the header's filter mark.
        if (shown.size() == 3)
            shown.clear();
    }
    listView->setStatusFilter(shown);
    m_listHeader->setFilterActive(!shown.isEmpty());
}

void Tf_Main::datasetRowChanged(int row)
{
    // Set while either direction is syncing, so the other handler returns.
    if (m_syncingRows)
        return;
    const QModelIndex index = listView->mapFromSource(listModel->index(row, 0));
    // A row hidden by the status filter has no view index and leaves the selection as it is.
    if (!index.isValid())
        return;
    m_syncingRows = true;
    cxGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    cxGrid1->scrollTo(index);
    m_syncingRows = false;
}

void Tf_Main::viewRowChanged(const QModelIndex &current)
{
    if (m_syncingRows || !current.isValid())
        return;
    m_syncingRows = true;
    m_dm.ds(QStringLiteral("brw_IpdList")).setCurrentRow(listView->mapToSource(current).row());
    m_syncingRows = false;
}

void Tf_Main::listChanged()
{
    const int rows = listView->rowCount();
    gridFooter->setText(PatientListSearch::footerText(rows));
    gridEmptyText->setVisible(rows == 0);
    // One flag per view row, all false, so fitVisibleRows measures each row again as it comes into
    // view.
    m_rowFitted = QVector<bool>(rows, false);
    measurePhysicians();
    fitColumns();
    scheduleRowFit();
}

// The attending physician's column is as wide as the longest name listed (within two fifths of
// what the short columns leave). Names repeat across admissions, so each distinct one is measured once.
void Tf_Main::measurePhysicians()
{
    // Left at 0 when the list is closed or has no ATNDGPHYSNAME field; fitColumns then sizes the
    // column by its caption.
    m_physicianWidth = 0;
    const Dataset &ds = m_dm.ds(QStringLiteral("brw_IpdList"));
    const int field = ds.isOpen() ? ds.fieldIndex(QStringLiteral("ATNDGPHYSNAME")) : -1;
    if (field < 0)
        return;
    const QFontMetrics fm(cxGrid1->font());
    QSet<QString> seen;
    // Reads every dataset record, including those the view filters out, so the width does not
    // change with the status filter.
    for (int r = 0, n = ds.recordCount(); r < n; ++r) {
        const QString name = ds.rowValue(r, field).toString();
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            m_physicianWidth = std::max(m_physicianWidth, fm.horizontalAdvance(name));
        }
    }
}

// A cell too narrow for its text shows the whole text as a tooltip.
bool Tf_Main::gridToolTip(QHelpEvent *event)
{
    const QModelIndex index = cxGrid1->indexAt(event->pos());
    const QString text = index.isValid() ? index.data().toString() : QString();
    const QRect cell = cxGrid1->visualRect(index);
    // 8 px of slack for the cell's margins: a text whose width plus 8 fits the cell gets no
    // tooltip, and returning false lets the event go on.
    if (text.isEmpty() || QFontMetrics(cxGrid1->font()).horizontalAdvance(text) + 8 <= cell.width()) {
        QToolTip::hideText();
        return false;
    }
    // Passing the cell rectangle keeps the tip up only while the mouse stays in that cell.
    QToolTip::showText(event->globalPos(), text, cxGrid1->viewport(), cell);
    return true;
}

bool Tf_Main::eventFilter(QObject *watched, QEvent *event)
{
    if (cxGrid1 && watched == cxGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter with no current row falls through to the grid.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && cxGrid1->currentIndex().isValid()) {
            gridDoubleClicked(cxGrid1->currentIndex()); // as a double click does
            return true;
        }
    }
    if (cxGrid1 && watched == cxGrid1->viewport() && event->type() == QEvent::Resize) {
        // Keeps the empty text spanning the viewport, 12 px below its top.
        gridEmptyText->setGeometry(0, 12, cxGrid1->viewport()->width(), gridEmptyText->sizeHint().height());
        fitColumns();
        scheduleRowFit();
    }
    if (cxGrid1 && watched == cxGrid1->viewport() && event->type() == QEvent::ToolTip
        && gridToolTip(static_cast<QHelpEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// The columns share the grid's width: those of short values get what their caption and values
// need, the name, diagnosis and physician share the rest.
void Tf_Main::fitColumns()
{
    const int width = cxGrid1->viewport()->width();
    // A viewport not yet laid out has no width to share.
    if (width <= 0)
        return;
    const QFontMetrics fm(cxGrid1->font());
    const int pad = 14;
    auto fixed = [&](int column, const QString &sample) {
        // Each short column gets the wider of its caption plus 6 and a sample value plus 14 of
        // padding.
        return std::max(m_listHeader->captionWidth(column) + 6, fm.horizontalAdvance(sample) + pad);
    };
    int widths[ColumnCount] = {};
    widths[HospRecNo] = fixed(HospRecNo, QStringLiteral("0000000"));
    widths[CaseNo] = fixed(CaseNo, QStringLiteral("00-0000000"));
    widths[AdmType] = fixed(AdmType, QStringLiteral("OPD"));
    widths[Admitted] = fixed(Admitted, QStringLiteral("12/31/2026 12:00 AM"));
    widths[Discharged] = fixed(Discharged, QStringLiteral("12/31/2026 12:00 AM"));
    widths[Disposition] = fixed(Disposition, QStringLiteral("TRANSFFERED"));
    // The posted column has no sample, so it takes the larger of caption plus 6 and 14.
    widths[Posted] = fixed(Posted, QString());
    // Physician, name and diagnosis are still 0 here, so used counts only the visible short
    // columns; a hidden Disposition adds nothing.
    int used = 0;
    for (int c = 0; c < ColumnCount; ++c)
        if (!cxGrid1->isColumnHidden(c))
            used += widths[c];
    // The physician gets the longest listed name, the name and diagnosis share what is left.
    const int rest = std::max(width - used, 3 * 90);
    const int physician = std::max(m_listHeader->captionWidth(Physician) + 6, m_physicianWidth + pad);
    widths[Physician] = std::clamp(physician, 90, rest * 2 / 5);
    // Worked example: width 1200 and used 600 give rest 600. A physician need of 200 is clamped to
    // [90, 240] and stays 200, the name gets (600 - 200) * 52 / 100 = 208, and the diagnosis gets
    // the remaining 192.
    widths[PatientName] = (rest - widths[Physician]) * 52 / 100;
    widths[Diagnosis] = rest - widths[Physician] - widths[PatientName];
    for (int c = 0; c < ColumnCount; ++c)
        if (!cxGrid1->isColumnHidden(c))
            m_listHeader->resizeSection(c, widths[c]);
}

void Tf_Main::scheduleRowFit()
{
    // Many triggers in one turn of the event loop (scrolling, resizes, list changes) lead to a
    // single fitVisibleRows call.
    if (m_rowFitPending)
        return;
    m_rowFitPending = true;
    QMetaObject::invokeMethod(this, [this] { fitVisibleRows(); }, Qt::QueuedConnection);
}

// Rows grow with their wrapped diagnosis. Only the rows in view are measured, so a list of tens
// of thousands of admissions costs no more than a screenful.
void Tf_Main::fitVisibleRows()
{
    // Cleared first, so a trigger that arises during the fit schedules another run.
    m_rowFitPending = false;
    const int rows = listView->rowCount();
    // A flag vector whose size differs from the row count belongs to an older list and is not
    // used.
    if (rows == 0 || m_rowFitted.size() != rows)
        return;
    const int first = cxGrid1->rowAt(0);
    if (first < 0)
        return;
    // Measured rows may come out lower than the default, bringing further rows into view.
    for (int pass = 0; pass < 4; ++pass) {
        // rowAt gives -1 when the rows end above the viewport's bottom; then every row to the end
        // is in view.
        int last = cxGrid1->rowAt(cxGrid1->viewport()->height() - 1);
        if (last < 0)
            last = rows - 1;
        bool changed = false;
        for (int r = first; r <= last; ++r)
            if (!m_rowFitted[r]) {
                cxGrid1->resizeRowToContents(r);
                m_rowFitted[r] = true;
                changed = true;
            }
        // At most four passes; a pass that measures nothing new ends the loop early.
        if (!changed)
            break;
    }
}

} // namespace kiv
