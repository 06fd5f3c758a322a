#pragma once

// Driving the program's own sign-in from a test: the helpers the tests that start the real App share.

#include "flogin.h"
#include "startup.h"
#include "testdb.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace kiv::test {

inline bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Points the program at the test's database: a config.txt naming it in its folder, and no
// installation defaults.
inline bool pointAt(TestDb &t, StartupPaths *paths)
{
    paths->workDir = QFileInfo(t.path()).absolutePath();
    paths->defaultsFile = paths->workDir + QStringLiteral("/no-defaults.conf");
    return writeFile(paths->configFile(), t.onServer() ? t.configText().toUtf8()
                                                       : QByteArray("driver: sqlite\nserver: localhost\ndb: " +
                                                                    QFileInfo(t.path()).fileName().toUtf8() + "\n"));
}

// Answers the login dialog once it is up (it runs modally, so the test cannot wait for it).
// `byClosing` closes it unanswered.
inline void answerLogin(Tf_Login *dlg, const QString &user, const QString &password, bool byClosing = false)
{
    auto *poll = new QTimer(dlg);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, dlg, [=] {
        if (!dlg->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        dlg->findChild<QLineEdit *>("edit_username")->setText(user);
        dlg->findChild<QLineEdit *>("edit_password")->setText(password);
        if (byClosing)
            dlg->close();
        else
            QTest::mouseClick(dlg->findChild<QPushButton *>("cxButtonSave"), Qt::LeftButton);
    });
    poll->start();
}

} // namespace kiv::test
