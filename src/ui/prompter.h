#pragma once

#include <QString>

#include <QPointer>

class QWidget;

namespace kiv {

// Every message the program shows goes through a Prompter: the real one shows message boxes,
// tests use a scripted one that records the texts and answers from a queue.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // Yes/No/Cancel question: 1 Yes, 0 No, -1 Cancel.
    virtual int confirmCancel(const QString &text) = 0;
    // A warning with its own title (the section checks of the clinical summary).
    virtual void sectionWarning(const QString &title, const QString &text) = 0;
    // A short notice at an editor that leaves the keyboard where it is, so that the next key the
    // user types still reaches the editor (a key filter refusing a character). Shown as a
    // balloon tool tip at the editor's text cursor.
    virtual void balloon(QWidget *editor, const QString &text);
};

// Message boxes over the application's active window. Each box is a child of the window it
// came from and gives the focus back to it when it closes; a message that follows another
// while no window is active yet (the window manager has not given the focus back) goes over the
// window of the one before, never over the main window behind it.
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    int confirmCancel(const QString &text) override;
    void sectionWarning(const QString &title, const QString &text) override;

private:
    // The parent of the next box, noted as the window a following message goes over.
    QWidget *parentWidget();
    // Gives the focus back to the window the box came from.
    static void returnFocus(QWidget *parent);
    QWidget *m_parent;
    QPointer<QWidget> m_lastWindow;
};

} // namespace kiv
