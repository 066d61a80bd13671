/*
 * Opens the cache folder once, checks its owner and mode, and reaches its files relative to that
 * descriptor. A folder that fails the check leaves the descriptor at -1, and reads and writes then
 * fail at once. Reads check the opened file in the same way; writes go to a temporary file that is
 * renamed over the name. Refusals go through one note, written at most once a process.
 */
#include "CacheFolder.h"

#include "core/Paths.h"
#include "core/TextFill.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

constexpr const char* kTemporaryMark = ".tmp-";
constexpr std::time_t kDay = 24 * 60 * 60;

// Why a folder or file with that status is not the user's own to trust, or empty when it is.
std::string distrust(const struct stat& st, bool folder) {
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return folder ? "it is not a folder" : "it is not a regular file";
    if (st.st_uid != ::geteuid())
        return platform::fill("it belongs to another user (%1)", {std::to_string(st.st_uid)});
    // Mode 0644 passes, 0664 does not: others may read, but not write.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "others can write to it";
    return {};
}

// Why the folder at path could not be opened as a folder, for the note; empty when it is missing.
std::string whyNotOpened(const std::string& path, int error) {
    struct stat st {};
    // A missing folder is the normal state before the first write, so it gives no reason and no
    // note.
    if (error == ENOENT || ::lstat(path.c_str(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return "it is not a folder";
    return platform::fill("it cannot be opened: %1", {std::strerror(error)});
}

} // namespace

void noteCacheNotUsed(const std::string& path, const std::string& why) {
    static std::atomic<bool> noted{false};
    // The exchange lets just one thread through, even when several fail together.
    if (noted.exchange(true))
        return;
    const std::string line =
        platform::fill("kvarsel: the search-aid cache %1 is not used: %2\n", {path, why});
    std::fwrite(line.data(), 1, line.size(), stderr);
}

CacheFolder::CacheFolder(std::string path, bool create) : path_(std::move(path)) {
    if (!path_.empty())
        open(create);
}

CacheFolder::~CacheFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

void CacheFolder::open(bool create) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    fd_ = ::open(path_.c_str(), kFlags);
    if (fd_ < 0 && errno == ENOENT && create) {
        const std::string parent = platform::paths::folderOf(path_);
        // EEXIST means another process made the folder meanwhile; it is opened and checked like
        // any other.
        if (platform::paths::makeFolders(parent) && (::mkdir(path_.c_str(), 0700) == 0 || errno == EEXIST))
            fd_ = ::open(path_.c_str(), kFlags);
    }
    if (fd_ < 0) {
        if (const std::string why = whyNotOpened(path_, errno); !why.empty())
            noteCacheNotUsed(path_, why);
        return;
    }
    struct stat st {};
    // The status is taken from the descriptor, so the folder judged is the one used afterwards.
    std::string why = ::fstat(fd_, &st) == 0 ? distrust(st, true) : "its status cannot be read";
    if (!why.empty()) {
        noteCacheNotUsed(path_, why);
        ::close(fd_);
        fd_ = -1;
    }
}

bool CacheFolder::trusted(const std::string& name, const struct stat& st) const {
    const std::string why = distrust(st, false);
    if (!why.empty())
        noteCacheNotUsed(path_ + '/' + name, why);
    return why.empty();
}

int CacheFolder::openToRead(const std::string& name) const {
    if (fd_ < 0)
        return -1;
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // With O_NOFOLLOW, a link at the name itself fails with ELOOP.
        if (errno == ELOOP)
            noteCacheNotUsed(path_ + '/' + name, "it is a symbolic link");
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !trusted(name, st)) {
        ::close(fd);
        return -1;
    }
    // What the cleanup takes for the last use; moved on once a day, so that a lookup rarely pays
    // for it.
    if (st.st_atim.tv_sec < std::time(nullptr) - kDay) {
        // The modification time is left as it is: only the access time records a use.
        const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
        ::futimens(fd, times);
    }
    return fd;
}

bool CacheFolder::replace(const std::string& name, const std::function<bool(int fd)>& write) const {
    if (fd_ < 0)
        return false;
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // Process 41 writing "a" with the counter at 0 gets "a.tmp-41-0". If an ended process with
        // the same number left that file, O_EXCL refuses it and the next number is tried.
        temporary = name + kTemporaryMark + std::to_string(::getpid()) + '-' + std::to_string(counter++);
        fd = ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool written = write(fd);
    // The close comes first, so that the descriptor is released even when write failed, and an
    // error it reports stops the rename. Until the rename, readers find the old file.
    if (::close(fd) == 0 && written && ::renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0)
        return true;
    ::unlinkat(fd_, temporary.c_str(), 0);
    return false;
}

bool CacheFolder::isTemporary(const std::string& name) {
    // Found anywhere in the name, so the cleanup's own ".tmp-gone-" files count too; an entry's
    // name must not contain the mark.
    return name.find(kTemporaryMark) != std::string::npos;
}

} // namespace db
