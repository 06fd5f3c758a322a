#pragma once
// Small builders shared by the pages of the clinical summary window.

#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace kiv {

// A caption shown as plain text (never read as rich text).
QLabel *label(const QString &text, QWidget *parent);

// A titled frame with a bold title; normalFonts gives its contents the normal weight back.
QGroupBox *group(const QString &title, QWidget *parent);

// Gives every widget placed directly in a titled frame the normal weight again (a child inherits
// its parent's font).
void normalFonts(QWidget *page);

// A page that scrolls: a frameless scroll area named `<prefix>Page<index>` around a content widget
// named `<prefix>PageContent<index>`, handed back in `content`.
QWidget *scrollingPage(const QString &prefix, int index, QWidget **content);

} // namespace kiv
