#pragma once

#include "prompter.h"

#include <QList>
#include <QStringList>

namespace kiv::test {

// Records every message and answers questions from a queue (Yes when the queue is empty).
class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString kind; // information, warning, error, confirm, confirmCancel, section, balloon
        QString title;
        QString text;
    };

    void information(const QString &text) override { m_log << Message{QStringLiteral("information"), {}, text}; }
    void warning(const QString &text) override { m_log << Message{QStringLiteral("warning"), {}, text}; }
    void error(const QString &text) override { m_log << Message{QStringLiteral("error"), {}, text}; }
    bool confirm(const QString &text) override;
    int confirmCancel(const QString &text) override;
    void sectionWarning(const QString &title, const QString &text) override
    {
        m_log << Message{QStringLiteral("section"), title, text};
    }
    // Recorded with the editor's objectName as the title.
    void balloon(QWidget *editor, const QString &text) override;

    // Answers for the next questions: 1 Yes, 0 No, -1 Cancel.
    void answer(int a) { m_answers << a; }
    const QList<Message> &log() const { return m_log; }
    QStringList texts() const;
    QString last() const { return m_log.isEmpty() ? QString() : m_log.last().text; }
    void clear() { m_log.clear(); }

private:
    QList<Message> m_log;
    QList<int> m_answers;
};

} // namespace kiv::test
