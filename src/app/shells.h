#pragma once
// Windows whose behaviour comes with later parts of the program. Each exists once from start-up,
// hidden, with its object name and title, so that the start-up order and every reference to it
// are in place; its own header replaces the line here when it is built.

#include <QDialog>

namespace kiv {

class ShellWindow : public QDialog {
public:
    ShellWindow(const QString &objectName, const QString &title, QWidget *parent);
};

#define KIV_SHELL_WINDOW(Class, object, title)                                                 \
    class Class : public ShellWindow {                                                         \
    public:                                                                                    \
        explicit Class(QWidget *parent = nullptr) : ShellWindow(QStringLiteral(object), QStringLiteral(title), parent) {} \
    };


#undef KIV_SHELL_WINDOW

} // namespace kiv
