// The main window and the clinical summary window on a ward workstation's small screen (1024 x 768
// with a window's title bar): each fits, and every button of each of their pages is on the screen
// or in a part that scrolls into view; the admission list keeps its columns readable.
#include "app.h"
#include "datamodule.h"
#include "flogin.h"
#include "fmain.h"
#include "frfa.h"
#include "scriptedprompter.h"
#include "signin.h"
#include "startup.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractScrollArea>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;
using kiv::test::answerLogin;

namespace {

// The part of a 1024 x 768 screen a window's inside gets under a title bar.
const QSize kScreen(1024, 740);

// Where a widget can be seen in its window: its own rectangle, or for one inside a scrolling
// part, that part's visible area (it scrolls into view there).
QRect reachableRect(const QWidget *w, const QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            r = QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    }
    return r;
}

// What of the window lies outside the screen: the window itself, and each shown button.
QStringList offScreen(QWidget *window, const QString &where)
{
    QCoreApplication::processEvents();
    QStringList out;
    const QRect screen(QPoint(0, 0), kScreen);
    if (window->width() > kScreen.width() || window->height() > kScreen.height())
        out << QStringLiteral("%1: the window needs %2 x %3").arg(where).arg(window->width()).arg(window->height());
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->window() != window || b->width() <= 0)
            continue;
        const QRect r = reachableRect(b, window);
        if (!screen.contains(r))
            out << QStringLiteral("%1: %2 \"%3\" at %4,%5 %6x%7")
                       .arg(where, b->objectName(), b->text())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

void placeOnSmallScreen(QWidget *window)
{
    window->showNormal();
    window->setGeometry(QRect(QPoint(0, 0), kScreen));
    QCoreApplication::processEvents();
}

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<ScriptedPrompter> prompter;
    StartupPaths paths;
    QTemporaryDir settingsDir;

private slots:
    void initTestCase()
    {
        QVERIFY(settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("KIV tests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_smallscreen"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ROQUE GENERAL HOSPITAL"}});
        t->insert("USERADMIN", {{"LOGINNAME", "ann"}, {"LOGINPASSWORD", "pw-ann"}, {"NAME", "ANN ADMIN"}, {"PFID", 1},
                                {"ADMINISTRATOR", "Y"}, {"UNPOSTKIV", "Y"}, {"CANCELLED", "N"}});
        QVERIFY(kiv::test::pointAt(*t, &paths));
    }
    void cleanup()
    {
        prompter.reset();
        t.reset();
    }

    void bothWindowsFit1024x768()
    {
        const qint64 id = t->insert(
            "HIS_HOSPITALRECORD",
            {{"LASTNAME", "DELA CRUZ-MACAPAGAL"}, {"FIRSTNAME", "JUAN MIGUEL"}, {"MIDDLENAME", "PEREZ"},
             {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"},
             {"DATETIMEADMITTED", QDateTime(QDate::currentDate().addDays(-3), QTime(8, 30))},
             {"DATETIMEDISCHARGED", QDateTime(QDate::currentDate().addDays(-1), QTime(9, 15))}});
        App app(*prompter, paths);
        Tf_Main *main = app.windows().f_Main;
        main->setQuitHook([](int) {});
        QSignalSpy started(main, &Tf_Main::started);
        answerLogin(app.windows().f_Login, "ann", "pw-ann");
        main->show();
        QTRY_COMPARE(started.count(), 1);

        placeOnSmallScreen(main);
        QStringList problems = offScreen(main, QStringLiteral("main window"));
        // The list's columns keep their widths: a narrow window scrolls them instead of squeezing.
        QTableView *grid = main->cxGrid1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            if (!grid->isColumnHidden(c) && !caption.trimmed().isEmpty()
                && grid->columnWidth(c) < grid->fontMetrics().horizontalAdvance(caption.split('\n').first()) / 2)
                problems << QStringLiteral("column \"%1\" squeezed to %2").arg(caption).arg(grid->columnWidth(c));
        }

        main->onViewPatient(id);
        Tf_RFA *rfa = app.windows().f_RFA;
        QTRY_VERIFY(rfa->isVisible());
        placeOnSmallScreen(rfa);
        QTabWidget *pages = rfa->cxPageControl1;
        // Every document's pages, as its button (or the referral menu) shows them.
        const QList<std::pair<QString, std::function<void()>>> documents = {
            {"CF4", [rfa] { rfa->cxButton15->click(); }},
            {"Discharge Summary", [rfa] { rfa->cxButton16->click(); }},
            {"Medical Abstract", [rfa] { rfa->cxButton17->click(); }},
            {"Clinical Record", [rfa] { rfa->cxButton18->click(); }},
            {"OB History", [rfa] { rfa->cxButton19->click(); }},
            {"CF3", [rfa] { rfa->cxButton12->click(); }},
            {"Referral Form", [rfa] { rfa->REFFERALFORM1->trigger(); }},
            {"Referral Letter", [rfa] { rfa->REFFERALLETTER1->trigger(); }},
        };
        for (const auto &[document, show] : documents) {
            show();
            QCoreApplication::processEvents();
            int shown = 0;
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabVisible(i))
                    continue;
                ++shown;
                pages->setCurrentIndex(i);
                problems << offScreen(rfa, QStringLiteral("%1 / %2").arg(document, pages->tabText(i)));
            }
            QVERIFY2(shown > 0, qPrintable(document));
        }
        for (const QString &p : problems)
            qInfo().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.value(0)));
    }
};

QTEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
