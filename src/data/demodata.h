#pragma once

#include "result.h"

#include <QString>

namespace kiv {

class Database;

struct DemoOptions {
    int scale = 2000;          // number of admissions
    quint32 seed = 20261212;   // the same seed gives the same database
};

// Fills an empty database that has the schema with realistic synthetic data.
Result fillDemoDatabase(Database &db, const DemoOptions &options);
// Creates a new SQLite file at `path` with the schema and the demo data (fails if it exists).
Result createDemoDatabase(const QString &path, const DemoOptions &options);

} // namespace kiv
