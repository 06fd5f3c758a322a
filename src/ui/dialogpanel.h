#pragma once

#include <QMargins>

class QDialog;
class QVBoxLayout;

namespace kiv {

// Lays a light bordered panel over the whole dialog, so that the dialog stands out from the window
// behind it even where the desktop draws no frame, and returns the panel's layout for the
// controls. `fixedSize` keeps the dialog at the size its contents need.
QVBoxLayout *addDialogPanel(QDialog *dialog, const QMargins &margins, int spacing, bool fixedSize);

} // namespace kiv
