#pragma once

#include <QObject>
#include <QString>

namespace kiv {

// The signed-in user, as the rest of the program reads it. Written only by a successful sign-in;
// a failed attempt leaves the previous user in place.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject *parent = nullptr) : QObject(parent) {}

    bool signedIn() const { return m_signedIn; }
    qint64 userid() const { return m_userid; }
    const QString &username() const { return m_username; }
    bool administrator() const { return m_administrator; }   // may administer users
    bool unpostKiv() const { return m_unpostKiv; }           // may post and unpost clinical summaries
    bool pharmacyAccess() const { return m_pharmacyAccess; }

    void signIn(qint64 userid, const QString &username, bool administrator, bool unpostKiv, bool pharmacyAccess)
    {
        m_signedIn = true;
        m_userid = userid;
        m_username = username;
        m_administrator = administrator;
        m_unpostKiv = unpostKiv;
        m_pharmacyAccess = pharmacyAccess;
        emit changed();
    }

signals:
    void changed();

private:
    bool m_signedIn = false;
    qint64 m_userid = 0;
    QString m_username;
    bool m_administrator = false;
    bool m_unpostKiv = false;
    bool m_pharmacyAccess = false;
};

} // namespace kiv
