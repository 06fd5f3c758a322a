#include "app.h"
#include "cli.h"
#include "fmain.h"
#include "prompter.h"
#include "report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QScreen>
#include <QStyleFactory>
#include <QTextStream>
#include <memory>

namespace {

// Without a display session Qt notes that it has no runtime folder; a batch run needs no such note.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    QTextStream(stderr) << qFormatLogMessage(type, context, message) << '\n';
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const kiv::CommandLine cmd = kiv::CommandLine::parse(arguments);

    if (cmd.mode != kiv::CommandLine::Window) {
        // Printing needs fonts and a paint engine but never a window or a display.
        const bool paints = cmd.mode == kiv::CommandLine::Print || cmd.mode == kiv::CommandLine::Export;
        if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(quietMessages);
        std::unique_ptr<QCoreApplication> app;
        if (paints)
            app = std::make_unique<QApplication>(argc, argv);
        else
            app = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kiv"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KIV_VERSION));
        if (paints)
            kiv::report::registerFonts();
        return kiv::runCommandLine(cmd, kiv::StartupPaths::standard());
    }

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("KIV")); // window sizes in ~/.config/KIV/kiv.conf
    QApplication::setApplicationName(QStringLiteral("kiv"));
    QApplication::setApplicationVersion(QStringLiteral(KIV_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The installed icon and menu entry (resources/desktop), for the window manager and taskbar.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kiv")));
    QGuiApplication::setDesktopFileName(QStringLiteral("ph.kiv.kiv"));
    kiv::report::registerFonts();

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
