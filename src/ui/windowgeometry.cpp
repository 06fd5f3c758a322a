/*
 * Decides how a large window first appears, and stores its geometry in QSettings under
 * windows/<objectName>/geometry. showRemembered() maximises the window on a small screen, when
 * nothing is saved, or when restoreGeometry() rejects the saved bytes; otherwise it shows the
 * restored geometry. rememberGeometry() writes saveGeometry() for the next showRemembered().
 */
#include "windowgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace kiv {

namespace {

QString settingsKey(const QWidget *window)
{
    // Windows sharing an objectName share one stored geometry.
    return QStringLiteral("windows/") + window->objectName() + QStringLiteral("/geometry");
}

} // namespace

bool opensMaximised(const QSize &screen)
{
    // One small side is enough: 1920 x 768 maximises, 1440 x 900 does not.
    return screen.width() <= 1366 || screen.height() <= 768;
}

void showRemembered(QWidget *window)
{
    // If no screen is found, an empty QSize is passed; its -1 sides make opensMaximised() true.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    showRemembered(window, screen ? screen->size() : QSize());
}

void showRemembered(QWidget *window, const QSize &screen)
{
    const QByteArray saved = QSettings().value(settingsKey(window)).toByteArray();
    if (opensMaximised(screen) || saved.isEmpty() || !window->restoreGeometry(saved)) {
        // The whole screen also where no window manager maximises.
        if (QScreen *s = window->screen())
            window->setGeometry(s->availableGeometry());
        window->showMaximized();
        return;
    }
    window->show(); // restoreGeometry() has set the normal or maximised state
}

void rememberGeometry(const QWidget *window)
{
    QSettings settings;
    settings.setValue(settingsKey(window), window->saveGeometry());
}

} // namespace kiv
