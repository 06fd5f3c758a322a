/*
 * Logs each prompt as a Message and answers questions by taking the oldest queued answer, with a
 * default once the queue is empty.
 */
#include "scriptedprompter.h"

#include <QWidget>

namespace kiv::test {

void ScriptedPrompter::balloon(QWidget *editor, const QString &text)
{
    m_log << Message{QStringLiteral("balloon"), editor ? editor->objectName() : QString(), text};
}

bool ScriptedPrompter::confirm(const QString &text)
{
    m_log << Message{QStringLiteral("confirm"), {}, text};
    // Only a queued 1 is Yes: 0 and -1 both give No.
    return m_answers.isEmpty() ? true : m_answers.takeFirst() == 1;
}

int ScriptedPrompter::confirmCancel(const QString &text)
{
    m_log << Message{QStringLiteral("confirmCancel"), {}, text};
    return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Message &m : m_log)
        out << m.text;
    return out;
}

} // namespace kiv::test
