/*
 * Claims a session by an exclusive flock on a file whose name is derived from the session key,
 * with the socket path beside it. The outcome is left in the object: Taken or Held, or None with a
 * problem text. The descriptor stays open for the object's life, because closing it gives up the
 * claim.
 */
#include "SessionLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace forms {

std::unique_ptr<SessionLock> SessionLock::take(const QString& runtimeFolder, const QString& sessionKey) {
    std::unique_ptr<SessionLock> lock(new SessionLock);
    if (runtimeFolder.isEmpty()) {
        lock->problem_ = QStringLiteral("no private runtime folder");
        return lock;
    }
    // A socket path has room for about a hundred bytes; the session's name may be a long path.
    const QString name =
        QStringLiteral("kvarsel-") +
        QString::fromLatin1(
            QCryptographicHash::hash(sessionKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    const QString base = QDir(runtimeFolder).filePath(name);
    // The file name has 8 + 24 + 7 = 39 characters, however long the session key is.
    lock->socketPath_ = base + QStringLiteral(".socket");

    const QByteArray lockPath = QFile::encodeName(base + QStringLiteral(".lock"));
    // Without O_CLOEXEC a program started from here would inherit the descriptor and could keep
    // the lock after this process ends.
    lock->fd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock->fd_ < 0) {
        lock->problem_ = QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath),
                                                      QString::fromLocal8Bit(std::strerror(errno)));
        return lock;
    }
    if (::flock(lock->fd_, LOCK_EX | LOCK_NB) == 0) {
        lock->state_ = State::Taken;
    } else if (errno == EWOULDBLOCK) {
        lock->state_ = State::Held;
    } else {
        lock->problem_ = QStringLiteral("%1: %2").arg(QFile::decodeName(lockPath),
                                                      QString::fromLocal8Bit(std::strerror(errno)));
    }
    return lock;
}

SessionLock::~SessionLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString SessionLock::runtimeFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat info {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR; mode
    // 0700 passes, 0750 does not.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return {};
    return folder;
}

} // namespace forms
