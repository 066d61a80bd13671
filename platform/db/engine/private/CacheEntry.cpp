/*
 * Ties a cache file to its table through a second file holding the table's path. Reading takes the
 * folder as it is and may start its cleanup; writing makes the folder when needed. Each call opens
 * its own CacheFolder, so no descriptor is held between calls.
 */
#include "CacheEntry.h"

#include "CacheCleanup.h"
#include "CacheFolder.h"
#include "core/Paths.h"

#include <unistd.h>

namespace db {
namespace {

constexpr std::string_view kNoteSuffix = ".table";

} // namespace

// Absolute, because the cleanup counts a table as gone when its note does not start with '/'.
CacheEntry::CacheEntry(const std::string& path, const std::string& tablePath)
    : folder_(platform::paths::folderOf(path)), name_(platform::paths::fileName(path)),
      tablePath_(platform::paths::absolute(tablePath)) {}

int CacheEntry::open() const {
    if (empty())
        return -1;
    const CacheFolder folder(folder_, false);
    if (!folder.usable())
        return -1;
    CacheCleanup::startIfDue(folder);
    return folder.openToRead(name_);
}

bool CacheEntry::replace(const std::function<bool(int fd)>& write) const {
    if (empty())
        return false;
    const CacheFolder folder(folder_, true);
    // A few bytes to a new regular file: written whole at once, or not at all (a full disk).
    const auto writeNote = [&](int fd) {
        return ::write(fd, tablePath_.data(), tablePath_.size()) == ssize_t(tablePath_.size());
    };
    return folder.replace(noteOf(name_), writeNote) && folder.replace(name_, write);
}

std::string CacheEntry::noteOf(const std::string& name) {
    return name + std::string(kNoteSuffix);
}

bool CacheEntry::isNote(const std::string& name) {
    return name.ends_with(kNoteSuffix);
}

// Only for a name that isNote() accepts: "x.table" gives "x".
std::string CacheEntry::entryOfNote(const std::string& note) {
    return note.substr(0, note.size() - kNoteSuffix.size());
}

} // namespace db
