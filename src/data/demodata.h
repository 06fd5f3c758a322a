#pragma once

#include "result.h"

#include <QDateTime>
#include <QString>

namespace kiv {

class Database;

struct DemoOptions {
    int scale = 2000;          // number of admissions (at least 20)
    quint32 seed = 20261212;   // the same seed (and the same `now`) gives the same database
    // The moment the data is built around: admissions fall in the six months before it.
    // Invalid means the current local time (rounded down to the minute).
    QDateTime now;
};

// Admissions with a very large pharmacy history, for measuring medicine generation:
// admission 1 has several thousand sales lines over a few hundred items, admission 2 a couple
// of thousand. Both are discharged, not cancelled, and carry a draft clinical summary without a
// saved medicine record, so that generation starts from an empty record.
constexpr qint64 DemoHeavySalesAdmission = 1;
constexpr qint64 DemoMediumSalesAdmission = 2;

// Fills an empty database that has the schema with realistic synthetic data. On a server the
// rows are made in a temporary SQLite file first and then copied (copyDatabase).
Result fillDemoDatabase(Database &db, const DemoOptions &options);
// Copies every row of every table of the schema from `from` into the empty tables of `to`, keys
// included: one transaction per table, values bound. On PostgreSQL each identity is then set past
// the copied keys. SQL Server is not a target (its identity refuses given keys).
Result copyDatabase(Database &from, Database &to);
// Creates a new SQLite file at `path` with the schema and the demo data (fails if it exists).
Result createDemoDatabase(const QString &path, const DemoOptions &options);

} // namespace kiv
