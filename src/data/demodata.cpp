// Synthetic demo data for the embedded database.
#include "demodata.h"
#include "database.h"

#include <QFile>

namespace kiv {

Result fillDemoDatabase(Database &db, const DemoOptions &options)
{
    Q_UNUSED(db);
    Q_UNUSED(options);
    return Result::failure(QStringLiteral("The demo data generator is not written yet."));
}

Result createDemoDatabase(const QString &path, const DemoOptions &options)
{
    if (QFile::exists(path))
        return Result::failure(QStringLiteral("%1 exists already; the demo database is only created anew.").arg(path));
    Database db(QStringLiteral("demo"));
    Result r = db.openSqlite(path);
    if (r)
        r = db.createSchema();
    if (r)
        r = fillDemoDatabase(db, options);
    return r;
}

} // namespace kiv
