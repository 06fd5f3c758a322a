#pragma once

#include <QString>

namespace kiv {

// Outcome of an operation that can fail; callers must look at it.
class [[nodiscard]] Result {
public:
    Result() = default;
    static Result success() { return Result(); }
    static Result failure(const QString &message)
    {
        Result r;
        r.m_ok = false;
        r.m_message = message;
        return r;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &message() const { return m_message; }

private:
    bool m_ok = true;
    QString m_message;
};

} // namespace kiv
