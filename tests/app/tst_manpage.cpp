// The manual page (resources/man/kiv.1) against the program: every option the command line knows,
// every document --print writes, every key of config.txt, the exit codes and the version.
#include "cli.h"
#include "config.h"
#include "printing.h"
#include "startup.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace kiv;

namespace {

// An option or word as roff source writes it: each hyphen as "\-".
QString roff(QString text)
{
    return text.replace(QLatin1Char('-'), QStringLiteral("\\-"));
}

} // namespace

class TestManPage : public QObject {
    Q_OBJECT

    QString page;

    // The text of one section (".SH NAME" up to the next ".SH").
    QString section(const QString &name) const
    {
        const int start = page.indexOf(QStringLiteral("\n.SH ") + name + QLatin1Char('\n'));
        if (start < 0)
            return QString();
        const int end = page.indexOf(QStringLiteral("\n.SH "), start + 1);
        return page.mid(start, end < 0 ? -1 : end - start);
    }

private slots:
    void initTestCase()
    {
        QFile f(QFINDTESTDATA("../../resources/man/kiv.1"));
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), "resources/man/kiv.1 not found");
        page = QString::fromUtf8(f.readAll());
        QVERIFY(!section("OPTIONS").isEmpty());
    }

    // Each option of the parser (as --help lists them) is described under OPTIONS, and each
    // option that starts a task is in the SYNOPSIS.
    void everyOptionIsDescribed()
    {
        const QString help = CommandLine::helpText();
        static const QRegularExpression optionLine(QStringLiteral("^  (-[^ ].*?)(?:  |$)"),
                                                   QRegularExpression::MultilineOption);
        static const QRegularExpression name(QStringLiteral("--?[a-z][a-z0-9-]*"));
        QStringList options;
        for (auto lines = optionLine.globalMatch(help); lines.hasNext();)
            for (auto names = name.globalMatch(lines.next().captured(1)); names.hasNext();)
                options << names.next().captured(0);
        QVERIFY2(options.size() >= 10, qPrintable(help));
        QVERIFY(options.contains(QStringLiteral("--print")) && options.contains(QStringLiteral("-v")));
        const QString described = section(QStringLiteral("OPTIONS"));
        for (const QString &o : options)
            QVERIFY2(QRegularExpression(QStringLiteral("(^|[ \"])") + QRegularExpression::escape(roff(o)) + QStringLiteral("($|[ \",])"),
                                        QRegularExpression::MultilineOption)
                         .match(described)
                         .hasMatch(),
                     qPrintable(o + QStringLiteral(" is not described under OPTIONS in kiv.1")));
        const QString synopsis = section(QStringLiteral("SYNOPSIS"));
        for (const QString &o : options) {
            // The options that are a task of their own are those the parser takes alone.
            const CommandLine c = CommandLine::parse({QStringLiteral("kiv"), o, QStringLiteral("x")});
            const bool task = c.mode != CommandLine::Usage || !c.error.contains(QStringLiteral("does not go with"));
            if (task && o.startsWith(QLatin1String("--")))
                QVERIFY2(synopsis.contains(roff(o)), qPrintable(o + QStringLiteral(" is not in the SYNOPSIS of kiv.1")));
        }
    }

    void everyDocumentIsNamed()
    {
        const QString described = section(QStringLiteral("OPTIONS"));
        const QStringList keys = printDocumentKeys();
        QVERIFY(keys.contains(QStringLiteral("cf4")));
        for (const QString &key : keys)
            QVERIFY2(described.contains(QStringLiteral("\n.B ") + key + QLatin1Char('\n')),
                     qPrintable(key + QStringLiteral(" (--print) is not named in kiv.1")));
    }

    void everyConfigKeyIsDescribed()
    {
        const QString described = section(QStringLiteral("CONFIGURATION"));
        const QStringList keys = AppConfig::keyNames();
        QVERIFY(keys.contains(QStringLiteral("server:")) && keys.contains(QStringLiteral("password:")));
        for (const QString &key : keys)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.BR? (.* )?") + QRegularExpression::escape(roff(key)),
                                        QRegularExpression::MultilineOption)
                         .match(described)
                         .hasMatch(),
                     qPrintable(key + QStringLiteral(" is not described under CONFIGURATION in kiv.1")));
        // The folders config.txt is sought in, and the forms beside it.
        for (const char *place : {"XDG_CONFIG_HOME/kiv/config.txt", "~/.config/kiv/config.txt", "/etc/kiv/config.txt"})
            QVERIFY2(described.contains(roff(QLatin1String(place))), place);
        QVERIFY(section(QStringLiteral("FORMS")).contains(QStringLiteral("cf4\\-page1")));
    }

    // The codes the program ends with, as the manual page lists them.
    void exitCodes()
    {
        const QString listed = section(QStringLiteral("EXIT STATUS"));
        CommandLine usage = CommandLine::parse({QStringLiteral("kiv"), QStringLiteral("--frobnicate")});
        QCOMPARE(usage.mode, CommandLine::Usage);
        StartupPaths nowhere;
        QTemporaryDir empty;
        nowhere.workDir = empty.path();
        CommandLine check = CommandLine::parse({QStringLiteral("kiv"), QStringLiteral("--check-database")});
        CommandLine help = CommandLine::parse({QStringLiteral("kiv"), QStringLiteral("--help")});
        for (const CommandLine *c : {&help, &check, &usage}) {
            const int code = runCommandLine(*c, nowhere);
            QVERIFY2(listed.contains(QStringLiteral("\n.B %1\n").arg(code)), qPrintable(QString::number(code)));
        }
        QCOMPARE(runCommandLine(usage, nowhere), 2);
        QCOMPARE(runCommandLine(check, nowhere), 1);
    }

    void versionMatches()
    {
        QVERIFY2(page.contains(QStringLiteral("\"kiv %1\"").arg(QStringLiteral(KIV_VERSION))),
                 "the .TH line of kiv.1 names another version than the program's");
    }
};

QTEST_GUILESS_MAIN(TestManPage)
#include "tst_manpage.moc"
