#pragma once

#include <QString>

namespace kiv {

// Outcome of an operation that can fail; callers must look at it.
class [[nodiscard]] Result {
public:
    // What kind of failure it is, where the caller can do something about it.
    enum class Kind {
        Other,
        Busy, // the database is held by another connection's write (a lock that did not come free in
              // time, or a deadlock): nothing was written, and trying again later may succeed
        ConnectionLost, // the connection to the database server broke: the open transaction is gone,
                        // and the next statement connects again
    };

    Result() = default;
    static Result success() { return Result(); }
    static Result failure(const QString &message, Kind kind = Kind::Other)
    {
        Result r;
        r.m_ok = false;
        r.m_message = message;
        r.m_kind = kind;
        return r;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool busy() const { return !m_ok && m_kind == Kind::Busy; }
    bool connectionLost() const { return !m_ok && m_kind == Kind::ConnectionLost; }

private:
    bool m_ok = true;
    QString m_message;
    Kind m_kind = Kind::Other;
};

} // namespace kiv
