// Doctor's orders: the list, adding, editing and removing orders with their audit columns, the
// rules of the order dialog, and the page and dialog widgets over them.
#include "datamodule.h"
#include "doctororders.h"
#include "fcharges.h"
#include "fdoctororder.h"
#include "orderspage.h"
#include "scriptedprompter.h"
#include "sqldialect.h"
#include "testdb.h"

#include "datasetmodel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace kiv;
using kiv::test::ScriptedPrompter;
using kiv::test::TestDb;

namespace {

constexpr qint64 kRefid = 100;
constexpr int kDrAdam = 7; // physicians of admission 100
constexpr int kDrBell = 8;
// The fixed time the server clock query in init returns. Every stamp the code writes is expected
// to equal it rather than the workstation's current time.
const QDateTime kServerNow(QDate(2020, 3, 4), QTime(5, 6, 7));

// The order dialog as a script: each showing records its caption and state, runs `fill` on the
// order and answers `ok`.
class ScriptedDialog : public OrderDialog {
public:
    // The caption is recorded before `fill` runs, so a test sees which dialog was opened even when
    // `fill` fails a check. The return value is `ok`, so the code under test never knows the
    // dialog is scripted.
    bool execute(const QString &caption) override
    {
        captions << caption;
        if (fill)
            fill();
        return ok;
    }
    // Captions in the order they were shown. An empty list proves the dialog never opened.
    QStringList captions;
    // Runs while the order list's current record is being appended or edited, so `setValue` calls
    // on `q()` land in the record about to be written.
    std::function<void()> fill;
    // Setting this to false plays the user pressing Cancel. The tests then expect nothing written
    // and the list back in Browse state.
    bool ok = true;
};

} // namespace

// `init` builds a fresh database, prompter, scripted dialog and `DoctorOrders` for every test, and
// `cleanup` destroys them so that `ops` goes first, since it was handed the dialog and the
// prompter.
class TestDoctorOrders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> t;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ScriptedDialog> dialog;
    std::unique_ptr<DoctorOrders> ops;
    // User ids from the USERADMIN rows made in `init`. The doctor's PFID names physician Adam, the
    // nurse's is 0, the clerk's is absent and odd's is negative.
    qint64 doctor = 0, nurse = 0, clerk = 0, odd = 0;

    DataModule &dm() { return t->dm(); }
    // The order list that every `DoctorOrders` operation works on. Tests read and change its
    // current record directly.
    Dataset &q() { return dm().ds("qry_DocOrder"); }

    // Inserts an active, unvalidated order of type D for admission kRefid, requested by Adam and
    // created by user 1, and returns its new ID. Any key in `extra` replaces the default, and an
    // empty QVariant stores a null.
    qint64 order(const QVariantMap &extra = {})
    {
        QVariantMap v{{"HOSPITALRECNO", double(kRefid)},
                      {"DOCTORSORDER", "CBC"},
                      {"DATEORDERED", QDateTime(QDate(2024, 1, 2), QTime(8, 0))},
                      {"ORDERVALIDATEDDATETIME", QDateTime(QDate(2024, 1, 2), QTime(8, 0))},
                      {"ORDERTYPE", "D"},
                      {"ORDERREQUESTEDBY", kDrAdam},
                      {"VALIDATE", "N"},
                      {"CANCELLED", "N"},
                      {"CREATEDBY", 1}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return t->insert("HIS_DOCTORSORDER", v);
    }
    QVariant stored(qint64 id, const char *column)
    {
        // Reads straight from the table rather than the dataset, so a test sees only what was
        // committed.
        const QVariant v =
            t->scalar(QStringLiteral("SELECT %1 FROM HIS_DOCTORSORDER WHERE ID = ?").arg(QLatin1String(column)), {id});
        // A null comes back as an invalid QVariant, so expectations written as QVariant() compare
        // equal.
        return v.isNull() ? QVariant() : v;
    }
    QDateTime storedTime(qint64 id, const char *column)
    {
        // Stamps are read back as text and parsed. The removal test expects an unstamped, null
        // column to give an invalid QDateTime.
        return SqlDialect::parseDateTime(stored(id, column).toString());
    }
    // Counts cancelled rows too, so a removal that only marks CANCELLED leaves this number
    // unchanged.
    int storedCount() { return t->scalar("SELECT COUNT(*) FROM HIS_DOCTORSORDER").toInt(); }
    // The display name passed along is just "USER " followed by the id.
    void signIn(qint64 user) { ops->setUser(user, QStringLiteral("USER %1").arg(user)); }
    // What a user types into the dialog for a complete order.
    void fillComplete(const QString &text = QStringLiteral("CBC, URINALYSIS"))
    {
        // `text` is captured by value because the lambda runs later, inside `execute`. Together
        // with the dates set on a new order, these two fields satisfy the save rule.
        dialog->fill = [this, text] {
            QVERIFY(q().setValue("DOCTORSORDER", text).ok());
            QVERIFY(q().setValue("ORDERREQUESTEDBY", kDrBell).ok());
        };
    }
    void postSummary(const QString &posted)
    {
        // Adds a clinical summary row for the admission with the given CF4POSTED flag.
        // `ops->posted()` is expected to follow it.
        const qint64 id = t->insert("HIS_PHICCF4", {{"HOSPITALRECORDID", double(kRefid)}, {"CF4POSTED", posted}});
        Dataset &rfa = dm().ds("qry_RFA");
        // The dataset is closed before its filter changes and reopened on it, then positioned on
        // the one matching row.
        rfa.close();
        QVERIFY(rfa.setSlot("WHERE ID = ?", {id}).ok());
        QVERIFY(rfa.open().ok());
        QVERIFY(rfa.first());
    }
    QStringList kinds() const
    {
        // Message kinds in the order they were shown, used to count errors against information
        // boxes.
        QStringList out;
        for (const auto &m : prompter->log())
            out << m.kind;
        return out;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestDb>();
        prompter = std::make_unique<ScriptedPrompter>();
        dialog = std::make_unique<ScriptedDialog>();
        // The failing-clock test deletes this row and then gets no server time, so the clock query
        // depends on it.
        t->insert("SYS_COMPANYLIST", {{"ID", 1}, {"NAME", "HOSPITAL"}});
        // The server's clock, fixed far from the workstation's.
        QVERIFY(dm().ds("brw_ST").setLine(0, QStringLiteral("SELECT '2020-03-04 05:06:07.000' AS NOW")).ok());
        t->insert("HIS_PHYSICIANSLIST", {{"ID", kDrAdam}, {"NAME", "ADAM, A."}, {"CANCELLED", "N"}});
        t->insert("HIS_PHYSICIANSLIST", {{"ID", kDrBell}, {"NAME", "BELL, B."}, {"CANCELLED", "N"}});
        // Adam is linked to the admission twice and Bell once, and physician 9 belongs to another
        // admission. The add test expects the physician list to show each of the admission's
        // physicians once.
        t->insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", kDrAdam}, {"DRNAME", "ADAM, A."}, {"HOSPITALRECORDID", kRefid}});
        t->insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", kDrAdam}, {"DRNAME", "ADAM, A."}, {"HOSPITALRECORDID", kRefid}});
        t->insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", kDrBell}, {"DRNAME", "BELL, B."}, {"HOSPITALRECORDID", kRefid}});
        t->insert("HIS_PFRECORD", {{"PHYSICIANSLISTID", 9}, {"DRNAME", "OTHER"}, {"HOSPITALRECORDID", 555}});
        // Created first in an empty table, so this user takes the lowest USERADMIN id. The users
        // list in the search test counts these four.
        doctor = t->insert("USERADMIN", {{"NAME", "DR ADAM"}, {"PFID", kDrAdam}, {"CANCELLED", "N"}});
        nurse = t->insert("USERADMIN", {{"NAME", "NURSE ZERO"}, {"PFID", 0}, {"CANCELLED", "N"}});
        clerk = t->insert("USERADMIN", {{"NAME", "CLERK NULL"}, {"CANCELLED", "N"}});
        odd = t->insert("USERADMIN", {{"NAME", "NEGATIVE"}, {"PFID", -3}, {"CANCELLED", "N"}});
        // Starts signed in as the doctor, which is why removals expect CANCELLEDBY to be the
        // doctor.
        ops = std::make_unique<DoctorOrders>(dm(), *prompter, doctor, QStringLiteral("DR ADAM"));
        ops->setRefid(kRefid);
        ops->setDialog(dialog.get());
    }
    void cleanup()
    {
        ops.reset();
        dialog.reset();
        prompter.reset();
        t.reset();
    }

    // ------------------------------------------------------------ the list

    void searchListsActiveOrdersOfTheAdmission()
    {
        // Dated later than b but inserted earlier. The list must put it first, by ID.
        const qint64 a = order({{"DATEORDERED", QDateTime(QDate(2024, 5, 1), QTime(0, 0))}});
        // Excluded from the list as cancelled; the next order is excluded as belonging to
        // admission 101.
        order({{"CANCELLED", "Y"}});
        order({{"HOSPITALRECNO", 101.0}});
        const qint64 b = order({{"DATEORDERED", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}});
        // A cancelled user, left out of the users list, which holds only the four active users
        // from `init`.
        t->insert("USERADMIN", {{"NAME", "GONE"}, {"CANCELLED", "Y"}});

        QVERIFY(ops->search(1));
        QCOMPARE(q().recordCount(), 2);
        QCOMPARE(q().rowValue(0, "ID").toLongLong(), a); // ID order, not date order
        QCOMPARE(q().rowValue(1, "ID").toLongLong(), b);
        // Four active users: doctor, nurse, clerk and odd.
        QCOMPARE(dm().ds("brw_docordersUsers").recordCount(), 4);
        QVERIFY(prompter->log().isEmpty());
    }

    // ------------------------------------------------------------ add

    void addSetsTypeAndValidationByPhysicianLink_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("validate");
        // Only a user whose PFID names a physician makes a doctor's order left unvalidated. PFID
        // 0, empty or negative gives a phone order, already validated by the user who took it.
        QTest::newRow("physician") << "doctor" << "D" << "N";
        QTest::newRow("PFID 0") << "nurse" << "P" << "Y";
        QTest::newRow("PFID empty") << "clerk" << "P" << "Y";
        QTest::newRow("PFID negative") << "odd" << "P" << "Y";
    }
    void addSetsTypeAndValidationByPhysicianLink()
    {
        QFETCH(QString, user);
        QFETCH(QString, type);
        QFETCH(QString, validate);
        // Maps the row's user name to the id created in `init`.
        const qint64 uid = user == "doctor" ? doctor : user == "nurse" ? nurse : user == "clerk" ? clerk : odd;
        signIn(uid);
        // An order already in the list. It must be current again after the add's reload, and the
        // new ID must be larger.
        const qint64 earlier = order();
        QVERIFY(ops->search(1));

        QStringList physicians;
        QString typeShown, validateShown;
        // Runs while the dialog is showing. It captures what the new record was given before the
        // user typed: type, validation and both dates from the server clock.
        dialog->fill = [&] {
            Dataset &pf = dm().ds("brw_PFList");
            for (int r = 0; r < pf.recordCount(); ++r)
                physicians << pf.rowValue(r, "DRNAME").toString();
            typeShown = q().asString("ORDERTYPE");
            validateShown = q().asString("VALIDATE");
            QCOMPARE(q().asDateTime("DATEORDERED"), kServerNow);
            QCOMPARE(q().asDateTime("ORDERVALIDATEDDATETIME"), kServerNow);
            QVERIFY(q().setValue("DOCTORSORDER", "CBC, URINALYSIS").ok());
            QVERIFY(q().setValue("ORDERREQUESTEDBY", kDrBell).ok());
        };
        QVERIFY(ops->AddOrderExecute());

        QCOMPARE(dialog->captions, QStringList{"New Doctors Order"});
        // Adam appears once despite two links, and physician 9 from the other admission is absent.
        QCOMPARE(physicians, (QStringList{"ADAM, A.", "BELL, B."}));
        QCOMPARE(typeShown, type);
        QCOMPARE(validateShown, validate);
        QVERIFY(prompter->log().isEmpty());

        const qint64 id = t->scalar("SELECT MAX(ID) FROM HIS_DOCTORSORDER").toLongLong();
        QVERIFY(id > earlier);
        QCOMPARE(stored(id, "HOSPITALRECNO").toDouble(), double(kRefid));
        QCOMPARE(stored(id, "DOCTORSORDER").toString(), "CBC, URINALYSIS");
        QCOMPARE(stored(id, "ORDERREQUESTEDBY").toInt(), kDrBell);
        QCOMPARE(stored(id, "ORDERTYPE").toString(), type);
        QCOMPARE(stored(id, "VALIDATE").toString(), validate);
        // The validator is filled only when the order starts out validated, i.e. phone orders;
        // otherwise it stays null.
        QCOMPARE(stored(id, "ORDERVALIDATEBY"), validate == "Y" ? QVariant(uid) : QVariant());
        QCOMPARE(stored(id, "STATUS").toString(), "SAVED");
        QCOMPARE(stored(id, "EXCLUDE").toString(), "N");
        QCOMPARE(stored(id, "CANCELLED").toString(), "N");
        QCOMPARE(stored(id, "CREATEDBY").toLongLong(), uid);
        QCOMPARE(storedTime(id, "CREATEDDATETIME"), kServerNow);
        QCOMPARE(storedTime(id, "DATEORDERED"), kServerNow);
        QCOMPARE(storedTime(id, "ORDERVALIDATEDDATETIME"), kServerNow);
        // An add stamps only the creation columns.
        QVERIFY(stored(id, "UPDATEDBY").isNull());

        // Reloaded, nothing pending, the admission's first order current.
        QCOMPARE(q().recordCount(), 2);
        // After the write the list is reloaded with no cached updates left to apply.
        QVERIFY(!q().hasPendingUpdates());
        QCOMPARE(q().state(), DatasetState::Browse);
        QCOMPARE(q().currentRow(), 0);
        QCOMPARE(q().value("ID").toLongLong(), earlier);
    }

    void addCancelledLeavesNoTrace()
    {
        // With the dialog cancelled, the list must still hold just this order.
        order();
        QVERIFY(ops->search(1));
        dialog->ok = false;
        fillComplete();
        QVERIFY(!ops->AddOrderExecute());
        QCOMPARE(storedCount(), 1);
        QCOMPARE(q().recordCount(), 1);
        QCOMPARE(q().state(), DatasetState::Browse);
        QVERIFY(!q().hasPendingUpdates());
    }

    void addRefusedWhileSaveRuleFails()
    {
        // An answer of "OK" without the order text (Save was never enabled) writes nothing.
        dialog->fill = [this] { QVERIFY(q().setValue("ORDERREQUESTEDBY", kDrBell).ok()); };
        // The dialog answered OK, yet the add returns false: the save rule is checked again after
        // the dialog, and the appended record is discarded rather than left pending.
        QVERIFY(!ops->AddOrderExecute());
        QCOMPARE(storedCount(), 0);
        QVERIFY(!q().hasPendingUpdates());
    }

    // ------------------------------------------------------------ edit

    void editStampsEditorAndValidator_data()
    {
        QTest::addColumn<QString>("validate");
        QTest::newRow("validated order") << "Y";
        QTest::newRow("unvalidated order") << "N";
    }
    void editStampsEditorAndValidator()
    {
        QFETCH(QString, validate);
        order();
        // A validator of 99 on the validated variant and a creator of 42, so the test can see
        // which audit columns an edit replaces and which it keeps.
        const qint64 id = order({{"VALIDATE", validate}, {"ORDERVALIDATEBY", validate == "Y" ? QVariant(99) : QVariant()},
                                 {"CREATEDBY", 42}});
        order();
        QVERIFY(ops->search(1));
        // The middle order is made current, so the test proves the edit targets the current record
        // and restores it after the reload.
        QVERIFY(q().locate("ID", id));
        // Signing in after the search shows that the update stamps use the user current at edit
        // time.
        signIn(nurse);
        dialog->fill = [this] { QVERIFY(q().setValue("DOCTORSORDER", "CBC STAT").ok()); };

        QVERIFY(ops->editOrderExecute());
        QCOMPARE(dialog->captions, QStringList{"Update Doctors Order"});
        QVERIFY(prompter->log().isEmpty());
        QCOMPARE(stored(id, "DOCTORSORDER").toString(), "CBC STAT");
        QCOMPARE(stored(id, "UPDATEDBY").toLongLong(), nurse);
        QCOMPARE(storedTime(id, "UPDATEDATETIME"), kServerNow);
        QCOMPARE(stored(id, "CREATEDBY").toInt(), 42);
        // Editing a validated order moves ORDERVALIDATEBY to the editor; an unvalidated one keeps
        // it null.
        QCOMPARE(stored(id, "ORDERVALIDATEBY"), validate == "Y" ? QVariant(nurse) : QVariant());
        QCOMPARE(storedCount(), 3);
        // The edited order is current again after the reload.
        QCOMPARE(q().value("ID").toLongLong(), id);
        QVERIFY(!q().hasPendingUpdates());
    }

    void editWithoutOrdersOrCancelledChangesNothing()
    {
        QVERIFY(ops->search(1));
        // With an empty list the edit fails before any dialog is shown.
        QVERIFY(!ops->editOrderExecute());
        QVERIFY(dialog->captions.isEmpty());

        const qint64 id = order();
        QVERIFY(ops->search(1));
        dialog->ok = false;
        dialog->fill = [this] { QVERIFY(q().setValue("DOCTORSORDER", "CHANGED").ok()); };
        // The cancelled edit reverts the dataset's value and writes neither the text nor the
        // update stamps.
        QVERIFY(!ops->editOrderExecute());
        QCOMPARE(dialog->captions.size(), 1);
        QCOMPARE(q().state(), DatasetState::Browse);
        QCOMPARE(q().asString("DOCTORSORDER"), "CBC");
        QCOMPARE(stored(id, "DOCTORSORDER").toString(), "CBC");
        QVERIFY(stored(id, "UPDATEDBY").isNull());
    }

    // ------------------------------------------------------------ validation box

    void validateClick_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");       // VALIDATE once the rule ran
        QTest::addColumn<bool>("clockTaken");     // ORDERVALIDATEDDATETIME = server clock
        QTest::addColumn<QString>("message");
        // Only a physician-linked user may tick, and ticking takes the server clock. Anyone may
        // untick, which leaves the validation time as stored.
        QTest::newRow("physician ticks") << "doctor" << "N" << "Y" << true << "";
        QTest::newRow("no physician link ticks")
            << "nurse" << "N" << "N" << false << "Your account is not allowed to validate doctors order.";
        QTest::newRow("empty PFID ticks")
            << "clerk" << "N" << "N" << false << "Your account is not allowed to validate doctors order.";
        QTest::newRow("no physician link unticks") << "nurse" << "Y" << "N" << false << "";
        QTest::newRow("physician unticks") << "doctor" << "Y" << "N" << false << "";
    }
    void validateClick()
    {
        QFETCH(QString, user);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, clockTaken);
        QFETCH(QString, message);
        // There is no "odd" row here, so any other name means the clerk.
        signIn(user == "doctor" ? doctor : user == "nurse" ? nurse : clerk);
        order({{"VALIDATE", before}});
        QVERIFY(ops->search(1));
        // The check box's click is played by flipping VALIDATE in edit state and then calling the
        // handler, which checks the new value.
        QVERIFY(q().edit().ok());
        QVERIFY(q().setValue("VALIDATE", before == "Y" ? "N" : "Y").ok()); // the click
        ops->validateClicked();
        // For users without a physician link, the handler turns a tick back to N and shows the
        // refusal.
        QCOMPARE(q().asString("VALIDATE"), after);
        const QDateTime old(QDate(2024, 1, 2), QTime(8, 0));
        QCOMPARE(q().asDateTime("ORDERVALIDATEDDATETIME"), clockTaken ? kServerNow : old);
        QCOMPARE(prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(prompter->log().first().kind, "information");
    }

    // ------------------------------------------------------------ removal

    void removal_data()
    {
        QTest::addColumn<QVariant>("validate");
        QTest::addColumn<int>("answer");          // 1 Yes, 0 No
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("removed");
        const QString refused = "Cannot delete validated doctors order.";
        const QString ask = "Continue to delete this order?";
        QTest::newRow("validated") << QVariant("Y") << 1 << QStringList{refused} << false;
        // A null VALIDATE is refused like Y: only an explicit N can be removed.
        QTest::newRow("validation empty") << QVariant() << 1 << QStringList{refused} << false;
        QTest::newRow("unvalidated, yes") << QVariant("N") << 1 << QStringList{ask} << true;
        QTest::newRow("unvalidated, no") << QVariant("N") << 0 << QStringList{ask} << false;
    }
    void removal()
    {
        QFETCH(QVariant, validate);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, removed);
        const qint64 keep = order();
        const qint64 id = order({{"VALIDATE", validate}});
        QVERIFY(ops->search(1));
        QVERIFY(q().locate("ID", id));
        // The queued answer to the confirmation question: 1 accepts, 0 declines.
        prompter->answer(answer);

        QCOMPARE(ops->DelOrderExecute(), removed);
        QCOMPARE(prompter->texts(), messages);
        QCOMPARE(storedCount(), 2); // never deleted
        QCOMPARE(stored(id, "CANCELLED").toString(), removed ? "Y" : "N");
        // CANCELLEDBY is the user signed in by `init`, the doctor.
        QCOMPARE(stored(id, "CANCELLEDBY"), removed ? QVariant(doctor) : QVariant());
        QCOMPARE(storedTime(id, "CANCELLEDDATETIME"), removed ? kServerNow : QDateTime());
        // The reloaded list drops the cancelled order, while the other order remains either way.
        QCOMPARE(q().recordCount(), removed ? 1 : 2);
        QVERIFY(q().find({"ID"}, {keep}) >= 0);
    }

    // ------------------------------------------------------------ the Save rule

    void saveRule_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("hint");
        // An order that satisfies the rule once the test adds both dates. `with` copies it and
        // overrides a single field.
        const QVariantMap complete{{"DOCTORSORDER", "CBC"}, {"ORDERREQUESTEDBY", kDrAdam}};
        auto with = [&](const char *f, const QVariant &v) {
            QVariantMap m = complete;
            m[f] = v;
            return m;
        };
        QTest::newRow("complete") << complete << "N" << QStringList() << QString();
        QTest::newRow("blank text")
            << with("DOCTORSORDER", "  \n ") << "N" << QStringList{"DOCTORS ORDER"}
            << "To save, fill in: DOCTORS ORDER.";
        QTest::newRow("no physician") << with("ORDERREQUESTEDBY", QVariant()) << "N" << QStringList{"REQUESTED BY"}
                                      << "To save, fill in: REQUESTED BY.";
        // A physician id of 0 counts as no physician.
        QTest::newRow("physician 0") << with("ORDERREQUESTEDBY", 0) << "N" << QStringList{"REQUESTED BY"}
                                     << "To save, fill in: REQUESTED BY.";
        // The clearing of both dates comes after the test sets them. Missing labels come in a
        // fixed order, joined by ", " and closed with a full stop in the hint.
        QTest::newRow("no dates") << QVariantMap{{"DOCTORSORDER", "X"}, {"ORDERREQUESTEDBY", 1},
                                                 {"DATEORDERED", QVariant()}, {"ORDERVALIDATEDDATETIME", QVariant()}}
                                  << "N" << QStringList{"DATE ORDERED", "VALIDATION DATE"}
                                  << "To save, fill in: DATE ORDERED, VALIDATION DATE.";
        // Posting overrides everything: the single entry "posted" and its own hint, whatever the
        // fields hold.
        QTest::newRow("posted") << complete << "Y" << QStringList{"posted"}
                                << "The clinical summary is posted; its orders can only be viewed.";
    }
    void saveRule()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, posted);
        QFETCH(QStringList, missing);
        QFETCH(QString, hint);
        postSummary(posted);
        QVERIFY(ops->search(1));
        // A new record with both dates set, so only the row's values and the posting flag decide
        // the result.
        QVERIFY(q().append().ok());
        QVERIFY(q().setValue("DATEORDERED", kServerNow).ok());
        QVERIFY(q().setValue("ORDERVALIDATEDDATETIME", kServerNow).ok());
        for (auto it = values.begin(); it != values.end(); ++it)
            QVERIFY(q().setValue(it.key(), it.value()).ok());
        QCOMPARE(ops->posted(), posted == "Y");
        QCOMPARE(ops->missingForSave(), missing);
        // Saving is allowed exactly when nothing is missing.
        QCOMPARE(ops->canSave(), missing.isEmpty());
        QCOMPARE(ops->saveHint(), hint);
    }

    void orderTypes()
    {
        QVERIFY(ops->rebuildOrderTypes().ok());
        QVERIFY(ops->rebuildOrderTypes().ok()); // rebuilt, not added to
        Dataset &types = dm().ds("tb_OrderType");
        // Two rows after two rebuilds: phone order first, then doctor's order.
        QCOMPARE(types.recordCount(), 2);
        QCOMPARE(types.rowValue(0, "TYPE").toString(), "P");
        QCOMPARE(types.rowValue(0, "ORDER").toString(), "PHONE ORDER");
        QCOMPARE(types.rowValue(1, "TYPE").toString(), "D");
        QCOMPARE(types.rowValue(1, "ORDER").toString(), "DOCTOR'S ORDER");
    }

    // ------------------------------------------------------------ failures

    void failingWriteIsReportedAndLeavesTheDatabase_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        // Add fails on INSERT. Edit and remove both fail on UPDATE, because removal only marks the
        // row cancelled.
        QTest::newRow("add") << "add" << "INSERT" << "The doctor's order could not be saved; nothing was written.";
        QTest::newRow("edit") << "edit" << "UPDATE" << "The doctor's order could not be saved; nothing was written.";
        QTest::newRow("remove") << "remove" << "UPDATE"
                                << "The doctor's order could not be removed; it is still in the list.";
    }
    void failingWriteIsReportedAndLeavesTheDatabase()
    {
        QFETCH(QString, action);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        const qint64 id = order();
        // The SQLite trigger aborts the matching write with this text, which the error message
        // must carry.
        QVERIFY(t->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON HIS_DOCTORSORDER "
                                       "BEGIN SELECT RAISE(ABORT, 'refused by the server'); END")
                            .arg(trigger)));
        QVERIFY(ops->search(1));
        // Gives add and edit complete input, so the failure can only come from the write.
        fillComplete(QStringLiteral("CHANGED"));
        bool done = true;
        if (action == "add")
            done = ops->AddOrderExecute();
        else if (action == "edit")
            done = ops->editOrderExecute();
        else
            done = ops->DelOrderExecute();
        QVERIFY(!done);

        // Exactly one error and no information box, whichever action failed.
        QCOMPARE(kinds().filter("error").size(), 1);
        QVERIFY(kinds().filter("information").isEmpty());
        const QString error = prompter->log().last().text;
        // The message begins with the action's own sentence and then includes the database's text.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY2(error.contains("refused by the server"), qPrintable(error));
        // The list shows what the database holds, with nothing left to write later.
        QCOMPARE(storedCount(), 1);
        QCOMPARE(stored(id, "DOCTORSORDER").toString(), "CBC");
        QCOMPARE(stored(id, "CANCELLED").toString(), "N");
        QCOMPARE(q().recordCount(), 1);
        QVERIFY(!q().hasPendingUpdates());
        QCOMPARE(q().state(), DatasetState::Browse);
        QCOMPARE(q().asString("DOCTORSORDER"), "CBC");
    }

    // Without the company row the server clock cannot be read, and both add and edit must stop
    // before writing.
    void unreadableServerClockWritesNothing()
    {
        QVERIFY(t->exec("DELETE FROM SYS_COMPANYLIST"));
        order();
        QVERIFY(ops->search(1));
        fillComplete();
        QVERIFY(!ops->AddOrderExecute());
        QVERIFY(dialog->captions.isEmpty()); // no order started on an unknown date
        // Editing the existing order also fails, again with an error.
        QVERIFY(!ops->editOrderExecute());
        QCOMPARE(kinds(), (QStringList{"error", "error"}));
        QVERIFY(prompter->texts().at(1).contains("server clock"));
        // ID 1 is the only order, inserted above into the fresh table.
        QCOMPARE(stored(1, "DOCTORSORDER").toString(), "CBC");
        QVERIFY(stored(1, "UPDATEDBY").isNull());
        QVERIFY(!q().hasPendingUpdates());
    }

    // ------------------------------------------------------------ widgets

    void dialogFollowsPostingAndTheSaveRule_data()
    {
        QTest::addColumn<QString>("posted");
        QTest::newRow("in work") << "N";
        QTest::newRow("posted") << "Y";
    }
    void dialogFollowsPostingAndTheSaveRule()
    {
        QFETCH(QString, posted);
        // Fields are editable only while the clinical summary is not posted.
        const bool editable = posted != "Y";
        postSummary(posted);
        signIn(nurse);
        QVERIFY(ops->search(1));
        Dataset &pf = dm().ds("brw_PFList");
        // The physician list is opened for the admission by hand, since no add ran to fill it.
        QVERIFY(pf.setSlot("where HOSPITALRECORDID = ?", {kRefid}).ok());
        QVERIFY(pf.open().ok());
        // The dialog is built over the same dataset and `DoctorOrders`, so its widgets show and
        // change `q()`'s current record.
        Tf_DoctorOrder dlg(dm(), *ops, *prompter);
        QCOMPARE(dlg.objectName(), "f_DoctorOrder");
        // A new phone order, already validated, as a user without a physician link would get it.
        QVERIFY(q().append().ok());
        QVERIFY(q().setValue("DATEORDERED", kServerNow).ok());
        QVERIFY(q().setValue("ORDERVALIDATEDDATETIME", kServerNow).ok());
        QVERIFY(q().setValue("ORDERTYPE", "P").ok());
        QVERIFY(q().setValue("VALIDATE", "Y").ok());
        // The order types must exist for the type box to show the text for P.
        QVERIFY(ops->rebuildOrderTypes().ok());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        // These follow posting, while the type box stays disabled in both cases.
        for (QWidget *w : std::initializer_list<QWidget *>{dlg.cxDBLookupComboBox1, dlg.cxDBCheckBox3,
                                                           dlg.cxDBDateEdit1, dlg.cxDBDateEdit2})
            QCOMPARE(w->isEnabled(), editable);
        QVERIFY(!dlg.cxDBLookupComboBox2->isEnabled());
        QCOMPARE(dlg.cxDBLookupComboBox2->currentText(), "PHONE ORDER");
        QCOMPARE(dlg.cxDBMemo1->isReadOnly(), !editable);
        // The memo is flagged while the required order text is empty, and the flag clears once
        // text is typed.
        QVERIFY(dlg.cxDBMemo1->isFlagged());
        QVERIFY(dlg.cxDBCheckBox3->isChecked());
        // Save stays disabled: text and physician are still missing, or the summary is posted.
        QVERIFY(!dlg.cxButton1->isEnabled());
        if (!editable) {
            QCOMPARE(dlg.lblSaveHint->text(), "The clinical summary is posted; its orders can only be viewed.");
            return;
        }
        QCOMPARE(dlg.lblSaveHint->text(), "To save, fill in: DOCTORS ORDER, REQUESTED BY.");

        // Typing: capitals, and a refused character is dropped with the warning.
        dlg.cxDBMemo1->setFocus();
        // Lowercase typing is stored in capitals, and '<' is dropped with the warning.
        QTest::keyClicks(dlg.cxDBMemo1, "cbc <stat");
        QCOMPARE(q().asString("DOCTORSORDER"), "CBC STAT");
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("System cannot allow these special characters! [&&,<,\",']")});
        // A balloon at the editor, not a dialog: the key after the refused one ("s") is kept.
        QCOMPARE(prompter->log().last().kind, QStringLiteral("balloon"));
        QVERIFY(!dlg.cxDBMemo1->isFlagged());
        QVERIFY(!dlg.cxButton1->isEnabled());
        // Setting the index alone does not emit `activated` in Qt, so the signal is emitted as a
        // user's choice would. Index 1 is Bell, after Adam.
        dlg.cxDBLookupComboBox1->setCurrentIndex(1);
        emit dlg.cxDBLookupComboBox1->activated(1);
        QCOMPARE(q().value("ORDERREQUESTEDBY").toInt(), kDrBell);
        // With both fields filled, Save is enabled and the hint is cleared.
        QVERIFY(dlg.cxButton1->isEnabled());
        QVERIFY(dlg.lblSaveHint->text().isEmpty());

        // A user without a physician link may untick, not tick again.
        prompter->clear();
        QTest::mouseClick(dlg.cxDBCheckBox3, Qt::LeftButton);
        QCOMPARE(q().asString("VALIDATE"), "N");
        // The second click tries to tick again and is turned back to N with the refusal.
        QTest::mouseClick(dlg.cxDBCheckBox3, Qt::LeftButton);
        QCOMPARE(q().asString("VALIDATE"), "N");
        QVERIFY(!dlg.cxDBCheckBox3->isChecked());
        QCOMPARE(prompter->texts(), QStringList{"Your account is not allowed to validate doctors order."});
        // Drops the appended record so no insert is left pending in the shared dataset.
        q().cancel();
    }

    void pageAddsThroughTheDialogAndShowsTheList()
    {
        order({{"VALIDATE", "Y"}, {"CREATEDBY", doctor}});
        // A null VALIDATE, requested by Bell and created by the nurse. It must show in the grid as
        // not validated.
        order({{"VALIDATE", QVariant()}, {"ORDERREQUESTEDBY", kDrBell}, {"CREATEDBY", nurse}});
        Dataset &dr = dm().ds("brw_DR");
        // Opened before the page is built. The ordered-by column is expected to show physician
        // names.
        QVERIFY(dr.setSlot("WHERE CANCELLED = 'N'").ok());
        QVERIFY(dr.open().ok());

        OrdersPage page(dm(), *prompter, doctor, "DR ADAM");
        page.setRefid(kRefid);
        page.resize(1000, 500);
        page.show();
        QVERIFY(page.reload());
        // The footer counts the rows in the list.
        QCOMPARE(page.footerText(), "Number of Patients: 2");
        QAbstractItemModel *m = page.model();
        QCOMPARE(m->headerData(OrdersPage::ColOrderedBy, Qt::Horizontal).toString(), "ORDERED BY");
        // Shown month first, from the order's DATEORDERED.
        QCOMPARE(m->index(0, OrdersPage::ColDate).data().toString(), "01/02/2024");
        QCOMPARE(m->index(0, OrdersPage::ColOrderedBy).data().toString(), "ADAM, A.");
        QCOMPARE(m->index(1, OrdersPage::ColOrderedBy).data().toString(), "BELL, B.");
        QCOMPARE(m->index(0, OrdersPage::ColCreatedBy).data().toString(), "DR ADAM");
        QCOMPARE(m->index(1, OrdersPage::ColCreatedBy).data().toString(), "NURSE ZERO");
        const QPixmap tick = m->index(0, OrdersPage::ColValidated).data(Qt::DecorationRole).value<QPixmap>();
        const QPixmap cross = m->index(1, OrdersPage::ColValidated).data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!tick.isNull() && !cross.isNull());
        QVERIFY(tick.toImage() != cross.toImage()); // an empty VALIDATE shows as not validated
        // The ID column exists in the model but is hidden in the grid.
        QVERIFY(page.grid->isColumnHidden(OrdersPage::ColId));

        // The dialog, answered as a user would.
        bool answered = false;
        // Queued with a zero delay, so it runs inside the modal dialog's own event loop, which the
        // button click starts. QTRY_VERIFY waits until the dialog is shown.
        QTimer::singleShot(0, this, [&] {
            Tf_DoctorOrder *dlg = page.dialog();
            QTRY_VERIFY(dlg->isVisible());
            QCOMPARE(dlg->windowTitle(), "New Doctors Order");
            // Stored in capitals, as the check on ID 3 below expects.
            QTest::keyClicks(dlg->cxDBMemo1, "chest x-ray");
            // Index 0 is Adam.
            dlg->cxDBLookupComboBox1->setCurrentIndex(0);
            emit dlg->cxDBLookupComboBox1->activated(0);
            QVERIFY(dlg->cxButton1->isEnabled());
            QTest::mouseClick(dlg->cxButton1, Qt::LeftButton);
            answered = true;
        });
        // The click returns only after the dialog has closed, so `answered` proves the scripted
        // answer ran.
        QTest::mouseClick(page.cxButton3, Qt::LeftButton);
        QVERIFY(answered);
        QCOMPARE(storedCount(), 3);
        // ID 3 follows the two orders inserted above into the fresh table.
        QCOMPARE(t->scalar("SELECT DOCTORSORDER FROM HIS_DOCTORSORDER WHERE ID = 3").toString(), "CHEST X-RAY");
        QCOMPARE(page.footerText(), "Number of Patients: 3");
        QVERIFY(prompter->log().isEmpty());

        // The removal offered on the grid refuses the validated order.
        q().first();
        // The first row is the validated order, so the grid's removal is refused.
        page.actRemoveOrder->trigger();
        QCOMPARE(prompter->texts(), QStringList{"Cannot delete validated doctors order."});
    }

    void pageLocksWhenPosted()
    {
        OrdersPage page(dm(), *prompter, doctor, "DR ADAM");
        page.setRefid(kRefid);
        // Posted after the refid is set and before the page opens its orders, which is when it
        // reads the posting flag and locks.
        postSummary("Y");
        page.UIDRORDERExecute();
        QVERIFY(page.isLocked());
        QVERIFY(!page.cxButton3->isEnabled());
        QVERIFY(!page.actRemoveOrder->isEnabled());
        QVERIFY(page.cxButton4->isEnabled()); // orders stay viewable
        // Unlocking re-enables add and remove.
        page.setLocked(false);
        QVERIFY(page.cxButton3->isEnabled());
        QVERIFY(page.actRemoveOrder->isEnabled());
    }

    void readOnlyPageOnlyShowsOrders()
    {
        order();
        OrdersPage page(dm(), *prompter, doctor, "DR ADAM");
        page.setRefid(kRefid);
        // The page's own `DoctorOrders` gets the scripted dialog, so its edit can be observed.
        page.orders().setDialog(dialog.get());
        QVERIFY(page.reload());
        page.setReadOnly(true);
        page.UIDRORDERExecute(); // not posted: the read-only opening still holds
        QVERIFY(!page.cxButton3->isEnabled());
        QVERIFY(!page.actRemoveOrder->isEnabled());
        // Add and remove refuse quietly: no dialog and no message.
        QVERIFY(!page.orders().AddOrderExecute());
        QVERIFY(!page.orders().DelOrderExecute());
        QVERIFY(dialog->captions.isEmpty());
        QVERIFY(prompter->log().isEmpty());
        // Editing shows the order, and nothing can be saved.
        dialog->fill = [&] {
            QVERIFY(!page.orders().editable());
            QCOMPARE(page.orders().saveHint(), "The record is open read-only; its orders can only be viewed.");
            QVERIFY(q().setValue("DOCTORSORDER", "CHANGED").ok());
        };
        // Edit still opens the dialog for viewing, but returns false and writes nothing, and the
        // dataset's value is reverted.
        QVERIFY(!page.orders().editOrderExecute());
        QCOMPARE(dialog->captions.size(), 1);
        QCOMPARE(stored(1, "DOCTORSORDER").toString(), "CBC");
        QCOMPARE(q().asString("DOCTORSORDER"), "CBC");
        page.setReadOnly(false);
        QVERIFY(page.cxButton3->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TestDoctorOrders)
#include "tst_doctororders.moc"
