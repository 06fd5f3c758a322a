/*
 * Builds the parts of a page: plain-text labels, bold-titled groups and scrolling pages. A
 * scrolling page hands back its content widget through an out parameter. normalFonts only resets
 * widgets that exist when it is called, so it must run after the page is filled.
 */
#include "pagewidgets.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

namespace kiv {

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    return g;
}

void normalFonts(QWidget *page)
{
    QFont normal = page->font();
    normal.setBold(false);
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // Only a direct child of a group box is reset, and only if it is not itself a group box. A
        // nested group keeps its bold title.
        if (!qobject_cast<QGroupBox *>(w) && qobject_cast<QGroupBox *>(w->parentWidget()))
            w->setFont(normal);
    }
}

QWidget *scrollingPage(const QString &prefix, int index, QWidget **content)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("%1Page%2").arg(prefix).arg(index));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget is sized to the viewport's width, so it scrolls only when taller than the
    // page.
    scroll->setWidgetResizable(true);
    *content = new QWidget;
    (*content)->setObjectName(QStringLiteral("%1PageContent%2").arg(prefix).arg(index));
    scroll->setWidget(*content);
    return scroll;
}

} // namespace kiv
