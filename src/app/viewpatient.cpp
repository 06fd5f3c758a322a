#include "viewpatient.h"

#include "datamodule.h"
#include "frfa.h"
#include "prompter.h"
#include "session.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

namespace kiv {

namespace {

// The admission's datasets, opened in this order. `byId` clauses take the hospital record ID as
// their one bound value; brw_DrugCode has no filter line and is simply reopened.
struct Load {
    const char *dataset;
    const char *clause;
    bool byId;
};
constexpr Load loads[] = {
    {"qry_User", "WHERE CANCELLED = 'N'", false},
    {"brw_DR", "WHERE CANCELLED = 'N'", false},
    {"brw_KIV", "WHERE PFID > 0 AND CANCELLED = 'N'", false},
    {"brw_RFA", "WHERE HOSP.ID = ?", true},
    {"brw_Patient", "WHERE D.ID = ?", true},
    {"qry_RoomRec", "WHERE HIS_ROOMRECORD.HOSPITALRECORDID = ?", true},
    {"brw_DocOrder", "where CANCELLED = 'N' and HOSPITALRECNO = ?", true},
    {"brw_Frequency", "WHERE CANCELLED = 'N' AND (NAME IS NOT NULL AND  NAME <> '')", false},
    {"brw_Route", "WHERE CANCELLED = 'N' AND (NAME IS NOT NULL AND  NAME <> '')", false},
    {"brw_DrugCode", nullptr, false},
    {"qry_HospRec", "WHERE H.ID = ? AND H.CANCELLED = 'N'", true},
};

// The companion documents of the clinical summary, one row each per admission.
const char *const companions[] = {"qry_DisSum", "qry_OB", "qry_MedAbs", "qry_PCR", "qry_CF3"};

// What a later save could write: closing drops every pending row and edit.
const char *const editables[] = {"qry_HospRec", "qry_RFA",   "qry_DisSum", "qry_OB",
                                 "qry_MedAbs",  "qry_PCR",   "qry_CF3",    "qry_RecordHolder"};

// Edit mode on the first row; on a query that returned no row, a new row instead.
Result editOrAppend(Dataset &ds)
{
    if (ds.isEmpty())
        return ds.append();
    ds.first();
    return ds.edit();
}

} // namespace

ViewPatient::ViewPatient(DataModule &dm, Session &session, Prompter &prompter, ProgressReporter *progress)
    : m_dm(dm), m_session(session), m_prompter(prompter), m_progress(progress)
{
}

QString ViewPatient::failureText(const QString &detail)
{
    return QStringLiteral("The patient record could not be opened.\n\n") + detail;
}

OpenedAdmission ViewPatient::open(qint64 hospitalRecordId)
{
    OpenedAdmission out;
    out.hospitalRecordId = hospitalRecordId;
    const Result r = loadAdmission(hospitalRecordId, out);
    if (!r) {
        abandon();
        OpenedAdmission failed;
        failed.hospitalRecordId = hospitalRecordId;
        m_prompter.error(failureText(r.message()));
        return failed;
    }
    out.ok = true;
    return out;
}

Result ViewPatient::loadAdmission(qint64 id, OpenedAdmission &out)
{
    // Who else holds the admission's unposted clinical summary, before anything is loaded.
    Result r = findRecordHolder(id);
    if (!r)
        return r;

    for (const Load &l : loads) {
        Dataset &ds = m_dm.ds(QLatin1String(l.dataset));
        if (!l.clause)
            r = ds.reopen();
        else
            r = reopenWith(ds, QLatin1String(l.clause), l.byId ? QVariantList{id} : QVariantList{});
        if (!r)
            return r;
    }
    Dataset &hospRec = m_dm.ds(QStringLiteral("qry_HospRec"));
    if (hospRec.isEmpty()) // cancelled, or gone since the list was read
        return Result::failure(QStringLiteral("The hospital record %1 was not found or is cancelled.").arg(id));
    r = hospRec.edit();
    if (!r)
        return r;

    r = openSummary(id, out);
    if (!r)
        return r;

    // The held row of the summary being opened, if another user holds it.
    Dataset &holders = m_dm.ds(QStringLiteral("qry_RecordHolder"));
    if (!holders.isEmpty()) {
        int row = out.newSummary ? -1 : holders.find({QStringLiteral("ID")}, {out.summaryId});
        if (row < 0)
            row = 0;
        RecordHolder h;
        h.summaryId = holders.rowValue(row, QStringLiteral("ID")).toLongLong();
        h.holderId = holders.rowValue(row, QStringLiteral("RECORDHOLDERID")).toLongLong();
        h.name = holders.rowValue(row, QStringLiteral("RECORDHOLDERNAME")).toString();
        h.address = holders.rowValue(row, QStringLiteral("RECORDHOLDERIP")).toString();
        h.since = holders.rowValue(row, QStringLiteral("RECORDHOLDERTIME")).toDateTime();
        out.holder = h;
    }

    MedicineRecord meds(m_dm, m_progress);
    const DrugsView drugs = meds.viewDrugs(id);
    if (!drugs.result)
        return drugs.result;
    out.generationLabel = drugs.label;
    out.drugRows = drugs.rows;
    return Result::success();
}

Result ViewPatient::findRecordHolder(qint64 id)
{
    return reopenWith(m_dm.ds(QStringLiteral("qry_RecordHolder")),
                      QStringLiteral("WHERE HOSPITALRECORDID = ? AND (RECORDHOLDERID <> ? AND RECORDHOLDERID IS NOT "
                                     "NULL) AND (CF4POSTED = 'N' OR CF4POSTED IS NULL)"),
                      {id, m_session.userid()});
}

Result ViewPatient::openSummary(qint64 id, OpenedAdmission &out)
{
    const Dataset &summaries = m_dm.ds(QStringLiteral("brw_RFA"));
    Dataset &rfa = m_dm.ds(QStringLiteral("qry_RFA"));
    const QString companionClause = QStringLiteral("WHERE HOSPRECID = ?");
    out.newSummary = summaries.isEmpty();

    if (!out.newSummary) {
        // The first row of the status query: the lowest ID when there are several.
        out.summaryId = summaries.rowValue(0, QStringLiteral("ID")).toLongLong();
        Result r = reopenWith(rfa, QStringLiteral("WHERE ID = ?"), {out.summaryId});
        if (r)
            r = editOrAppend(rfa);
        for (const char *name : companions) {
            if (!r)
                break;
            Dataset &doc = m_dm.ds(QLatin1String(name));
            r = reopenWith(doc, companionClause, {id});
            if (r)
                r = editOrAppend(doc);
        }
        return r;
    }

    // New clinical summary: new rows everywhere, written by the window's saves.
    Result r = reopenWith(rfa, QStringLiteral("WHERE ID = ?"), {0});
    if (r)
        r = rfa.append();
    if (r)
        r = rfa.setValue(QStringLiteral("OBAPPLICABLE"), QStringLiteral("Y"));
    for (const char *name : companions) {
        if (!r)
            break;
        Dataset &doc = m_dm.ds(QLatin1String(name));
        r = reopenWith(doc, companionClause, {id});
        if (r)
            r = doc.append();
        if (r && doc.name() == QLatin1String("qry_CF3"))
            r = doc.setValue(QStringLiteral("DEVORIENTATION"), QStringLiteral("N"));
    }
    return r;
}

void ViewPatient::abandon()
{
    for (const char *name : editables) {
        Dataset &ds = m_dm.ds(QLatin1String(name));
        ds.cancel();
        ds.cancelUpdates();
        ds.close();
    }
    m_dm.ds(QStringLiteral("tb_Drugs")).close();
}

QString ViewPatient::lastIPv4(const QList<QHostAddress> &addresses)
{
    QString last;
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            last = a.toString();
    return last;
}

QString ViewPatient::GetIPAddress()
{
    // The host name as a 64-byte buffer holds it.
    const QString host = QString::fromLocal8Bit(QHostInfo::localHostName().toLocal8Bit().left(64));
    if (host.isEmpty())
        return QString();
    const QHostInfo info = QHostInfo::fromName(host);
    if (info.error() != QHostInfo::NoError)
        return QString();
    return lastIPv4(info.addresses());
}

OpenedAdmission openPatientRecord(ViewPatient &op, Tf_RFA &form, qint64 hospitalRecordId)
{
    // The admission open now is closed before anything of the next one is loaded.
    if (!form.closeForNextAdmission()) {
        OpenedAdmission stayed;
        stayed.hospitalRecordId = hospitalRecordId;
        return stayed;
    }
    form.hide();
    form.refid = hospitalRecordId;
    OpenedAdmission opened = op.open(hospitalRecordId); // drops what it loaded when it fails
    if (!opened.ok)
        return opened;
    std::optional<SummaryHolder> holder;
    if (opened.holder)
        holder = SummaryHolder{opened.holder->holderId, opened.holder->name, opened.holder->address,
                               opened.holder->since};
    if (!form.confirmHolder(holder)) { // the physician chose not to open it
        op.abandon();
        opened.ok = false;
        return opened;
    }
    form.setGenerationLabel(opened.generationLabel);
    form.showRecord();
    return opened;
}

} // namespace kiv
