#include "app.h"
#include "demodata.h"
#include "fmain.h"
#include "prompter.h"
#include "schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QTextStream>
#include <cstring>

namespace {

bool hasOption(int argc, char **argv, const char *option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

int printSchema(const QStringList &args)
{
    const int i = args.indexOf(QStringLiteral("--print-schema"));
    kiv::SqlDialect::Kind kind = kiv::SqlDialect::MsSql;
    if (!kiv::SqlDialect::fromName(args.value(i + 1, QStringLiteral("mssql")), &kind)) {
        QTextStream(stderr) << "usage: kiv --print-schema mssql|sqlite\n";
        return 2;
    }
    QTextStream(stdout) << kiv::Schema::script(kiv::SqlDialect(kind));
    return 0;
}

int createDemoDb(const QStringList &args)
{
    QTextStream err(stderr);
    const int i = args.indexOf(QStringLiteral("--create-demo-db"));
    const QString path = args.value(i + 1);
    if (path.isEmpty() || path.startsWith(QLatin1String("--"))) {
        err << "usage: kiv --create-demo-db PATH [--scale N]\n";
        return 2;
    }
    kiv::DemoOptions options;
    const int s = args.indexOf(QStringLiteral("--scale"));
    if (s >= 0) {
        bool ok = false;
        const int scale = args.value(s + 1).toInt(&ok);
        if (!ok || scale < 1) {
            err << "--scale needs a positive number of admissions\n";
            return 2;
        }
        options.scale = scale;
    }
    const kiv::Result r = kiv::createDemoDatabase(path, options);
    if (!r) {
        err << "The demo database was not created: " << r.message() << '\n';
        return 1;
    }
    QTextStream(stdout) << "Created the demo database " << path << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The command-line modes need no display.
    if (hasOption(argc, argv, "--print-schema") || hasOption(argc, argv, "--create-demo-db")) {
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments();
        return args.contains(QStringLiteral("--print-schema")) ? printSchema(args) : createDemoDb(args);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kiv"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    kiv::QtPrompter prompter;
    kiv::App program(prompter, kiv::StartupPaths::standard());
    kiv::Tf_Main *main = program.windows().f_Main;
    prompter.setParent(main);
    // The whole screen also where no window manager maximises.
    if (QScreen *screen = main->screen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    return app.exec();
}
