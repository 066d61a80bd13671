/*
 * Finds the code page that a .cpg file beside a table declares. The first spelling of the suffix
 * that stat finds settles the result: its content either names a known page or ends in a DbError,
 * so a bad file is not passed over for the next spelling. A table with no such file gives an empty
 * result.
 */
#include "CodePageFile.h"

#include "Utf8.h"
#include "core/DbError.h"
#include "core/Paths.h"
#include "core/TextFill.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// A code page's name is a few bytes; anything longer is not a .cpg file.
constexpr long long kLongestName = 64;

[[noreturn]] void refuse(const std::string& file, const std::string& fault) {
    throw DbError(platform::fill("The code page file %1 %2", {file, fault}));
}

std::string readName(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        refuse(file, platform::fill("cannot be read: %1", {std::strerror(errno)}));
    char buffer[kLongestName];
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so this goes on until the end of the file or
    // a full buffer.
    while (done < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + done, sizeof buffer - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0) {
                // Saved first, since close may change errno.
                const int error = errno;
                ::close(fd);
                refuse(file, platform::fill("cannot be read: %1", {std::strerror(error)}));
            }
            break;
        }
    }
    ::close(fd);
    std::string_view content(buffer, done);
    // A UTF-8 byte order mark would otherwise stay in front of the name: EF BB BF and "1251" give
    // "1251".
    if (content.starts_with("\xEF\xBB\xBF"))
        content.remove_prefix(3);
    return std::string(utf8::trimBlanks(content));
}

} // namespace

std::optional<CodePage> codePageFileBeside(const std::string& tablePath) {
    const std::string base = platform::paths::join(platform::paths::folderOf(tablePath),
                                                   platform::paths::completeBaseName(tablePath));
    for (const char* suffix : {".cpg", ".CPG", ".Cpg"}) {
        const std::string file = platform::paths::absolute(base + suffix);
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            continue;
        // Checked before readName opens it: opening a FIFO would wait for a writer.
        if (!S_ISREG(st.st_mode))
            refuse(file, "is not a regular file");
        // 64 bytes still fit readName's buffer exactly; 65 are refused, not cut short.
        if (st.st_size > kLongestName)
            refuse(file, platform::fill("is %1 bytes long, too long to name a code page",
                                        {std::to_string(st.st_size)}));
        const std::string name = readName(file);
        if (const auto cp = codePageFromName(name))
            return cp;
        refuse(file, platform::fill("names the code page \"%1\", which is not known", {name}));
    }
    return std::nullopt;
}

} // namespace db
