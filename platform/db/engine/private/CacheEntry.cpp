#include "CacheEntry.h"

#include "CacheCleanup.h"
#include "CacheFolder.h"
#include "core/Paths.h"

#include <cerrno>
#include <unistd.h>

namespace db {
namespace {

constexpr std::string_view kNoteSuffix = ".table";

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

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
    return folder.replace(noteOf(name_), [&](int fd) { return writeAll(fd, tablePath_); }) &&
           folder.replace(name_, write);
}

std::string CacheEntry::noteOf(const std::string& name) {
    return name + std::string(kNoteSuffix);
}

bool CacheEntry::isNote(const std::string& name) {
    return name.ends_with(kNoteSuffix);
}

std::string CacheEntry::entryOfNote(const std::string& note) {
    return note.substr(0, note.size() - kNoteSuffix.size());
}

} // namespace db
