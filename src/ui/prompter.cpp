#include "prompter.h"

#include <QApplication>
#include <QMessageBox>

namespace kiv {

QWidget *QtPrompter::parentWidget() const
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return m_parent;
}

static QString appTitle()
{
    const QString t = QApplication::applicationDisplayName();
    return t.isEmpty() ? QStringLiteral("KIV") : t;
}

void QtPrompter::information(const QString &text)
{
    QMessageBox::information(parentWidget(), QStringLiteral("Information"), text);
}

void QtPrompter::warning(const QString &text)
{
    QMessageBox::warning(parentWidget(), QStringLiteral("Warning"), text);
}

void QtPrompter::error(const QString &text)
{
    QMessageBox::critical(parentWidget(), appTitle(), text);
}

bool QtPrompter::confirm(const QString &text)
{
    return QMessageBox::question(parentWidget(), QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

int QtPrompter::confirmCancel(const QString &text)
{
    const auto b = QMessageBox::question(parentWidget(), QStringLiteral("Confirm"), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
}

void QtPrompter::sectionWarning(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parentWidget());
    box.exec();
}

} // namespace kiv
