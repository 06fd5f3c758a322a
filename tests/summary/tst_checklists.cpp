// The findings checklists: the tables themselves, the composed past medical history, the
// normal-box rule, page entry of the examination pages, the print copy tb_RFA, and the pages
// built from the tables.
#include "cf4pages.h"
#include "checklists.h"
#include "dbeditors.h"
#include "schema.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

// "COL=VALUE" pairs.
QVariantMap values(const QStringList &pairs)
{
    QVariantMap m;
    for (const QString &p : pairs) {
        const int eq = p.indexOf(QLatin1Char('='));
        m.insert(p.left(eq), p.mid(eq + 1));
    }
    return m;
}

QStringList findingsOf(int system)
{
    QStringList out;
    const ExamSystem &s = checklist::examSystems()[system];
    for (int i = 1; i < ExamSystem::SlotCount; ++i)
        if (s.table[i].hasBox())
            out << QLatin1String(s.table[i].column);
    return out;
}

} // namespace

// Each test function, and each data row, gets a fresh TestDb and a Checklists built on its data
// module. The helpers below open one clinical summary in edit, click boxes the way the window
// does, and check columns, control states and enabledChanged announcements.
class TestChecklists : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<Checklists> c;

    Dataset &rfa() { return t->dm().ds(QStringLiteral("qry_RFA")); }

    // Stores a clinical summary with these column values and opens it for editing, as the
    // window has it.
    void openRecord(const QVariantMap &stored)
    {
        // The hospital record is stored first because the summary row takes its id as
        // HOSPITALRECORDID; its chief complaint "Cough" is what keyFiltersSitOnTheEditors later
        // finds in the editor.
        const qint64 hosp = t->insert(QStringLiteral("HIS_HOSPITALRECORD"),
                                      {{"LASTNAME", "REYES"}, {"FIRSTNAME", "ANA"}, {"CANCELLED", "N"},
                                       {"CHIEFCOMPLAINT", "Cough"}});
        // Works on a copy so the caller's map keeps no HOSPITALRECORDID; an empty map still yields
        // a valid row.
        QVariantMap v = stored;
        v.insert(QStringLiteral("HOSPITALRECORDID"), hosp);
        const qint64 id = t->insert(QStringLiteral("HIS_PHICCF4"), v);
        QVERIFY(id > 0);
        Dataset &r = rfa();
        // qry_RFA is closed before its WHERE slot changes and then reopened, so exactly one row,
        // the new summary, is current.
        r.close();
        QVERIFY(r.setSlot(QStringLiteral("WHERE ID = ?"), {id}));
        QVERIFY(r.open());
        QCOMPARE(r.recordCount(), 1);
        // The rules only write while the record is in edit; compositionNeedsARecordInEdit shows
        // that a Browse record keeps its stored columns.
        QVERIFY(r.edit());
        // qry_HospRec is opened in edit too, because the CHIEFCOMPLAINT editor is bound to it
        // rather than to qry_RFA.
        Dataset &h = t->dm().ds(QStringLiteral("qry_HospRec"));
        h.close();
        QVERIFY(h.setSlot(QStringLiteral("WHERE H.ID = ?"), {hosp}));
        QVERIFY(h.open());
        QVERIFY(h.edit());
    }

    // Trimmed, so surrounding blanks in a stored value do not spoil comparisons with "Y", "N" or
    // text. This is also why the composed history reads "DIABETES;" here but "DIABETES; " in its
    // editor.
    QString column(const QString &name) { return rfa().value(name).toString().trimmed(); }

    // What a click on a box does: the box writes its column, then its handler runs.
    void click(const QString &box)
    {
        // Toggles like a check box: "Y" becomes "N", and anything else, including a blank or null
        // column, becomes "Y". The column is written before the handler runs, so the handler sees
        // the new value.
        QVERIFY(rfa().setValue(box, column(box) == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y")));
        c->examBoxClicked(box);
    }

    void compareColumns(const QStringList &expected)
    {
        // Only the listed columns are checked; all others are free. An entry such as "HEENOTH="
        // expects the column to be blank after trimming.
        const QVariantMap want = values(expected);
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QVERIFY2(column(it.key()) == it.value().toString(),
                     qPrintable(it.key() + QStringLiteral(" is \"") + column(it.key()) + QStringLiteral("\"")));
    }

    void compareStates(const QStringList &enabled, const QStringList &disabled, const QStringList &untouched,
                       const QSignalSpy &announced)
    {
        // The enabled and disabled lists are checked against the current state that Checklists
        // reports.
        for (const QString &n : enabled)
            QVERIFY2(c->isEnabled(n), qPrintable(n + QStringLiteral(" should be enabled")));
        for (const QString &n : disabled)
            QVERIFY2(!c->isEnabled(n), qPrintable(n + QStringLiteral(" should be disabled")));
        // Untouched means never named in any enabledChanged emission, even one that left the state
        // as it was. Being in the expected final state is not enough.
        QSet<QString> seen;
        for (const QList<QVariant> &args : announced)
            seen << args.at(0).toString();
        for (const QString &n : untouched)
            QVERIFY2(!seen.contains(n), qPrintable(n + QStringLiteral(" should not be touched")));
    }

private slots:
    // Runs before every test function and before every data row, so no row inherits another's
    // record or control states.
    void init()
    {
        t = std::make_unique<TestDb>();
        c = std::make_unique<Checklists>(t->dm());
    }
    void cleanup()
    {
        // The Checklists is dropped before the TestDb whose data module it was built on.
        c.reset();
        t.reset();
    }

    // ---------------------------------------------------------------- the tables

    void tablesNameTheRecordsColumns()
    {
        const TableDef *cf4 = Schema::table(QStringLiteral("HIS_PHICCF4"));
        QVERIFY(cf4);
        const Dataset &copy = t->dm().ds(QStringLiteral("tb_RFA"));

        // All 25 past-history boxes must name real HIS_PHICCF4 columns, with PMH_OTHERS last; the
        // composition treats that box specially through PMH_OTHERSTEXT.
        QCOMPARE(checklist::pastHistoryBoxes().size(), 25);
        for (const PastHistoryBox &b : checklist::pastHistoryBoxes())
            QVERIFY2(cf4->column(QLatin1String(b.column)), b.column);
        QCOMPARE(QLatin1String(checklist::pastHistoryBoxes().last().column), QLatin1String("PMH_OTHERS"));

        QCOMPARE(checklist::symptomBoxes().size(), 36);
        QSet<QString> all;
        for (const SymptomBox &b : checklist::symptomBoxes()) {
            QVERIFY2(cf4->column(QLatin1String(b.column)), b.column);
            // Symptom columns must also exist in the tb_RFA print copy, which manageCheckBox fills
            // from them.
            QVERIFY2(copy.fieldIndex(QLatin1String(b.column)) >= 0, b.column);
            all << QLatin1String(b.column);
        }

        const QStringList boxes = checklist::examBoxColumns();
        // The 53 exam boxes go into the same set as the 36 symptoms, so a size of 89 proves no
        // column appears twice in either list or across both.
        QCOMPARE(boxes.size(), 53);
        for (const QString &b : boxes) {
            QVERIFY2(copy.fieldIndex(b) >= 0, qPrintable(b));
            all << b;
        }
        QCOMPARE(all.size(), 36 + 53); // no column twice

        // For each system, its number must equal its index, slot 0 must have a box, and the page
        // listing must include it.
        for (int n = 0; n < checklist::SystemCount; ++n) {
            const ExamSystem &s = checklist::examSystems()[n];
            QCOMPARE(s.number, n);
            QVERIFY2(s.table[0].hasBox(), s.heading);
            QVERIFY(checklist::systemsOfPage(s.page).contains(n));
            bool othersInSlots = false;
            for (const ExamSlot &slot : s.table) {
                if (slot.isEmpty())
                    continue;
                // Every non-empty slot must name a real column, and a system's othersColumn must
                // be one of its slots.
                QVERIFY2(cf4->column(QLatin1String(slot.column)), slot.column);
                othersInSlots |= qstrcmp(slot.column, s.othersColumn) == 0;
                int system = -1, index = -1;
                // A boxed slot must be found by findExamBox at its own system and at the very same
                // slot, compared by address. A slot without a box, such as a stored-only column,
                // must not be found at all.
                if (slot.hasBox()) {
                    QVERIFY(checklist::findExamBox(QLatin1String(slot.column), &system, &index));
                    QCOMPARE(system, n);
                    QCOMPARE(&s.table[index], &slot);
                } else {
                    QVERIFY(!checklist::findExamBox(QLatin1String(slot.column), &system, &index));
                }
            }
            QVERIFY2(othersInSlots, s.heading);
        }
        // The order within a page is fixed as listed, not ascending: page 2 holds systems 3, 5, 1
        // and 2 in that order.
        QCOMPARE(checklist::systemsOfPage(2), (QVector<int>{3, 5, 1, 2}));
        QCOMPARE(checklist::systemsOfPage(3), (QVector<int>{0, 4, 7, 6}));
    }

    // ---------------------------------------------------------------- past medical history

    void pastHistoryComposition_data()
    {
        // Each row gives the boxes ticked in turn, the PMH_OTHERSTEXT stored, and the
        // PERTINENTMEDHISTORY expected. Every ticked box adds its caption followed by "; ", in
        // table order. Trimmed others text is added with no separator, and only when PMH_OTHERS is
        // ticked and the text is not blank.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("othersText");
        QTest::addColumn<QString>("composed");
        QTest::newRow("nothing ticked") << QStringList() << QString() << QString();
        QTest::newRow("diabetes only") << QStringList{"PMH_DIABETES"} << QString() << QStringLiteral("DIABETES; ");
        QTest::newRow("others ends without separator")
            << QStringList{"PMH_ASTHMA", "PMH_HERNIA", "PMH_OTHERS"} << QStringLiteral("  allergy  ")
            << QStringLiteral("ASTHMA; HERNIA; allergy");
        // Captions, not column names, are composed, and table order wins. Ticking typhoid,
        // nose/throat and then asthma yields "ASTHMA; NOSE/THROAT PROB.; TYPHOID FEVER; ".
        QTest::newRow("table order, not ticking order")
            << QStringList{"PMH_TYPHOIDFEVER", "PMH_NOSETHROAT", "PMH_ASTHMA"} << QString()
            << QStringLiteral("ASTHMA; NOSE/THROAT PROB.; TYPHOID FEVER; ");
        QTest::newRow("others text without its box") << QStringList{"PMH_HERNIA"} << QStringLiteral("allergy")
                                                     << QStringLiteral("HERNIA; ");
        QTest::newRow("others box with blank text") << QStringList{"PMH_OTHERS"} << QStringLiteral("   ") << QString();
    }
    void pastHistoryComposition()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, othersText);
        QFETCH(QString, composed);
        // The stale stored history proves the history is replaced rather than appended to;
        // "nothing ticked" expects an empty string. PMH_MALARIA stored as "N" must add nothing.
        openRecord({{"PERTINENTMEDHISTORY", "STALE; "}, {"PMH_OTHERSTEXT", othersText}, {"PMH_MALARIA", "N"}});
        QSignalSpy states(c.get(), &Checklists::pageStateRequested);
        for (const QString &box : ticked) {
            QVERIFY(rfa().setValue(box, QStringLiteral("Y")));
            // Composes after each tick, as a box click does, and once more with nothing changed.
            // The result must not depend on how often the composition runs.
            c->PastMedsExecute();
        }
        c->PastMedsExecute();
        QCOMPARE(rfa().value(QStringLiteral("PERTINENTMEDHISTORY")).toString(), composed);
        // One pageStateRequested is expected per call, and the first one asks for page 0.
        QCOMPARE(states.count(), ticked.size() + 1);
        QCOMPARE(states.first().at(0).toInt(), 0);
    }

    void compositionNeedsARecordInEdit()
    {
        // After cancel the record is back in Browse. The composition must still ask for the page
        // state, but must neither write "OLD" away nor put the record back into edit.
        openRecord({{"PMH_ASTHMA", "Y"}, {"PERTINENTMEDHISTORY", "OLD"}});
        rfa().cancel();
        QSignalSpy states(c.get(), &Checklists::pageStateRequested);
        c->PastMedsExecute();
        QCOMPARE(states.count(), 1); // the page state still runs
        QCOMPARE(rfa().state(), DatasetState::Browse);
        QCOMPARE(column(QStringLiteral("PERTINENTMEDHISTORY")), QStringLiteral("OLD"));
    }

    // ---------------------------------------------------------------- the normal-box rule

    void normalBoxRule_data()
    {
        // Per row: the stored columns, the controls disabled before the click, the box clicked,
        // the expected columns, the controls expected enabled and disabled, and the controls that
        // must not be announced at all.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("disabledBefore");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("untouched");

        const QStringList heent = findingsOf(checklist::Heent);
        // Ticking HEENTEN sets the boxed findings to "N", including HEENABNORMALPR, which was
        // never stored. It also clears HEENOTH and disables the findings and both editors.
        // HEENCOUGHDRY keeps its stored "Y".
        QTest::newRow("normal box checked")
            << QStringList{"HEENTPALE=Y", "HEENTICTERIC=Y", "HEENCOUGHDRY=Y", "HEENOTH=pale"} << QStringList()
            << "HEENTEN"
            << QStringList{"HEENTEN=Y", "HEENTPALE=N", "HEENTICTERIC=N", "HEENABNORMALPR=N", "HEENCOUGHDRY=Y", "HEENOTH="}
            << QStringList() << (heent + QStringList{"cxDBMemo100", "cxdbTextEdit400"}) << QStringList{"HEENTEN"};
        QTest::newRow("normal box unchecked")
            << QStringList{"HEENTEN=Y"} << (heent + QStringList{"cxDBMemo100"}) << "HEENTEN"
            << QStringList{"HEENTEN=N", "HEENTPALE=N", "HEENOTH="} << (heent + QStringList{"cxDBMemo100"})
            << QStringList() << QStringList{"HEENTEN"};
        QTest::newRow("normal box at the last slot")
            << QStringList{"SKINWEAK=Y", "SKINSWELLING=Y", "SKINOTHERS=cold"} << QStringList() << "SKINEN"
            << QStringList{"SKINWEAK=N", "SKINSWELLING=Y", "SKINOTHERS="}
            << QStringList() << QStringList{"SKINWEAK", "SKINCLUBBING", "cxDBMemo105"} << QStringList();
        // Ticking a finding sets CVSEN to "N" and disables it. The other findings, the memo and
        // the CVSOTHERS text stay as they were.
        QTest::newRow("finding checked")
            << QStringList{"CVSIRREG=Y", "CVSOTHERS=soft"} << QStringList() << "CVSMURMUR"
            << QStringList{"CVSMURMUR=Y", "CVSEN=N", "CVSIRREG=Y", "CVSOTHERS=soft"} << QStringList()
            << QStringList{"CVSEN"} << QStringList{"CVSIRREG", "CVSMURMUR", "cxDBMemo102"};
        // Unticking the last ticked finding enables the normal box again. With CVSIRREG still "Y",
        // CVSEN stays disabled and is not even announced.
        QTest::newRow("finding unchecked, none left")
            << QStringList{"CVSMURMUR=Y"} << QStringList{"CVSEN"} << "CVSMURMUR"
            << QStringList{"CVSMURMUR=N", "CVSEN=N"} << QStringList{"CVSEN"} << QStringList()
            << QStringList{"cxDBMemo102"};
        QTest::newRow("finding unchecked, another still checked")
            << QStringList{"CVSMURMUR=Y", "CVSIRREG=Y"} << QStringList{"CVSEN"} << "CVSMURMUR"
            << QStringList{"CVSMURMUR=N", "CVSIRREG=Y"} << QStringList() << QStringList{"CVSEN"}
            << QStringList{"CVSEN", "CVSIRREG"};
        // On a click, a "Y" in a column without a box, here CVSTACHY, does not keep the normal box
        // disabled. Page entry treats the same column differently; see examPageEntry.
        QTest::newRow("finding unchecked, only a column without a box left")
            << QStringList{"CVSMURMUR=Y", "CVSTACHY=Y"} << QStringList{"CVSEN"} << "CVSMURMUR"
            << QStringList{"CVSEN=N", "CVSTACHY=Y"} << QStringList{"CVSEN"} << QStringList() << QStringList();
        // GENAWAKE and GENALTEREDSENSORIUM exclude each other. Ticking awake clears the sensorium
        // and its text, and disables both; unticking awake enables the sensorium box but leaves
        // its text editor disabled.
        QTest::newRow("awake and alert checked")
            << QStringList{"GENALTEREDSENSORIUM=Y", "GENALTEREDSENSORIUMTXT=DROWSY"} << QStringList() << "GENAWAKE"
            << QStringList{"GENAWAKE=Y", "GENALTEREDSENSORIUM=N", "GENALTEREDSENSORIUMTXT="} << QStringList()
            << QStringList{"GENALTEREDSENSORIUM", "cxdbTextEdit400"} << QStringList();
        QTest::newRow("awake and alert unchecked")
            << QStringList{"GENAWAKE=Y"} << QStringList{"GENALTEREDSENSORIUM", "cxdbTextEdit400"} << "GENAWAKE"
            << QStringList{"GENAWAKE=N", "GENALTEREDSENSORIUM=N"} << QStringList{"GENALTEREDSENSORIUM"}
            << QStringList{"cxdbTextEdit400"} << QStringList();
        QTest::newRow("altered sensorium checked")
            << QStringList() << QStringList{"cxdbTextEdit400"} << "GENALTEREDSENSORIUM"
            << QStringList{"GENALTEREDSENSORIUM=Y", "GENAWAKE=N"} << QStringList{"cxdbTextEdit400"}
            << QStringList{"GENAWAKE"} << QStringList();
        // Unticking altered sensorium keeps the text DROWSY stored, disables its editor, and
        // enables GENAWAKE again.
        QTest::newRow("altered sensorium unchecked keeps its text")
            << QStringList{"GENALTEREDSENSORIUM=Y", "GENALTEREDSENSORIUMTXT=DROWSY"} << QStringList{"GENAWAKE"}
            << "GENALTEREDSENSORIUM" << QStringList{"GENALTEREDSENSORIUM=N", "GENALTEREDSENSORIUMTXT=DROWSY"}
            << QStringList{"GENAWAKE"} << QStringList{"cxdbTextEdit400"} << QStringList();
        // For a posted record, nothing among all exam boxes and both editors may be announced.
        QStringList everything = checklist::examBoxColumns();
        everything << QStringList{"cxDBMemo100", "cxdbTextEdit400"};
        // With CF4POSTED "Y", only the click's own write of HEENTEN shows; the findings and the
        // others text stay as stored.
        QTest::newRow("posted record")
            << QStringList{"CF4POSTED=Y", "HEENTPALE=Y", "HEENOTH=pale"} << QStringList() << "HEENTEN"
            << QStringList{"HEENTEN=Y", "HEENTPALE=Y", "HEENOTH=pale"} << QStringList() << QStringList() << everything;
    }
    void normalBoxRule()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, disabledBefore);
        QFETCH(QString, box);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, untouched);
        openRecord(values(stored));
        // Disabled before the spy exists, so these calls do not count as announcements.
        for (const QString &n : disabledBefore)
            c->setControlEnabled(n, false);
        QSignalSpy announced(c.get(), &Checklists::enabledChanged);
        click(box);
        compareColumns(columns);
        compareStates(enabled, disabled, untouched, announced);
    }

    // ---------------------------------------------------------------- page entry

    void examPageEntry_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<QStringList>("untouched");

        // Per row: the stored columns, the examination page entered, and the expected columns and
        // control states.
        const QStringList cvs = findingsOf(checklist::Cvs);
        // With CVSEN and CVSMURMUR both "Y", entering page 2 keeps both columns, clears CVSOTHERS,
        // and disables the normal box, every finding and the memo.
        QTest::newRow("normal box and a finding both stored")
            << QStringList{"CVSEN=Y", "CVSMURMUR=Y", "CVSOTHERS=loud"} << 2
            << QStringList{"CVSEN=Y", "CVSMURMUR=Y", "CVSOTHERS="} << QStringList()
            << (cvs + QStringList{"CVSEN", "cxDBMemo102"}) << QStringList();
        // On entry, a stored "Y" in the box-less CVSTACHY does disable CVSEN, and it leaves the
        // findings, the memo and the others text as they are.
        QTest::newRow("Y in a column without a box")
            << QStringList{"CVSTACHY=Y", "CVSOTHERS=fast"} << 2 << QStringList{"CVSTACHY=Y", "CVSOTHERS=fast"}
            << (cvs + QStringList{"cxDBMemo102"}) << QStringList{"CVSEN"} << QStringList();
        // GENAWAKE "Y" clears the sensorium text, and the text editor itself is not announced.
        QTest::newRow("general survey normal")
            << QStringList{"GENAWAKE=Y", "GENALTEREDSENSORIUMTXT=OLD"} << 2 << QStringList{"GENALTEREDSENSORIUMTXT="}
            << QStringList{"GENAWAKE"} << QStringList{"GENALTEREDSENSORIUM"} << QStringList{"cxdbTextEdit400"};
        // Entering page 3 with ABDMASS "Y" disables ABDEN and enables the other page 3 normal
        // boxes. Page 2 is not handled: HEENOTH keeps "keep" although HEENTEN is "Y".
        QTest::newRow("page 3 leaves page 2 alone")
            << QStringList{"ABDMASS=Y", "HEENTEN=Y", "HEENOTH=keep"} << 3 << QStringList{"HEENOTH=keep"}
            << (findingsOf(checklist::Abdomen) + QStringList{"cxDBMemo103", "cxDBMemo104", "cxDBMemo105", "cxDBMemo106", "GUEN", "NEUROEN", "SKINEN"})
            << QStringList{"ABDEN"} << QStringList{"HEENTEN", "HEENTPALE", "cxDBMemo100", "cxdbTextEdit400"};
        // Collects every system's others editor; on a posted record none of them, nor the
        // sensorium text editor, may be announced.
        QStringList memos;
        for (const ExamSystem &s : checklist::examSystems())
            if (s.othersEditor)
                memos << QLatin1String(s.othersEditor);
        // A posted record keeps its columns, and every exam box ends disabled.
        QTest::newRow("posted record")
            << QStringList{"CF4POSTED=Y", "HEENTEN=Y", "HEENOTH=keep"} << 3 << QStringList{"HEENTEN=Y", "HEENOTH=keep"}
            << QStringList() << checklist::examBoxColumns() << (memos + QStringList{"cxdbTextEdit400"});
    }
    void examPageEntry()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, page);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QFETCH(QStringList, untouched);
        openRecord(values(stored));
        QSignalSpy announced(c.get(), &Checklists::enabledChanged);
        c->enterExamPage(page);
        compareColumns(columns);
        compareStates(enabled, disabled, untouched, announced);
    }

    // ---------------------------------------------------------------- print copy

    void printCopyMarksTickedBoxes()
    {
        // The stored values cover ticked and unticked symptoms, exam boxes with and without a form
        // box, a past-history box, vitals and free text.
        openRecord({{"FEVER", "Y"},          {"COUGH", "N"},        {"PAIN", "Y"},         {"PAIN_SITE", "left chest"},
                    {"HEENTEN", "Y"},        {"CVSMURMUR", "Y"},    {"CVSTACHY", "Y"},     {"PMH_ASTHMA", "Y"},
                    {"SYSTOLIC", "120"},     {"DIALOTIC", "80"},    {"VITALHR", "88"},     {"VITALTEMP", "37.5"},
                    {"HEIGHT", 165.5},       {"WEIGHT", 60.0},      {"AUTOSATURATION", 98.0},
                    {"HEENOTH", "pale lids"}, {"GENALTEREDSENSORIUMTXT", "DROWSY"}});
        // Fills tb_RFA from the current qry_RFA record. Each "Y" becomes "P", and "N" or an unset
        // column becomes empty.
        QVERIFY(Checklists::manageCheckBox(t->dm()));
        Dataset &copy = t->dm().ds(QStringLiteral("tb_RFA"));
        QCOMPARE(copy.recordCount(), 1);
        // The copy ends with one row, in Browse, ready for printing.
        QCOMPARE(copy.state(), DatasetState::Browse);
        auto at = [&copy](const char *f) { return copy.value(QLatin1String(f)); };
        QCOMPARE(at("FEVER").toString(), QStringLiteral("P"));
        QCOMPARE(at("PAIN").toString(), QStringLiteral("P"));
        QCOMPARE(at("HEENTEN").toString(), QStringLiteral("P"));
        QCOMPARE(at("CVSMURMUR").toString(), QStringLiteral("P"));
        QVERIFY(at("COUGH").toString().isEmpty());
        QVERIFY(at("VOMITING").toString().isEmpty());
        // CVSTACHY is "Y" but is not among the exam boxes, so the copy leaves it unmarked.
        QVERIFY(at("CVSTACHY").toString().isEmpty()); // no box on the form: not marked
        QVERIFY(at("PMH_ASTHMA").toString().isEmpty()); // not part of the copy
        QCOMPARE(at("PAIN_SITE").toString(), QStringLiteral("left chest"));
        QCOMPARE(at("VITALHR").toString(), QStringLiteral("88"));
        QCOMPARE(at("VITALTEMP").toString(), QStringLiteral("37.5"));
        QCOMPARE(at("HEENOTH").toString(), QStringLiteral("pale lids"));
        QCOMPARE(at("GENALTEREDSENSORIUMTXT").toString(), QStringLiteral("DROWSY"));
        // The blood pressure is composed as SYSTOLIC/DIALOTIC, giving 120/80, and AUTOSATURATION
        // is copied into SATURATION.
        QCOMPARE(at("VITALBP").toString(), QStringLiteral("120/80"));
        QCOMPARE(at("HEIGHT").toDouble(), 165.5);
        QCOMPARE(at("WEIGHT").toDouble(), 60.0);
        QCOMPARE(at("SATURATION").toDouble(), 98.0);

        // Filled again from scratch: still one row, a mark taken back is gone.
        QVERIFY(rfa().setValue(QStringLiteral("FEVER"), QStringLiteral("N")));
        // A second fill rebuilds the single row rather than adding one, so FEVER, now "N", loses
        // its mark while PAIN keeps its own.
        QVERIFY(Checklists::manageCheckBox(t->dm()));
        QCOMPARE(copy.recordCount(), 1);
        QVERIFY(at("FEVER").toString().isEmpty());
        QCOMPARE(at("PAIN").toString(), QStringLiteral("P"));

        // No blood pressure taken: nothing, not a lone "/".
        QVERIFY(rfa().setValue(QStringLiteral("SYSTOLIC"), QVariant()));
        QVERIFY(rfa().setValue(QStringLiteral("DIALOTIC"), QVariant()));
        // With both pressures null, VITALBP stays empty; only the case where both are missing is
        // checked.
        QVERIFY(Checklists::manageCheckBox(t->dm()));
        QCOMPARE(at("VITALBP").toString(), QString());
    }

    // ---------------------------------------------------------------- the pages

    void pagesCarryTheControlNames()
    {
        // Each row gives an expected widget object name, the page it sits on, and the field it
        // edits. Several names differ from their fields, such as VITALHEIGHT for HEIGHT and
        // OXYGENSATURATION for AUTOSATURATION.
        struct Row {
            QString name;
            int page;
            QString field;
        };
        QList<Row> rows;
        const struct {
            const char *name;
            int page;
            const char *field;
        } editors[] = {
            {"cxDBMemo22", 0, "CHIEFCOMPLAINT"},      {"cxDBMemo23", 0, "HISTORYOFPRESENTILLNESS"},
            {"cxDBCheckBox55", 0, "OBAPPLICABLE"},    {"cxDBTextEdit15", 0, "GRAVIDITY"},
            {"cxDBTextEdit16", 0, "PARITY"},          {"cxDBTextEdit17", 0, "FULLTERM"},
            {"cxDBTextEdit18", 0, "PREMATURE"},       {"cxDBTextEdit20", 0, "ABORTION"},
            {"cxDBTextEdit23", 0, "LIVING"},          {"cxDBDateEdit1", 0, "LMP"},
            {"PMH_OTHERSTEXT", 0, "PMH_OTHERSTEXT"},  {"PAIN_SITE", 1, "PAIN_SITE"},
            {"PERTINENT_OTHERS_STATE", 1, "PERTINENT_OTHERS_STATE"},
            {"SYSTOLIC", 2, "SYSTOLIC"},              {"DIALOTIC", 2, "DIALOTIC"},
            {"VITALHR", 2, "VITALHR"},                {"VITALRR", 2, "VITALRR"},
            {"VITALTEMP", 2, "VITALTEMP"},            {"VITALHEIGHT", 2, "HEIGHT"},
            {"VITALWEIGHT", 2, "WEIGHT"},             {"OXYGENSATURATION", 2, "AUTOSATURATION"},
            {"cxDBRadioGroup2", 2, "BPSTATUS"},       {"cxdbTextEdit400", 2, "GENALTEREDSENSORIUMTXT"},
            {"cxDBMemo100", 2, "HEENOTH"},            {"cxDBMemo101", 2, "CHESOTHERS"},
            {"cxDBMemo102", 2, "CVSOTHERS"},          {"cxDBMemo103", 3, "ABDOTHERS"},
            {"cxDBMemo104", 3, "GUOTHERS"},           {"cxDBMemo105", 3, "SKINOTHERS"},
            {"cxDBMemo106", 3, "NEUROOTHERS"},
        };
        for (const auto &e : editors)
            rows << Row{QLatin1String(e.name), e.page, QLatin1String(e.field)};
        // Check boxes are named after their columns: past history on page 0, symptoms on page 1,
        // and each boxed exam slot on its system's page.
        for (const PastHistoryBox &b : checklist::pastHistoryBoxes())
            rows << Row{QLatin1String(b.column), 0, QLatin1String(b.column)};
        for (const SymptomBox &b : checklist::symptomBoxes())
            rows << Row{QLatin1String(b.column), 1, QLatin1String(b.column)};
        for (const ExamSystem &s : checklist::examSystems())
            for (const ExamSlot &slot : s.table)
                if (slot.hasBox())
                    rows << Row{QLatin1String(slot.column), s.page, QLatin1String(slot.column)};

        ScriptedPrompter prompter;
        Cf4Pages pages(t->dm(), prompter);
        int total = 0;
        for (int p = 0; p < Cf4Pages::PageCount; ++p)
            total += pages.editors(p).size();
        // The pages hold exactly these editors plus the PERTINENTMEDHISTORY editor, which is not
        // in the list.
        QCOMPARE(total, rows.size() + 1); // and the composed history of page 0
        for (const Row &r : rows) {
            // Each widget must be found by name on its page, be the one that editor() returns for
            // its field, be listed among that page's editors, and be bound to that field.
            QWidget *w = pages.page(r.page)->findChild<QWidget *>(r.name);
            QVERIFY2(w, qPrintable(r.name));
            QVERIFY2(pages.editor(r.field) == w, qPrintable(r.name));
            QVERIFY2(pages.editors(r.page).contains(w), qPrintable(r.name));
            QVERIFY2(dbEditor(w) && dbEditor(w)->fieldName() == r.field, qPrintable(r.name));
            // CHIEFCOMPLAINT is the only field bound to qry_HospRec; every other field is bound to
            // qry_RFA.
            const QString dataset = r.field == QLatin1String("CHIEFCOMPLAINT") ? QStringLiteral("qry_HospRec")
                                                                               : QStringLiteral("qry_RFA");
            QVERIFY2(dbEditor(w)->dataset()->name() == dataset, qPrintable(r.name));
        }
    }

    void boxesOnThePagesRunTheRules()
    {
        // Stored: a ticked HEENT finding with text, a box-less CVSTACHY, and OBAPPLICABLE.
        openRecord({{"HEENTPALE", "Y"}, {"HEENOTH", "pale"}, {"CVSTACHY", "Y"}, {"OBAPPLICABLE", "Y"}});
        ScriptedPrompter prompter;
        Cf4Pages pages(t->dm(), prompter);
        QSignalSpy states(&pages, &Cf4Pages::pageStateRequested);
        QWidget *page2 = pages.page(2);
        // The page is shown at the window's size so that real mouse clicks reach the buttons.
        page2->resize(1180, 560);
        page2->show();
        QVERIFY(QTest::qWaitForWindowExposed(page2));

        // After entry, CVSEN is disabled by the box-less column and HEENTEN is disabled by the
        // stored HEENTPALE.
        pages.enterExamPage(2);
        QVERIFY(!pages.control(QStringLiteral("CVSEN"))->isEnabled()); // a stored column without a box
        QVERIFY(pages.control(QStringLiteral("CVSMURMUR"))->isEnabled());
        QVERIFY(!pages.control(QStringLiteral("HEENTEN"))->isEnabled());

        auto *normal = qobject_cast<QAbstractButton *>(pages.control(QStringLiteral("HEENTEN")));
        QVERIFY(normal);
        // Re-enabled first, because a disabled button ignores the mouse. The click then lands near
        // the button's left edge, at half its height.
        pages.checklists().setControlEnabled(QStringLiteral("HEENTEN"), true);
        QTest::mouseClick(normal, Qt::LeftButton, {}, QPoint(8, normal->height() / 2));
        QCOMPARE(column(QStringLiteral("HEENTEN")), QStringLiteral("Y"));
        // The rule ran through the widget. HEENTPALE is "N", shown unchecked and disabled, and the
        // memo is disabled and shows the cleared HEENOTH.
        QCOMPARE(column(QStringLiteral("HEENTPALE")), QStringLiteral("N"));
        QVERIFY(!qobject_cast<QAbstractButton *>(pages.control(QStringLiteral("HEENTPALE")))->isChecked());
        QVERIFY(!pages.control(QStringLiteral("HEENTPALE"))->isEnabled());
        QVERIFY(!pages.control(QStringLiteral("cxDBMemo100"))->isEnabled());
        QCOMPARE(qobject_cast<QPlainTextEdit *>(pages.control(QStringLiteral("cxDBMemo100")))->toPlainText(), QString());

        // A past-medical-history box composes the history, which its memo shows.
        qobject_cast<QAbstractButton *>(pages.control(QStringLiteral("PMH_DIABETES")))->click();
        // column() trims, so the stored "DIABETES; " compares as "DIABETES;", while the memo shows
        // the untrimmed text.
        QCOMPARE(column(QStringLiteral("PERTINENTMEDHISTORY")), QStringLiteral("DIABETES;"));
        QCOMPARE(qobject_cast<QPlainTextEdit *>(pages.editor(QStringLiteral("PERTINENTMEDHISTORY")))->toPlainText(),
                 QStringLiteral("DIABETES; "));
        QVERIFY(!states.isEmpty());
        QCOMPARE(states.last().at(0).toInt(), 0);

        // "Pain" asks for the page 1 state.
        qobject_cast<QAbstractButton *>(pages.control(QStringLiteral("PAIN")))->click();
        // A PAIN click asks for the page 1 state, after the history asked for page 0.
        QCOMPARE(states.last().at(0).toInt(), 1);
        page2->hide();
    }

    void keyFiltersSitOnTheEditors()
    {
        openRecord({});
        ScriptedPrompter prompter;
        Cf4Pages pages(t->dm(), prompter);
        // The trailing "x" is dropped, and the typed digits reach the column at once.
        QTest::keyClicks(pages.editor(QStringLiteral("VITALTEMP")), QStringLiteral("36.5x"));
        QCOMPARE(column(QStringLiteral("VITALTEMP")), QStringLiteral("36.5"));
        auto *complaint = qobject_cast<QPlainTextEdit *>(pages.editor(QStringLiteral("CHIEFCOMPLAINT")));
        QVERIFY(complaint);
        QCOMPARE(complaint->toPlainText(), QStringLiteral("Cough"));
        complaint->moveCursor(QTextCursor::End);
        // The double quote is filtered out of the chief complaint, which is written to qry_HospRec
        // as "Cough ab".
        QTest::keyClicks(complaint, QStringLiteral(" a\"b"));
        QCOMPARE(t->dm().ds(QStringLiteral("qry_HospRec")).value(QStringLiteral("CHIEFCOMPLAINT")).toString(),
                 QStringLiteral("Cough ab"));
        // Exactly one prompt is recorded over both typings.
        QCOMPARE(prompter.log().size(), 1);
    }

    // The page size the clinical summary window allows is 1180 by 560.
    void pagesFitTheWindowWithoutClippedCaptions()
    {
        // The room the clinical summary window leaves for a page on a 1366 x 768 screen.
        const QSize room(1180, 560);
        openRecord({});
        ScriptedPrompter prompter;
        Cf4Pages pages(t->dm(), prompter);
        for (int i = 0; i < Cf4Pages::PageCount; ++i) {
            // Each page is a scroll area whose inner widget must fit that size by its minimum size
            // hint.
            auto *scroll = qobject_cast<QScrollArea *>(pages.page(i));
            QVERIFY(scroll);
            QVERIFY2(scroll->widget()->minimumSizeHint().width() <= room.width(), qPrintable(Cf4Pages::caption(i)));
            QVERIFY2(scroll->widget()->minimumSizeHint().height() <= room.height(), qPrintable(Cf4Pages::caption(i)));
            scroll->resize(room);
            scroll->show();
            QVERIFY(QTest::qWaitForWindowExposed(scroll));
            // Shown at that size, every button and label must be at least as wide as its size
            // hint, so no caption is cut.
            for (QAbstractButton *b : scroll->findChildren<QAbstractButton *>())
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
            for (QLabel *l : scroll->findChildren<QLabel *>())
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
            scroll->hide();
        }
    }
};

// QTEST_MAIN supplies main(); the widget tests need the application object it creates.
QTEST_MAIN(TestChecklists)
#include "tst_checklists.moc"
