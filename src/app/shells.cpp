/*
 * Builds the placeholder dialog that each not-yet-built window derives from, with its object name,
 * its title and a centred notice naming that title.
 */
#include "shells.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kiv {

ShellWindow::ShellWindow(const QString &objectName, const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("%1 is not available in this version yet.").arg(title), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    resize(420, 160);
}

} // namespace kiv
