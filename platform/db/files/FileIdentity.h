#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace db {

// What identifies one version of a file on disk, so that a table replaced while the program runs
// is noticed at the next statement. The change time moves at every write and cannot be set back,
// so a file rewritten with its modification time put back (a restore from backup, touch -d) is
// another version too.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity fileIdentity(const std::string& path); // all zero when the file cannot be stat'ed
FileIdentity identityOf(const struct stat& st);

} // namespace db
