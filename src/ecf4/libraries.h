#pragma once

// PhilHealth's CF4 code libraries and which column of the clinical summary gives which ID, read
// from the resources :/ecf4/libraries.tsv (PhilHealth's libraries, codes as text) and
// :/ecf4/columns.tsv (the program's columns).

#include <QHash>
#include <QList>
#include <QString>

namespace kiv::ecf4 {

struct LibraryCode {
    QString id;
    QString description;
    bool active = true; // the medicine rows have no status: active
};

struct ColumnCode {
    enum Role { Box, Normal, Others };
    QString library;
    QString id;
    QString column;
    Role role = Box;
};

class Libraries {
public:
    static const Libraries &instance();
    // Reads the two tables' texts; false with `error` on a malformed line.
    bool read(const QString &libraries, const QString &columns, QString *error);

    bool isActive(const QString &library, const QString &id) const;
    bool contains(const QString &library, const QString &id) const;
    QString description(const QString &library, const QString &id) const;
    // The columns of a library in the table's order.
    QList<ColumnCode> columns(const QString &library) const;
    QList<LibraryCode> codes(const QString &library) const;
    // NOMED + 25 zeros.
    QString nomedCode() const;

private:
    QHash<QString, QList<LibraryCode>> m_codes;
    QList<ColumnCode> m_columns;
};

} // namespace kiv::ecf4
