/*
 * Lays the dialog's contents inside one bordered panel filled with the base color. A margin-free
 * outer layout holds the panel, and the panel's own layout goes back to the caller for the
 * controls.
 */
#include "dialogpanel.h"

#include <QDialog>
#include <QFrame>
#include <QVBoxLayout>

namespace kiv {

QVBoxLayout *addDialogPanel(QDialog *dialog, const QMargins &margins, int spacing, bool fixedSize)
{
    auto *panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);

    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    // The fixed-size constraint pins the dialog to its contents' size hint, so it cannot be
    // resized.
    if (fixedSize)
        outer->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

} // namespace kiv
