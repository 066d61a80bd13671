/*
 * Hands a request, with an optional activation token, to another process of the same user over a
 * local socket. The sender retries until it connects or its time runs out, writes and closes;
 * closing marks the end of the request. The listener leaves the bytes in the socket's buffer until
 * the peer has gone, then finish() parses them and emits asked() if they are well formed.
 */
#include "ComeForwardSocket.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace forms {
namespace {

constexpr char requestLine[] = "come-forward\n";
constexpr char tokenPrefix[] = "activation-token ";
constexpr int silentPeerMs = 2000;

// An activation token as the desktop hands it out: printable ASCII, of a bounded size.
bool isValidToken(const QByteArray& token) {
    return !token.isEmpty() && token.size() <= ComeForwardListener::maxTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool fromThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// The token of a well-formed request (empty when it carries none), nothing for anything else.
std::optional<QByteArray> parseRequest(const QByteArray& request) {
    if (!request.startsWith(requestLine))
        return std::nullopt;
    const QByteArray rest = request.mid(qsizetype(sizeof requestLine - 1));
    if (rest.isEmpty())
        return QByteArray();
    if (!rest.startsWith(tokenPrefix) || !rest.endsWith('\n'))
        return std::nullopt;
    // From "activation-token abc\n" the 17 characters of the prefix and the newline go, leaving
    // "abc"; a second line would leave a newline inside, which isValidToken() refuses.
    const QByteArray token = rest.mid(qsizetype(sizeof tokenPrefix - 1)).chopped(1);
    if (!isValidToken(token))
        return std::nullopt;
    return token;
}

} // namespace

bool askOverSocketToComeForward(const QString& socketPath, const QByteArray& activationToken, int timeoutMs) {
    QByteArray request(requestLine);
    // A token the listener would refuse is left out, since it would cost the whole request.
    if (isValidToken(activationToken))
        request += tokenPrefix + activationToken + '\n';

    const QDeadlineTimer deadline(timeoutMs);
    // At least 1 ms, because a negative wait would have no time limit.
    const auto remaining = [&deadline] { return int(std::max<qint64>(deadline.remainingTime(), 1)); };
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(remaining())) {
            socket.write(request);
            if (!socket.waitForBytesWritten(remaining()))
                return false;
            socket.disconnectFromServer();
            // True tells that the request was written, not that the other side acted on it.
            return true;
        }
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

ComeForwardListener::ComeForwardListener(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &ComeForwardListener::takeConnection);
}

bool ComeForwardListener::listen(const QString& socketPath) {
    // A socket file left behind by a crashed run would make listen() fail.
    QLocalServer::removeServer(socketPath);
    return server_.listen(socketPath);
}

void ComeForwardListener::takeConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!fromThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One byte over the limit, so that finish() can tell a request that is too long from one
        // that just fits.
        socket->setReadBufferSize(maxRequestBytes + 1);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finish(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            if (socket->bytesAvailable() > maxRequestBytes)
                socket->abort();
        });
        // Incoming bytes don't restart it, so it bounds the whole connection; as a child of the
        // socket it goes with it.
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, &QLocalSocket::abort);
        silence->start(silentPeerMs);
        // A peer that closed before the connections above were made emits no further
        // disconnected().
        if (socket->state() != QLocalSocket::ConnectedState)
            finish(socket);
    }
}

void ComeForwardListener::finish(QLocalSocket* socket) {
    // Keeps a later disconnected() from running finish() twice for one socket.
    socket->disconnect(this);
    const QByteArray request = socket->readAll();
    socket->deleteLater();
    if (request.size() > maxRequestBytes)
        return;
    if (const std::optional<QByteArray> token = parseRequest(request))
        emit asked(*token);
}

} // namespace forms
