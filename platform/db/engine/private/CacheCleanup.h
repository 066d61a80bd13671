#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace db {

class CacheFolder;

// Keeps the user's cache folder bounded. An entry (see CacheEntry) whose table no longer exists,
// or that no process used for a month, is removed, and then the least recently used ones until
// what is left fits under the cap; so are temporary files a day old, left by a process that ended
// while writing, and entries without a note (of an older version of the engine).
//
// A lookup never waits for it: it runs on a thread of its own, at most once a day, and never in two
// processes at once (an exclusive lock on the folder's lock file, not waited for). A reader of an
// entry removed under it reads on from its descriptor; an entry written anew while the cleanup
// judged the old one is never the one removed.
class CacheCleanup {
public:
    struct Policy {
        std::time_t now = 0;
        std::time_t unusedFor = 30 * 24 * 60 * 60;
        std::uint64_t capBytes = std::uint64_t(2) << 30;
    };

    // When the folder's cleanup is due, starts it on a thread of its own; at most once a process.
    static void startIfDue(const CacheFolder& folder);
    // Cleans the folder now when its last cleanup is a day old and no other process is cleaning it
    // (a folder is first cleaned a day after its lock file was made). Whether it ran.
    static bool runIfDue(const CacheFolder& folder, const Policy& policy);
    // Cleans the folder now.
    static void run(const CacheFolder& folder, const Policy& policy);

    // Removes the folder's file of that name when it is still the file (device, inode) judged, and
    // leaves a file written in its place since alone. Whether it was removed.
    static bool removeIfStill(const CacheFolder& folder, const std::string& name, dev_t device, ino_t inode);

    static constexpr const char* kLockName = "cleanup.lock";
};

} // namespace db
