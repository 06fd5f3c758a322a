#include "prompter.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>

namespace kiv {

void Prompter::balloon(QWidget *editor, const QString &text)
{
    // Under the text cursor, where the physician is looking; a tool tip takes no keyboard focus.
    QPoint at = QCursor::pos();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        at = line->mapToGlobal(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft());
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        at = plain->viewport()->mapToGlobal(plain->cursorRect().bottomLeft());
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        at = rich->viewport()->mapToGlobal(rich->cursorRect().bottomLeft());
    else if (editor)
        at = editor->mapToGlobal(QPoint(0, editor->height()));
    QToolTip::showText(at, text, editor);
}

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
