#pragma once

#include "dbeditors.h"
#include "session.h"
#include "startup.h"
#include "updatestep.h"

#include <QBrush>
#include <QDateTime>
#include <QMainWindow>
#include <QVector>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHelpEvent;
class QLabel;
class QLineEdit;
class QModelIndex;
class QRadioButton;
class QTableView;
class QTimer;

namespace kiv {

class DataModule;
class DatasetModel;
class InstanceChannel;
class Prompter;
class UpdateBalloon;
class UpdateNotifier;
struct Windows;
enum class ListMode;
namespace patientlist {
class Header;
class SortFilter;
}

// The main window. Its first showing runs the start-up (configuration, connection, hospital
// record, titles, sign-in, default period); its menus lead to log off, exit, user administration
// and the system update. The centre is the patient list: the admissions of a period, their
// posting status, a legend with the counts, and the auto-refresh.
class Tf_Main : public QMainWindow {
    Q_OBJECT
public:
    Tf_Main(DataModule &dm, Prompter &prompter, const StartupPaths &paths, QWidget *parent = nullptr);

    // The other single instances, once they exist.
    void setWindows(const Windows *windows) { m_windows = windows; }

    // How the program ends (exit code); QCoreApplication::exit unless a test replaces it.
    using QuitHook = std::function<void(int)>;
    void setQuitHook(QuitHook hook) { m_quit = std::move(hook); }

    Session &session() { return m_session; }
    QString username() const { return m_session.username(); }
    qint64 userid() const { return m_session.userid(); }

    // Start-up on first showing; runs once. Ends the program when the database cannot be used
    // or nobody signs in.
    void FormShow();
    // Shows the login dialog modally; false when it closed without a sign-in (the program is
    // ending then).
    bool showLogin();

    // Menu handlers.
    void Logoff1Click();
    void ExitApplication1Click();
    void Users1Click();
    void SystemUpdate1Click();

    // The update notifier: the check (each tick of tmr_Update), the follow-up (a click on the
    // balloon) and the update step (the follow-up and the change-log viewer's "UPDATE").
    void tmr_UpdateTimer();
    void TrayIcon1BalloonClick();
    bool SysUpdate();
    // Closes this copy's open work in order (before an update, a log off, the program's end): an
    // open clinical summary asks about its unsaved entries and releases its record holder. False
    // on Cancel.
    bool closeForUpdate();
    UpdateNotifier *updateNotifier() const { return m_updateNotifier; }
    UpdateStep &updateStep() { return m_updateStep; }
    InstanceChannel *instanceChannel() const { return m_instanceChannel; }
    // Where the balloon goes (the notification-area icon unless a test sets another).
    void setUpdateBalloon(UpdateBalloon *balloon);
    static QString noUpdateServiceText();
    // System Update while a check is under way.
    static QString checkRunningText();
    // The tips of the rights-bound entries, and why they are greyed.
    static QString unpostTip();
    static QString noUnpostRightText();
    static QString notPostedText();
    static QString exportTip();
    static QString noExportRightText();
    static QString exportEcf4Tip();
    // "Unpost" for the list's selected admission: greyed, saying why, without the unposting right
    // or when its summary is not posted (the list's context menu runs it as it opens).
    void explainUnpost();

    // The patient list.
    // Re-reads the list over the period with the switch, the filter entry and `text`: a period
    // the physician typed into the date fields since the last search becomes the remembered one
    // (d1, d2) first; otherwise the remembered period is searched and shown in the fields. Shows
    // the counts in the legend and makes the admission last opened (hospid) current again.
    void search(const QString &text);
    // The same, keeping `admission` the list's current row (when it is listed): the admission a
    // step on the list (an unposting) worked on stays selected after the refresh.
    void searchKeeping(qint64 admission, const QString &text);
    // Opens the current admission of the list: remembers the period typed into the date fields,
    // switches the auto-refresh timer off, sets hospid and hands the admission to onViewPatient.
    // When no clinical summary is open afterwards (the opening failed or was declined), the
    // timer runs again if "Auto-Refresh" is ticked.
    void ViewPatExecute();
    // The opening of an admission (plugged in by the program; nothing more happens while unset).
    std::function<void(qint64 hospitalRecordId)> onViewPatient;
    // The unposting of the current admission, run by the grid's "Unpost" entry.
    std::function<void()> onUnpost;
    // "Export CF4s as PDF…" (users with the posting right).
    std::function<void()> onExportCf4s;
    // "Export eCF4 XML…" (users with the posting right).
    std::function<void()> onExportEcf4s;
    ListMode listMode() const;

    // Members the other parts of the program read and write.
    QBrush AGreenStyle;   // posted rows
    QBrush AYellowStyle;  // draft rows
    qint64 hospid = 0;    // hospital record ID of the admission last opened
    QDateTime dateUpdated;
    QString buildStamp;
    QString bugsfixed;
    QString updatelogs;
    QDateTime exactDate;
    QDateTime d1;         // the remembered period of the patient list
    QDateTime d2;

    QAction *Logoff1;
    QAction *ExitApplication1;
    QAction *Users1;
    QAction *SystemUpdate1;
    QAction *ExportCF41;  // "Export CF4s as PDF…"
    QAction *ExportECF41; // "Export eCF4 XML…"
    QAction *Unpost1;     // for the patient list's context menu
    QLabel *statusPanel1; // the database in use
    QLabel *statusPanel2; // "User : " and the signed-in user's name
    QTimer *tmr_Update;
    QWidget *patientListArea; // the patient list

    // Controls of the patient list.
    DbDateEdit *cxDateEdit1 = nullptr;
    DbDateEdit *cxDateEdit2 = nullptr;
    QComboBox *cxComboBox1 = nullptr;       // filter column
    QLineEdit *cxButtonEdit2 = nullptr;     // search text
    QAction *cxButtonEdit2Search = nullptr; // its search button
    QGroupBox *cxRadioGroup1 = nullptr;     // Admitted / Discharged
    QRadioButton *rbAdmitted = nullptr;
    QRadioButton *rbDischarged = nullptr;
    QTableView *cxGrid1 = nullptr;
    DatasetModel *listModel = nullptr;      // over brw_IpdList
    patientlist::SortFilter *listView = nullptr; // sorting and the posting-status filter of the grid
    QLabel *gridFooter = nullptr;           // "No of Pat(s): ..."
    QLabel *gridEmptyText = nullptr;        // "No Data To Display"
    QLabel *cxLabel5 = nullptr;             // drafts
    QLabel *cxLabel6 = nullptr;             // empty records
    QLabel *cxLabel7 = nullptr;             // posted records
    QCheckBox *cxCheckBox1 = nullptr;       // Auto-Refresh
    QTimer *tmr_Refresh = nullptr;

signals:
    // Start-up is complete: a user is signed in and the default period is set. The patient list
    // selects its first filter entry and "Admitted" and runs its first search from here.
    void started();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSignedInUser();
    void quit(int code);

    // The patient list's window part.
    void buildPatientList();
    QWidget *buildTopPanel();
    QWidget *buildGrid();
    QWidget *buildLegend();
    void listSectionClicked(int column);
    void showStatusFilterMenu(const QPoint &globalPos);
    void gridContextMenu(const QPoint &pos);
    void gridDoubleClicked(const QModelIndex &index);
    void datasetRowChanged(int row);
    void viewRowChanged(const QModelIndex &current);
    void listChanged();
    void fitColumns();
    void measurePhysicians();
    bool gridToolTip(QHelpEvent *event);
    void scheduleRowFit();
    void fitVisibleRows();

    patientlist::Header *m_listHeader = nullptr;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QVector<bool> m_rowFitted;
    int m_physicianWidth = 0; // the longest attending physician's name listed, in pixels
    bool m_rowFitPending = false;
    bool m_syncingRows = false;
    bool m_searching = false;
    bool m_periodTyped = false;   // a date field was changed by the physician since the last search
    bool m_showingPeriod = false; // the search is putting the period into the date fields

    DataModule &m_dm;
    Prompter &m_prompter;
    StartupPaths m_paths;
    Session m_session;
    const Windows *m_windows = nullptr;
    QuitHook m_quit;
    UpdateNotifier *m_updateNotifier = nullptr;
    UpdateStep m_updateStep;
    InstanceChannel *m_instanceChannel = nullptr;
    bool m_systemUpdateRunning = false;
    bool m_formShown = false;
    bool m_ending = false;
    qint64 m_keepAdmission = 0; // searchKeeping()'s admission while its search runs
};

} // namespace kiv
