#pragma once

#include <functional>
#include <string>

namespace db {

// One file of the user's cache folder that belongs to a table, and the note beside it that names the
// table: by the note the cleanup tells an entry whose table is gone (see CacheCleanup). The folder and
// the file are used only when they are the user's own (see CacheFolder).
class CacheEntry {
public:
    CacheEntry() = default; // none: nothing is read or written
    // The file at path, in the cache folder, for the table at tablePath.
    CacheEntry(const std::string& path, const std::string& tablePath);

    bool empty() const { return name_.empty(); }

    // The file opened for reading, or -1 when it is missing or not to be trusted. The first in a
    // process also starts the folder's cleanup when it is due.
    int open() const;
    // Writes the file anew (see CacheFolder::replace), the folder made when it is missing, the note
    // written before it. False when anything fails; a reader then sees the file as it was.
    bool replace(const std::function<bool(int fd)>& write) const;

    // The note of the entry of that name.
    static std::string noteOf(const std::string& name);
    static bool isNote(const std::string& name);
    // The entry a note is of.
    static std::string entryOfNote(const std::string& note);

private:
    std::string folder_, name_, tablePath_;
};

} // namespace db
