/*
 * Shows the program's messages as Qt message boxes and as balloon tool tips at an editor's text
 * cursor. Before each box, parentWidget() picks a parent in this order: the active modal widget,
 * then the active window, then the window noted for the previous box if it is still visible, and
 * last the widget given at construction. The chosen window is noted for the next message. Each box
 * keeps its parent in a QPointer through the modal run, so returnFocus() receives null rather than
 * a dangling pointer if that window is deleted while the box is open. After the box closes,
 * returnFocus() raises and activates the parent's window.
 */
#include "prompter.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>

namespace kiv {

// Starts from the mouse position and replaces it with the bottom-left corner of the text cursor,
// mapped to global coordinates. Any other non-null widget gets its own bottom-left corner, and a
// null editor keeps the mouse position.
void Prompter::balloon(QWidget *editor, const QString &text)
{
    // Under the text cursor, where the physician is looking; a tool tip takes no keyboard focus.
    QPoint at = QCursor::pos();
    // QLineEdit's cursorRect() is protected, so the cursor rectangle comes from the input-method
    // query, in the line edit's own coordinates. The two text edits map from their viewport
    // because their cursorRect() is in viewport coordinates.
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

QWidget *QtPrompter::parentWidget()
{
    QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    // Example: an error raised just after a confirm box over a dialog closes, before the window
    // manager reactivates the dialog, finds neither a modal widget nor an active window, so it
    // reuses the dialog noted by the confirm box.
    if (!w && m_lastWindow && m_lastWindow->isVisible())
        w = m_lastWindow;
    if (!w)
        w = m_parent;
    // Notes the top-level window, not the widget itself, so the next message lands over the whole
    // window. The QPointer member clears itself if that window is deleted.
    m_lastWindow = w ? w->window() : nullptr;
    return w;
}

void QtPrompter::returnFocus(QWidget *parent)
{
    // A parent that was deleted during the box (null through the caller's QPointer) or that is now
    // hidden gets no focus.
    if (!parent || !parent->isVisible())
        return;
    QWidget *w = parent->window();
    w->raise();
    w->activateWindow();
}

static QString appTitle()
{
    const QString t = QApplication::applicationDisplayName();
    // The critical box's title falls back to KIV when no display name is set.
    return t.isEmpty() ? QStringLiteral("KIV") : t;
}

void QtPrompter::information(const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    QMessageBox::information(parent, QStringLiteral("Information"), text);
    returnFocus(parent);
}

void QtPrompter::warning(const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    QMessageBox::warning(parent, QStringLiteral("Warning"), text);
    returnFocus(parent);
}

void QtPrompter::error(const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    QMessageBox::critical(parent, appTitle(), text);
    returnFocus(parent);
}

bool QtPrompter::confirm(const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    // No is the default button, so pressing Enter alone does not confirm.
    const bool yes = QMessageBox::question(parent, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                           QMessageBox::No)
                     == QMessageBox::Yes;
    returnFocus(parent);
    return yes;
}

int QtPrompter::confirmCancel(const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    const auto b = QMessageBox::question(parent, QStringLiteral("Confirm"), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    returnFocus(parent);
    // Any result other than Yes or No, including closing the box, maps to -1 like Cancel.
    return b == QMessageBox::Yes ? 1 : b == QMessageBox::No ? 0 : -1;
}

void QtPrompter::sectionWarning(const QString &title, const QString &text)
{
    const QPointer<QWidget> parent = parentWidget();
    // Built directly instead of through the static helper so that the caller's own title is shown.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
    returnFocus(parent);
}

} // namespace kiv
