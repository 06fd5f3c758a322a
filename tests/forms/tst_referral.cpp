// The referral form and letter: the automatic fields of each choice, the diagnosis list with the ICD
// browser, the letter's copy from the clinical summary, the print preparations and the templates.
#include "datamodule.h"
#include "fbrwicd.h"
#include "freport.h"
#include "printing.h"
#include "referral.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {
// A fixed date paired with a time so the value carries a time of day; the test reads back only the
// time part of RFTIME, so this date never enters a comparison.
const QDate kTimeDate(1899, 12, 30);
}

// Each test slot starts from init(), which builds a fresh database, prompter, Referrals object and
// report window, and cleanup() tears them down. The fields hold the admission id, the name the
// on-duty hook returns, and the queue of answers the chooseIcd hook hands out.
class TestReferral : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Takes the answer for the next question through answer() and logs every message shown, which
    // the tests read back through log(), texts() and last().
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<Referrals> ref;
    std::unique_ptr<Tf_Report> reportWindow;
    // Id of the admission inserted in init(); the currentAdmission hook returns it and print()
    // passes it to the printer.
    qint64 adm = 0;
    // Kept as a field so a test can change it between two fillForm() calls; the physicianOnDuty
    // hook reads it at call time through the captured this.
    QString physician = QStringLiteral("DR. ON DUTY");
    // Each btnAddClick() takes the front entry; an empty queue yields a default IcdChoice, the
    // same answer the tests use for a cancelled browser.
    QList<IcdChoice> choices; // what the browser answers, in turn

    DataModule &dm() { return t->dm(); }
    Dataset &ds(const char *name) { return dm().ds(QLatin1String(name)); }

    // Inserts a library code and returns the new row id, which tests pass on as IcdChoice::id;
    // cancelled defaults to "N", so the code counts as active for the browser.
    qint64 icd(const char *code, const char *description, const char *cancelled = "N")
    {
        return t->insert("HIS_ICDCODE", {{"CODE", code}, {"DESCRIPTION", description}, {"CANCELLED", cancelled}});
    }
    // Builds the answer of a browser confirmed on a row: both ok and hasRow are set. The "browser
    // list empty" case in addingADiagnosis sets ok alone.
    IcdChoice chosen(qint64 id, const QString &code, const QString &description)
    {
        IcdChoice c;
        c.ok = c.hasRow = true;
        c.id = id;
        c.code = code;
        c.description = description;
        return c;
    }
    // Reads the codes in the diagnosis list dataset in its current row order, trimmed so trailing
    // blanks in stored codes do not affect comparisons.
    QStringList listedCodes()
    {
        QStringList codes;
        Dataset &list = ds("qry_icdrecord");
        for (int row = 0; row < list.recordCount(); ++row)
            codes << list.rowValue(row, QStringLiteral("CODE")).toString().trimmed();
        return codes;
    }
    // Lays out the numbered document for the current admission through a DocumentPrinter tied to
    // the report window. A failed prepare only logs a warning and returns laidOut as prepare left
    // it, so the calling test fails later on a missing item or page.
    report::Report print(int document)
    {
        report::Report laidOut;
        DocumentPrinter printer(dm(), *reportWindow);
        const Result r = printer.prepare(document, adm, &laidOut);
        if (!r)
            qWarning() << r.message();
        return laidOut;
    }
    // Searches the pages in order and returns the first item with that name, or nullptr when no
    // page has one.
    static const report::Item *item(const report::Report &r, const char *name)
    {
        for (const report::LaidOutPage &p : r.pages) {
            const QList<const report::Item *> found = p.find(QLatin1String(name));
            if (!found.isEmpty())
                return found.first();
        }
        return nullptr;
    }

private slots:
    // Builds the state every test starts from: a company row for the form's address, one inpatient
    // admission with its summary row in HIS_PHICCF4, and both browse datasets narrowed to that
    // admission. Referrals gets every hook fixed so that dates, user and physician are the same on
    // each run. load() runs only after the hooks are set, and it must not prompt.
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        // In choosingTheFormTwice, the empty segment between the street and the city in the
        // expected address comes from an address part this row leaves unset.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "SAN ISIDRO GENERAL HOSPITAL"}, {"NOSTREET", "12 RIZAL ST"},
                                      {"CITY", "SAN ISIDRO"}, {"PROVINCE", "NUEVA ECIJA"}, {"ZIPCODE", "3106"},
                                      {"PHICACCREDITATIONNO", "H12345"}, {"PHIC_REPRESENTATIVE", "DR. DIRECTOR"}});
        adm = t->insert("HIS_HOSPITALRECORD",
                        {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "MARIA"}, {"SEX", "F"}, {"ADMISSIONTYPE", "I"},
                         {"CANCELLED", "N"}, {"ATNDGPHYSNAME", "DR. ATTENDING"}, {"OCCUPATION", "TEACHER"},
                         {"PRINCIPALDIAGNOSIS", "COMMUNITY ACQUIRED PNEUMONIA"},
                         {"DATETIMEADMITTED", QDateTime(QDate(2026, 11, 3), QTime(8, 30))}});
        t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", adm}, {"CF4POSTED", "N"},
                                  {"HISTORYOFPRESENTILLNESS", "COUGH OF 5 DAYS"}});
        // Narrows the admission list and the stored summary query to this admission before load(),
        // so the form reads only these rows.
        QVERIFY(reopenWith(ds("brw_IpdList"), QStringLiteral("WHERE D.ID = ?"), {adm}));
        QVERIFY(reopenWith(ds("qry_RFA"), QStringLiteral("WHERE HOSPITALRECORDID = ?"), {adm}));
        ref = std::make_unique<Referrals>(dm(), *prompter);
        ref->currentAdmission = [this] { return adm; };
        ref->userId = [] { return qint64(7); };
        ref->physicianOnDuty = [this] { return physician; };
        // A fixed server clock: fillForm takes RFDATE 2026-11-08 and RFTIME 14:25 from it; the
        // seconds are not compared.
        ref->serverNow = [] { return QDateTime(QDate(2026, 11, 8), QTime(14, 25, 40)); };
        choices.clear();
        // Stands in for the browser dialog; takeFirst hands out the queued answers in the order
        // they were added.
        ref->chooseIcd = [this] { return choices.isEmpty() ? IcdChoice() : choices.takeFirst(); };
        ref->load();
        // Loading an admission that has no stored form or letter must show no message.
        QVERIFY(prompter->log().isEmpty());
        reportWindow = std::make_unique<Tf_Report>(dm());
        // The report window needs its own connection on the same database settings before print()
        // can lay anything out.
        QVERIFY(reportWindow->openConnection(t->db().settings()));
    }
    // The window and Referrals were built on the data module and the prompter, so they are
    // released before the prompter and the database that owns the data module.
    void cleanup()
    {
        reportWindow.reset();
        ref.reset();
        prompter.reset();
        t.reset();
    }

    // Choosing the form fills the automatic fields each time: a typed date and time stay, the
    // receiving physician follows the physician on duty. Nothing is stored.
    void choosingTheFormTwice()
    {
        // First fill from the server clock and the admission: the address joins the company fields
        // with ", ", and the attending physician comes from ATNDGPHYSNAME.
        ref->fillForm();
        Dataset &form = ds("qry_refForm");
        QCOMPARE(form.asDateTime("RFDATE").date(), QDate(2026, 11, 8));
        QCOMPARE(form.asDateTime("RFTIME").time(), QTime(14, 25));
        QCOMPARE(form.asString("RFHCIADDRESS"), QStringLiteral("12 RIZAL ST, , SAN ISIDRO, NUEVA ECIJA, 3106"));
        QCOMPARE(form.asString("RFATNDNGPHYSICIAN"), QStringLiteral("DR. ATTENDING"));
        QCOMPARE(form.asString("RHCIRECIEVINGPHYSCIAN"), physician);
        // Typed values: the date and time must survive the second fill, while the receiving
        // physician must be replaced.
        QVERIFY(form.setValue(QStringLiteral("RFDATE"), QDateTime(QDate(2026, 11, 1), QTime(0, 0))));
        QVERIFY(form.setValue(QStringLiteral("RFTIME"), QDateTime(kTimeDate, QTime(9, 5))));
        QVERIFY(form.setValue(QStringLiteral("RHCIRECIEVINGPHYSCIAN"), QStringLiteral("TYPED NAME")));
        // Changing the hooked name shows that the receiving physician is read again on every fill.
        physician = QStringLiteral("DR. NEXT SHIFT");
        ref->fillForm();
        QCOMPARE(form.asDateTime("RFDATE").date(), QDate(2026, 11, 1));
        QCOMPARE(form.asDateTime("RFTIME").time(), QTime(9, 5));
        QCOMPARE(form.asString("RHCIRECIEVINGPHYSCIAN"), QStringLiteral("DR. NEXT SHIFT"));
        // fillForm only edits the dataset; no row reaches HIS_REFFERALFORM.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_REFFERALFORM").toInt(), 0);
    }

    // Adding a diagnosis: what the browser gives decides; the list changes only for a new code.
    void addingADiagnosis_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("messages");
        // After a first add of J18.9, a new code gives two rows in the order added, and a repeated
        // code gives one message and no change.
        QTest::newRow("new code") << "new" << QStringList{"J18.9", "A90"} << QStringList{};
        QTest::newRow("code already listed") << "duplicate" << QStringList{"J18.9"}
                                             << QStringList{"Diagnosis already exist"};
        QTest::newRow("browser cancelled") << "cancel" << QStringList{"J18.9"} << QStringList{};
        QTest::newRow("browser list empty") << "empty" << QStringList{"J18.9"} << QStringList{};
    }
    void addingADiagnosis()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, messages);
        const qint64 pneumonia = icd("J18.9", "PNEUMONIA, UNSPECIFIED");
        const qint64 dengue = icd("A90", "DENGUE FEVER");
        // The first add always lists J18.9, which each row checks before the second answer is
        // queued.
        choices << chosen(pneumonia, "J18.9", "PNEUMONIA, UNSPECIFIED");
        ref->btnAddClick();
        QCOMPARE(listedCodes(), QStringList{"J18.9"});
        // A default IcdChoice stands for the cancelled browser; "empty" is a confirmed browser
        // that had no row (ok set without hasRow).
        IcdChoice c;
        if (answer == QLatin1String("new"))
            c = chosen(dengue, "A90", "DENGUE FEVER");
        else if (answer == QLatin1String("duplicate"))
            c = chosen(pneumonia, "J18.9", "PNEUMONIA, UNSPECIFIED");
        else if (answer == QLatin1String("empty"))
            c.ok = true;
        choices << c;
        ref->btnAddClick();
        QCOMPARE(listedCodes(), listed);
        QCOMPARE(prompter->texts(), messages);
        // Each listed code is exactly one table row, so a refused or cancelled answer writes
        // nothing.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_ICDRECORD").toInt(), listed.size());
        // CREATEDBY comes from the userId hook (7) and ICDID from the chosen library row's id.
        QCOMPARE(t->scalar("SELECT CREATEDBY FROM HIS_ICDRECORD WHERE CODE = 'J18.9'").toInt(), 7);
        QCOMPARE(t->scalar("SELECT ICDID FROM HIS_ICDRECORD WHERE CODE = 'J18.9'").toLongLong(), pneumonia);
    }

    // Removing asks first; Yes marks the row cancelled (it stays in the table) and it leaves the
    // list and the printed form; No changes nothing.
    void removingADiagnosis_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void removingADiagnosis()
    {
        QFETCH(bool, yes);
        choices << chosen(icd("J18.9", "PNEUMONIA, UNSPECIFIED"), "J18.9", "PNEUMONIA, UNSPECIFIED")
                << chosen(icd("A90", "DENGUE FEVER"), "A90", "DENGUE FEVER");
        ref->btnAddClick();
        ref->btnAddClick();
        // Row 0 is the first diagnosis added, J18.9.
        const QVariant id = ds("qry_icdrecord").rowValue(0, QStringLiteral("ID"));
        // 1 answers Yes to the confirmation and 0 answers No.
        prompter->answer(yes ? 1 : 0);
        ref->btnDeleteClick(id);
        QCOMPARE(prompter->texts(), QStringList{"Continue to delete this record?"});
        QCOMPARE(listedCodes(), yes ? QStringList{"A90"} : (QStringList{"J18.9", "A90"}));
        // Both rows stay in the table whatever the answer; Yes only marks the row cancelled.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_ICDRECORD").toInt(), 2);
        QCOMPARE(t->scalar("SELECT CANCELLED FROM HIS_ICDRECORD WHERE ID = ?", {id}).toString(),
                 QString(yes ? "Y" : "N"));
        if (yes)
            QCOMPARE(t->scalar("SELECT CANCELLEDBY FROM HIS_ICDRECORD WHERE ID = ?", {id}).toInt(), 7);
        // The printed form must leave out the cancelled diagnosis, read from the same table.
        const report::Report r = print(7);
        const report::Item *diagnoses = item(r, "DIAGNOSIS");
        QVERIFY(diagnoses);
        QCOMPARE(diagnoses->text.contains(QStringLiteral("J18.9")), !yes);
    }

    // Two diagnoses print two lines, each code on the line of its diagnosis.
    void twoDiagnosesPrint()
    {
        choices << chosen(icd("J18.9", "PNEUMONIA, UNSPECIFIED"), "J18.9", "PNEUMONIA, UNSPECIFIED")
                << chosen(icd("A90", "DENGUE FEVER"), "A90", "DENGUE FEVER");
        ref->btnAddClick();
        ref->btnAddClick();
        // The reason is typed into the unsaved form and still reaches the print, so printing reads
        // the form dataset as it was edited.
        QVERIFY(ds("qry_refForm").setValue(QStringLiteral("PIREFERRALREASON"), QStringLiteral("NEEDS ICU BED")));
        const report::Report r = print(7);
        QCOMPARE(r.pages.size(), 1);
        const report::Item *diagnoses = item(r, "DIAGNOSIS");
        QVERIFY(diagnoses);
        // Each line is the code, an em dash (U+2014) and the description, in the order the
        // diagnoses were added.
        QCOMPARE(diagnoses->lines, (QStringList{QStringLiteral("J18.9 \u2014 PNEUMONIA, UNSPECIFIED"),
                                                QStringLiteral("A90 \u2014 DENGUE FEVER")}));
        // With two lines the block keeps its full size of 8.
        QCOMPARE(diagnoses->font.size, 8.0);
        QCOMPARE(item(r, "REASONFORREFFERAL")->text, QStringLiteral("NEEDS ICU BED"));
        // Nothing is reported cut when every line fits.
        QVERIFY(referral::cutDiagnoses(r).isEmpty());
    }

    // Diagnoses that do not fit the block (too many, or one too wide) are named, not dropped silently.
    void diagnosesBeyondTheBlockAreNamed()
    {
        // Thirty diagnoses, more than the block shows, and X02 is far wider than one line.
        const int count = 30;
        for (int i = 0; i < count; ++i) {
            // Codes X00 to X29, zero-padded to two digits so they match the expected texts below.
            const QString code = QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString text = i == 2 ? QStringLiteral("VERY LONG DIAGNOSIS ").repeated(10).trimmed()
                                        : QStringLiteral("DIAGNOSIS NUMBER %1").arg(i);
            choices << chosen(icd(qPrintable(code), qPrintable(text)), code, text);
            ref->btnAddClick();
        }
        QCOMPARE(ds("qry_icdrecord").recordCount(), count);
        const report::Report r = print(7);
        const QStringList cut = referral::cutDiagnoses(r);
        const QString line = QStringLiteral("%1 \u2014 %2");
        // The overlong X02 is named among the cut ones even though it comes early in the list; the
        // failure message joins the cut lines with "|".
        QVERIFY2(cut.contains(line.arg("X02", QStringLiteral("VERY LONG DIAGNOSIS ").repeated(10).trimmed())),
                 qPrintable(cut.join('|')));
        QVERIFY(cut.contains(line.arg("X29", "DIAGNOSIS NUMBER 29")));
        // X00 comes first and fits, so it is not named.
        QVERIFY(!cut.contains(line.arg("X00", "DIAGNOSIS NUMBER 0")));
        // the block set them smaller to show more, and every line it shows whole is not named
        const report::Item *diagnoses = item(r, "DIAGNOSIS");
        QVERIFY(diagnoses->font.size < 8);
        // Shrinking the font lets at least 20 lines show.
        QVERIFY2(diagnoses->lines.size() >= 20, qPrintable(QString::number(diagnoses->lines.size())));
        int whole = 0;
        for (const QString &shown : diagnoses->lines)
            whole += !shown.endsWith(QChar(0x2026));
        QCOMPARE(whole + cut.size(), count);
        // layout lists the cut under the block's label
        QVERIFY(std::any_of(r.cuts.cbegin(), r.cuts.cend(), [](const report::Cut &c) {
            return c.object == QLatin1String("DIAGNOSIS") && c.label == QLatin1String("diagnosis") && c.shown < c.held;
        }));
        // The print record holds the whole list.
        QVERIFY(reportWindow->tb_refForm().asString("DIAGNOSIS").contains(QStringLiteral("DIAGNOSIS NUMBER 29")));
    }

    // Copying into the letter: the sections from the stored summary, the orders and the drugs
    // record; a missing source leaves (course) or empties (medicines) its text.
    void copyIntoTheLetter_data()
    {
        QTest::addColumn<bool>("orders");
        QTest::addColumn<bool>("drugs");
        QTest::newRow("orders and drugs") << true << true;
        QTest::newRow("no orders") << false << true;
        QTest::newRow("no drug rows") << true << false;
    }
    void copyIntoTheLetter()
    {
        QFETCH(bool, orders);
        QFETCH(bool, drugs);
        if (orders) {
            // One active and one cancelled order; only the active one may appear in the course.
            t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DOCTORSORDER", "CBC TODAY"}, {"CANCELLED", "N"},
                                           {"DATEORDERED", QDateTime(QDate(2026, 11, 4), QTime(9, 0))}});
            t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", adm}, {"DOCTORSORDER", "REMOVED ORDER"}, {"CANCELLED", "Y"},
                                           {"DATEORDERED", QDateTime(QDate(2026, 11, 4), QTime(10, 0))}});
        }
        // tb_Drugs is reopened so that the only drug row is the one appended here, or none.
        Dataset &meds = ds("tb_Drugs");
        meds.close();
        QVERIFY(meds.open());
        if (drugs) {
            QVERIFY(meds.append());
            // The expected medicine line joins generic, quantity (10.0 prints as 10), dosage,
            // frequency and route with a blank, then commas.
            for (const auto &[f, v] : {std::pair<const char *, QVariant>{"GENERICDESCRIPTION", "PARACETAMOL"},
                                       {"QTY", 10.0}, {"DOSAGE", "500MG"}, {"FREQ", "Q4H"}, {"ROUTE", "ORAL"}})
                QVERIFY(meds.setValue(QLatin1String(f), v));
            QVERIFY(meds.post());
        }
        Dataset &letter = ds("qry_refLetter");
        // Typed texts show which sections the copy overwrites and which it leaves alone.
        QVERIFY(letter.setValue(QStringLiteral("COURSEINTHEWARD"), QStringLiteral("TYPED COURSE")));
        QVERIFY(letter.setValue(QStringLiteral("MEDICATIONGIVEN"), QStringLiteral("TYPED MEDICINES")));
        // Answers Yes to "Copy into from CF4?".
        prompter->answer(1);
        ref->cxButton20Click();
        QCOMPARE(prompter->texts(), QStringList{"Copy into from CF4?"});
        // These two come from the stored summary and from the admission's principal diagnosis.
        QCOMPARE(letter.asString("HISTORYOFPRESENTILLNESS"), QStringLiteral("COUGH OF 5 DAYS"));
        QCOMPARE(letter.asString("FINALDIAGNOSIS"), QStringLiteral("COMMUNITY ACQUIRED PNEUMONIA"));
        const QString course = letter.asString("COURSEINTHEWARD");
        if (orders) {
            // Each order is written after a "-" on its own CRLF-terminated line.
            QVERIFY(course.contains(QStringLiteral("-\r\nCBC TODAY\r\n")));
            QVERIFY(!course.contains(QStringLiteral("REMOVED ORDER")));
        } else {
            // With no orders the typed course is kept.
            QCOMPARE(course, QStringLiteral("TYPED COURSE"));
        }
        // Medicines are replaced even without drug rows, which leaves an empty text.
        QCOMPARE(letter.asString("MEDICATIONGIVEN"), drugs ? QStringLiteral("PARACETAMOL 10 500MG, Q4H, ORAL,") : QString());
        // The examination text is the one physicalExaminationText builds (see
        // examinationSections), starting with the Heen section.
        QVERIFY(letter.asString("PHYSICALEXAMINATION").startsWith(QStringLiteral("Heen: \r\nChest/Lungs: ")));
        // Copying changes only the dataset; nothing is stored until storeLetter.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_REFFERALLETTER").toInt(), 0);

        // No copies nothing.
        QVERIFY(letter.setValue(QStringLiteral("FINALDIAGNOSIS"), QStringLiteral("TYPED")));
        // No leaves every field as typed.
        prompter->answer(0);
        ref->cxButton20Click();
        QCOMPARE(letter.asString("FINALDIAGNOSIS"), QStringLiteral("TYPED"));
    }

    // The letter's examination sections: a ticked normal box gives "Essentially Normal" even with
    // an Others text; otherwise the ticked findings in table order and the Others text.
    void examinationSections_data()
    {
        // Column values written to the summary row; columns not named keep the values they were
        // inserted with.
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("heen");
        QTest::addColumn<QString>("cvs");
        QTest::newRow("normal with others") << QVariantMap{{"HEENTEN", "Y"}, {"HEENOTH", "NASAL FLARING"}}
                                            << "Heen: Essentially Normal" << "CVS: ";
        // "Icteric" comes before "Pale" although the map names them the other way round, so
        // findings follow the function's own order, with the Others text after a comma. CVS ends
        // with a comma after its last finding when there is no Others text.
        QTest::newRow("findings and others")
            << QVariantMap{{"HEENTPALE", "Y"}, {"HEENTICTERIC", "Y"}, {"HEENOTH", "NASAL FLARING"},
                           {"CVSMURMUR", "Y"}, {"CVSEN", "N"}}
            << "Heen: Icteric Sclerae,Pale Conjuctivae,NASAL FLARING" << "CVS: Murmur,";
    }
    void examinationSections()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, heen);
        QFETCH(QString, cvs);
        QStringList sets;
        QVariantList binds;
        // Builds "COLUMN = ?" pairs with bound values; the admission id goes last for the WHERE.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            sets << it.key() + QStringLiteral(" = ?");
            binds << it.value();
        }
        binds << adm;
        QVERIFY(t->exec(QStringLiteral("UPDATE HIS_PHICCF4 SET %1 WHERE HOSPITALRECORDID = ?").arg(sets.join(", ")), binds));
        Dataset &stored = ds("brw_RFA");
        // brw_RFA is reopened on this admission so that it reads the updated columns.
        QVERIFY(reopenWith(stored, QStringLiteral("WHERE CF4.HOSPITALRECORDID = ?"), {adm}));
        const QStringList lines = referral::physicalExaminationText(stored).split(QStringLiteral("\r\n"));
        // Seven CRLF-separated sections: Heen first, CVS third, the neurological exam last.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], heen);
        QCOMPARE(lines[2], cvs);
        QCOMPARE(lines[6], QStringLiteral("NEURO-EXAM: "));
    }

    // Printing the letter stores it first, so a letter just copied prints as copied; without a
    // store the stored letter is what prints.
    void letterPrintAfterCopy()
    {
        // A stored letter with an old diagnosis, to tell the stored text from the copied one.
        t->insert("HIS_REFFERALLETTER", {{"HOSPRECID", adm}, {"FINALDIAGNOSIS", "OLD DIAGNOSIS"}});
        // Loads the stored letter before printing.
        QVERIFY(ref->GETREFFERALRECORD());
        // Before any copy, print(8) shows the stored letter.
        QCOMPARE(print(8).pages.size(), 1);
        QCOMPARE(item(print(8), "FINALDIAGNOSIS")->text, QStringLiteral("OLD DIAGNOSIS"));
        prompter->answer(1);
        ref->cxButton20Click();
        // Storing after the copy is what lets the print show the copied values.
        QVERIFY(ref->storeLetter());
        const report::Report r = print(8);
        QCOMPARE(r.pages.size(), 1);
        QCOMPARE(item(r, "FINALDIAGNOSIS")->text, QStringLiteral("COMMUNITY ACQUIRED PNEUMONIA"));
        QCOMPARE(item(r, "HISTORYOFPRESENTILLNESS")->text, QStringLiteral("COUGH OF 5 DAYS"));
        // The store updates the existing letter; there is still one row, stamped with user 7.
        QCOMPARE(t->scalar("SELECT COUNT(*) FROM HIS_REFFERALLETTER").toInt(), 1);
        QCOMPARE(t->scalar("SELECT UPDATEDBY FROM HIS_REFFERALLETTER").toInt(), 7);
        // The letter is in edit mode again for the next change.
        QCOMPARE(ds("qry_refLetter").state(), DatasetState::Edit);
    }

    // A write that fails says so, claims nothing and keeps what is on the page.
    void failedWritesAreTold_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("storing the letter") << "letter" << "The referral letter could not be saved; nothing was written.";
        QTest::newRow("adding a diagnosis") << "add" << "The diagnosis could not be added; nothing was written.";
    }
    void failedWritesAreTold()
    {
        QFETCH(QString, step);
        QFETCH(QString, message);
        const qint64 code = icd("J18.9", "PNEUMONIA, UNSPECIFIED");
        // The table the step writes to refuses every write.
        const QString table = step == QLatin1String("letter") ? QStringLiteral("HIS_REFFERALLETTER") : QStringLiteral("HIS_ICDRECORD");
        // A trigger that aborts every insert on that table, so the write fails inside the
        // database.
        QVERIFY(t->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(table)));
        if (step == QLatin1String("letter")) {
            QVERIFY(ds("qry_refLetter").setValue(QStringLiteral("PLANS"), QStringLiteral("TYPED PLANS")));
            QVERIFY(!ref->storeLetter());
            QCOMPARE(ds("qry_refLetter").asString("PLANS"), QStringLiteral("TYPED PLANS"));
            // The letter is neither posted nor cancelled, so the typed text can be stored again
            // once the cause is gone.
            QVERIFY(ds("qry_refLetter").state() != DatasetState::Browse);
        } else {
            choices << chosen(code, "J18.9", "PNEUMONIA, UNSPECIFIED");
            ref->btnAddClick();
            // The failed add leaves the list empty.
            QVERIFY(listedCodes().isEmpty());
        }
        // Exactly one message, of kind "error"; startsWith leaves room for the database's detail
        // after the fixed text.
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("error"));
        QVERIFY2(prompter->log().first().text.startsWith(message), qPrintable(prompter->log().first().text));
        // Nothing was written to the refusing table.
        QCOMPARE(t->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    }

    // The browser: a bound LIKE over code or description, upper-case, active codes only.
    void browserSearch_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("codes");
        // Choice 1 searches descriptions and 0 searches codes. The order follows the searched
        // column: by description PNEUMONIA sorts before VIRAL, by code J12.9 before J18.9. The
        // cancelled J15.9 never appears.
        QTest::newRow("PNEU by description") << 1 << "PNEU" << QStringList{"J18.9", "J12.9"};
        QTest::newRow("pneu in lower case") << 1 << "pneu" << QStringList{"J18.9", "J12.9"};
        QTest::newRow("by code") << 0 << "J1" << QStringList{"J12.9", "J18.9"};
        // A quote in the filter must match as text and raise no error, which the empty prompter
        // log confirms.
        QTest::newRow("a quote") << 1 << "CROHN'S" << QStringList{"K50.9"};
        QTest::newRow("empty filter: every active code") << 0 << "" << QStringList{"A90", "J12.9", "J18.9", "K50.9"};
        // Index -1 leaves the combo without a choice; the list stays closed, which the isOpen
        // check in the loop allows for.
        QTest::newRow("no choice: nothing searched") << -1 << "PNEU" << QStringList{};
    }
    void browserSearch()
    {
        QFETCH(int, choice);
        QFETCH(QString, filter);
        QFETCH(QStringList, codes);
        icd("J18.9", "PNEUMONIA, UNSPECIFIED");
        icd("J12.9", "Viral pneumonia, unspecified");
        icd("J15.9", "BACTERIAL PNEUMONIA (RETIRED)", "Y");
        icd("A90", "DENGUE FEVER");
        icd("K50.9", "CROHN'S DISEASE, UNSPECIFIED");
        Tf_brwICD browser(dm(), *prompter);
        browser.cxComboBox1->setCurrentIndex(choice);
        browser.search(filter);
        Dataset &list = ds("brw_icdcode");
        QStringList found;
        for (int row = 0; list.isOpen() && row < list.recordCount(); ++row)
            found << list.rowValue(row, QStringLiteral("CODE")).toString().trimmed();
        QCOMPARE(found, codes);
        QVERIFY(prompter->log().isEmpty());
    }

    // Showing the browser searches with the choice and text left from the last showing, then
    // starts again from "Code" and an empty filter; typed letters become capitals; F3 searches.
    void browserShowing()
    {
        icd("J18.9", "PNEUMONIA, UNSPECIFIED");
        icd("A90", "DENGUE FEVER");
        Tf_brwICD browser(dm(), *prompter);
        Dataset &list = ds("brw_icdcode");
        browser.show();
        // At the first showing there is no remembered choice, so nothing is searched.
        QVERIFY(!list.isOpen()); // no choice at the first showing
        QCOMPARE(browser.cxComboBox1->currentText(), QStringLiteral("Code"));
        QVERIFY(browser.cxTextEdit1->text().isEmpty());
        browser.cxComboBox1->setCurrentIndex(1);
        // Lower-case typing shows up as capitals in the field.
        QTest::keyClicks(browser.cxTextEdit1, QStringLiteral("dengue"));
        QCOMPARE(browser.cxTextEdit1->text(), QStringLiteral("DENGUE"));
        // F3 runs the search on descriptions.
        QTest::keyClick(browser.cxTextEdit1, Qt::Key_F3);
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(browser.selectedCode(), QStringLiteral("A90"));
        browser.reject();
        // Set before show() to act as the choice and text left from an earlier showing.
        browser.cxComboBox1->setCurrentIndex(1);
        browser.cxTextEdit1->setText(QStringLiteral("PNEU"));
        // show() searches with the leftover choice and text, then resets the combo to "Code" and
        // clears the text.
        browser.show(); // searches descriptions for PNEU first
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(browser.selectedCode(), QStringLiteral("J18.9"));
        QCOMPARE(browser.cxComboBox1->currentText(), QStringLiteral("Code"));
        QVERIFY(browser.cxTextEdit1->text().isEmpty());
        // cxButton1 searches with the now empty filter by code, listing both active codes.
        browser.cxButton1->click(); // empty filter by code: every active code
        QCOMPARE(list.recordCount(), 2);
        browser.reject();
    }

    // Every value of the referral form lies inside its box of the form drawing, which is placed
    // where the scan of the official form goes.
    void referralFormValuesInTheirBoxes()
    {
        const QString resources = QStringLiteral(KIV_RESOURCES_DIR);
        QString error;
        // KIV_RESOURCES_DIR is a build-time definition pointing at the resource folder.
        auto tpl = report::Template::load(resources + QStringLiteral("/templates/frp_RefForm.json"), &error);
        QVERIFY2(tpl, qPrintable(error));
        QSvgRenderer svg(resources + QStringLiteral("/forms/refform-page1.svg"));
        QVERIFY(svg.isValid());
        const report::TemplatePage &page = tpl->pages.first();
        const report::TemplateObject *form = nullptr;
        for (const report::TemplateObject &o : page.objects)
            if (o.name == QLatin1String("picForm"))
                form = &o;
        QVERIFY(form);
        // picForm is placed at this rect, the same size as the drawing's viewBox, so one drawing
        // unit is one template unit.
        QCOMPARE(form->rect, QRectF(-15.1, -57.0, 229.0, 385.0));
        QCOMPARE(svg.viewBoxF().size(), QSizeF(229.0, 385.0));
        int boxed = 0;
        for (const report::TemplateObject &o : page.objects) {
            if (o.box.isEmpty())
                continue;
            QVERIFY2(svg.elementExists(o.box), qPrintable(o.name));
            // Element bounds are in drawing coordinates; shifting by picForm's top-left gives page
            // coordinates, and the 0.01 margin absorbs rounding.
            const QRectF box = svg.boundsOnElement(o.box).translated(form->rect.topLeft()).adjusted(-0.01, -0.01, 0.01, 0.01);
            QVERIFY2(box.contains(o.rect), qPrintable(o.name + QStringLiteral(" outside ") + o.box));
            ++boxed;
        }
        // Exactly 13 template objects carry a box, so a dropped box name is noticed.
        QCOMPARE(boxed, 13);
    }
};

// QTEST_MAIN supplies main() and runs the private slots; the moc include is needed because
// Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestReferral)
#include "tst_referral.moc"
