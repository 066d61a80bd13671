#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace forms {

// The request a second start sends to the copy that holds the session's claim (SessionLock),
// over the local socket beside the lock: "come forward", with the activation token the desktop
// gave the second start, if it gave one (XDG_ACTIVATION_TOKEN), so that on Wayland the running copy
// may take the focus in its place.

// Sends the request, trying until `timeoutMs` has passed while the holder is still starting and
// does not listen yet. False when no copy took it in that time.
bool askOverSocketToComeForward(const QString& socketPath, const QByteArray& activationToken, int timeoutMs);

// The holder's end: listens on `socketPath` (replacing what a copy that ended left there) and
// emits asked() for each well-formed request from a process of this user. Requests from other
// users, malformed or oversized ones, and peers that stay silent are dropped.
class ComeForwardListener : public QObject {
    Q_OBJECT
public:
    explicit ComeForwardListener(QObject* parent = nullptr);
    // False, with errorString(), when the socket cannot be made.
    bool listen(const QString& socketPath);
    QString errorString() const { return server_.errorString(); }

    // The longest request taken, and the longest token in it.
    static constexpr qsizetype maxRequestBytes = 1024;
    static constexpr qsizetype maxTokenBytes = 512;

signals:
    void asked(const QByteArray& activationToken);

private:
    void takeConnection();
    void finish(QLocalSocket* socket);

    QLocalServer server_;
};

} // namespace forms
