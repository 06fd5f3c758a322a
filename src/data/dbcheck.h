#pragma once
// Proves a database fit for the program without writing to it: on SQLite the file's integrity, the
// tables and columns it reads and writes, every statement it sends, an insert into each table it
// adds rows to (rolled back), and the server clock.
#include <QString>
#include <QStringList>

namespace kiv {

class Database;
class DataModule;

struct DatabaseCheckReport {
    QStringList lines; // the report, one line each
    int failures = 0;
    bool ok() const { return failures == 0; }
    QString text() const { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }
};

class DatabaseCheck {
public:
    explicit DatabaseCheck(DataModule &dm) : m_dm(dm) {}

    // The fast form, for start-up: one line per table or column the program needs that the
    // database lacks.
    static QStringList missingColumns(Database &db);

    // The full check.
    DatabaseCheckReport run();

private:
    void integrity(DatabaseCheckReport &r);
    void columns(DatabaseCheckReport &r);
    void statements(DatabaseCheckReport &r);
    void inserts(DatabaseCheckReport &r);
    void clock(DatabaseCheckReport &r);
    bool touchesMissingTable(const QString &sql) const;

    DataModule &m_dm;
    QStringList m_missingTables; // upper case; statements over them are not run
};

// The statement with a condition that matches no row: "1 = 0 AND" after its WHERE, or a
// "WHERE 1 = 0" of its own before its GROUP BY, ORDER BY or end.
QString withNoRows(const QString &sql);

} // namespace kiv
