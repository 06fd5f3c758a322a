// The section checks of the clinical summary with their titled warnings, the page states (flags,
// the posted lock, the OB/GYN and BP status rules) and the key filters of pages 0 to 3.
#include "datamodule.h"
#include "dbeditors.h"
#include "inputfilters.h"
#include "prompter.h"
#include "scriptedprompter.h"
#include "sectionchecks.h"
#include "testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {
// Line break used to build every expected warning text below; a case matches only if the warning
// joins its lines with the same two characters.
const QString CRLF = QStringLiteral("\r\n");
}

// Each test starts from a fresh prompter and, except the filter tests, a fresh TestDb,
// SectionChecks and complete summary, so each case changes only a few columns and compares results
// and logged warnings.
class TestSectionChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    // Records warnings instead of showing them; shown() and the kind checks read its log, which
    // starts empty because init replaces the prompter.
    std::unique_ptr<ScriptedPrompter> prompter;
    // Built on dm() and the prompter in init; the filter tests never create it, since init returns
    // before this point for them.
    std::unique_ptr<SectionChecks> checks;
    // Key of the hospital record inserted by openCompleteSummary; setOrders attaches each order it
    // inserts to this admission.
    qint64 hospId = 0;

    DataModule &dm() { return t->dm(); }
    // The HIS_PHICCF4 row of the summary, left in edit mode so applyChanges can set columns
    // without posting.
    Dataset &rfa() { return dm().ds("qry_RFA"); }
    // The hospital record that holds CHIEFCOMPLAINT, also left in edit mode.
    Dataset &hosp() { return dm().ds("qry_HospRec"); }

    // The warnings shown, as "title|text".
    QStringList shown() const
    {
        // Keeps the log's order, so a case expecting two warnings also fixes the order in which
        // they were shown.
        QStringList out;
        for (const auto &m : prompter->log())
            out << m.title + '|' + m.text;
        return out;
    }

    // A summary that passes every section: one validated order, one complete medicine row.
    void openCompleteSummary()
    {
        // CANCELLED must be "N" because the slot set on hosp() below selects only uncancelled
        // records.
        hospId = t->insert("HIS_HOSPITALRECORD", {{"LASTNAME", "DELA CRUZ"}, {"FIRSTNAME", "JUAN"},
                                                  {"CHIEFCOMPLAINT", "FEVER"}, {"CANCELLED", "N"}});
        // Fills the columns that the cases below clear one at a time: the section 0 texts, FEVER
        // for section 1, GENAWAKE and the vital signs for section 2, and BPSTATUS "W".
        QVariantMap row{{"HOSPITALRECORDID", hospId}, {"HISTORYOFPRESENTILLNESS", "3 DAYS FEVER"},
                        {"PERTINENTMEDHISTORY", "ASTHMA; "}, {"OBAPPLICABLE", "Y"}, {"FEVER", "Y"}, {"GENAWAKE", "Y"},
                        {"SYSTOLIC", "120"}, {"DIALOTIC", "80"}, {"VITALHR", "80"}, {"VITALRR", "20"},
                        {"VITALTEMP", "36.5"}, {"HEIGHT", 160.0}, {"WEIGHT", 60.0}, {"BPSTATUS", "W"}};
        // Ticks the normal box of all seven systems, so every system on pages 2 and 3 counts as
        // checked until a case unticks one.
        for (const char *normal : {"HEENTEN", "CHESTEN", "CVSEN", "ABDEN", "GUEN", "SKINEN", "NEUROEN"})
            row.insert(normal, "Y");
        // insert returns the new row's key; a key above zero is the success check, and the key
        // selects this row for rfa().
        const qint64 cf4 = t->insert("HIS_PHICCF4", row);
        QVERIFY(cf4 > 0);
        // This first order is replaced right away by setOrders({"Y"}), which deletes every order
        // before inserting.
        QVERIFY(t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", hospId}, {"DOCTORSORDER", "CBC"},
                                               {"VALIDATE", "Y"}, {"CANCELLED", "N"}}) > 0);

        // Opening and then editing both datasets lets later setValue calls change their current
        // rows, which the checks read unposted.
        QVERIFY(rfa().setSlot("WHERE ID = ?", {cf4}));
        QVERIFY(rfa().open());
        QVERIFY(rfa().edit());
        QVERIFY(hosp().setSlot("WHERE H.ID = ? AND H.CANCELLED = 'N'", {hospId}));
        QVERIFY(hosp().open());
        QVERIFY(hosp().edit());
        // One validated order and one medicine row with frequency, route and dosage make sections
        // 4 and 5 pass.
        setOrders({"Y"});
        setDrugs({"EVERY 8 HOURS|ORAL|500MG TABLET(S)"});
    }
    // Replaces the admission's orders by ones with these VALIDATE values ("" = null).
    void setOrders(const QStringList &validate)
    {
        // Deletes every row of the table, whatever its admission, so only the orders inserted
        // below remain.
        QVERIFY(t->exec("DELETE FROM HIS_DOCTORSORDER"));
        // An empty string becomes a null VALIDATE, as the "null counts as validated" case needs.
        for (const QString &v : validate)
            QVERIFY(t->insert("HIS_DOCTORSORDER", {{"HOSPITALRECNO", hospId}, {"DOCTORSORDER", "CBC"},
                                                   {"VALIDATE", v.isEmpty() ? QVariant() : QVariant(v)},
                                                   {"CANCELLED", "N"}}) > 0);
        Dataset &o = dm().ds("qry_DocOrder");
        // Closing, setting the slot and reopening makes the dataset read the rows just inserted;
        // section 4 is expected to count them from here.
        o.close();
        QVERIFY(o.setSlot("where CANCELLED = 'N' and HOSPITALRECNO = ?", {hospId}));
        QVERIFY(o.open());
    }
    // Rows of tb_Drugs as "FREQ|ROUTE|DOSAGE".
    void setDrugs(const QStringList &rows)
    {
        Dataset &d = dm().ds("tb_Drugs");
        // The "@drugs" cases rely on this close and reopen to replace the rows from
        // openCompleteSummary rather than add to them.
        d.close();
        QVERIFY(d.open());
        for (const QString &r : rows) {
            // "DAILY| |1 TAB" gives FREQ "DAILY", ROUTE " " and DOSAGE "1 TAB"; QStringList::value
            // returns an empty string for a missing part.
            const QStringList p = r.split('|');
            QVERIFY(d.append());
            QVERIFY(d.setValue("GENERICDESCRIPTION", "PARACETAMOL"));
            QVERIFY(d.setValue("FREQ", p.value(0)));
            QVERIFY(d.setValue("ROUTE", p.value(1)));
            QVERIFY(d.setValue("DOSAGE", p.value(2)));
            QVERIFY(d.post());
        }
    }
    // Column changes of a case: CHIEFCOMPLAINT goes to the hospital record, "@orders" and
    // "@drugs" replace the orders and medicines; "" stands for no value.
    void applyChanges(const QVariantMap &changes)
    {
        // A QVariantMap iterates in key order, not in the order written, so "@orders" and "@drugs"
        // are applied before any column name.
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            // Only an empty string becomes null; a blank such as " " stays a string, which is how
            // the cases test blanks separately. Dates and nulls pass through unchanged.
            const QVariant v = it.value().toString().isEmpty() && it.value().typeId() == QMetaType::QString
                ? QVariant()
                : it.value();
            // "@orders" and "@drugs" are not columns; each replaces the rows of its own table.
            if (it.key() == "@orders")
                setOrders(it.value().toStringList());
            else if (it.key() == "@drugs")
                setDrugs(it.value().toStringList());
            else if (it.key() == "CHIEFCOMPLAINT")
                QVERIFY(hosp().setValue(it.key(), it.value()));
            else
                QVERIFY2(rfa().setValue(it.key(), v), qPrintable(it.key()));
        }
    }

private slots:
    void init()
    {
        // Created before the early return because the widget filter tests need a prompter too.
        prompter = std::make_unique<ScriptedPrompter>();
        // The key filters need no database.
        if (QByteArray(QTest::currentTestFunction()).startsWith("filter"))
            return;
        // A new database for each test function and for each of its data rows, so no change made
        // by one case reaches the next.
        t = std::make_unique<TestDb>();
        checks = std::make_unique<SectionChecks>(dm(), *prompter);
        openCompleteSummary();
    }

    // Checks the complete summary: sections 0 to 5 pass, firstIncompleteSection reports -1 for
    // none, and nothing is logged; sections 6 and -1, outside that range, also return true.
    void completeSummaryPassesSilently()
    {
        for (int s = 0; s <= 5; ++s)
            QVERIFY2(checks->manageui(s), qPrintable(QString::number(s)));
        QCOMPARE(checks->firstIncompleteSection(), -1);
        QVERIFY(prompter->log().isEmpty());
        QVERIFY(checks->manageui(6));
        QVERIFY(checks->manageui(-1));
    }

    void sectionMessages_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QStringList>("warnings");

        // Title and text are joined with '|', as shown() does; the OB case below expects no line
        // break after its last field.
        const QString s0 = "REASON FOR ADMISSON|The following fields are required: " + CRLF + CRLF;
        // Three spaces count as no chief complaint.
        QTest::newRow("0 chief complaint") << 0 << QVariantMap{{"CHIEFCOMPLAINT", "   "}} << false
                                           << QStringList{s0 + "*CHIEF COMPLAINT" + CRLF};
        // On the summary row "" becomes null and " " stays a blank; both are reported, in the
        // form's order.
        QTest::newRow("0 all three texts")
            << 0 << QVariantMap{{"CHIEFCOMPLAINT", ""}, {"HISTORYOFPRESENTILLNESS", " "}, {"PERTINENTMEDHISTORY", ""}}
            << false
            << QStringList{s0 + "*CHIEF COMPLAINT" + CRLF + "*HISTORY OF PRESENT ILLNESS" + CRLF
                           + "*PERTINENT PAST MEDICAL HISTORY" + CRLF};
        // "N" unticks the not-applicable box, so the six OB fields become required; PREMATURE is
        // not among them.
        QTest::newRow("0 OB applicable, nothing entered")
            << 0 << QVariantMap{{"OBAPPLICABLE", "N"}} << false
            << QStringList{s0 + "*GRAVIDITY" + CRLF + "*PARITY" + CRLF + "*FULL TERM" + CRLF + "*ABORTION" + CRLF
                           + "*LIVING" + CRLF + "*LAST MENSTRUATION PERIOD"};
        // With all six filled the section passes even though PREMATURE stays empty.
        QTest::newRow("0 OB complete but premature")
            << 0
            << QVariantMap{{"OBAPPLICABLE", "N"}, {"GRAVIDITY", "2"}, {"PARITY", "1"}, {"FULLTERM", "1"},
                           {"ABORTION", "0"}, {"LIVING", "1"}, {"LMP", QDateTime(QDate(2024, 1, 5), QTime(0, 0))}}
            << true << QStringList{};

        const QString s1 = "PERTINENT SIGNS AND SYMPTOMS|";
        // FEVER is the only sign ticked in the complete summary, so unticking it leaves none.
        QTest::newRow("1 nothing ticked") << 1 << QVariantMap{{"FEVER", "N"}} << false
                                          << QStringList{s1 + "Required to check atleast one signs/symptoms"};
        // A ticked PAIN requires PAIN_SITE; FEVER is unticked here, so only the missing site is
        // reported.
        QTest::newRow("1 pain without site")
            << 1 << QVariantMap{{"FEVER", "N"}, {"PAIN", "Y"}} << false
            << QStringList{s1 + "Please input required fields: " + CRLF + CRLF + "*PAIN" + CRLF};
        // FEVER stays ticked; the pain site is given, so only the ticked PERTINENT_OTHERS without
        // its text is reported.
        QTest::newRow("1 others without text, pain with site")
            << 1 << QVariantMap{{"PAIN", "Y"}, {"PAIN_SITE", "KNEE"}, {"PERTINENT_OTHERS", "Y"}} << false
            << QStringList{s1 + "Please input required fields: " + CRLF + CRLF + "*OTHERS" + CRLF};

        const QString sys = "PHYSICAL EXAMINATION|The ff. systems are required and need to have at least one field "
                            "to be checked:" + CRLF + CRLF;
        // Vital-sign warnings carry their own title, so they come as a warning separate from the
        // systems warning.
        const QString vit = "PHYSICAL EXAMINATION (A)|Vital Signs have no data for the ff. required fields: " + CRLF + CRLF;
        // Unticking GENAWAKE leaves the general survey with nothing checked; it is listed before
        // CVS.
        QTest::newRow("2 CVS and general survey empty")
            << 2 << QVariantMap{{"CVSEN", "N"}, {"GENAWAKE", "N"}} << false
            << QStringList{sys + "*GENERAL SURVEY" + CRLF + "*CVS" + CRLF};
        // An others text, the altered-sensorium text or a finding such as wheezing each counts as
        // a checked field for a system whose normal box is unticked.
        QTest::newRow("2 others texts and a finding complete their systems")
            << 2
            << QVariantMap{{"HEENTEN", "N"}, {"HEENOTH", "PALE LIPS"}, {"GENAWAKE", "N"},
                           {"GENALTEREDSENSORIUMTXT", "DROWSY"}, {"CHESTEN", "N"}, {"CHESTWHEEZING", "Y"}}
            << true << QStringList{};
        // AUTOSATURATION is null but not reported, so section 2 does not require it, although
        // vitalSignFlags expects it flagged.
        QTest::newRow("2 vital signs missing")
            << 2 << QVariantMap{{"SYSTOLIC", ""}, {"DIALOTIC", " "}, {"VITALHR", ""}, {"HEIGHT", QVariant()},
                                {"AUTOSATURATION", QVariant()}}
            << false
            << QStringList{vit + "*BP SYSTOLIC" + CRLF + "*BP DIATOLIC" + CRLF + "*HEART RATE" + CRLF + "*HEIGHT" + CRLF};
        // One call shows two warnings in order, systems first, then vital signs, with temperature
        // listed before weight.
        QTest::newRow("2 systems, then vital signs")
            << 2 << QVariantMap{{"HEENTEN", "N"}, {"WEIGHT", QVariant()}, {"VITALTEMP", ""}} << false
            << QStringList{sys + "*HEENT" + CRLF, vit + "*TEMPERATURE" + CRLF + "*WEIGHT" + CRLF};
        // "1" is what bpStatusRule stores for status "N"; the check accepts it as a value.
        QTest::newRow("2 BP not available") << 2 << QVariantMap{{"SYSTOLIC", "1"}, {"DIALOTIC", "1"}} << true
                                            << QStringList{};
        // A ticked ABDOMINALPAIN does not complete the abdomen, which the case name attributes to
        // the column having no box.
        QTest::newRow("3 a column without a box does not count")
            << 3 << QVariantMap{{"ABDEN", "N"}, {"ABDOMINALPAIN", "Y"}, {"NEUROEN", "N"}} << false
            << QStringList{sys + "*ABDOMEN" + CRLF + "*NEURO-EXAM" + CRLF};
        QTest::newRow("3 all four") << 3 << QVariantMap{{"ABDEN", "N"}, {"GUEN", "N"}, {"SKINEN", "N"}, {"NEUROEN", "N"}}
                                    << false
                                    << QStringList{sys + "*ABDOMEN" + CRLF + "*GU (IE)" + CRLF + "*SKIN/EXTREMITIES" + CRLF
                                                   + "*NEURO-EXAM" + CRLF};

        const QString s4 = "COURSE IN THE WARD|";
        // An empty list deletes every order, leaving none for section 4.
        QTest::newRow("4 no orders") << 4 << QVariantMap{{"@orders", QStringList{}}} << false
                                     << QStringList{s4 + "No data provided for Doctor's order!"};
        // A single "N" among the orders fails the section, and the warning is shown once, not once
        // per order.
        QTest::newRow("4 an invalidated order")
            << 4 << QVariantMap{{"@orders", QStringList{"Y", "N", "N"}}} << false
            << QStringList{s4 + "There is/are still invalidated Dr's order found! Pls. validate all orders."};
        QTest::newRow("4 null counts as validated") << 4 << QVariantMap{{"@orders", QStringList{"", "Y"}}} << true
                                                    << QStringList{};

        const QString s5 = "DRUGS AND MEDICINES|";
        QTest::newRow("5 a route missing")
            << 5 << QVariantMap{{"@drugs", QStringList{"DAILY|ORAL|1 TAB", "DAILY| |1 TAB"}}} << false
            << QStringList{s5 + "Dosage, Frequency and Route must not be empty!"};
        // Without medicines the section fails unless WB is ticked; the next case passes but still
        // shows the same warning.
        QTest::newRow("5 no medicine, no category") << 5 << QVariantMap{{"@drugs", QStringList{}}} << false
                                                    << QStringList{s5 + "No medicine has been generated!"};
        QTest::newRow("5 no medicine, well-baby")
            << 5 << QVariantMap{{"@drugs", QStringList{}}, {"WB", "Y"}} << true
            << QStringList{s5 + "No medicine has been generated!"};
    }

    void sectionMessages()
    {
        QFETCH(int, section);
        QFETCH(QVariantMap, changes);
        QFETCH(bool, passes);
        QFETCH(QStringList, warnings);
        applyChanges(changes);
        // Compares the result, the warnings with their titles, and each warning's kind, which must
        // be "section".
        QCOMPARE(checks->manageui(section), passes);
        QCOMPARE(shown(), warnings);
        for (const auto &m : prompter->log())
            QCOMPARE(m.kind, QStringLiteral("section"));
    }

    void firstFailingSectionStopsTheRun()
    {
        // Sections 0, 1 and 4 are all made to fail, yet only the first is reported: the run
        // returns 0 after a single warning.
        applyChanges({{"CHIEFCOMPLAINT", ""}, {"FEVER", "N"}, {"@orders", QStringList{}}});
        QCOMPARE(checks->firstIncompleteSection(), 0);
        QCOMPARE(prompter->log().size(), 1);
        QVERIFY(prompter->log().first().title == "REASON FOR ADMISSON");
    }

    // ---- page states

    void reasonForAdmissionStateAndObRule()
    {
        // Plain widgets are found through lookupIn by column name; the chief complaint editor is
        // bound to hosp() and keeps its own flag.
        QLineEdit gravidity, premature;
        DbTextEdit chief(&hosp(), "CHIEFCOMPLAINT");
        QHash<QString, QObject *> widgets{{"GRAVIDITY", &gravidity}, {"PREMATURE", &premature},
                                          {"CHIEFCOMPLAINT", &chief}};
        // Unticking "NOT APPLICABLE": every OB editor required (premature flagged too), enabled.
        applyChanges({{"OBAPPLICABLE", "N"}, {"GRAVIDITY", "2"}, {"CHIEFCOMPLAINT", ""}});
        // Gravidity has a value, so it is enabled but not flagged; premature is empty and flagged
        // because the OB rule flags it too.
        QVERIFY(UIRFAExecute(dm(), lookupIn(widgets)));
        QVERIFY(gravidity.isEnabled() && !gravidity.property("flagged").toBool());
        QVERIFY(premature.isEnabled() && premature.property("flagged").toBool());
        QVERIFY(chief.isFlagged()); // a data-bound editor draws its own red border
        // The same rule computed without widgets: every OB column except GRAVIDITY is flagged, and
        // KivLookup is disabled.
        const PageState st = reasonForAdmissionState(rfa(), &hosp());
        for (const QString &col : obColumns())
            QCOMPARE(findState(st, col)->flagged.value(), col != "GRAVIDITY");
        QCOMPARE(findState(st, controls::KivLookup)->enabled.value(), false);

        // Ticking it again empties all seven columns and locks the editors.
        applyChanges({{"OBAPPLICABLE", "Y"}, {"LMP", QDateTime(QDate(2024, 2, 1), QTime(0, 0))}, {"PARITY", "1"}});
        // Clears the LMP and PARITY values just set, along with the other OB columns, and disables
        // and unflags the editors.
        QVERIFY(UIRFAExecute(dm(), lookupIn(widgets)));
        for (const QString &col : obColumns())
            QVERIFY2(rfa().isNull(col), qPrintable(col));
        QVERIFY(!gravidity.isEnabled() && !gravidity.property("flagged").toBool());
        QVERIFY(!premature.isEnabled() && !premature.property("flagged").toBool());
    }

    void postedSummaryLocksEveryControlOfItsPages()
    {
        // Ticks the boxes that would otherwise enable their texts, to show that posting disables
        // them anyway.
        applyChanges({{"CF4POSTED", "Y"}, {"PAIN", "Y"}, {"PERTINENT_OTHERS", "Y"}, {"OBAPPLICABLE", "N"}});
        const PageState p0 = reasonForAdmissionState(rfa(), &hosp());
        // Each listed control of page 0, the post box and medicine deletion included, is disabled.
        for (const QString &name : QStringList{controls::PostBox, controls::DeleteMeds, "CHIEFCOMPLAINT",
                                               "HISTORYOFPRESENTILLNESS", "OBAPPLICABLE", "PMH_OTHERS",
                                               "PMH_OTHERSTEXT", "GRAVIDITY", "LMP", "PMH_ASTHMA"})
            QVERIFY2(!findState(p0, name)->enabled.value(), qPrintable(name));
        // OB columns of a posted record are never emptied.
        QVERIFY(UIRFAExecute(dm(), {}));

        // The two texts of page 1 are locked with their ticked boxes.
        const PageState p1 = signsAndSymptomsState(rfa());
        // PAIN_SITE and the others text stay locked although PAIN and PERTINENT_OTHERS are ticked.
        QVERIFY(!findState(p1, "PAIN_SITE")->enabled.value());
        QVERIFY(!findState(p1, "PERTINENT_OTHERS_STATE")->enabled.value());
        for (const QString &box : reviewOfSystemsColumns())
            QVERIFY(!findState(p1, box)->enabled.value());

        // With true as the argument, every control state of the page is disabled.
        for (const ControlState &c : examEntryState(true))
            QVERIFY2(!c.enabled.value(), qPrintable(c.name));
        QVERIFY(!findState(doctorsOrdersState(true), controls::AddOrder)->enabled.value());
        for (const ControlState &c : drugsState(true, true))
            QVERIFY2(!c.enabled.value(), qPrintable(c.name));
        // Unposted: Generate only for a discharged admission.
        QVERIFY(!findState(drugsState(false, false), controls::Generate)->enabled.value());
        // An unposted summary keeps SaveMeds enabled whatever the second argument; Generate
        // follows the second argument.
        QVERIFY(findState(drugsState(false, false), controls::SaveMeds)->enabled.value());
        QVERIFY(findState(drugsState(false, true), controls::Generate)->enabled.value());
    }

    void vitalSignFlags()
    {
        // A blank respiratory rate and a null saturation are the only gaps; every other vital sign
        // stays filled from the complete summary.
        applyChanges({{"VITALRR", " "}, {"AUTOSATURATION", QVariant()}});
        const PageState st = vitalSignsState(rfa());
        for (const QString &col : vitalSignColumns())
            QCOMPARE(findState(st, col)->flagged.value(), col == "VITALRR" || col == "AUTOSATURATION");
    }

    void bpStatusRule_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QVariant>("bp");
        // Status "W" enables the editors and leaves both BP columns null; "N" and "P" disable them
        // and store "1" and "2".
        QTest::newRow("W/ BP") << "W" << true << QVariant();
        QTest::newRow("N/A") << "N" << false << QVariant("1");
        QTest::newRow("Palpatory") << "P" << false << QVariant("2");
    }

    void bpStatusRule()
    {
        QFETCH(QString, status);
        QFETCH(bool, enabled);
        QFETCH(QVariant, bp);
        QLineEdit systolic, diastolic;
        // Each editor starts in the opposite state, so the comparisons below see the rule change
        // it.
        systolic.setEnabled(!enabled);
        diastolic.setEnabled(!enabled);
        QHash<QString, QObject *> widgets{{"SYSTOLIC", &systolic}, {"DIALOTIC", &diastolic}};
        // Qualified because this test slot has the same name.
        QVERIFY(kiv::bpStatusRule(dm(), status, lookupIn(widgets)));
        QCOMPARE(systolic.isEnabled(), enabled);
        QCOMPARE(diastolic.isEnabled(), enabled);
        QCOMPARE(rfa().value("BPSTATUS").toString(), status);
        QCOMPARE(rfa().value("SYSTOLIC"), bp);
        QCOMPARE(rfa().value("DIALOTIC"), bp);
        // The stored "1" and "2" satisfy the vital-sign check; "W/ BP" leaves both to be entered.
        QCOMPARE(checks->manageui(2), !enabled);
        // Arriving on page 2 makes them editable again, whatever the status.
        QVERIFY(examPageEntry(dm(), lookupIn(widgets), 2));
        // examPageEntry on page 2 enables both editors, even when the status had disabled them.
        QVERIFY(systolic.isEnabled() && diastolic.isEnabled());
    }

    // ---- input filters

    void filterTypedKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        // Keys are fed one at a time: the second dot of "36.5." is dropped without a warning, as
        // are the letters and minus sign of "3a6-".
        QTest::newRow("temperature") << "VITALTEMP" << "36.5." << "36.5" << 0;
        QTest::newRow("temperature, dot first") << "VITALTEMP" << ".3" << "3" << 0;
        QTest::newRow("temperature, letters") << "VITALTEMP" << "3a6-" << "36" << 0;
        QTest::newRow("heart rate refuses a dot") << "VITALHR" << "7.2" << "72" << 0;
        // The backspace is accepted and removes the 9, so "129\b0" ends as "120".
        QTest::newRow("systolic, backspace") << "SYSTOLIC" << "129\b0" << "120" << 0;
        QTest::newRow("systolic, refused character") << "SYSTOLIC" << "12<0" << "120" << 1;
        // Each of the four refused characters counts as one warning; the letters are kept.
        QTest::newRow("chief complaint") << "CHIEFCOMPLAINT" << "a\"b&c'd<e" << "abcde" << 4;
        QTest::newRow("pain site as typed") << "PAIN_SITE" << "Left knee" << "Left knee" << 0;
        QTest::newRow("altered sensorium in capitals") << "GENALTEREDSENSORIUMTXT" << "drowsy" << "DROWSY" << 0;
        // G is accepted in an OB field; only the apostrophe is refused, with one warning.
        QTest::newRow("OB text") << "GRAVIDITY" << "G2'" << "G2" << 1;
        QTest::newRow("unfiltered column") << "KIVNAME" << "a&b" << "a&b" << 0;
    }

    // Replays the keys on a plain string: a decision can warn, clear the editor, refuse the key,
    // or accept a character that may differ from the key typed, as with capitals.
    void filterTypedKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        QString editor;
        int warned = 0;
        for (const QChar k : keys) {
            const KeyDecision d = filterTypedKey(field, editor, k);
            if (d.warn)
                ++warned;
            // Clearing comes before the accepted character is added, so that character lands in an
            // emptied editor.
            if (d.clearEditor)
                editor.clear();
            if (!d.accept)
                continue;
            // An accepted backspace removes the last character instead of being appended.
            if (d.character == QChar(0x08))
                editor.chop(1);
            else
                editor += d.character;
        }
        QCOMPARE(editor, text);
        QCOMPARE(warned, warnings);
    }

    void filterWholeTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("temperature") << "VITALTEMP" << "36.5" << true;
        // Five characters exceed the temperature limit that "36.5" fills, while a height may take
        // six, as "170.25" shows.
        QTest::newRow("temperature too long") << "VITALTEMP" << "36.55" << false;
        QTest::newRow("two dots") << "WEIGHT" << "6.5.1" << false;
        QTest::newRow("leading dot") << "HEIGHT" << ".5" << false;
        QTest::newRow("height of six") << "HEIGHT" << "170.25" << true;
        QTest::newRow("heart rate") << "VITALHR" << "100" << true;
        QTest::newRow("heart rate of four") << "VITALHR" << "1000" << false;
        QTest::newRow("respiratory rate with dot") << "VITALRR" << "2.0" << false;
        // Ten digits are accepted for systolic and eleven refused.
        QTest::newRow("systolic within its column") << "SYSTOLIC" << "1234567890" << true;
        QTest::newRow("systolic beyond its column") << "SYSTOLIC" << "12345678901" << false;
        QTest::newRow("apostrophe") << "CHIEFCOMPLAINT" << "patient's fever" << false;
        QTest::newRow("memo text") << "HEENOTH" << "PALE; DRY LIPS" << true;
        // An empty text is accepted even for a numeric field.
        QTest::newRow("empty") << "VITALTEMP" << "" << true;
    }

    void filterWholeTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(acceptsText(field, text), accepted);
    }

    void filterOnWidgets()
    {
        QLineEdit temp, sensorium;
        QPlainTextEdit complaint;
        // Each editor is found by the column name given here; the refused-character message goes
        // to the prompter.
        installInputFilter(&temp, "VITALTEMP", *prompter);
        installInputFilter(&sensorium, "GENALTEREDSENSORIUMTXT", *prompter);
        installInputFilter(&complaint, "CHIEFCOMPLAINT", *prompter);
        // The line edit takes a four-character limit, the length of "36.5".
        QCOMPARE(temp.maxLength(), 4);

        // A leading dot is refused, so the editor stays empty.
        QTest::keyClicks(&temp, ".");
        QCOMPARE(temp.text(), QString());
        QTest::keyClicks(&temp, "36.5.");
        QCOMPARE(temp.text(), QStringLiteral("36.5"));
        temp.clear();
        // The whole paste is refused, not just the letter: the editor stays empty rather than
        // keeping "3".
        temp.insert("3x"); // pasted text goes through the same rules
        QCOMPARE(temp.text(), QString());

        // Lower-case keys end up as capitals in this field.
        QTest::keyClicks(&sensorium, "lethargic");
        QCOMPARE(sensorium.text(), QStringLiteral("LETHARGIC"));

        // The object name becomes the title of the balloon.
        complaint.setObjectName("cxDBMemo22");
        complaint.setPlainText("FEVER");
        complaint.moveCursor(QTextCursor::End);
        // The refused quote leaves the text unchanged and logs exactly one message, with kind
        // "balloon" and this editor's name as its title.
        QTest::keyClicks(&complaint, "\"");
        QCOMPARE(complaint.toPlainText(), QStringLiteral("FEVER"));
        QCOMPARE(prompter->log().size(), 1);
        QCOMPARE(prompter->log().first().kind, QStringLiteral("balloon")); // at the editor, not a message box
        QCOMPARE(prompter->log().first().title, QStringLiteral("cxDBMemo22"));
        QCOMPARE(prompter->last(), QStringLiteral("System cannot allow these special characters! [&&,<,\",']"));
    }

    // A refused character is told without taking the keyboard: the key typed next still lands in
    // the editor ("chills & rigors" keeps its blank). With the program's own prompter.
    void refusedCharacterLosesNoFollowingKey_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("refused");
        QTest::newRow("pain site, ampersand") << "PAIN_SITE" << false << "&";
        QTest::newRow("chief complaint, double quote") << "CHIEFCOMPLAINT" << true << "\"";
    }
    // Uses a real window and QtPrompter so focus and any modal dialog behave as in the program.
    void refusedCharacterLosesNoFollowingKey()
    {
        QFETCH(QString, field);
        QFETCH(bool, memo);
        QFETCH(QString, refused);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // A memo for the chief complaint and a line edit for the pain site; the window owns
        // whichever is created.
        QWidget *editor = memo ? static_cast<QWidget *>(new QPlainTextEdit(&window)) : new QLineEdit(&window);
        layout->addWidget(editor);
        QtPrompter prompter(&window);
        installInputFilter(editor, field, prompter);
        window.show();
        // Key events follow focus only once the window is active, so the test waits for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        // Reads the text from whichever editor type was created.
        auto text = [&] {
            return memo ? static_cast<QPlainTextEdit *>(editor)->toPlainText() : static_cast<QLineEdit *>(editor)->text();
        };

        QTest::keyClicks(editor, "chills ");
        // The physician's next key goes wherever the keyboard is by then (a message box would
        // have it; whatever is left of one afterwards is closed, so the test goes on).
        bool typedNext = false;
        // A zero-delay timer runs at the next event loop pass, also inside a modal dialog's own
        // loop, and types the blank where the keyboard is at that moment.
        QTimer::singleShot(0, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QWidget *target = modal ? modal->focusWidget() : QApplication::focusWidget();
            // Falls back to the modal widget, then to the editor, when nothing has focus.
            QTest::keyClick(target ? target : (modal ? modal : editor), ' ');
            // Closes any modal widget still open, so the test can go on.
            if (QWidget *left = QApplication::activeModalWidget())
                left->close();
            typedNext = true;
        });
        QTest::keyClick(editor, refused.at(0).toLatin1());
        // The tooltip text is read before waiting, while the balloon can still be showing.
        const QString balloon = QToolTip::isVisible() ? QToolTip::text() : QString();
        // Processes events until the timer has typed the blank.
        QTRY_VERIFY(typedNext);
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : editor, "rigors");

        // Two blanks: the one typed with "chills " and the one from the timer; the refused
        // character is absent.
        QCOMPARE(text(), QStringLiteral("chills  rigors"));
        QCOMPARE(balloon, disallowedCharactersText());
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs each private slot;
// the moc include follows because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSectionChecks)
#include "tst_sectionchecks.moc"
