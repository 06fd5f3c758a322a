/*
 * Keeps four companion documents of an admission in step with the database and builds the texts
 * copied into them. The companion functions are pure builders: the finding label table and its
 * walk over qry_RFA's ticked columns, the ward-course and blood pressure texts, editor line
 * counts, and the abstract's print rows. CompanionDocuments maps document numbers 2 to 5 to a data
 * set, a table and stamp columns. Each SaveTo… call hands a fill step to store(), which posts the
 * page, checks the stored stamps under the admission's lock, asks the user about concurrent
 * writes, commits, and reloads the record.
 */
#include "companion.h"
#include "stamps.h"

#include "datamodule.h"
#include "datetext.h"
#include "prompter.h"
#include "recordguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTextLayout>
#include <optional>

namespace kiv {

namespace companion {

// Built once and shared. Each section carries the heading used in the physical assessment, the OB
// column that collects its labels, and its findings in order. A ticked finding with an empty label
// still counts, and it adds just ";" to the texts.
const QVector<Section> &findingLabelTable()
{
    // Within a section the findings follow the slots of the examination checklists; the slots
    // without a box (the "Others" text column, findings the form no longer shows) have no label.
    static const QVector<Section> table = {
        {"ABDOMINAL: ", "ABDOMEN",
         {{"ABDEN", "Essentially normal"},
          {"ABDHYPERACTIVE", "Hyperactive bowel sounds"},
          {"ABDLYMPANITIC", "Tympanitic/dull abdomen"},
          {"ABDMASS", "Palpable mass(es)"},
          {"ABDOMINALBLOATING", ""},
          {"ABDOMINALDISTENTION", ""},
          {"ABDOMINALPAIN", ""},
          {"ABDOTHERS", ""},
          {"ABDRIGIDITY", "Abdominal rigidity"},
          {"ABDTENDER", "Abdominal tenderness"},
          {"ABDUTERINE", "Uterine contraction"}}},
        {"CHEST/LUNGS: ", "CHEST",
         {{"CHESTEN", "Essentially normal"},
          {"CHESOTHERS", ""},
          {"CHESTASYM", "Asymmetrical chest expansion"},
          {"CHESTDECREASEDBS", "Decreased breath sounds"},
          {"CHESTINTER", "Intercostal rib retraction"},
          {"CHESTLUMPS", "Lumps over breast(s)"},
          {"CHESTRALES", "Rales/crackles/rhonchi"},
          {"CHESTWHEEZING", "Wheezes"}}},
        {"CVS: ", "CVS",
         {{"CVSEN", "Essentially normal"},
          {"CVSBRAD", ""},
          {"CVSDISPLACED", "Displaced apex beat"},
          {"CVSHEAVES", "Heaves and/or thrills"},
          {"CVSIRREG", "Irregular rhythm"},
          {"CVSMUFFLED", "Muffled heart sounds"},
          {"CVSMURMUR", "Murmur"},
          {"CVSOTHERS", ""},
          {"CVSPERI", "Pericardial bulge"},
          {"CVSTACHY", ""},
          {"CVSTHRILLS", ""}}},
        {"GENERAL SURVEY: ", "GENSURVEY",
         {{"GENAWAKE", "Awake and alert"},
          {"GENALTEREDSENSORIUM", "Altered sensorium"},
          {"GENALTEREDSENSORIUMTXT", ""}}},
        {"GU (IE): ", "GENITOURINARY",
         {{"GUEN", "Essentially normal"},
          {"GUBLOOD", "Blood stained in examining finger"},
          {"GUCERVICAL", "Cervical dilatation"},
          {"GUDISCHARGE", "Presence of abnormal discharge"},
          {"GUOTHERS", ""}}},
        {"HEENT: ", "HEENT",
         {{"HEENTEN", "Essentially normal"},
          {"HEENABNORMALPR", "Abnormal pupillary reaction"},
          {"HEENCERVICALLYMP", "Cervical lympadenopathy"},
          {"HEENCOUGHDRY", ""},
          {"HEENDRYMUCUS", "Dry mucus membrane"},
          {"HEENOTH", ""},
          {"HEENSUNKENFON", "Sunken fontanelle"},
          {"HEENTICTERIC", "Icteric sclerae"},
          {"HEENTPALE", "Pale conjunctivae"},
          {"HEENTSUNKENEB", "Sunken eyeballs"}}},
        {"NEURO-EXAM: ", "NEURO",
         {{"NEUROEN", "Essentially normal"},
          {"NEUROGAIT", "Abdominal gait"},
          {"NEUROOTHERS", ""},
          {"NEUROPOORCOORDINATION", "Poor coordination"},
          {"NEUROPOORMEMORY", "Poor altered memory"},
          {"NEUROPOORMUSCLE", "Poor muscle tone/strength"},
          {"NEUROPOSITION", "Abnormal position sense"},
          {"NEUROREFLEXES", "Abnormal reflex(es)"},
          {"NEUROSENSATION", "Abnormal/decreased sensation"}}},
        {"SKIN: ", "SKIN",
         {{"SKINEN", "Essentially normal"},
          {"SKINCLUBBING", "Clubbing"},
          {"SKINCOLD", "Cold clammy"},
          {"SKINCYANOSIS", "Cyanosis/mottled skin"},
          {"SKINEDEMA", "Edema/swelling"},
          {"SKINMUSCLES", "Decreased mobility"},
          {"SKINOTHERS", ""},
          {"SKINPALE", "Pale nailbeds"},
          {"SKINPETECHIAE", "Rashes/Petechiae"},
          {"SKINPOOR", "Poor skin turgor"},
          {"SKINSWELLING", ""},
          {"SKINWEAK", "Weak pulses"}}},
    };
    return table;
}

// Calls visit for each finding whose column exists in qry_RFA and holds exactly "Y" (untrimmed),
// section by section in table order. first is true only for the first ticked finding of each
// section. With no current row nothing is visited, and a column missing from the data set is
// skipped rather than treated as an error.
void walkFindings(const Dataset &rfa, const std::function<void(const Section &, const Finding &, bool)> &visit)
{
    const bool onRow = rfa.isOpen() && rfa.currentRow() >= 0;
    for (const Section &s : findingLabelTable()) {
        bool first = true;
        for (const Finding &f : s.findings) {
            const QString column = QLatin1String(f.column);
            if (!onRow || rfa.fieldIndex(column) < 0 || rfa.asString(column) != QLatin1String("Y"))
                continue;
            visit(s, f, first);
            first = false;
        }
    }
}

// Every OB column gets a key even when nothing in its section is ticked, so the caller writes an
// empty text and clears that column. Ticked labels are joined, each followed by ";", for example
// "Rales/crackles/rhonchi;Wheezes;" for CHEST.
QHash<QString, QString> obFindingTexts(const Dataset &rfa)
{
    QHash<QString, QString> out;
    for (const Section &s : findingLabelTable())
        out.insert(QLatin1String(s.obColumn), QString());
    walkFindings(rfa, [&](const Section &s, const Finding &f, bool) {
        out[QLatin1String(s.obColumn)] += QLatin1String(f.label) + QLatin1Char(';');
    });
    return out;
}

// Each section with a ticked finding becomes one line, its heading followed by its labels, and
// every line ends in CR LF, for example "CVS: Murmur;" then CR LF. Sections with nothing ticked
// are left out, and nothing ticked at all gives an empty string.
QString physicalAssessmentText(const Dataset &rfa)
{
    QString out;
    // Serves only as a flag that a line has been started. It decides whether a break goes before
    // the next heading and after the last line.
    const Section *open = nullptr;
    walkFindings(rfa, [&](const Section &s, const Finding &f, bool first) {
        if (first) {
            if (open)
                out += QStringLiteral("\r\n");
            out += QLatin1String(s.heading);
            open = &s;
        }
        out += QLatin1String(f.label) + QLatin1Char(';');
    });
    if (open)
        out += QStringLiteral("\r\n");
    return out;
}

// Two lines per order: the date in display format followed by " - ", then the order text, each
// ended by CR LF. An empty list gives an empty string.
QString courseInTheWardText(const QList<Order> &orders)
{
    QString out;
    for (const Order &o : orders)
        out += o.ordered.toString(QLatin1String(kDisplayDateFormat)) + QStringLiteral(" - ") + QStringLiteral("\r\n") + o.text
               + QStringLiteral("\r\n");
    return out;
}

// Returns empty only when both parts are blank. If one side is blank the slash is still written,
// so "120" and "" give "120/".
QString bloodPressureText(const QString &systolic, const QString &diastolic)
{
    const QString s = systolic.trimmed(), d = diastolic.trimmed();
    if (s.isEmpty() && d.isEmpty())
        return {};
    return s + QLatin1Char('/') + d;
}

// Lays out each paragraph with QTextLayout at the given width and counts the lines it produces; an
// empty paragraph still counts as one. "a", CR LF, CR LF, "b" counts 3 lines. "a" with a trailing
// LF counts 1, and an empty text also counts 1.
int displayedLineCount(const QString &text, const QFont &font, int width)
{
    // As a plain-text editor shows it: every paragraph (CR LF, LF or CR ends one) at least one
    // line, long ones wrapped at word boundaries (or anywhere, for words wider than the editor).
    QString plain = text;
    // CR LF is replaced first, so the pair becomes a single break rather than two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1); // the editor shows no line after the last break
    int lines = 0;
    for (const QString &paragraph : plain.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        // createLine returns an invalid line once the text is used up. Each line gets its width
        // before the next one is created, and that width is what makes the text wrap.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++n;
        }
        layout.endLayout();
        lines += qMax(1, n);
    }
    return lines;
}

// The seven rows of the printed abstract, in print order, each pairing a title with the qry_MedAbs
// column that fills it.
const QVector<AbstractRow> &abstractRows()
{
    static const QVector<AbstractRow> rows = {
        {"1. BRIEF HISTORY", "BRIEFHISTORY"},
        {"2. PHYSICAL ASSESSMENT", "PHYSICALASSESSMENT"},
        {"3. IMPRESSION", "IMPRESSION"},
        {"4. MEDICATION", "MEDICATION"},
        {"5. PROCEDURES", "PATPROCEDURE"},
        {"6. FINAL DIAGNOSIS", "FINALDIAGNOSIS"},
        {"7. RECOMMENDATION", "RECOMMENDATION"},
    };
    return rows;
}

} // namespace companion

// ---------------------------------------------------------------- the store steps

namespace {

// A set already in edit or insert state is left as it is, so entries being typed are kept. An
// empty set gets a new row. Otherwise the current row, or the first row when none is current, is
// put into edit.
Result editOrAppend(Dataset &ds)
{
    if (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert)
        return Result::success();
    if (ds.isEmpty())
        return ds.append();
    if (ds.currentRow() < 0)
        ds.first();
    return ds.edit();
}

// A closed set or a set with no current row gives an empty string instead of reading a field.
QString text(const Dataset &ds, const char *field)
{
    return ds.isOpen() && ds.currentRow() >= 0 ? ds.asString(QLatin1String(field)) : QString();
}

// A column that follows the admission's record at every store: set only when its text differs, so
// that a store with nothing new writes nothing (an empty value and no value are the same text).
Result follow(Dataset &ds, const QString &field, const QString &value)
{
    if (ds.asString(field) == value)
        return Result::success();
    return ds.setValue(field, value);
}

} // namespace

// One entry of the document table: the number callers use, the data set holding the page, the
// stored table, the title used in messages, and the creator and updater stamp columns. These
// columns are named differently for document 4.
struct CompanionDocuments::Doc {
    int number;
    const char *dataset;
    const char *table;
    const char *title;
    const char *creator;
    const char *updater;
};

// A linear search of the fixed table; an unknown number gives nullptr. datasetOf and titleOf turn
// that into empty strings, and SaveForms and reopenRecord into a no-op. The SaveTo… calls
// dereference doc(2) to doc(5) directly.
const CompanionDocuments::Doc *CompanionDocuments::doc(int document)
{
    static const Doc docs[] = {
        {2, "qry_DisSum", "HIS_PHICDISCHARGESUMMARY", "discharge summary", "CREATEDBYID", "UPDATEDBYID"},
        {3, "qry_MedAbs", "HIS_PHICMEDABSTRACT", "medical abstract", "CREATEDBYID", "UPDATEDBYID"},
        {4, "qry_PCR", "HIS_PHICPCR", "patient's clinical record", "CREATEDBY", "UPDATEDBY"},
        {5, "qry_OB", "HIS_PHICOB", "OB history and physical examination", "CREATEDBYID", "UPDATEDBYID"},
    };
    for (const Doc &d : docs)
        if (d.number == document)
            return &d;
    return nullptr;
}

CompanionDocuments::CompanionDocuments(DataModule &dm, Prompter &prompter) : m_dm(dm), m_prompter(prompter)
{
}

QString CompanionDocuments::datasetOf(int document)
{
    const Doc *d = doc(document);
    return d ? QLatin1String(d->dataset) : QString();
}

QString CompanionDocuments::titleOf(int document)
{
    const Doc *d = doc(document);
    return d ? QLatin1String(d->title) : QString();
}

QString CompanionDocuments::notOpenText(const QString &title)
{
    return QStringLiteral("The %1 cannot be stored: no admission's record is open. Open the admission again "
                          "from the patient list.")
        .arg(title);
}

QString CompanionDocuments::failedText(const QString &title, const QString &detail)
{
    return QStringLiteral("The %1 was not stored.\n\n%2\n\nYour entries are still on the page.").arg(title, detail);
}

// store() reads the answer as 1 to reload, 0 to store over the other write, and anything else to
// cancel. An unknown writer shows as "another user".
QString CompanionDocuments::changedElsewhereText(const QString &title, const QString &who, const QDateTime &when)
{
    return QStringLiteral("The %1 of this admission was changed by %2 on %3 since you opened it.\n\n"
                          "Yes: reload it as it is stored now (your entries on its page are dropped).\n"
                          "No: store your entries over it.\n"
                          "Cancel: do not store now (your entries stay on the page).")
        .arg(title, who.isEmpty() ? QStringLiteral("another user") : who,
             displayDateTime(when));
}

// Offers only two choices. Storing over the other record is not offered, so this admission never
// gets a second record.
QString CompanionDocuments::createdElsewhereText(const QString &title, const QString &who, const QDateTime &when)
{
    return QStringLiteral("The %1 of this admission was stored by %2 on %3 from another workstation since you "
                          "opened it.\n\n"
                          "Yes: show it as it is stored now (your entries on its page are dropped).\n"
                          "No: do not store now (your entries stay on the page).")
        .arg(title, who.isEmpty() ? QStringLiteral("another user") : who,
             displayDateTime(when));
}

QString CompanionDocuments::impressionTip()
{
    return QStringLiteral("Filled from the admission's admitting diagnosis each time the medical abstract is "
                          "stored; change the diagnosis on the admission.");
}

QString CompanionDocuments::finalDiagnosisTip()
{
    return QStringLiteral("Filled from the admission's principal diagnosis each time the medical abstract is "
                          "stored; change the diagnosis on the admission.");
}

// Looks up a writer's name for the messages. A null id, a failed query or an unknown user gives an
// empty string, which the messages show as "another user".
QString CompanionDocuments::userName(const QVariant &id)
{
    if (id.isNull())
        return {};
    QSqlQuery q(m_dm.db().handle());
    q.prepare(QStringLiteral("SELECT NAME FROM USERADMIN WHERE ID = ?"));
    q.addBindValue(id.toLongLong());
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString().trimmed();
}

// Re-reads the admission's record, then puts it straight back into edit (or appends a row when
// there is none), so the page stays editable after every reload.
Result CompanionDocuments::reopen(Dataset &ds)
{
    Result r = reopenWith(ds, QStringLiteral("WHERE HOSPRECID = ?"), {m_refid});
    if (r)
        r = editOrAppend(ds);
    return r;
}

// One RecordGuard per document number, created on first use and kept in m_guards, so its
// remembered stamps last from one call to the next. An existing entry is found and never replaced.
RecordGuard &CompanionDocuments::guard(const Doc &d)
{
    auto it = m_guards.find(d.number);
    if (it == m_guards.end())
        it = m_guards.emplace(d.number, RecordGuard(RecordTable{QLatin1String(d.table), QLatin1String(d.creator),
                                                                 QLatin1String(d.updater)}))
                 .first;
    return it->second;
}

// The shared save path for all four documents. fill runs on the row before it is posted.
// onlyIfStored restricts the call to records that already have an ID. The result is true when
// nothing needed storing or the store succeeded. It is false after any message shown to the user,
// and also after a reload or cancel chosen in a question.
bool CompanionDocuments::store(const Doc &d, const std::function<Result(Dataset &)> &fill, bool onlyIfStored)
{
    const QString title = QLatin1String(d.title);
    Dataset &ds = m_dm.ds(QLatin1String(d.dataset));
    // The admission id is refreshed at every store, so a change of admission since the last call
    // is picked up.
    if (currentAdmission)
        m_refid = currentAdmission();
    // A closed page or no admission is silent for an automatic store but shown as an error for an
    // explicit one.
    if (!ds.isOpen() || m_refid <= 0) {
        if (onlyIfStored)
            return true; // leaving a page with nothing open: nothing to store
        m_prompter.error(notOpenText(title));
        return false;
    }
    // A row without an ID has never been written, and an automatic store does not create it.
    if (onlyIfStored && (ds.currentRow() < 0 || ds.value(QStringLiteral("ID")).isNull()))
        return true; // never stored: left alone

    // The clock first: a connection the server dropped while the window stood idle is made again
    // here, before the copy below reads anything.
    QDateTime now;
    Result r = storeClock(m_dm, &now);
    if (!r) {
        m_prompter.error(storeFailureText(r, failedText(title, r.message())));
        return false;
    }
    RecordGuard &stamps = guard(d);
    // Any failure here is only checked after fill and post are skipped, so it reaches the common
    // error path below.
    r = editOrAppend(ds);
    // The stamps as read, before this store writes new ones into the row.
    stamps.remember(ds);
    if (r && fill)
        r = fill(ds);
    if (r)
        r = ds.post(); // text longer than its column is refused here, naming the field
    // On a failed fill or post the row goes back into edit, so the entries stay on the page and
    // remain editable.
    if (!r) {
        (void)ds.edit();
        m_prompter.error(storeFailureText(r, failedText(title, r.message())));
        return false;
    }
    // The discharge summary's page also holds the chief complaint (the hospital record's).
    Dataset *hospRec = d.number == 2 ? &m_dm.ds(QStringLiteral("qry_HospRec")) : nullptr;
    // A closed hospital record is simply left out of the store.
    if (hospRec && !hospRec->isOpen())
        hospRec = nullptr;
    // Taken before hospRec is posted, so its edit state can be restored at every exit below.
    const bool hospRecEditing = hospRec && hospRec->state() == DatasetState::Edit;
    if (hospRec) {
        r = hospRec->post();
        if (!r) {
            (void)ds.edit();
            (void)hospRec->edit();
            m_prompter.error(failedText(title, r.message()));
            return false;
        }
    }
    // Used on every path that returns without a reload, so both pages stay editable with their
    // entries.
    auto backToEditing = [&] {
        (void)editOrAppend(ds); // the entries stay, editable
        if (hospRecEditing)
            (void)hospRec->edit();
    };

    // A stored record that holds no change: nothing is written (not even its stamps).
    const bool isNew = ds.value(QStringLiteral("ID")).isNull();
    if (!isNew && !ds.hasPendingUpdates() && !(hospRec && hospRec->hasPendingUpdates())) {
        backToEditing();
        return true;
    }

    // Runs again only when the user chose to store over another writer's change. Each new round
    // checks against the stamps just accepted.
    for (bool first = true;; first = false) {
        if (!first)
            r = storeClock(m_dm, &now); // after a question: the time of this write
        RecordGuard::Check check = RecordGuard::Unchanged;
        StoredRecord stored;
        {
            // The transaction lives only inside this block. No question is ever asked while it is
            // open.
            std::optional<Transaction> tx;
            if (r) {
                tx.emplace(m_dm.db());
                r = tx->status();
            }
            // Under the admission's lock: the record as stored now against the stamps read here.
            if (r)
                r = stamps.lockAndCheck(m_dm.db(), m_refid, &check, &stored);
            if (r && check == RecordGuard::Unchanged) {
                // Stamps and the admission. A record without a key has never been stored.
                const QVariant user = userId ? QVariant(userId()) : QVariant();
                r = ds.edit();
                auto set = [&](const QString &field, const QVariant &value) {
                    if (r)
                        r = ds.setValue(field, value);
                };
                // A new record gets its creator and creation time, and a stored one its updater
                // and update time. The other pair is not touched.
                if (isNew) {
                    set(QLatin1String(d.creator), user);
                    set(QStringLiteral("CREATEDDATETIME"), now);
                } else {
                    set(QLatin1String(d.updater), user);
                    set(QStringLiteral("UPDATEDDATETIME"), now);
                }
                set(QStringLiteral("HOSPRECID"), d.number == 4 ? QVariant(double(m_refid)) : QVariant(m_refid));
                if (r)
                    r = ds.applyUpdates();
                // One transaction: the record and, for the discharge summary, the chief complaint.
                if (r && hospRec && hospRec->hasPendingUpdates())
                    r = hospRec->applyUpdates();
                if (r)
                    r = tx->commit();
            }
        } // a transaction not committed is rolled back here, before any question
        // Any failure in the clock, the transaction, the check or the writes leaves both pages
        // editable and reports the error.
        if (!r) {
            backToEditing();
            m_prompter.error(storeFailureText(r, failedText(title, r.message())));
            return false;
        }
        // Unchanged means the write and the commit above have happened, so the loop ends and the
        // record is reloaded below.
        if (check == RecordGuard::Unchanged)
            break;
        // The stored record was deleted since it was read, so nothing is written.
        if (check == RecordGuard::Missing) {
            backToEditing();
            m_prompter.error(failedText(title, QStringLiteral("The record is no longer in the database.")));
            return false;
        }
        // Yes reloads the record stored elsewhere and drops the typed entries. No keeps the
        // entries on the page. Either way false is returned, since this store wrote nothing.
        if (check == RecordGuard::CreatedMeanwhile) {
            // Someone stored this admission's record since it was read here: never a second one.
            if (m_prompter.confirm(createdElsewhereText(title, userName(stored.userId), stored.when))) {
                const Result back = reopen(ds);
                if (!back)
                    m_prompter.error(failedText(title, back.message()));
                else if (hospRecEditing)
                    (void)hospRec->edit();
                return false;
            }
            backToEditing();
            return false;
        }
        // Yes reloads the record, No stores over it in the next round, and Cancel keeps the
        // entries without writing.
        const int answer = m_prompter.confirmCancel(changedElsewhereText(title, userName(stored.userId), stored.when));
        if (answer == 1) {
            const Result back = reopen(ds);
            if (!back)
                m_prompter.error(failedText(title, back.message()));
            else if (hospRecEditing)
                (void)hospRec->edit();
            return false;
        }
        if (answer != 0) {
            backToEditing();
            return false;
        }
        // Over the record as it was just shown; asked again should it change once more.
        stamps.accept(stored);
    }
    // hospRec goes back into edit first, matching its state before the store.
    if (hospRecEditing)
        (void)hospRec->edit();
    // The stored row is read back, so the page shows the database's ID and stamps. A failure here
    // is reported as stored but unreadable.
    r = reopen(ds);
    if (!r) {
        m_prompter.error(QStringLiteral("The %1 was stored, but it could not be read back.\n\n%2").arg(title, r.message()));
        return false;
    }
    // The remembered stamps are dropped only after a complete store.
    stamps.forget();
    return true;
}

// With copy false the page is stored as typed. With copy true, COURSEINTHEWARD is rebuilt from the
// admission's orders and BRIEFCLINICALHISTORY from qry_RFA before the post.
bool CompanionDocuments::SaveToDS(bool copy)
{
    return store(*doc(2), [&](Dataset &ds) -> Result {
        if (!copy)
            return Result::success();
        // Every order of the admission that is not cancelled, validated or not, in order of entry.
        QSqlQuery q(m_dm.db().handle());
        q.prepare(QStringLiteral("SELECT DATEORDERED, DOCTORSORDER FROM HIS_DOCTORSORDER "
                                 "WHERE CANCELLED = 'N' AND HOSPITALRECNO = ? ORDER BY ID"));
        q.addBindValue(m_refid);
        // A failed query makes the fill step fail, so store() posts nothing and shows this
        // message.
        if (!q.exec())
            return m_dm.db().failure(q.lastError(), QStringLiteral("The doctor's orders could not be read: "));
        QList<companion::Order> orders;
        // Each order date passes through stampDateTime before courseInTheWardText formats it.
        while (q.next())
            orders.append({stampDateTime(q.value(0)), q.value(1).toString()});
        const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
        Result r = ds.setValue(QStringLiteral("COURSEINTHEWARD"), companion::courseInTheWardText(orders));
        if (r)
            r = ds.setValue(QStringLiteral("BRIEFCLINICALHISTORY"), text(rfa, "HISTORYOFPRESENTILLNESS"));
        return r;
    });
}

// Each OB column gets its section's ticked labels, followed by that section's "Others" text;
// GENSURVEY and NEURO get no such text. It also copies the obstetric counts, vitals, LMP and blood
// pressure.
bool CompanionDocuments::SaveToOB(bool copy)
{
    return store(*doc(5), [&](Dataset &ds) -> Result {
        if (!copy)
            return Result::success();
        const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
        QHash<QString, QString> texts = companion::obFindingTexts(rfa);
        const std::pair<const char *, const char *> others[] = {
            {"ABDOMEN", "ABDOTHERS"}, {"CHEST", "CHESOTHERS"},        {"CVS", "CVSOTHERS"},
            {"GENITOURINARY", "GUOTHERS"}, {"HEENT", "HEENOTH"}, {"SKIN", "SKINOTHERS"},
        };
        for (const auto &o : others)
            texts[QLatin1String(o.first)] += text(rfa, o.second);
        Result r = Result::success();
        auto set = [&](const QString &field, const QVariant &value) {
            if (r)
                r = ds.setValue(field, value);
        };
        // Every key is written, empty ones included, so findings no longer ticked are cleared from
        // the page.
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            set(it.key(), it.value());
        // LMP is copied only when it converts to a valid date-time; otherwise the page's LMP keeps
        // its value.
        const QVariant lmp = rfa.isOpen() && rfa.currentRow() >= 0 ? rfa.value(QStringLiteral("LMP")) : QVariant();
        if (!lmp.isNull() && stampDateTime(lmp).isValid())
            set(QStringLiteral("LMP"), stampDateTime(lmp).toString(QLatin1String(kDisplayDateFormat)));
        const std::pair<const char *, const char *> copies[] = {
            {"GRAVIDA", "GRAVIDITY"}, {"PARAGRAVIDA", "PARITY"}, {"FULLTERM", "FULLTERM"},
            {"PREMATURE", "PREMATURE"}, {"ABORTION", "ABORTION"}, {"LIVING", "LIVING"},
            {"HISTORYOFPRESENTILLNESS", "HISTORYOFPRESENTILLNESS"}, {"HR", "VITALHR"},
            {"RR", "VITALRR"}, {"TEMP", "VITALTEMP"},
        };
        for (const auto &c : copies)
            set(QLatin1String(c.first), text(rfa, c.second));
        set(QStringLiteral("BP"), companion::bloodPressureText(text(rfa, "SYSTOLIC"), text(rfa, "DIALOTIC")));
        return r;
    });
}

// The diagnoses are brought in through fillOnChoice at every store, with or without copy. Copy
// adds the assessment, the history, and a medication list with one "generic dosage" line per
// tb_Drugs row, each ended by CR LF.
bool CompanionDocuments::SaveToMedAbstract(bool copy)
{
    return store(*doc(3), [&](Dataset &ds) -> Result {
        Result r = Result::success();
        auto set = [&](const QString &field, const QVariant &value) {
            if (r)
                r = ds.setValue(field, value);
        };
        if (copy) {
            const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
            set(QStringLiteral("PHYSICALASSESSMENT"), companion::physicalAssessmentText(rfa));
            set(QStringLiteral("BRIEFHISTORY"), text(rfa, "HISTORYOFPRESENTILLNESS"));
            Dataset &drugs = m_dm.ds(QStringLiteral("tb_Drugs"));
            if (drugs.isOpen() && !drugs.isEmpty()) {
                QString medication;
                for (int row = 0; row < drugs.recordCount(); ++row)
                    medication += drugs.rowValue(row, QStringLiteral("GENERICDESCRIPTION")).toString() + QLatin1Char(' ')
                                  + drugs.rowValue(row, QStringLiteral("DOSAGEDESC")).toString() + QStringLiteral("\r\n");
                set(QStringLiteral("MEDICATION"), medication);
                // tb_Drugs is left on its first row after being read by row index.
                drugs.first();
            }
        }
        if (r)
            r = companion::fillOnChoice(m_dm, 3, m_refid);
        return r;
    });
}

// CHIEFCOMP follows the hospital record at every store. Copy also brings past history,
// neurological notes, vitals, saturation and blood pressure from qry_RFA.
bool CompanionDocuments::SaveToPCR(bool copy)
{
    return store(*doc(4), [&](Dataset &ds) -> Result {
        Result r = Result::success();
        auto set = [&](const QString &field, const QVariant &value) {
            if (r)
                r = ds.setValue(field, value);
        };
        if (copy) {
            const Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
            set(QStringLiteral("PASTMEDHISTORY"), text(rfa, "PERTINENTMEDHISTORY"));
            set(QStringLiteral("NEUROEXAM"), text(rfa, "NEUROOTHERS"));
            set(QStringLiteral("BP"), companion::bloodPressureText(text(rfa, "SYSTOLIC"), text(rfa, "DIALOTIC")));
            set(QStringLiteral("HR"), text(rfa, "VITALHR"));
            set(QStringLiteral("RR"), text(rfa, "VITALRR"));
            set(QStringLiteral("TEMP"), text(rfa, "VITALTEMP"));
            set(QStringLiteral("AUTOSATURATION"), text(rfa, "AUTOSATURATION"));
            set(QStringLiteral("NOI"), text(rfa, "HISTORYOFPRESENTILLNESS"));
        }
        if (r)
            r = companion::fillOnChoice(m_dm, 4, m_refid);
        return r;
    });
}

// Document 4 follows the chief complaint, document 3 follows both diagnoses, and any other number
// does nothing. follow() writes only changed text, so when nothing changed no update is pending
// and store() writes nothing.
Result companion::fillOnChoice(DataModule &dm, int document, qint64 refid)
{
    Dataset &ds = dm.ds(CompanionDocuments::datasetOf(document));
    if (document == 4)
        return follow(ds, QStringLiteral("CHIEFCOMP"), text(dm.ds(QStringLiteral("qry_HospRec")), "CHIEFCOMPLAINT"));
    if (document != 3)
        return Result::success();
    // The abstract follows the admission's diagnoses, whatever its page holds: from the
    // admission's row of the patient list, else from the patient header.
    for (const char *name : {"brw_IpdList", "brw_Patient"}) {
        const Dataset &src = dm.ds(QLatin1String(name));
        const int row = src.isOpen() ? src.find({QStringLiteral("ID")}, {refid}) : -1;
        if (row < 0)
            continue;
        Result r = follow(ds, QStringLiteral("IMPRESSION"), src.rowValue(row, QStringLiteral("ADMITINGDIAGNOSIS")).toString());
        if (r)
            r = follow(ds, QStringLiteral("FINALDIAGNOSIS"), src.rowValue(row, QStringLiteral("PRINCIPALDIAGNOSIS")).toString());
        return r;
    }
    return Result::success();
}

// The automatic store used when a page is left. An unknown number, or a record never stored,
// returns true without any change. No fill step runs, so not even the diagnoses or chief complaint
// are brought in.
bool CompanionDocuments::SaveForms(int document)
{
    const Doc *d = doc(document);
    if (!d)
        return true;
    return store(*d, nullptr, true);
}

// An explicit store without copying; numbers outside 2 to 5 succeed without doing anything.
bool CompanionDocuments::storeDocument(int document)
{
    switch (document) {
    case 2: return SaveToDS(false);
    case 3: return SaveToMedAbstract(false);
    case 4: return SaveToPCR(false);
    case 5: return SaveToOB(false);
    }
    return true;
}

// Reloads a stored record only when it holds no unapplied changes, so entries not yet written are
// never dropped. An unknown document, a closed set or a row never stored returns success without
// any change.
Result CompanionDocuments::reopenRecord(int document)
{
    const Doc *d = doc(document);
    if (!d)
        return Result::success();
    if (currentAdmission)
        m_refid = currentAdmission();
    Dataset &ds = m_dm.ds(QLatin1String(d->dataset));
    if (!ds.isOpen() || ds.currentRow() < 0 || ds.value(QStringLiteral("ID")).isNull() || ds.hasPendingUpdates())
        return Result::success();
    return reopen(ds);
}

Result CompanionDocuments::MedAbs()
{
    return companion::fillAbstractRows(m_dm);
}

// Rebuilds tb_MedAbs as seven title and content rows in abstractRows() order. The contents come
// from qry_MedAbs's current row and are empty when it has none. The first failure skips the
// remaining steps and is returned.
Result companion::fillAbstractRows(DataModule &dm)
{
    const Dataset &abs = dm.ds(QStringLiteral("qry_MedAbs"));
    Dataset &rows = dm.ds(QStringLiteral("tb_MedAbs"));
    rows.close();
    Result r = rows.open();
    ControlsOff quiet(rows);
    for (const AbstractRow &row : abstractRows()) {
        if (r)
            r = rows.append();
        if (r)
            r = rows.setValue(QStringLiteral("TITLE"), QLatin1String(row.title));
        if (r)
            r = rows.setValue(QStringLiteral("CONTENT"), text(abs, row.column));
        if (r)
            r = rows.post();
    }
    // The table is rewound only when every row went in.
    if (r)
        rows.first();
    return r;
}

} // namespace kiv
