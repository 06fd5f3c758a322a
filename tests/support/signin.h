#pragma once

// Driving the program's own sign-in from a test: the helpers the tests that start the real App share.

#include "flogin.h"

#include <QFile>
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
