/*
 * Reads one admission's data out of the data module into an Input, reads the hospital's config.txt
 * into Settings, and supplies the helpers that findings and the element tree use. load clears the
 * Input, then reopens a fixed sequence of named datasets, each with a WHERE clause bound to the
 * admission id, and returns at the first reopen that fails. Admission and summary rows are copied
 * under upper-case column names so that the Input accessors can find them. Elements form a tree in
 * which each element holds its children by value.
 */
#include "ecf4.h"

#include "datamodule.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace kiv::ecf4 {

// ---------------------------------------------------------------- settings

void Settings::applyConfig(const QString &text)
{
    // Maps each config key, with its colon, to a Settings member through a pointer-to-member, so a
    // new key needs only one more row here.
    static const struct {
        const char *key;
        QString Settings::*field;
    } keys[] = {
        {"eclaims-certificate:", &Settings::certificateId},
    };
    // Every line is tested against every key, so a key that appears twice keeps the later line's
    // value. A line with leading spaces before the key is ignored. trimmed() removes the "\r" that
    // CRLF files leave at the end of a value.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (const auto &k : keys) {
            const QLatin1String key(k.key);
            if (line.startsWith(key))
                this->*(k.field) = line.mid(key.size()).trimmed();
        }
    }
}

void readConfig(const QString &folder, Settings *settings)
{
    // A missing or unreadable file leaves settings untouched and reports nothing.
    QFile f(QDir(folder).filePath(QStringLiteral("config.txt")));
    if (f.open(QIODevice::ReadOnly))
        settings->applyConfig(QString::fromUtf8(f.readAll()));
}

// ---------------------------------------------------------------- findings

QString Finding::text() const
{
    // For example, severity Blocking, item "III.5 BP", problem "missing" and action "Enter it."
    // give "BLOCKING III.5 BP: missing Enter it."; an empty action adds no trailing space.
    QString out = QStringLiteral("%1 %2: %3").arg(blocking() ? QStringLiteral("BLOCKING") : QStringLiteral("WARNING"),
                                                  item, problem);
    if (!action.isEmpty())
        out += QLatin1Char(' ') + action;
    return out;
}

bool hasBlocking(const QList<Finding> &findings)
{
    for (const Finding &f : findings)
        if (f.blocking())
            return true;
    return false;
}

// ---------------------------------------------------------------- elements

Element &Element::add(const QString &child)
{
    // Returns the new child so that the caller can chain set() calls on it.
    children.append(Element{child, {}, {}});
    return children.last();
}

Element &Element::set(const char *attribute, const QString &value)
{
    // insert replaces any earlier value of the same attribute, so the last set wins.
    values.insert(QLatin1String(attribute), value);
    return *this;
}

// Searches only direct children and returns the first match, or nullptr when none matches.
const Element *Element::child(const QString &childName) const
{
    for (const Element &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

// Depth-first pre-order: a matching child comes before its own matching descendants, which come
// before the next sibling. The pointers point into this tree.
QList<const Element *> Element::all(const QString &wanted) const
{
    QList<const Element *> out;
    for (const Element &c : children) {
        if (c.name == wanted)
            out.append(&c);
        out += c.all(wanted);
    }
    return out;
}

// ---------------------------------------------------------------- reading one admission

namespace {

// Upper-casing makes the Input::adm and cf4 lookups independent of the case the driver reports;
// two columns that upper-case alike keep the later one's value.
void copyRow(const Dataset &ds, int row, QHash<QString, QVariant> *out)
{
    for (int i = 0; i < ds.fields().size(); ++i)
        out->insert(ds.fields()[i].name.toUpper(), ds.rowValue(row, i));
}

QString text(const Dataset &ds, int row, const char *field)
{
    return ds.rowValue(row, QLatin1String(field)).toString().trimmed();
}

} // namespace

Result load(DataModule &dm, qint64 id, Input *out)
{
    *out = Input();
    out->admissionId = id;

    Dataset &list = dm.ds(QStringLiteral("brw_IpdList"));
    Result r = reopenWith(list, QStringLiteral("WHERE D.ID = ? AND D.CANCELLED = 'N'"), {id});
    if (!r)
        return r;
    if (list.isEmpty())
        return Result::failure(QStringLiteral("There is no admission %1 (or it is cancelled).").arg(id));
    // Only the first row is used.
    copyRow(list, 0, &out->admission);

    Dataset &patient = dm.ds(QStringLiteral("brw_Patient"));
    r = reopenWith(patient, QStringLiteral("WHERE D.ID = ?"), {id});
    if (!r)
        return r;
    // The patient row is optional. When it exists, its four columns are merged into the admission
    // map, overwriting admission columns of the same name.
    if (!patient.isEmpty())
        for (const char *column : {"SUFFIX", "CHIEFCOMPLAINT", "PHICIDNO", "PHICPATIDNO"})
            out->admission.insert(QLatin1String(column), patient.rowValue(0, QLatin1String(column)));

    Dataset &summaries = dm.ds(QStringLiteral("brw_RFA"));
    r = reopenWith(summaries, QStringLiteral("WHERE HOSP.ID = ?"), {id});
    if (!r)
        return r;
    if (summaries.isEmpty())
        return Result::failure(QStringLiteral("Admission %1 has no clinical summary yet.").arg(id));
    copyRow(summaries, 0, &out->summary);
    // Gives 0 when the summary row has no ID column.
    out->summaryId = out->summary.value(QStringLiteral("ID")).toLongLong();

    Dataset &hci = dm.ds(QStringLiteral("brw_HCI"));
    r = reopenWith(hci, QStringLiteral("WHERE ID = 1"));
    if (!r)
        return r;
    // Without the hospital row, accreditationNo stays empty and loading goes on.
    if (!hci.isEmpty())
        out->accreditationNo = text(hci, 0, "PHICACCREDITATIONNO");

    const QVariant creator = out->summary.value(QStringLiteral("CREATEDBY"));
    // A null creator skips the lookup. An id with no USERADMIN row leaves creatorLogin empty
    // without failing.
    if (!creator.isNull()) {
        QSqlQuery q(dm.db().handle());
        q.prepare(QStringLiteral("SELECT LOGINNAME FROM USERADMIN WHERE ID = ?"));
        q.addBindValue(creator.toLongLong());
        if (!q.exec())
            return dm.db().failure(q.lastError(), QStringLiteral("The summary's author could not be read"));
        if (q.next())
            out->creatorLogin = q.value(0).toString().trimmed();
    }

    Dataset &orders = dm.ds(QStringLiteral("brw_DocOrder"));
    r = reopenWith(orders, QStringLiteral("where CANCELLED = 'N' and HOSPITALRECNO = ? AND VALIDATE = 'Y'"), {id});
    if (!r)
        return r;
    // Column indexes are looked up once, outside the row loop.
    const int date = orders.fieldIndex(QStringLiteral("DATEORDERED"));
    const int order = orders.fieldIndex(QStringLiteral("DOCTORSORDER"));
    for (int row = 0; row < orders.recordCount(); ++row)
        out->orders.append({orders.rowValue(row, date).toDateTime(), orders.rowValue(row, order).toString().trimmed()});

    Dataset &untagged = dm.ds(QStringLiteral("brw_NoGeneric"));
    r = reopenWith(untagged,
                   QStringLiteral("where INV_DESCRIPTION.MEDICINECODE IS NULL AND  HIS_SALES.REFID = ? AND "
                                  "HIS_SALES.CANCELLED = 'N' AND HIS_SALESDETAIL.SOAID = 4 AND HIS_SALESDETAIL.QTY > 0 "
                                  "AND HIS_SALES.TRANSTYPEID IN (1,2)"),
                   {id});
    if (!r)
        return r;
    // Removes duplicate names while keeping first-seen order; contains() is linear, so the loop
    // grows quadratically with the row count.
    for (int row = 0; row < untagged.recordCount(); ++row) {
        const QString name = text(untagged, row, "NAME");
        if (!out->untaggedItems.contains(name))
            out->untaggedItems << name;
    }

    // The library is opened before the drug loop so that find() can match each drug code against
    // it; find() returns -1 when no row matches.
    Dataset &library = dm.ds(QStringLiteral("brw_Medicine"));
    r = reopenWith(library, QStringLiteral("WHERE DRUGCODE IN (SELECT DRUGCODE FROM HIS_PHICDRUGS WHERE HOSPID = ?)"),
                   {id});
    if (!r)
        return r;
    Dataset &drugs = dm.ds(QStringLiteral("brw_Drugs"));
    r = reopenWith(drugs, QStringLiteral("where HOSPID = ? and (CANCELLED ='N' or CANCELLED is null)"), {id});
    if (!r)
        return r;
    for (int row = 0; row < drugs.recordCount(); ++row) {
        Drug d;
        d.drugCode = text(drugs, row, "DRUGCODE");
        d.description = text(drugs, row, "DRUGDESCRIPTION");
        d.route = text(drugs, row, "ROUTENAME");
        d.frequency = text(drugs, row, "FREQNAME");
        d.quantity = drugs.rowValue(row, QStringLiteral("QTY"));
        d.cost = drugs.rowValue(row, QStringLiteral("COST"));
        d.dateAdded = drugs.rowValue(row, QStringLiteral("DATEGENERATED")).toDateTime();
        const int at = library.find({QStringLiteral("DRUGCODE")}, {d.drugCode});
        // A drug outside the library keeps inLibrary false and empty component codes.
        if (at >= 0) {
            d.inLibrary = true;
            d.manual = text(library, at, "ISMANUAL") == QLatin1String("Y");
            d.genericCode = text(library, at, "GENCODE");
            d.saltCode = text(library, at, "SALTCODE");
            d.strengthCode = text(library, at, "STRENGTHCODE");
            d.formCode = text(library, at, "FORMCODE");
            d.unitCode = text(library, at, "UNITCODE");
            d.packageCode = text(library, at, "PACKAGECODE");
        }
        out->drugs.append(d);
    }
    return Result::success();
}

QString fileNameFor(qint64 id, const QString &lastName, const QString &firstName)
{
    return exportFileName(QStringLiteral("CF4"), id, lastName, firstName, QStringLiteral("xml"));
}

} // namespace kiv::ecf4
