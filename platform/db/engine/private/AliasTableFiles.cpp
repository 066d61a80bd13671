#include "AliasTableFiles.h"

#include "db/dbf/DbError.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

QString causeOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOENT:
        return QStringLiteral("it does not exist");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// What else than a regular file stands at a path, in the words of a message.
QString kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

[[noreturn]] void refuse(const QString& path, const QString& cause) {
    throw DbError(QStringLiteral("Cannot read the alias table %1: %2").arg(path, cause));
}

void requireRegularFile(const QString& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        refuse(path, QStringLiteral("it is %1, not an alias table file").arg(kindOf(st.st_mode)));
    if (st.st_size > maxAliasTableBytes)
        refuse(path, QStringLiteral("it has %1 bytes, more than the %2 an alias table may have")
                         .arg(qint64(st.st_size))
                         .arg(maxAliasTableBytes));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// At most maxAliasTableBytes + 1 bytes, so that a file grown since it was looked at is noticed.
QByteArray readBounded(const QString& path, int fd) {
    QByteArray bytes(maxAliasTableBytes + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(path, causeOf(errno));
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxAliasTableBytes)
        refuse(
            path,
            QStringLiteral("it has grown past the %1 bytes an alias table may have").arg(maxAliasTableBytes));
    bytes.truncate(filled);
    return bytes;
}

qsizetype lineOf(const QByteArray& bytes, qsizetype offset) {
    return bytes.left(offset).count('\n') + 1;
}

QString decodeText(const QString& path, const QByteArray& bytes) {
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        refuse(path, QStringLiteral("it is not text (a NUL byte on line %1)").arg(lineOf(bytes, nul)));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        refuse(path, QStringLiteral("it is not UTF-8 text"));
    return text;
}

} // namespace

bool aliasTableExists(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw DbError(QStringLiteral("Cannot look for the alias table %1: %2").arg(path, causeOf(errno)));
}

QString readAliasTable(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a device may already do something.
    if (::stat(name.constData(), &st) != 0)
        refuse(path, causeOf(errno));
    requireRegularFile(path, st);
    // Non-blocking, so that a FIFO put in the file's place meanwhile can't hang the open.
    const FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        refuse(path, causeOf(errno));
    if (::fstat(file.get(), &st) != 0)
        refuse(path, causeOf(errno));
    requireRegularFile(path, st);
    return decodeText(path, readBounded(path, file.get()));
}

QString aliasFolderFault(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("does not exist")
                               : QStringLiteral("can't be reached: %1").arg(causeOf(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("is not a folder");
    return QString();
}

} // namespace db
