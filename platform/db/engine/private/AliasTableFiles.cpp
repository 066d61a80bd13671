/*
 * Reads an alias table from disk as checked UTF-8 text, and answers whether a path exists or can
 * serve as a folder. A read goes through stages, each of which may throw DbError with the path and
 * a cause: the path is examined, opened, examined again through the descriptor, read up to a limit
 * and checked as text. The existence test throws only when it can't tell, while the folder check
 * returns its finding as words, empty when the folder is there.
 */
#include "AliasTableFiles.h"

#include "core/DbError.h"
#include "core/TextFill.h"
#include "db/dbf/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

std::string causeOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
        return "it does not exist";
    case ENOTDIR:
        return "a part of the path is not a folder";
    default:
        return std::strerror(error);
    }
}

// What else than a regular file stands at a path, in the words of a message.
std::string_view kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

[[noreturn]] void refuse(const std::string& path, std::string_view cause) {
    throw DbError(platform::fill("Cannot read the alias table %1: %2", {path, cause}));
}

void requireRegularFile(const std::string& path, const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        refuse(path, platform::fill("it is %1, not an alias table file", {kindOf(st.st_mode)}));
    if (st.st_size > maxAliasTableBytes)
        refuse(path, platform::fill("it has %1 bytes, more than the %2 an alias table may have",
                                    {std::to_string(st.st_size), std::to_string(maxAliasTableBytes)}));
}

// Owns the descriptor, so that it is closed also when a check or a read throws. Copying is deleted
// because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// At most maxAliasTableBytes + 1 bytes, so that a file grown since it was looked at is noticed.
std::string readBounded(const std::string& path, int fd) {
    std::string bytes(std::size_t(maxAliasTableBytes + 1), '\0');
    std::size_t filled = 0;
    // A read may return fewer bytes than asked, so it is repeated until the end of the file or a
    // full buffer. A file of exactly the limit leaves one byte unfilled and passes; one byte more
    // fills the buffer and is refused below.
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(path, causeOf(errno));
        if (n == 0)
            break;
        filled += std::size_t(n);
    }
    if (std::int64_t(filled) > maxAliasTableBytes)
        refuse(path, platform::fill("it has grown past the %1 bytes an alias table may have",
                                    {std::to_string(maxAliasTableBytes)}));
    bytes.resize(filled);
    return bytes;
}

std::size_t lineOf(std::string_view bytes, std::size_t offset) {
    return std::size_t(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(offset), '\n')) + 1;
}

std::string decodeText(const std::string& path, std::string bytes) {
    // A NUL is well-formed UTF-8, so it needs a test of its own.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        refuse(path, platform::fill("it is not text (a NUL byte on line %1)",
                                    {std::to_string(lineOf(bytes, nul))}));
    if (!utf8::isWellFormed(bytes))
        refuse(path, "it is not UTF-8 text");
    // Editors on Windows start UTF-8 files with a byte order mark; it is no part of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    return bytes;
}

} // namespace

// True for whatever stands at the path, a folder included; readAliasTable() is what refuses the
// wrong kind.
bool aliasTableExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT || errno == ENOTDIR)
        return false;
    throw DbError(platform::fill("Cannot look for the alias table %1: %2", {path, causeOf(errno)}));
}

std::string readAliasTable(const std::string& path) {
    struct stat st {};
    // Looked at before opening: opening a device may already do something.
    if (::stat(path.c_str(), &st) != 0)
        refuse(path, causeOf(errno));
    requireRegularFile(path, st);
    // Non-blocking, so that a FIFO put in the file's place meanwhile can't hang the open.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        refuse(path, causeOf(errno));
    // The path may name another file by now, so the checks are repeated on the one really opened,
    // which is the one read.
    if (::fstat(file.get(), &st) != 0)
        refuse(path, causeOf(errno));
    requireRegularFile(path, st);
    return decodeText(path, readBounded(path, file.get()));
}

// The words returned continue a sentence whose subject the caller supplies.
std::string aliasFolderFault(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "does not exist" : platform::fill("can't be reached: %1", {causeOf(errno)});
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    return {};
}

} // namespace db
