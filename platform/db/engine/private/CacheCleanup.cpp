#include "CacheCleanup.h"

#include "CacheEntry.h"
#include "CacheFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;
constexpr std::size_t kMaxNote = 64 * 1024;

struct Found {
    std::string name;
    struct stat st {};
    std::time_t lastUse() const { return std::max(st.st_atim.tv_sec, st.st_mtim.tv_sec); }
};

// The folder's regular files of the user's own, by name (others are left alone).
std::map<std::string, Found> filesOf(const CacheFolder& folder) {
    std::map<std::string, Found> files;
    const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!listing) {
        if (fd >= 0)
            ::close(fd);
        return files;
    }
    while (const dirent* entry = ::readdir(listing)) {
        Found found{entry->d_name};
        if (found.name == "." || found.name == ".." || found.name == CacheCleanup::kLockName)
            continue;
        if (::fstatat(folder.descriptor(), entry->d_name, &found.st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(found.st.st_mode) && found.st.st_uid == ::geteuid())
            files.emplace(found.name, found);
    }
    ::closedir(listing);
    return files;
}

// The table path a note names; empty when it cannot be read.
std::string tableOf(const CacheFolder& folder, const std::string& note) {
    const int fd =
        ::openat(folder.descriptor(), note.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    std::string path(kMaxNote, '\0');
    const ssize_t n = ::pread(fd, path.data(), path.size(), 0);
    ::close(fd);
    path.resize(n > 0 ? std::size_t(n) : 0);
    return path;
}

// Whether the table is surely gone: a table that cannot be looked at now (a share not mounted, a
// folder not readable) is not.
bool tableIsGone(const std::string& path) {
    struct stat st {};
    return path.empty() || path[0] != '/' ||
           (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

// The lock file's modification time is that of the last cleanup.
bool due(const struct stat& lock, std::time_t now) {
    return lock.st_mtim.tv_sec <= now - kDay;
}

} // namespace

bool CacheCleanup::removeIfStill(const CacheFolder& folder, const std::string& name, dev_t device,
                                 ino_t inode) {
    // Moved aside first, then looked at: a file renamed over the name since it was judged is put back.
    const int dir = folder.descriptor();
    const std::string aside = name + ".tmp-gone-" + std::to_string(::getpid());
    if (::renameat(dir, name.c_str(), dir, aside.c_str()) != 0)
        return false;
    struct stat st {};
    if (::fstatat(dir, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (st.st_dev != device || st.st_ino != inode) &&
        ::renameat2(dir, aside.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0)
        return false;
    // The file judged, or one newer than the one written in its place since: either may go.
    ::unlinkat(dir, aside.c_str(), 0);
    return true;
}

void CacheCleanup::run(const CacheFolder& folder, const Policy& policy) {
    std::map<std::string, Found> files = filesOf(folder);
    const auto remove = [&](const std::string& name) {
        const auto it = files.find(name);
        if (it != files.end() && removeIfStill(folder, name, it->second.st.st_dev, it->second.st.st_ino))
            files.erase(it);
    };
    std::vector<const Found*> entries;
    std::vector<std::string> gone;
    for (const auto& [name, found] : files) {
        const bool oldDay = found.lastUse() <= policy.now - kDay;
        if (CacheFolder::isTemporary(name) || CacheEntry::isNote(name)) {
            if (oldDay && (CacheFolder::isTemporary(name) || !files.contains(CacheEntry::entryOfNote(name))))
                gone.push_back(name); // left by a process that ended while writing; a note alone
            continue;
        }
        const auto note = files.find(CacheEntry::noteOf(name));
        if (note == files.end()) {
            if (oldDay) // the note is written before the entry: none, and the entry is not being written
                gone.push_back(name);
        } else if (found.lastUse() <= policy.now - policy.unusedFor ||
                   tableIsGone(tableOf(folder, note->first))) {
            gone.push_back(name);
            gone.push_back(note->first);
        } else {
            entries.push_back(&found);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const Found* a, const Found* b) { return a->lastUse() > b->lastUse(); });
    std::uint64_t kept = 0;
    for (const Found* entry : entries) {
        kept += std::uint64_t(entry->st.st_size);
        if (kept > policy.capBytes) {
            gone.push_back(entry->name);
            gone.push_back(CacheEntry::noteOf(entry->name));
        }
    }
    for (const std::string& name : gone)
        remove(name);
}

bool CacheCleanup::runIfDue(const CacheFolder& folder, const Policy& policy) {
    if (!folder.usable())
        return false;
    const int fd = ::openat(folder.descriptor(), kLockName,
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ran = false;
    // The lock is looked at again once held: another process may have cleaned the folder since.
    if (::fstat(fd, &st) == 0 && folder.trusted(kLockName, st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstat(fd, &st) == 0 && due(st, policy.now)) {
        const timespec times[2] = {{policy.now, 0}, {policy.now, 0}};
        if (::futimens(fd, times) == 0) {
            run(folder, policy);
            ran = true;
        }
    }
    ::close(fd);
    return ran;
}

void CacheCleanup::startIfDue(const CacheFolder& folder) {
    static std::atomic<bool> started{false};
    if (started.load(std::memory_order_relaxed) || !folder.usable())
        return;
    struct stat lock {};
    const std::time_t now = std::time(nullptr);
    if (::fstatat(folder.descriptor(), kLockName, &lock, AT_SYMLINK_NOFOLLOW) != 0) {
        // A folder without a lock file was just made, or by an engine without a cleanup: the lock
        // file made now dates its first cleanup a day from now.
        if (errno == ENOENT) {
            const int fd = ::openat(folder.descriptor(), kLockName,
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        return;
    }
    if (!due(lock, now))
        return;
    if (started.exchange(true))
        return;
    try {
        std::thread([path = folder.path(), now] {
            const CacheFolder own(path, false);
            runIfDue(own, Policy{now});
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the next process cleans the folder.
    }
}

} // namespace db
