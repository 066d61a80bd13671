#include "FileMapping.h"

#include "DbError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    id.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

[[noreturn]] void fail(const QString& path, int error) {
    if (error == ENOENT || error == ENOTDIR)
        throw DbError(QStringLiteral("Table %1 does not exist").arg(path));
    throw DbError(
        QStringLiteral("Table %1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(strerror(error))));
}

// Closes the descriptor on every path out of open().
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

FileIdentity fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return identityOf(st);
}

std::unique_ptr<FileMapping> FileMapping::open(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const Descriptor file{::open(name.constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        fail(path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        fail(path, errno);
    if (S_ISDIR(st.st_mode))
        throw DbError(QStringLiteral("Table %1 is a directory, not a table").arg(path));
    if (!S_ISREG(st.st_mode))
        throw DbError(QStringLiteral("Table %1 is not a regular file").arg(path));
    const auto size = std::size_t(st.st_size);
    void* data = nullptr;
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (data == MAP_FAILED)
            fail(path, errno);
    }
    return std::unique_ptr<FileMapping>(new FileMapping(data, size, identityOf(st)));
}

FileMapping::~FileMapping() {
    if (data_)
        ::munmap(data_, size_);
}

} // namespace db
