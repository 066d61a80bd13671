#pragma once

#include <functional>
#include <string>

struct stat;

namespace db {

// The user's cache folder as the engine trusts it. Like ~/.ssh, the folder and every file read from
// it must belong to the user and be writable by nobody else: a cache planted or changed by another
// user could change answers. A folder or file that is not so is not used (only speed is lost), and
// a note on standard error says why, once a process.
//
// The folder is opened once, without following a link planted in its place, and is then reached
// through its descriptor alone, so that nothing renamed into its place later is used. Files are
// opened without following a link and without waiting (a FIFO at a file's name never blocks), and
// are read only when they are regular files.
class CacheFolder {
public:
    // The folder at path when it is there and trusted; with create, one made (mode 0700, the folders
    // above it as needed) when it is missing.
    CacheFolder(std::string path, bool create);
    ~CacheFolder();
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;

    bool usable() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }

    // The file of the folder opened for reading, or -1 when it is missing or not to be trusted.
    // Opening it counts as a use: its access time moves on, at most once a day.
    int openToRead(const std::string& name) const;
    // Writes the file anew: write fills a new file of the folder (mode 0600), which is then renamed
    // over the name. False, and nothing left behind, when the folder is not usable or a step fails.
    bool replace(const std::string& name, const std::function<bool(int fd)>& write) const;

    // Whether a file of the folder whose status is st may be trusted; else the note says why.
    bool trusted(const std::string& name, const struct stat& st) const;
    // Whether name is one of the folder's temporary files, written by replace().
    static bool isTemporary(const std::string& name);

private:
    void open(bool create);

    std::string path_;
    int fd_ = -1;
};

// The note on standard error that the cache at path is not used, and why; only the first of a
// process is written.
void noteCacheNotUsed(const std::string& path, const std::string& why);

} // namespace db
