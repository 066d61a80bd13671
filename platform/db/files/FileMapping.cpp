#include "FileMapping.h"

#include "FileChanges.h"
#include "MappedFaults.h"
#include "core/DbError.h"
#include "core/TextFill.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace db {
namespace {

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether any later write to the file will show in its modification time. A write stamps the file
// with the time of its clock tick, rounded down to the file system's resolution, so a write in the
// same tick as the last one, or within the same two seconds on FAT, keeps the time. A file whose time
// lies further back than that can be told changed by its time alone; only one written just now (or
// stamped in the future) needs the kernel to report its writes. That is rare for a directory, and
// worth telling apart: a process that ever watched a file waits at its exit for the kernel to tear
// the watch down, several milliseconds, more than a whole lookup takes.
bool writesShowInTime(std::int64_t mtimeNs) {
    constexpr std::int64_t kCoarsestStampNs = 3'000'000'000; // FAT's two seconds and a clock tick
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return false;
    const std::int64_t nowNs = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    return mtimeNs < nowNs - kCoarsestStampNs;
}

[[noreturn]] void fail(const std::string& path, int error) {
    if (error == ENOENT || error == ENOTDIR)
        throw DbError(platform::fill("Table %1 does not exist", {path}));
    throw DbError(platform::fill("Table %1 cannot be opened: %2", {path, std::strerror(error)}));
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

std::unique_ptr<FileMapping> FileMapping::open(const std::string& path) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        fail(path, errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        fail(path, errno);
    if (S_ISDIR(st.st_mode))
        throw DbError(platform::fill("Table %1 is a directory, not a table", {path}));
    if (!S_ISREG(st.st_mode))
        throw DbError(platform::fill("Table %1 is not a regular file", {path}));
    const auto size = std::size_t(st.st_size);
    void* data = nullptr;
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (data == MAP_FAILED)
            fail(path, errno);
    }
    // The descriptor stays open: it tells whether the file opened is changed in place later.
    const FileIdentity identity = identityOf(st);
    return std::unique_ptr<FileMapping>(new FileMapping(file.release(), data, size, identity,
                                                        std::uint64_t(st.st_nlink),
                                                        !writesShowInTime(identity.mtimeNs)));
}

FileMapping::FileMapping(int fd, void* data, std::size_t size, FileIdentity identity, std::uint64_t links,
                         bool watchWrites)
    : fd_(fd), data_(data), size_(size), identity_(identity), links_(links),
      watchSlot_(data ? MappedFaults::watch(data, size) : -1),
      changesWatch_(watchWrites ? FileChanges::watch(fd) : -1),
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
    if (changesWatch_ >= 0)
        return cutShort() || reportedWrites();
    // Unwatched, only the file's times tell, and a system call for each value read would cost more
    // than the reading: the file is looked at again once a little time has passed.
    constexpr std::int64_t kLookAgainNs = 100'000;
    if (steadyNs() - lastLookNs_.load(std::memory_order_relaxed) >= kLookAgainNs)
        return changedInPlace();
    return cutShort() || changeSeen_.load(std::memory_order_relaxed);
}

bool FileMapping::changedInPlace() const {
    lastLookNs_.store(steadyNs(), std::memory_order_relaxed);
    if (changeSeen_.load(std::memory_order_relaxed) || lookChanged()) {
        changeSeen_.store(true, std::memory_order_relaxed); // the file opened does not come back
        return true;
    }
    return false;
}

bool FileMapping::reportedWrites() const {
    return changesWatch_ >= 0 && FileChanges::writes(changesWatch_) != writesAtOpen_;
}

bool FileMapping::lookChanged() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || cutShort() || reportedWrites())
        return true;
    const FileIdentity now = identityOf(st);
    if (now.size != identity_.size || now.mtimeNs != identity_.mtimeNs)
        return true;
    // A write moves the change time even when the modification time is put back after it. So do a
    // link made or removed, which leave the bytes alone: the file replaced by a rename keeps what
    // was opened.
    if (now.ctimeNs != identity_.ctimeNs && std::uint64_t(st.st_nlink) == links_)
        return true;
    // A rewrite within the clock's resolution keeps the time: the header tells the record count
    // and the date of the last update.
    const bool sameHeader = !data_ || std::memcmp(header_.data(), data_, std::min(size_, kHeaderBytes)) == 0;
    return !sameHeader || cutShort();
}

} // namespace db
