// The eCF4 findings in the clinical summary window: "Check eCF4" lists them and a choice goes to
// the page and editor; posting shows the same list first, and only "Continue posting" goes on.
#include "datamodule.h"
#include "demodata.h"
#include "ecf4findings.h"
#include "frfa.h"
#include "scriptedprompter.h"
#include "session.h"
#include "testdb.h"
#include "viewpatient.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

class TestEcf4Window : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;
    std::unique_ptr<TestDb> t;
    Session session;
    ScriptedPrompter prompter;
    std::unique_ptr<Tf_RFA> form;
    qint64 draft = 0;
    QStringList shown; // the list's lines as the dialog showed them

    qint64 firstId(const QString &sql)
    {
        QSqlQuery q(t->db().handle());
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
    }

    bool open(qint64 id)
    {
        Dataset &list = t->dm().ds(QStringLiteral("brw_IpdList"));
        if (!reopenWith(list, QStringLiteral("WHERE D.ID = ?"), {id}))
            return false;
        ViewPatient op(t->dm(), session, prompter);
        if (!op.open(id).ok || !form->confirmHolder(std::nullopt))
            return false;
        form->refid = id;
        form->showRecord();
        return true;
    }

    // Answers the findings list when it shows: picks the row whose text contains `pick` and goes to
    // it, or (empty) continues.
    void answerList(const QString &pick)
    {
        QTimer::singleShot(0, this, [this, pick] {
            auto *dialog = qobject_cast<Ecf4FindingsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown.clear();
            for (int i = 0; i < dialog->lstFindings->count(); ++i)
                shown << dialog->lstFindings->item(i)->text();
            if (pick.isEmpty()) {
                dialog->btnContinue->click();
                return;
            }
            for (int i = 0; i < dialog->lstFindings->count(); ++i)
                if (dialog->lstFindings->item(i)->text().contains(pick))
                    dialog->lstFindings->setCurrentRow(i);
            dialog->btnGoTo->click();
        });
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("KIV tests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_ecf4window"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        t = std::make_unique<TestDb>();
        DemoOptions o;
        o.scale = 120;
        o.now = QDateTime(QDate(2026, 3, 15), QTime(14, 30));
        QVERIFY(fillDemoDatabase(t->db(), o).ok());
        session.signIn(2, QStringLiteral("JOSE M. SANTOS, MD"), false, true, false);
        t->dm().postCF4 = true;
        // A discharged draft whose pain has no site.
        draft = firstId(QStringLiteral(
            "SELECT C.HOSPITALRECORDID FROM HIS_PHICCF4 C JOIN HIS_HOSPITALRECORD H ON H.ID = C.HOSPITALRECORDID "
            "WHERE C.CF4POSTED = 'N' AND C.PAIN = 'Y' AND C.PAIN_SITE IS NULL AND H.DATETIMEDISCHARGED IS NOT NULL "
            "AND H.CANCELLED = 'N' ORDER BY C.HOSPITALRECORDID"));
        QVERIFY(draft > 0);
    }

    void init()
    {
        prompter.clear();
        form = std::make_unique<Tf_RFA>(t->dm(), session, prompter);
        form->currentUser = [] { return SummaryUser{2, QStringLiteral("JOSE M. SANTOS, MD"), false}; };
        form->workstationAddress = [] { return QStringLiteral("10.0.0.5"); };
        Tf_RFA *w = form.get();
        form->checkEcf4 = [this, w] { showEcf4Findings(*w, t->dm(), prompter, false); };
        form->beforePosting = [this, w] { return showEcf4Findings(*w, t->dm(), prompter, true); };
        QVERIFY(open(draft));
    }
    void cleanup() { form.reset(); }

    void checkListsAndGoesToTheEditor()
    {
        QPushButton *check = form->findChild<QPushButton *>(QStringLiteral("btnCheckEcf4"));
        QVERIFY(check && check->isVisible());
        answerList(QStringLiteral("its site is not entered"));
        check->click();
        QVERIFY2(shown.join('\n').contains(QLatin1String("BLOCKING  III.3 Pertinent signs and symptoms")),
                 qPrintable(shown.join('\n')));
        // What the records office supplies at export is not the physician's to mend.
        QVERIFY(!shown.join('\n').contains(QLatin1String("pEClaimId")));
        QCOMPARE(form->currentPage(), 1);
        QVERIFY(form->focusWidget());
        QCOMPARE(form->focusWidget()->objectName(), QStringLiteral("PAIN_SITE"));

        // An entry typed but not yet saved counts: the site entered on screen clears the finding.
        QVERIFY(t->dm().ds(QStringLiteral("qry_RFA")).setValue(QStringLiteral("PAIN_SITE"), QStringLiteral("EPIGASTRIC")).ok());
        QList<ecf4::Finding> findings;
        QVERIFY(checkOpenSummary(t->dm(), draft, &findings).ok());
        for (const ecf4::Finding &f : findings)
            QVERIFY2(f.rule != QLatin1String("pain-site"), qPrintable(f.text()));
    }

    // Posting shows the list first: a chosen finding stops it before posting's own steps, "Continue
    // posting" goes on to them (the list adds no refusal).
    void postingShowsTheListFirst()
    {
        answerList(QStringLiteral("its site is not entered"));
        form->CF4POSTEDClick(true);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.texts().join(" | ")));
        QCOMPARE(form->currentPage(), 1);
        QVERIFY(!form->CF4POSTED->isChecked());

        shown.clear();
        answerList(QString());
        prompter.answer(0);
        form->CF4POSTEDClick(true);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(!prompter.log().isEmpty(), "posting's own steps did not run");
    }
};

QTEST_MAIN(TestEcf4Window)
#include "tst_ecf4window.moc"
