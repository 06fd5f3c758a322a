#include "schema.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int i = args.indexOf(QStringLiteral("--print-schema"));
    if (i >= 0) {
        kiv::SqlDialect::Kind kind = kiv::SqlDialect::MsSql;
        if (!kiv::SqlDialect::fromName(args.value(i + 1, QStringLiteral("mssql")), &kind))
            return 2;
        QTextStream(stdout) << kiv::Schema::script(kiv::SqlDialect(kind));
        return 0;
    }
    return 0;
}
