/*
 * Loads the CF4 code tables once per process from the program's resources and answers lookups on
 * them. The codes are kept as a list per library and the column rows as one list, both in table
 * order. The column rows are checked against the codes, so the libraries table is read first.
 * Lookups scan a library's list and take the first row whose id matches.
 */
#include "libraries.h"

#include <QFile>

namespace kiv::ecf4 {

namespace {

QString resourceText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The data lines of a table: comments (#) and the header (its first field is "library") skipped.
QList<QStringList> rows(const QString &text)
{
    QList<QStringList> out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Resources saved with CRLF endings would otherwise leave a '\r' on each line's last
        // field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("library\t")))
            continue;
        out.append(line.split(QLatin1Char('\t')));
    }
    return out;
}

} // namespace

const Libraries &Libraries::instance()
{
    // The function-local static is built once, on the first call, and C++ makes that
    // initialisation thread-safe. A damaged table stops the program through qFatal instead of
    // leaving the libraries empty.
    static const Libraries libraries = [] {
        Libraries l;
        QString error;
        if (!l.read(resourceText(QStringLiteral(":/ecf4/libraries.tsv")), resourceText(QStringLiteral(":/ecf4/columns.tsv")),
                    &error))
            qFatal("The CF4 code libraries are damaged: %s", qPrintable(error));
        return l;
    }();
    return libraries;
}

bool Libraries::read(const QString &libraries, const QString &columns, QString *error)
{
    m_codes.clear();
    m_columns.clear();
    for (const QStringList &r : rows(libraries)) {
        // A code row needs exactly four tab-separated fields and a non-empty id. The fourth field
        // "0" marks an inactive code; any other value marks it active.
        if (r.size() != 4 || r[1].trimmed().isEmpty()) {
            *error = QStringLiteral("libraries: %1").arg(r.join(QLatin1Char('|')));
            return false;
        }
        m_codes[r[0]].append({r[1].trimmed(), r[2], r[3].trimmed() != QLatin1String("0")});
    }
    for (const QStringList &r : rows(columns)) {
        // Each column row must name a code that already exists in its library, so a misspelt
        // library or id fails the whole read.
        if (r.size() != 4 || !contains(r[0], r[1])) {
            *error = QStringLiteral("columns: %1").arg(r.join(QLatin1Char('|')));
            return false;
        }
        // Any role text other than "normal" or "others" becomes Box.
        const ColumnCode::Role role = r[3] == QLatin1String("normal")   ? ColumnCode::Normal
                                      : r[3] == QLatin1String("others") ? ColumnCode::Others
                                                                        : ColumnCode::Box;
        m_columns.append({r[0], r[1], r[2], role});
    }
    // A table made only of comments and a header is refused as well.
    if (m_codes.isEmpty() || m_columns.isEmpty()) {
        *error = QStringLiteral("empty");
        return false;
    }
    return true;
}

bool Libraries::contains(const QString &library, const QString &id) const
{
    // value() gives an empty list for an unknown library, so these lookups then return false or an
    // empty string.
    for (const LibraryCode &c : m_codes.value(library))
        if (c.id == id)
            return true;
    return false;
}

bool Libraries::isActive(const QString &library, const QString &id) const
{
    for (const LibraryCode &c : m_codes.value(library))
        if (c.id == id)
            return c.active;
    return false;
}

QString Libraries::description(const QString &library, const QString &id) const
{
    for (const LibraryCode &c : m_codes.value(library))
        if (c.id == id)
            return c.description;
    return QString();
}

QList<ColumnCode> Libraries::columns(const QString &library) const
{
    QList<ColumnCode> out;
    for (const ColumnCode &c : m_columns)
        if (c.library == library)
            out.append(c);
    return out;
}

QList<LibraryCode> Libraries::codes(const QString &library) const
{
    return m_codes.value(library);
}

QString Libraries::nomedCode() const
{
    const QList<LibraryCode> medicine = m_codes.value(QStringLiteral("lib_medicine"));
    return medicine.isEmpty() ? QString() : medicine.first().id;
}

} // namespace kiv::ecf4
