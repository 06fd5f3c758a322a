#pragma once
// Greyed actions say why: a control or action that may not be used now is disabled and its tool
// tip tells the user what it needs; usable, it shows its own tip.

#include <QString>

namespace kiv {

template <class Control>
void allowOrExplain(Control *control, bool allowed, const QString &tip, const QString &whyNot)
{
    control->setEnabled(allowed);
    control->setToolTip(allowed ? tip : whyNot);
}

} // namespace kiv
