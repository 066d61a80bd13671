/*
 * Turns stat results into comparable file versions; symbolic links in a path are followed to their
 * target.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace db {

FileIdentity identityOf(const struct stat& st) {
    FileIdentity id;
    id.device = std::uint64_t(st.st_dev);
    id.inode = std::uint64_t(st.st_ino);
    id.size = std::int64_t(st.st_size);
    // Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
    id.mtimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

FileIdentity fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return identityOf(st);
}

} // namespace db
