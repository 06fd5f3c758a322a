#pragma once

#include <QSize>

class QWidget;

namespace kiv {

// Large windows open maximised on a ward workstation's screen (1366 x 768 or smaller); on a larger
// screen they come back at the size and place the user left them, remembered in the user's
// settings under the window's objectName. A window never shown before opens maximised.
bool opensMaximised(const QSize &screen);

// Shows the window as above, for the screen it is on (or the given screen size).
void showRemembered(QWidget *window);
void showRemembered(QWidget *window, const QSize &screen);

// Stores the window's size and place (and whether it is maximised) for the next showRemembered().
void rememberGeometry(const QWidget *window);

} // namespace kiv
