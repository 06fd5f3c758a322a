// The CF3: the print record built from the CF3 record as the window holds it, the laid-out pages,
// the warning about values cut at the edge of their boxes, and storing the record (SaveCF3 and
// SaveForms(6)) with its copy from the clinical summary, its failures and concurrent edits.
#include "cf3.h"
#include "cf3print.h"
#include "datamodule.h"
#include "freport.h"
#include "printing.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// Scans the pages in order and returns the first item whose object name matches ignoring case, or
// nullptr if none does. *sheet is set to the 0-based page index only on a match. The pointer
// points into r, so it is valid only while r lives unchanged.
const report::Item *findItem(const report::Report &r, const QString &name, int *sheet = nullptr)
{
    for (int p = 0; p < r.pages.size(); ++p)
        for (const report::Item &item : r.pages[p].items)
            if (item.objectName.compare(name, Qt::CaseInsensitive) == 0) {
                if (sheet)
                    *sheet = p;
                return &item;
            }
    return nullptr;
}

} // namespace

// init builds a fresh database, prompter and report for each test and cleanup drops them, so no
// test sees another's rows or prompts.
class TestCf3Print : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Tf_Report> rep;
    std::unique_ptr<ScriptedPrompter> prompter;
    // IDs returned by the inserts in init: the admission, and two users so that concurrent edits
    // can name someone else.
    qint64 adm = 0, me = 0, other = 0;

    DataModule &dm() { return t->dm(); }
    // qry_CF3 is the record the window edits; tb_CF3 is the print record built from it. printed()
    // reads a print field from the latter as text.
    Dataset &cf3() { return dm().ds(QStringLiteral("qry_CF3")); }
    Dataset &out() { return dm().ds(QStringLiteral("tb_CF3")); }
    QString printed(const QString &field) { return out().asString(field); }

    // The admission loaded as the opening loads it, with the CF3 record in edit mode.
    bool load()
    {
        // Order matters: the admission is loaded first, then the CF3 dataset is reopened for this
        // admission, then the clinical summary is put in edit mode. Each step returns false at the
        // first failure.
        if (!loadAdmissionForPrint(dm(), adm))
            return false;
        if (!reopenWith(dm().ds("qry_CF3"), "WHERE HOSPRECID = ?", {adm}))
            return false;
        if (!dm().ds("qry_RFA").edit())
            return false;
        // With no stored CF3, a new unsaved record is appended with DEVORIENTATION 'N'. Nothing
        // reaches HIS_PHICCF3 until a save, which printRecord relies on.
        if (cf3().isEmpty()) {
            return cf3().append() && cf3().setValue("DEVORIENTATION", "N");
        }
        return bool(cf3().edit());
    }

private slots:
    void init()
    {
        // Each test starts from an empty test database.
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        // The tests expect memoACC1 to print "H", the first character of this accreditation
        // number.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ISIDRO GENERAL HOSPITAL"}, {"PHICACCREDITATIONNO", "H12345678"}});
        me = t->insert("USERADMIN", {{"NAME", "DR ME"}, {"PFID", 1}, {"CANCELLED", "N"}});
        other = t->insert("USERADMIN", {{"NAME", "DR OTHER"}, {"PFID", 2}, {"CANCELLED", "N"}});
        // The chief complaint and the admission and discharge times are what the laid-out page and
        // the long-complaint test read back.
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "SANTIAGO"}, {"FIRSTNAME", "MARIA"}, {"MIDDLENAME", "LOPEZ"}, {"SEX", "F"},
                         {"ADMISSIONTYPE", "I"}, {"CANCELLED", "N"}, {"ADMITINGDIAGNOSIS", "PREGNANCY UTERINE 39 WEEKS"},
                         {"CHIEFCOMPLAINT", "LABOR PAINS"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2021, 11, 20), QTime(8, 30))},
                         {"DATETIMEDISCHARGED", QDateTime(QDate(2021, 11, 22), QTime(14, 5))}});
        // The clinical summary's obstetric history (gravidity 3, living 2, LMP 14 February 2021)
        // is what SaveCF3 copies into the CF3.
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"}, {"GRAVIDITY", "3"}, {"PARITY", "2"},
                                  {"FULLTERM", "2"}, {"PREMATURE", "0"}, {"ABORTION", "0"}, {"LIVING", "2"},
                                  {"LMP", QDateTime(QDate(2021, 2, 14), QTime(0, 0))}});
        rep = std::make_unique<Tf_Report>(dm());
    }
    // Resets in reverse order of creation, so the report built on the data module goes before the
    // database behind it.
    void cleanup()
    {
        rep.reset();
        prompter.reset();
        t.reset();
    }

    // The print record from the values the record holds (typed, not stored).
    void printRecord_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // An empty string in the expected map means the print field must be empty.
        QTest::addColumn<QVariantMap>("expected"); // print field -> text ("" = empty)
        // Dates are midnight datetimes. Times are datetimes on 30 December 1899, so only the clock
        // part differs between rows.
        auto date = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(0, 0))); };
        auto time = [](int h, int m) { return QVariant(QDateTime(QDate(1899, 12, 30), QTime(h, m))); };
        // One digit per box: month "0","7", day "0","3", year "2","0","2","1".
        QTest::newRow("initial consultation 3 July 2021")
            << "IPC" << date(2021, 7, 3)
            << QVariantMap{{"IPCM1", "0"}, {"IPCM2", "7"}, {"IPCD1", "0"}, {"IPCD2", "3"},
                           {"IPCY1", "2"}, {"IPCY2", "0"}, {"IPCY3", "2"}, {"IPCY4", "1"}};
        QTest::newRow("no expected date of delivery")
            << "EXPDATEOFDEL" << QVariant() << QVariantMap{{"EDODM1", ""}, {"EDODY4", ""}};
        // Visit dates print as two-digit month, day and year: 5 November 2021 gives "11", "05",
        // "21".
        QTest::newRow("visit on 5 November 2021")
            << "DOV_5" << date(2021, 11, 5) << QVariantMap{{"DOV5M", "11"}, {"DOV5D", "05"}, {"DOV5Y", "21"}};
        QTest::newRow("twelfth visit") << "DOV_12" << date(2022, 1, 9)
                                       << QVariantMap{{"DOV12M", "01"}, {"DOV12D", "09"}, {"DOV12Y", "22"}};
        // The AM and PM boxes split at noon: 00:30 prints "12:30 AM", 11:59 stays AM, 12:05 prints
        // "12:05 PM", and 13:05 prints "01:05 PM". The other box stays empty.
        QTest::newRow("delivery 00:30") << "DELIVERYTIME" << time(0, 30)
                                        << QVariantMap{{"DATEDELTIMEAM", "12:30 AM"}, {"DATEDELTIMEPM", ""}};
        QTest::newRow("delivery 13:05") << "DELIVERYTIME" << time(13, 5)
                                        << QVariantMap{{"DATEDELTIMEAM", ""}, {"DATEDELTIMEPM", "01:05 PM"}};
        QTest::newRow("delivery 12:05") << "DELIVERYTIME" << time(12, 5)
                                        << QVariantMap{{"DATEDELTIMEAM", ""}, {"DATEDELTIMEPM", "12:05 PM"}};
        QTest::newRow("delivery 11:59") << "DELIVERYTIME" << time(11, 59)
                                        << QVariantMap{{"DATEDELTIMEAM", "11:59 AM"}, {"DATEDELTIMEPM", ""}};
        QTest::newRow("no delivery time") << "DELIVERYTIME" << QVariant()
                                          << QVariantMap{{"DATEDELTIMEAM", ""}, {"DATEDELTIMEPM", ""}};
        // An empty orientation marks No, just as 'N' does; only 'Y' marks Yes.
        QTest::newRow("orientation empty") << "DEVORIENTATION" << QVariant()
                                           << QVariantMap{{"ORIENT_YES", ""}, {"ORIENT_NO", "P"}};
        QTest::newRow("orientation N") << "DEVORIENTATION" << QVariant("N")
                                       << QVariantMap{{"ORIENT_YES", ""}, {"ORIENT_NO", "P"}};
        QTest::newRow("orientation Y") << "DEVORIENTATION" << QVariant("Y")
                                       << QVariantMap{{"ORIENT_YES", "P"}, {"ORIENT_NO", ""}};
        // For the risk flags only 'Y' prints the mark "P"; an empty value and 'N' both print
        // nothing.
        QTest::newRow("risk flag empty") << "OB_C" << QVariant() << QVariantMap{{"OB_C", ""}};
        QTest::newRow("risk flag N") << "OB_C" << QVariant("N") << QVariantMap{{"OB_C", ""}};
        QTest::newRow("risk flag Y") << "OB_C" << QVariant("Y") << QVariantMap{{"OB_C", "P"}};
        // A column can print under a different field name, and the neighbouring field stays empty.
        QTest::newRow("medical risk k") << "MEDRISK_K" << QVariant("Y") << QVariantMap{{"MED_K", "P"}, {"MED_J", ""}};
        QTest::newRow("vital signs normal") << "CLIN_A" << QVariant("Y") << QVariantMap{{"VITAL_A", "P"}, {"VITAL_B", ""}};
        QTest::newRow("postpartum referred") << "REFERREDTOPHYSICIAN_DONE" << QVariant("Y")
                                             << QVariantMap{{"REFERRED", "P"}, {"SCHEDULE", ""}};
        // Only some digit boxes are checked: 29 November 2021 gives month digit 1 "1", day digit 2
        // "9", year digit 4 "1".
        QTest::newRow("follow-up consultation") << "FOLLOWUPCONS" << date(2021, 11, 29)
                                                << QVariantMap{{"SCHEDM1", "1"}, {"SCHEDD2", "9"}, {"SCHEDY4", "1"}};
    }
    // Sets one column on the window's record without storing it, builds the print record, and
    // compares every expected field; a failure reports the actual text.
    void printRecord()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariantMap, expected);
        QVERIFY(load());
        QVERIFY(cf3().setValue(column, value));
        QVERIFY(Cf3Print(dm()).cf3());
        // Exactly one print record is built per print.
        QCOMPARE(out().recordCount(), 1);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(printed(it.key()) == it.value().toString(),
                     qPrintable(QStringLiteral("%1 is \"%2\"").arg(it.key(), printed(it.key()))));
        // nothing is stored by printing
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICCF3").toInt(), 0);
    }

    // A second print starts from an empty record: values emptied since do not linger.
    void reprintStartsEmpty()
    {
        // Prints once with a time and a flag set, then clears both and prints again. The second
        // print record must show nothing from the first.
        QVERIFY(load());
        QVERIFY(cf3().setValue("DELIVERYTIME", QDateTime(QDate(1899, 12, 30), QTime(9, 15))));
        QVERIFY(cf3().setValue("OB_A", "Y"));
        QVERIFY(Cf3Print(dm()).cf3());
        QCOMPARE(printed("DATEDELTIMEAM"), QStringLiteral("09:15 AM"));
        QVERIFY(cf3().setValue("DELIVERYTIME", QVariant()));
        QVERIFY(cf3().setValue("OB_A", "N"));
        QVERIFY(Cf3Print(dm()).cf3());
        QCOMPARE(out().recordCount(), 1);
        QCOMPARE(printed("DATEDELTIMEAM"), QString());
        QCOMPARE(printed("OB_A"), QString());
    }

    // Both pages laid out over the drawings, values where the form has them.
    void laidOutPages()
    {
        // The record is prepared as form 6, the CF3. It must give two pages, each opening with its
        // background drawing, and values placed at fixed positions.
        QVERIFY(load());
        QVERIFY(cf3().setValue("IPC", QDateTime(QDate(2021, 7, 3), QTime(0, 0))));
        QVERIFY(cf3().setValue("WEIGHT_3", "62 KG"));
        report::Report r;
        QVERIFY(DocumentPrinter(dm(), *rep).prepare(6, adm, &r));
        QCOMPARE(r.pages.size(), 2);
        QCOMPARE(r.pages[0].paper, QSizeF(215.9, 355.6));
        QCOMPARE(r.pages[0].items.first().kind, report::Item::Background);
        QCOMPARE(r.pages[0].items.first().imagePath, QStringLiteral(":/forms/cf3-part1.svg"));
        QCOMPARE(r.pages[1].items.first().imagePath, QStringLiteral(":/forms/cf3-part2.svg"));
        int sheet = -1;
        // sheet 1 is the second page: the initial consultation's boxes sit on part 2.
        const report::Item *ipc = findItem(r, "memoIPCM2", &sheet);
        QVERIFY(ipc);
        QCOMPARE(sheet, 1);
        QCOMPARE(ipc->text, QStringLiteral("7"));
        QCOMPARE(ipc->rect.topLeft(), QPointF(71.0, 27.5));
        const report::Item *weight = findItem(r, "memoWEIGHT_3", &sheet);
        QVERIFY(weight);
        QCOMPARE(weight->text, QStringLiteral("62 KG"));
        QCOMPARE(weight->rect.topLeft(), QPointF(67.3, 146.0));
        QCOMPARE(findItem(r, "memoACC1")->text, QStringLiteral("H"));
        QCOMPARE(findItem(r, "memoChiefComplaint")->text, QStringLiteral("LABOR PAINS"));
        // load gave the new record DEVORIENTATION 'N', so the No mark is checked and the Yes mark
        // is not.
        const report::Item *no = findItem(r, "markOrientNo");
        QVERIFY(no && no->checked);
        QVERIFY(!findItem(r, "markOrientYes")->checked);
        // Every value here fits its box, so no cut is recorded.
        QVERIFY(r.cuts.isEmpty());
    }

    // A value longer than its box, even in smaller type, prints cut to whole lines; the Print
    // action names it first, in a warning, and the full value stays stored.
    void cutValuesAreNamedBeforeThePreview()
    {
        // Repeated twice, the text runs well over 255 characters, more than the chief complaint's
        // box can show.
        const QString longComplaint =
            QStringLiteral("REGULAR UTERINE CONTRACTIONS EVERY FIVE MINUTES WITH BLOODY SHOW AND WATERY VAGINAL "
                           "DISCHARGE SINCE EARLY MORNING, ASSOCIATED WITH LOW BACK PAIN RADIATING TO THE HYPOGASTRIUM, "
                           "NO FEVER, NO HEADACHE, NO BLURRING OF VISION, NO EPIGASTRIC PAIN, DECREASED FETAL MOVEMENT "
                           "NOTED BY THE PATIENT FOR TWO DAYS PRIOR TO ADMISSION, FIRST PRENATAL CHECK-UP AT THE RHU")
                .repeated(2); // the hospital's own database may hold more than the 255 characters entered here
        // On a database server the column is widened first so the full text can be stored;
        // otherwise the update runs unchanged.
        if (t->onServer()) // a server holds no more than its column's width: this one's is wider
            QVERIFY(t->exec("ALTER TABLE HIS_HOSPITALRECORD ALTER COLUMN CHIEFCOMPLAINT TYPE varchar(1000)"));
        QVERIFY(t->exec("UPDATE HIS_HOSPITALRECORD SET CHIEFCOMPLAINT = ? WHERE ID = ?", {longComplaint, adm}));
        QVERIFY(load());
        // A blood pressure value expected to overflow its box, so the warning must name it as
        // well.
        QVERIFY(cf3().setValue("BP_4", "120/80 MMHG SITTING"));
        QList<report::Report> previews;
        PrintAction action(dm(), *rep, *prompter);
        // Stands in for the preview. The warning must already be logged when it is called, which
        // proves the order warning → preview.
        action.preview = [&](const report::Report &r, const QString &, const QString &) {
            // the warning came before the preview
            QCOMPARE(prompter->log().size(), 1);
            previews << r;
        };
        // Printing form 6 for the admission shows one warning and then the preview.
        action.print(6, adm);
        QCOMPARE(previews.size(), 1);
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("warning"));
        const QString warning = prompter->last();
        QVERIFY2(warning.contains("7.d.4 Blood Pressure, 4th visit"), qPrintable(warning));
        QVERIFY2(warning.contains("3. Chief Complaint / Reason for Admission"), qPrintable(warning));
        // Fields that fit, such as the patient's name, are left out of the warning.
        QVERIFY(!warning.contains("Name of Patient"));
        // layout cut it to the lines its box holds, the last ending in "…", and listed the cut
        const report::Item *complaint = findItem(previews.first(), "memoChiefComplaint");
        // The item keeps the full value; its lines hold what fits, the last one ending in the
        // ellipsis U+2026.
        QCOMPARE(complaint->text, longComplaint);
        QVERIFY(!report::isTextCut(*complaint));
        QVERIFY(complaint->lines.last().endsWith(QChar(0x2026)));
        const QList<report::Cut> &cuts = previews.first().cuts;
        const auto cut = std::find_if(cuts.cbegin(), cuts.cend(),
                                      [](const report::Cut &c) { return c.object == QLatin1String("memoChiefComplaint"); });
        QVERIFY(cut != cuts.cend());
        // The cut's label names the form part as well as the field.
        QCOMPARE(cut->label, QStringLiteral("Part I, 3. Chief Complaint / Reason for Admission"));
        // held is the full length and shown the part printed, strictly between 0 and held.
        QCOMPARE(cut->held, int(longComplaint.size()));
        QVERIFY(cut->shown > 0 && cut->shown < cut->held);
        // The stored complaint is untouched by printing.
        QCOMPARE(t->scalar("SELECT CHIEFCOMPLAINT FROM HIS_HOSPITALRECORD WHERE ID = ?", {adm}).toString(), longComplaint);
    }

    // ---------------------------------------------------------------- storing

    // Choosing the CF3 copies the obstetric history over what the page held, the LMP only when
    // the clinical summary has one; the record is created with its stamps, then updated.
    void saveCf3CopiesTheObstetricHistory_data()
    {
        QTest::addColumn<bool>("summaryHasLmp");
        QTest::newRow("summary with LMP") << true;
        QTest::newRow("summary without LMP") << false;
    }
    void saveCf3CopiesTheObstetricHistory()
    {
        QFETCH(bool, summaryHasLmp);
        // For the second row the summary's LMP is cleared before loading, so there is none to
        // copy.
        if (!summaryHasLmp)
            QVERIFY(t->exec("UPDATE HIS_PHICCF4 SET LMP = NULL"));
        QVERIFY(load());
        Cf3Record record(dm(), *prompter);
        // The first choice inserts the record with CREATEDBY and CREATEDDATETIME set, and leaves
        // the dataset in Edit.
        QVERIFY(record.SaveCF3(true, adm, me));
        QCOMPARE(t->scalar("SELECT CREATEDBY FROM HIS_PHICCF3 WHERE HOSPRECID = ?", {adm}).toLongLong(), me);
        QVERIFY(!t->scalar("SELECT CREATEDDATETIME FROM HIS_PHICCF3 WHERE HOSPRECID = ?", {adm}).isNull());
        QCOMPARE(cf3().state(), DatasetState::Edit);

        // the physician changes the gravidity and the LMP on the page, then chooses the CF3 again
        QVERIFY(cf3().setValue("CLIN_GRAVIDA", "5"));
        QVERIFY(cf3().setValue("CLIN_C_LMP", QDateTime(QDate(2021, 3, 1), QTime(0, 0))));
        // The second choice copies the summary over the page: the typed gravidity 5 goes back to
        // 3. The typed LMP survives only when the summary has none.
        QVERIFY(record.SaveCF3(true, adm, me));
        QCOMPARE(t->scalar("SELECT CLIN_GRAVIDA FROM HIS_PHICCF3 WHERE HOSPRECID = ?", {adm}).toString(), QStringLiteral("3"));
        QCOMPARE(cf3().asString("CLIN_GRAVIDA"), QStringLiteral("3"));
        QCOMPARE(cf3().asString("CLIN_LIVING"), QStringLiteral("2"));
        QCOMPARE(cf3().asDateTime("CLIN_C_LMP").date(), summaryHasLmp ? QDate(2021, 2, 14) : QDate(2021, 3, 1));
        // With the summary's LMP the copy puts back everything typed: the record holds no change, and
        // nothing is written (not even the updater); without it the typed LMP is a change.
        const QVariant updater = t->scalar("SELECT UPDATEDBY FROM HIS_PHICCF3 WHERE HOSPRECID = ?", {adm});
        // UPDATEDBY shows whether the second save wrote anything.
        if (summaryHasLmp)
            QVERIFY(updater.isNull());
        else
            QCOMPARE(updater.toLongLong(), me);
        // The second save updated the same row instead of inserting another.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_PHICCF3").toInt(), 1);
        QVERIFY2(prompter->log().isEmpty(), qPrintable(prompter->texts().join('\n')));
    }

    // SaveForms(6) stores what the pages hold, without copying.
    void saveFormsStoresThePages()
    {
        // SaveForms does not copy from the summary: the typed gravidity 4 and AOG_2 are stored as
        // typed.
        QVERIFY(load());
        Cf3Record record(dm(), *prompter);
        QVERIFY(record.SaveCF3(true, adm, me));
        QVERIFY(cf3().setValue("CLIN_GRAVIDA", "4"));
        QVERIFY(cf3().setValue("AOG_2", "12 WEEKS"));
        QVERIFY(record.SaveForms(adm, me));
        QCOMPARE(t->scalar("SELECT CLIN_GRAVIDA FROM HIS_PHICCF3").toString(), QStringLiteral("4"));
        QCOMPARE(t->scalar("SELECT AOG_2 FROM HIS_PHICCF3").toString(), QStringLiteral("12 WEEKS"));
    }

    // A store that fails says so, keeps what was typed and writes nothing; the next one succeeds.
    void failedStoreKeepsTheEntries()
    {
        QVERIFY(load());
        Cf3Record record(dm(), *prompter);
        QVERIFY(record.SaveCF3(true, adm, me));
        // The trigger aborts every update of the table with 'disk full', standing in for a failing
        // store; its message must reach the error prompt.
        QVERIFY(t->exec("CREATE TRIGGER refuse BEFORE UPDATE ON HIS_PHICCF3 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        QVERIFY(cf3().setValue("OBINDEX", "G3P3 (3003)"));
        // The failed store returns false and gives one error, while the typed entry stays on
        // screen and the column stays NULL.
        QVERIFY(!record.SaveForms(adm, me));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        QVERIFY2(prompter->last().startsWith("The CF3 could not be saved."), qPrintable(prompter->last()));
        QVERIFY(prompter->last().contains("disk full"));
        QCOMPARE(cf3().asString("OBINDEX"), QStringLiteral("G3P3 (3003)"));
        QVERIFY(t->scalar("SELECT OBINDEX FROM HIS_PHICCF3").isNull());
        // With the trigger gone the same record stores and raises no prompt.
        QVERIFY(t->exec("DROP TRIGGER refuse"));
        prompter->clear();
        QVERIFY(record.SaveForms(adm, me));
        QCOMPARE(t->scalar("SELECT OBINDEX FROM HIS_PHICCF3").toString(), QStringLiteral("G3P3 (3003)"));
        QVERIFY(prompter->log().isEmpty());
    }

    // Text longer than its column is refused, naming the field; nothing is written.
    void overlongInputIsRefused()
    {
        QVERIFY(load());
        Cf3Record record(dm(), *prompter);
        QVERIFY(record.SaveCF3(true, adm, me));
        // "37.5" is refused as longer than the column: the prompt names TEMP_3, and the entry
        // stays on screen but is not stored.
        QVERIFY(cf3().setValue("TEMP_3", "37.5"));
        QVERIFY(!record.SaveForms(adm, me));
        QCOMPARE(prompter->log().size(), 1);
        QVERIFY2(prompter->last().contains("TEMP_3"), qPrintable(prompter->last()));
        QCOMPARE(cf3().asString("TEMP_3"), QStringLiteral("37.5"));
        QVERIFY(t->scalar("SELECT TEMP_3 FROM HIS_PHICCF3").isNull());
    }

    // Another workstation stored the CF3 since it was loaded here: the physician is asked; Cancel
    // writes nothing and keeps the entries, No saves over it, Yes reloads the stored record.
    void concurrentEditIsNotOverwrittenSilently_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Answer -1 is Cancel, 0 is No (save over) and 1 is Yes (reload). stored is the column's
        // value afterwards and shown is what the window holds.
        QTest::newRow("cancel") << -1 << "BREECH" << "CEPHALIC";
        QTest::newRow("save over") << 0 << "CEPHALIC" << "CEPHALIC";
        QTest::newRow("reload") << 1 << "BREECH" << "BREECH";
    }
    void concurrentEditIsNotOverwrittenSilently()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QVERIFY(load());
        Cf3Record record(dm(), *prompter);
        QVERIFY(record.SaveCF3(true, adm, me));
        // Acts as the other workstation: a different PRESENTATION, UPDATEDBY set to the other
        // user, and a stamp later than this load.
        QVERIFY(t->exec("UPDATE HIS_PHICCF3 SET PRESENTATION = 'BREECH', UPDATEDBY = ?, UPDATEDDATETIME = ?",
                        {other, QDateTime(QDate(2030, 1, 1), QTime(10, 0))}));
        QVERIFY(cf3().setValue("PRESENTATION", "CEPHALIC"));
        prompter->answer(answer);
        // SaveForms reports success only when the physician saves over.
        QCOMPARE(record.SaveForms(adm, me), answer == 0);
        QCOMPARE(prompter->log().size(), 1);
        // A single Yes/No/Cancel question is asked, naming the user who stored the record.
        QCOMPARE(prompter->log().first().kind, QStringLiteral("confirmCancel"));
        QVERIFY2(prompter->last().contains("DR OTHER"), qPrintable(prompter->last()));
        QCOMPARE(t->scalar("SELECT PRESENTATION FROM HIS_PHICCF3").toString(), stored);
        QCOMPARE(cf3().asString("PRESENTATION"), shown);
    }
};

// QTEST_MAIN sets up a full application object for these tests.
QTEST_MAIN(TestCf3Print)
#include "tst_cf3print.moc"
