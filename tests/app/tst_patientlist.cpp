// The patient list: which admissions a search lists, the posting-status counts, the signed-in
// marker and the re-selection of the admission last opened; then the main window's list itself.
#include "datamodule.h"
#include "datasetmodel.h"
#include "fmain.h"
#include "patientlist.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

using IdList = QList<qint64>;
// Lets ListMode be a QTest data column in listsTheAdmissionsOfThePeriod_data.
Q_DECLARE_METATYPE(ListMode)

namespace {

// Local date and time, at 08:00 unless told otherwise, so a bare date lands inside its day; the
// seconds and milliseconds build the instants at the edges of the period.
QDateTime at(int y, int m, int d, int h = 8, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// The period of every case: 1 May to 31 August 2021, as start-up would remember it.
const QDateTime kD1 = at(2021, 5, 1, 0, 0);
// The period ends at 23:59:59.999 on 31 August: 408, discharged at 23:59:59.500, is inside, while
// 405 and 407, at midnight of 1 September, are outside.
const QDateTime kD2 = at(2021, 8, 31, 23, 59, 59, 999);

} // namespace

// Every test starts from the thirteen admissions and six clinical summaries init() writes into a
// fresh TestDb.
class TestPatientList : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;

    // Each admission gets the same middle name, diagnosis and disposition 6; with no discharge
    // date the DATETIMEDISCHARGED column is left out of the insert.
    void admission(qint64 id, const char *last, const char *first, const QDateTime &admitted,
                   const QDateTime &discharged = {}, const char *cancelled = "N")
    {
        QVariantMap v{{"ID", id},
                      {"LASTNAME", last},
                      {"FIRSTNAME", first},
                      {"MIDDLENAME", "CRUZ"},
                      {"DATETIMEADMITTED", admitted},
                      {"CANCELLED", cancelled},
                      {"ADMITINGDIAGNOSIS", "COMMUNITY ACQUIRED PNEUMONIA"},
                      {"DISPOSITIONID", 6}};
        if (discharged.isValid())
            v.insert("DATETIMEDISCHARGED", discharged);
        // The insert must return the id given, since the expected lists name admissions by id.
        QCOMPARE(t->insert("HIS_HOSPITALRECORD", v), id);
    }
    // A clinical summary of an admission; `posted` null for a summary never posted.
    void summary(qint64 hospitalRecordId, const QVariant &posted)
    {
        // posted is written as given: "N", "Y", or a null value for a summary never posted.
        QVERIFY(t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", hospitalRecordId}, {"CF4POSTED", posted}}) > 0);
    }
    // Writes the tb_TempID row of TYPE D that the search takes as a signed-in user; without it the
    // list is not read, as withoutTheSignedInMarkerTheListStays shows.
    void signIn()
    {
        Dataset &marker = t->dm().ds("tb_TempID");
        // Closing and reopening reads the table fresh before the row is appended.
        marker.close();
        QVERIFY(marker.open());
        QVERIFY(marker.append());
        QVERIFY(marker.setValue("ID", 1));
        QVERIFY(marker.setValue("TYPE", "D"));
        QVERIFY(marker.post());
    }
    // The dataset that holds the listed admissions after a search.
    Dataset &list() { return t->dm().ds("brw_IpdList"); }
    // The ids in dataset order, which the expected lists give as descending record numbers.
    IdList listedIds()
    {
        IdList ids;
        for (int r = 0; r < list().recordCount(); ++r)
            ids << list().rowValue(r, "ID").toLongLong();
        return ids;
    }
    // Searches the fixed period; hospid names the admission to make current afterwards, 0 for
    // none.
    SearchOutcome run(ListMode mode, int entry, const QString &text, qint64 hospid = 0)
    {
        SearchRequest rq;
        rq.d1 = kD1;
        rq.d2 = kD2;
        rq.mode = mode;
        rq.filterEntry = entry;
        rq.text = text;
        rq.hospid = hospid;
        // A new PatientListSearch each call; results outlive it in the data module's datasets and
        // counts, which the tests read.
        return PatientListSearch(t->dm()).search(rq);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        // Still in the ward, admitted in the period.
        admission(12, "SANTOS", "MARIA", at(2021, 6, 10));
        admission(120, "REYES", "JOSE", at(2021, 7, 1));
        // Admitted 30 seconds before the period ends, so still inside it.
        admission(312, "O'BRIEN", "PATRICK", at(2021, 8, 31, 23, 59, 30)); // in the last minute
        // Admitted at the period's first instant.
        admission(500, "DELA CRUZ", "ANA", at(2021, 5, 1, 0, 0));
        // Discharged: in the period, or admitted before it and discharged in it.
        admission(400, "GARCIA", "ANA", at(2021, 6, 5), at(2021, 6, 9));
        // Admitted before the period but discharged in it, so the discharged list takes it.
        admission(402, "DIAZ", "LUIS", at(2021, 3, 15), at(2021, 5, 2));
        // Discharged half a second before the period's last millisecond.
        admission(408, "TAN", "LITO", at(2021, 8, 20), at(2021, 8, 31, 23, 59, 59, 500));
        // Never listed: cancelled, or outside the period by a moment.
        admission(403, "SANTOS", "PEDRO", at(2021, 6, 1), {}, "Y");
        admission(404, "SANTOS", "ROSA", at(2021, 6, 1), at(2021, 6, 3), "Y");
        // Admitted at the midnight after the period.
        admission(405, "SANTOS", "LINA", at(2021, 9, 1, 0, 0));
        // Admitted one millisecond before the period starts.
        admission(406, "SANTOS", "NENA", at(2021, 4, 30, 23, 59, 59, 999));
        // Discharged at the midnight after the period, so neither list takes it: it is no longer
        // in the ward for the admitted list.
        admission(407, "SANTOS", "BOY", at(2021, 8, 1), at(2021, 9, 1, 0, 0));
        // Discharged after the period, so neither list takes it.
        admission(409, "SANTOS", "CARLO", at(2021, 6, 1), at(2021, 9, 5)); // admitted in it, discharged after
        summary(12, "N");
        summary(312, "Y");
        // A summary with a null status; it is counted as a draft, like "N".
        summary(500, QVariant());
        summary(400, "Y");
        summary(402, "N");
        summary(405, "Y"); // outside the period
    }
    void cleanup() { t.reset(); }

    void listsTheAdmissionsOfThePeriod_data()
    {
        QTest::addColumn<ListMode>("mode");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<IdList>("ids");
        // In these rows 400 appears only for discharged searches, and 120 has no summary at all.
        const auto A = ListMode::Admitted, D = ListMode::Discharged;
        QTest::newRow("admitted: still in the ward, last minute included, cancelled and discharged left out")
            << A << 0 << "" << IdList{500, 312, 120, 12};
        QTest::newRow("discharged: whatever the admission date, the whole last day, not the next midnight")
            << D << 0 << "" << IdList{408, 402, 400};
        QTest::newRow("last name") << A << 0 << "SANTOS" << IdList{12};
        QTest::newRow("first name") << A << 1 << "JOSE" << IdList{120};
        QTest::newRow("first name, discharged") << D << 1 << "ANA" << IdList{400};
        // The record number is matched as a substring: "12" is in 12, 120 and 312.
        QTest::newRow("record number 12 finds 12, 120 and 312") << A << 2 << "12" << IdList{312, 120, 12};
        // Entry -1 stands for filter text typed into the box that names no entry; it falls back to
        // the record number.
        QTest::newRow("a typed filter text that is no entry searches the record number") << A << -1 << "12"
                                                                                       << IdList{312, 120, 12};
        QTest::newRow("letters in a record-number search find nothing") << A << 2 << "ABC" << IdList{};
        // The text is matched as a LIKE pattern, so % in DE%RUZ spans "LA C" of "DELA CRUZ".
        QTest::newRow("percent is a wildcard") << A << 0 << "DE%RUZ" << IdList{500};
        QTest::newRow("underscore is a wildcard") << A << 0 << "R_YES" << IdList{120};
        QTest::newRow("a quote is an ordinary character") << A << 0 << "O'BRIEN" << IdList{312};
        // The admissions of that name are cancelled or discharged outside the period.
        QTest::newRow("nothing matches") << D << 0 << "SANTOS" << IdList{};
    }
    void listsTheAdmissionsOfThePeriod()
    {
        QFETCH(ListMode, mode);
        QFETCH(int, entry);
        QFETCH(QString, text);
        QFETCH(IdList, ids);
        signIn();
        const SearchOutcome out = run(mode, entry, text);
        QVERIFY2(out.result.ok(), qPrintable(out.result.message()));
        QVERIFY(out.listRead);
        QCOMPARE(listedIds(), ids);
        // The status query holds the summaries of exactly the listed admissions.
        Dataset &rfa = t->dm().ds("brw_RFA");
        QSet<qint64> withSummary;
        for (int r = 0; r < rfa.recordCount(); ++r)
            withSummary << rfa.rowValue(r, "HOSPITALRECORDID").toLongLong();
        // Only one direction holds: an admission may be listed without a summary, like 120.
        for (qint64 id : withSummary)
            QVERIFY2(ids.contains(id), qPrintable(QString::number(id)));
        // The search must leave the status query's controls enabled when it ends.
        QVERIFY(!rfa.controlsDisabled());
        // The text travels as a bound value, never inside the SQL.
        QVERIFY(list().slotValues().contains(QString("%" + text + "%")));
        // An empty text is contained in any SQL string, so the SQL is searched only for real text.
        if (!text.isEmpty()) {
            QVERIFY(!list().sql().at(list().slot()).contains(text));
            QVERIFY(!rfa.sql().at(rfa.slot()).contains(text));
        }
    }

    void countsEachRowUnderItsStatus()
    {
        signIn();
        const SearchOutcome out = run(ListMode::Admitted, 0, "");
        QVERIFY(out.result.ok());
        QCOMPARE(listedIds(), (IdList{500, 312, 120, 12}));
        QStringList statuses;
        for (int r = 0; r < list().recordCount(); ++r)
            statuses << list().rowValue(r, "CF4POSTED").toString();
        // 500's null status reads as N and 120, with no summary, as E; so 1 empty, 2 draft (500
        // and 12) and 1 posted (312).
        QCOMPARE(statuses, (QStringList{"N", "Y", "E", "N"}));
        QCOMPARE((QList<int>{out.empty, out.draft, out.posted}), (QList<int>{1, 2, 1}));
        // The data module keeps the same counts as the outcome.
        QCOMPARE((QList<int>{t->dm().empty, t->dm().draft, t->dm().posted}), (QList<int>{1, 2, 1}));

        // A second search starts counting again.
        const SearchOutcome again = run(ListMode::Discharged, 0, "");
        // Discharged: 408 has no summary, 402 is a draft and 400 is posted, 1 each, so nothing
        // carries over from the first search.
        QCOMPARE((QList<int>{again.empty, again.draft, again.posted}), (QList<int>{1, 1, 1}));
    }

    void withoutTheSignedInMarkerTheListStays()
    {
        // Nobody has signed in yet: the list stays closed.
        SearchOutcome out = run(ListMode::Admitted, 0, "");
        QVERIFY(out.result.ok());
        QVERIFY(!out.listRead);
        QVERIFY(!list().isOpen());
        // The status query is still read before anyone signs in.
        QVERIFY(t->dm().ds("brw_RFA").isOpen());
        QCOMPARE((QList<int>{out.empty, out.draft, out.posted}), (QList<int>{0, 0, 0}));

        signIn();
        QVERIFY(run(ListMode::Admitted, 0, "").result.ok());
        QCOMPARE(listedIds().size(), 4);
        // A marker of another kind is no signed-in user: the status query is re-read, the list not.
        QVERIFY(t->dm().ds("tb_TempID").setValue("TYPE", "X"));
        QVERIFY(t->dm().ds("tb_TempID").post());
        // A discharged GARCIA search would list 400 alone; the list keeps the admitted rows, while
        // brw_RFA follows the new search and holds 400's summary only.
        out = run(ListMode::Discharged, 0, "GARCIA");
        QVERIFY(out.result.ok());
        QVERIFY(!out.listRead);
        QCOMPARE(listedIds(), (IdList{500, 312, 120, 12}));
        QCOMPARE(t->dm().ds("brw_RFA").recordCount(), 1);
        // When the list is not read, the counts drop to zero instead of keeping the last ones.
        QCOMPARE((QList<int>{t->dm().empty, t->dm().draft, t->dm().posted}), (QList<int>{0, 0, 0}));
    }

    void makesTheAdmissionLastOpenedCurrent_data()
    {
        QTest::addColumn<qint64>("hospid");
        QTest::addColumn<qint64>("current");
        QTest::newRow("listed") << qint64(120) << qint64(120);
        // 400 is discharged, so an admitted list lacks it and the first row, 500, becomes current.
        QTest::newRow("not listed: the first row") << qint64(400) << qint64(500);
        QTest::newRow("none opened yet") << qint64(0) << qint64(500);
    }
    void makesTheAdmissionLastOpenedCurrent()
    {
        QFETCH(qint64, hospid);
        QFETCH(qint64, current);
        signIn();
        QVERIFY(run(ListMode::Admitted, 0, "", hospid).result.ok());
        QCOMPARE(list().asLargeInt("ID"), current);
    }

    void aFailingQueryIsReported()
    {
        signIn();
        // Closing the connection under the datasets makes the search's queries fail.
        t->db().handle().close();
        const SearchOutcome out = run(ListMode::Admitted, 0, "");
        QVERIFY(!out.result.ok());
        QVERIFY(!out.result.message().isEmpty());
        // A failed search must not leave the status query's controls disabled.
        QVERIFY(!t->dm().ds("brw_RFA").controlsDisabled());
    }

    // ---- The main window's list

    void windowListsCountsAndShowsTheSwitch()
    {
        ScriptedPrompter prompter;
        // Tf_Main is built directly on the test's data module, with no App and no start-up.
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        // The tester checks the grid's model for consistency through the whole test and fails
        // through QTest.
        QAbstractItemModelTester tester(main.cxGrid1->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Before any search the legend labels carry no count.
        QCOMPARE(main.cxLabel6->text(), QStringLiteral("Empty"));
        QCOMPARE(main.cxLabel5->text(), QStringLiteral("Draft"));
        QCOMPARE(main.cxLabel7->text(), QStringLiteral("Posted"));
        QCOMPARE(main.cxComboBox1->count(), 3);
        QVERIFY(main.cxComboBox1->isEditable());
        QCOMPARE(main.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("HOSPREC NO."));
        QCOMPARE(main.cxGrid1->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("POSTED"));

        signIn();
        // search() reads the period from d1 and d2 and shows it in the date fields.
        main.d1 = kD1;
        main.d2 = kD2;
        main.search(QString());
        QCOMPARE(main.cxDateEdit1->date(), kD1.date());
        QCOMPARE(main.cxDateEdit2->date(), kD2.date());
        // The disposition column is hidden while the admitted list is shown.
        QVERIFY(main.cxGrid1->isColumnHidden(patientlist::Disposition));
        QCOMPARE(main.cxLabel6->text(), QStringLiteral("Empty (1)"));
        QCOMPARE(main.cxLabel5->text(), QStringLiteral("Draft (2)"));
        QCOMPARE(main.cxLabel7->text(), QStringLiteral("Posted (1)"));
        QCOMPARE(main.gridFooter->text(), QStringLiteral("No of Pat(s): 4"));
        QVERIFY(main.gridEmptyText->isHidden());

        // Name colours and POSTED icons, row by row (500 draft, 312 posted, 120 empty, 12 draft).
        QAbstractItemModel *m = main.cxGrid1->model();
        // Draft rows get a yellow name cell, posted rows a green one, and empty rows none; no
        // other column is coloured.
        const QColor green(0x00, 0x80, 0x00), yellow(0xFF, 0xFF, 0x00);
        const QList<QVariant> backgrounds{QBrush(yellow), QBrush(green), QVariant(), QBrush(yellow)};
        // Icons are compared by cache key, so each row must carry one of the two shared icons, not
        // merely a look-alike.
        const QList<qint64> icons{patientlist::unpostedIcon().cacheKey(), patientlist::postedIcon().cacheKey(),
                                  patientlist::unpostedIcon().cacheKey(), patientlist::unpostedIcon().cacheKey()};
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(m->index(r, patientlist::PatientName).data(Qt::BackgroundRole), backgrounds[r]);
            for (int c : {patientlist::HospRecNo, patientlist::Admitted, patientlist::Posted})
                QVERIFY(!m->index(r, c).data(Qt::BackgroundRole).isValid());
            QCOMPARE(m->index(r, patientlist::Posted).data(Qt::DecorationRole).value<QIcon>().cacheKey(), icons[r]);
            // The POSTED column shows its icon only, with no text.
            QCOMPARE(m->index(r, patientlist::Posted).data().toString(), QString());
        }
        // The name cell reads "LAST, FIRST MIDDLE".
        QCOMPARE(m->index(1, patientlist::PatientName).data().toString(), QStringLiteral("O'BRIEN, PATRICK CRUZ"));
        // Admission times show as month/day/year with a 12-hour clock.
        QCOMPARE(m->index(1, patientlist::Admitted).data().toString(), QStringLiteral("08/31/2021 11:59 PM"));

        // Enter in the search box runs the search with the box's text.
        main.rbDischarged->setChecked(true);
        main.cxButtonEdit2->setText(QStringLiteral("GARCIA"));
        // Enter in the box searches the discharged list; the disposition column then shows,
        // holding text rather than the stored id.
        QTest::keyClick(main.cxButtonEdit2, Qt::Key_Return);
        QVERIFY(!main.cxGrid1->isColumnHidden(patientlist::Disposition));
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->index(0, patientlist::Disposition).data().toString(), QStringLiteral("IMPROVED"));
        QCOMPARE(main.gridFooter->text(), QStringLiteral("No of Pat(s): 1"));

        // Nothing found.
        main.cxButtonEdit2->setText(QStringLiteral("NOBODY"));
        main.cxButtonEdit2Search->trigger();
        QCOMPARE(m->rowCount(), 0);
        QVERIFY(!main.gridEmptyText->isHidden());
        QCOMPARE(main.gridEmptyText->text(), QStringLiteral("No Data To Display"));
        // With no rows the footer's count is left blank, not 0.
        QCOMPARE(main.gridFooter->text(), QStringLiteral("No of Pat(s): "));
        QCOMPARE(main.cxLabel6->text(), QStringLiteral("Empty (0)"));

        // Back to "Admitted": the disposition column goes again.
        main.rbAdmitted->setChecked(true);
        main.search(QString());
        QVERIFY(main.cxGrid1->isColumnHidden(patientlist::Disposition));
        QVERIFY(prompter.log().isEmpty());
    }

    // The legend's "Empty" swatch is drawn in the colour an empty record's row has; the
    // attending physician's column holds the longest listed name, and a cell still too narrow
    // for its text shows it as a tooltip.
    void legendAndPhysicianColumnShowWhatTheRowsHold()
    {
        const QString longest = QStringLiteral("FRANCISCO D. DELA PAZ, JR., MD, FPCP");
        // Every admission gets a short physician name; 120 gets the longest, bound as a value so
        // its commas and period need no quoting.
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET ATNDGPHYSNAME = 'ANA LIM, MD'"));
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET ATNDGPHYSNAME = ? WHERE ID = 120", {longest}));
        signIn();
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        main.resize(1366, 740);
        main.show();
        // Waiting for exposure gives the grid real column widths and a swatch that can be grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.d1 = kD1;
        main.d2 = kD2;
        main.search(QString());

        auto *swatch = main.findChild<QWidget *>(QStringLiteral("swatchEmpty"));
        QVERIFY(swatch);
        const QImage shot = swatch->grab().toImage();
        // The swatch's centre pixel must be the grid's base colour, which is what an empty row
        // shows because it has no background.
        QCOMPARE(QColor(shot.pixel(shot.rect().center())), main.cxGrid1->palette().color(QPalette::Base));

        const int nameWidth = QFontMetrics(main.cxGrid1->font()).horizontalAdvance(longest);
        QVERIFY2(main.cxGrid1->columnWidth(patientlist::Physician) > nameWidth,
                 qPrintable(QString::number(main.cxGrid1->columnWidth(patientlist::Physician))));
        QVERIFY(!main.cxGrid1->horizontalScrollBar()->isVisible());

        // Narrowed, the name is cut and its cell tells it whole.
        main.cxGrid1->setColumnWidth(patientlist::Physician, 60);
        int row = -1;
        for (int r = 0; r < main.cxGrid1->model()->rowCount(); ++r)
            if (main.cxGrid1->model()->index(r, patientlist::Physician).data().toString().trimmed() == longest)
                row = r;
        QVERIFY(row >= 0);
        const QRect cell = main.cxGrid1->visualRect(main.cxGrid1->model()->index(row, patientlist::Physician));
        // A tooltip event is sent straight to the viewport at the cell's centre instead of
        // hovering the mouse.
        QHelpEvent help(QEvent::ToolTip, cell.center(), main.cxGrid1->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(main.cxGrid1->viewport(), &help);
        QCOMPARE(QToolTip::text().trimmed(), longest);
    }

    void windowCountsWithThousandsSeparators()
    {
        QVERIFY(t->exec("DELETE FROM HIS_HOSPITALRECORD"));
        QVERIFY(t->exec("DELETE FROM HIS_PHICCF4"));
        // The 1,234 rows go in one transaction; day 1 + i % 28 keeps every admission between 1 and
        // 28 June.
        QVERIFY(t->db().handle().transaction());
        for (int i = 1; i <= 1234; ++i)
            QVERIFY(t->exec("INSERT INTO HIS_HOSPITALRECORD (ID, LASTNAME, DATETIMEADMITTED, CANCELLED) "
                            "VALUES (?, ?, ?, 'N')",
                            {i, "PATIENT", at(2021, 6, 1 + i % 28)}));
        QVERIFY(t->db().handle().commit());
        signIn();
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        main.d1 = kD1;
        main.d2 = kD2;
        main.search(QString());
        // With no summaries at all every row counts as empty, and counts of a thousand or more get
        // separators.
        QCOMPARE(main.cxLabel6->text(), QStringLiteral("Empty (1,234)"));
        QCOMPARE(main.cxLabel5->text(), QStringLiteral("Draft (0)"));
        QCOMPARE(main.gridFooter->text(), QStringLiteral("No of Pat(s): 1,234"));
        // The record number itself shows plain digits, with no separator; 1234 comes first as the
        // highest.
        QCOMPARE(main.cxGrid1->model()->index(0, 0).data().toString(), QStringLiteral("1234"));
    }

    void windowOpensSortsFiltersAndRefreshes()
    {
        signIn();
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        main.resize(1200, 700);
        main.d1 = kD1;
        main.d2 = kD2;
        // hospid stands for the admission last opened; search() makes it current, at grid row 2 of
        // 500, 312, 120, 12.
        main.hospid = 120;
        main.search(QString());
        QTableView *grid = main.cxGrid1;
        QAbstractItemModel *m = grid->model();
        // The admission last opened is current in both the list and the grid.
        QCOMPARE(list().asLargeInt("ID"), qint64(120));
        QCOMPARE(grid->currentIndex().row(), 2);

        // Grid → list.
        grid->setCurrentIndex(m->index(1, 3));
        QCOMPARE(list().asLargeInt("ID"), qint64(312));
        // List → grid.
        QVERIFY(list().locate("ID", 12));
        QCOMPARE(grid->currentIndex().row(), 3);

        // Only the record-number and posting-status headers sort.
        auto ids = [m] {
            IdList out;
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, 0).data().toLongLong();
            return out;
        };
        // A click on the name header leaves the order unchanged.
        emit grid->horizontalHeader()->sectionClicked(patientlist::PatientName);
        QCOMPARE(ids(), (IdList{500, 312, 120, 12}));
        emit grid->horizontalHeader()->sectionClicked(patientlist::HospRecNo);
        // The first click sorts the record number ascending, the second descending again.
        QCOMPARE(ids(), (IdList{12, 120, 312, 500}));
        // The current row follows its admission through the sort: 12 is now row 0.
        QCOMPARE(grid->currentIndex().row(), 0); // still admission 12
        emit grid->horizontalHeader()->sectionClicked(patientlist::HospRecNo);
        QCOMPARE(ids(), (IdList{500, 312, 120, 12}));
        emit grid->horizontalHeader()->sectionClicked(patientlist::Posted);
        // Statuses are 120 E, 500 N, 12 N, 312 Y; the two N rows keep their prior order, 500
        // before 12.
        QCOMPARE(ids(), (IdList{120, 500, 12, 312})); // E, N, N, Y; ties keep their order

        // The posting-status filter.
        main.listView->setStatusFilter({"N"});
        // Only the drafts 500 and 12 pass the "N" filter, and the footer counts what is shown.
        QCOMPARE(ids(), (IdList{500, 12}));
        QCOMPARE(main.gridFooter->text(), QStringLiteral("No of Pat(s): 2"));
        main.listView->setStatusFilter({});
        QCOMPARE(m->rowCount(), 4);

        // Double-click opens the row: the typed period is remembered, the timer stops.
        QList<qint64> opened;
        main.onViewPatient = [&opened](qint64 id) { opened << id; };
        // Ticking the box starts the refresh timer at 20 seconds.
        main.cxCheckBox1->setChecked(true);
        QVERIFY(main.tmr_Refresh->isActive());
        QCOMPARE(main.tmr_Refresh->interval(), 20000);
        // The typed June period is not searched yet; opening a row is what stores it.
        main.cxDateEdit1->setDate(QDate(2021, 6, 1));
        main.cxDateEdit2->setDate(QDate(2021, 6, 30));
        // Rows are found through ids(), since the Posted sort reordered them.
        emit grid->doubleClicked(m->index(ids().indexOf(312), patientlist::PatientName));
        QCOMPARE(opened, (QList<qint64>{312}));
        QCOMPARE(main.hospid, qint64(312));
        QVERIFY(!main.tmr_Refresh->isActive());
        QCOMPARE(main.d1, at(2021, 6, 1, 0, 0));
        QCOMPARE(main.d2.date(), QDate(2021, 6, 30));
        // The period's end is taken to the end of its last day.
        QVERIFY(main.d2.time() >= QTime(23, 59, 59));

        // The auto-refresh searches with the trimmed text over the new period.
        main.d1 = kD1;
        main.d2 = kD2;
        main.cxButtonEdit2->setText(QStringLiteral("  SANTOS  "));
        // A 5 ms interval with the box unticked and ticked again restarts the timer quickly.
        main.tmr_Refresh->setInterval(5);
        main.cxCheckBox1->setChecked(false);
        main.cxCheckBox1->setChecked(true);
        // In June the admitted SANTOS is only 12, so one row shows.
        QTRY_COMPARE(m->rowCount(), 1);
        // The padding around SANTOS is trimmed before it is wrapped in %.
        QCOMPARE(list().slotValues().last().toString(), QStringLiteral("%SANTOS%"));
        main.cxCheckBox1->setChecked(false);
        QVERIFY(!main.tmr_Refresh->isActive());

        // The grid's "Unpost" entry hands over to the unposting.
        int unposts = 0;
        main.onUnpost = [&unposts] { ++unposts; };
        // Unpost1 is enabled by hand, since no user signed in through the menus here.
        main.Unpost1->setEnabled(true);
        main.Unpost1->trigger();
        QCOMPARE(unposts, 1);
        QVERIFY(prompter.log().isEmpty());
    }

    // A period typed into the date fields is the one searched, and stays the remembered one.
    void searchUsesThePeriodTyped()
    {
        signIn();
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        main.d1 = kD1;
        main.d2 = kD2;
        main.search(QString());
        QCOMPARE(listedIds(), (IdList{500, 312, 120, 12}));

        main.cxDateEdit1->setDate(QDate(2021, 6, 1));
        main.cxDateEdit2->setDate(QDate(2021, 6, 30));
        // Enter searches the period typed in the date fields, not d1 and d2.
        QTest::keyClick(main.cxButtonEdit2, Qt::Key_Return);

        QCOMPARE(listedIds(), IdList{12});
        QCOMPARE(main.cxDateEdit1->date(), QDate(2021, 6, 1));
        QCOMPARE(main.cxDateEdit2->date(), QDate(2021, 6, 30));
        QCOMPARE(main.d1, at(2021, 6, 1, 0, 0));
        // The typed end date becomes 23:59:59.999 of that day.
        QCOMPARE(main.d2, at(2021, 6, 30, 23, 59, 59, 999));
        // In June only 12, a draft, is admitted.
        QCOMPARE(main.cxLabel5->text(), QStringLiteral("Draft (1)"));
        // The next search (the auto-refresh, or after the summary window closed) keeps it.
        main.search(QString());
        QCOMPARE(listedIds(), IdList{12});
        QCOMPARE(main.cxDateEdit1->date(), QDate(2021, 6, 1));
        QVERIFY(prompter.log().isEmpty());
    }

    // The search box takes no more than the longest column searched, so that a pasted text of
    // any length never reaches the database as a pattern it refuses.
    void searchTextIsHeldToTheLongestColumn()
    {
        signIn();
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        main.d1 = kD1;
        main.d2 = kD2;
        // The box's maximum length is 30 characters.
        QCOMPARE(searchTextMaxLength(), 30); // LASTNAME and FIRSTNAME; a record number is shorter
        // insert() respects the box's maximum length, so only 30 of the pasted characters stay.
        main.cxButtonEdit2->insert(QString(60000, QLatin1Char('%'))); // pasted
        QCOMPARE(main.cxButtonEdit2->text().size(), 30);
        QTest::keyClick(main.cxButtonEdit2, Qt::Key_Return);
        QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QCOMPARE(listedIds().size(), 4); // thirty wildcards still match every name
        // setText also truncates to the maximum length, so thirty S's reach the search and match
        // no name.
        main.cxButtonEdit2->setText(QString(60000, QLatin1Char('S')));
        QTest::keyClick(main.cxButtonEdit2, Qt::Key_Return);
        QVERIFY2(prompter.log().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QVERIFY(listedIds().isEmpty());
    }

    void searchBoxAndFilterAreInCapitals()
    {
        ScriptedPrompter prompter;
        Tf_Main main(t->dm(), prompter, StartupPaths{});
        // Lower-case typing comes out in capitals.
        QTest::keyClicks(main.cxButtonEdit2, "dela");
        QCOMPARE(main.cxButtonEdit2->text(), QStringLiteral("DELA"));
        // The editable combo's text is cleared before typing so the entry name is typed on its
        // own.
        main.cxComboBox1->lineEdit()->clear();
        QTest::keyClicks(main.cxComboBox1->lineEdit(), "firstname");
        QCOMPARE(main.cxComboBox1->currentText(), QStringLiteral("FIRSTNAME"));
        // filterEntryOf maps a filter name to its entry index, FIRSTNAME to 1, and an unknown name
        // to -1, which searches the record number.
        QCOMPARE(filterEntryOf(main.cxComboBox1->currentText()), 1);
        QCOMPARE(filterEntryOf(QStringLiteral("WARD")), -1);
    }
};

// QTEST_MAIN creates a QApplication, which the grid, tooltips and window tests need.
QTEST_MAIN(TestPatientList)
#include "tst_patientlist.moc"
