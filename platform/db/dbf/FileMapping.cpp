#include "FileMapping.h"

#include "DbError.h"
#include "FileChanges.h"
#include "MappedFaults.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Closes the descriptor on every path out of open() but success.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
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
    Descriptor file{::open(name.constData(), O_RDONLY | O_CLOEXEC)};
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
    // The descriptor stays open: it tells whether the file opened is changed in place later.
    return std::unique_ptr<FileMapping>(new FileMapping(file.release(), data, size, identityOf(st)));
}

FileMapping::FileMapping(int fd, void* data, std::size_t size, FileIdentity identity)
    : fd_(fd), data_(data), size_(size), identity_(identity),
      watchSlot_(data ? MappedFaults::watch(data, size) : -1), changesWatch_(FileChanges::watch(fd)),
      writesAtOpen_(FileChanges::writes(changesWatch_)) {
    if (data)
        std::memcpy(header_.data(), data, std::min(size, kHeaderBytes));
    if (cutShort()) // already shorter than its size when mapped
        header_.fill(0);
}

FileMapping::~FileMapping() {
    MappedFaults::unwatch(watchSlot_);
    if (data_)
        ::munmap(data_, size_);
    ::close(fd_);
}

void FileMapping::copy(std::size_t offset, std::size_t length, char* out) const {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, out + done, length - done, off_t(offset + done));
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The end of a file cut short, or a read that fails as a page of the mapping would.
            std::memset(out + done, 0, length - done);
            cutShortUnderCopy_ = true;
            return;
        }
    }
}

bool FileMapping::cutShort() const {
    return cutShortUnderCopy_ || MappedFaults::cutShort(watchSlot_);
}

bool FileMapping::writtenSinceOpen() const {
    return cutShort() || FileChanges::writes(changesWatch_) != writesAtOpen_;
}

bool FileMapping::changedInPlace() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || writtenSinceOpen())
        return true;
    const FileIdentity now = identityOf(st);
    if (now.size != identity_.size || now.mtimeNs != identity_.mtimeNs)
        return true;
    // A rewrite within the clock's resolution keeps the time: the header tells the record count
    // and the date of the last update.
    const bool sameHeader = !data_ || std::memcmp(header_.data(), data_, std::min(size_, kHeaderBytes)) == 0;
    return !sameHeader || cutShort();
}

} // namespace db
