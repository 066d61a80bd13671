/*
 * Handles paths as plain bytes for the layers without Qt. join() and absolute() end in clean(),
 * which works on the text alone and follows no links, while exists(), isFolder() and makeFolders()
 * ask the file system.
 */
#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::paths {

std::string clean(std::string_view path) {
    const bool rooted = isAbsolute(path);
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        std::size_t end = path.find('/', i);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(i, end - i);
        if (part == "..") {
            // A ".." removes the part before it, so "a/b/../c" gives "a/c". With nothing to remove
            // it stays in a relative path ("../x") and is dropped at the root ("/../x" gives
            // "/x").
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }
    std::string out = rooted ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += '/';
        out += parts[k];
    }
    return out.empty() ? "." : out;
}

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string absolute(std::string_view path) {
    if (isAbsolute(path))
        return clean(path);
    std::string folder(4096, '\0');
    while (!::getcwd(folder.data(), folder.size())) {
        // The buffer doubles after each failed getcwd; past 1 MiB the search ends and the result
        // stays relative.
        if (folder.size() > (1u << 20))
            return clean(path);
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return join(folder, path);
}

std::string join(std::string_view folder, std::string_view name) {
    if (isAbsolute(name))
        return clean(name);
    std::string whole(folder);
    whole += '/';
    whole += name;
    return clean(whole);
}

std::string_view fileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // For "/a" the text before the slash is empty, so the root is returned instead.
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string_view completeBaseName(std::string_view path) {
    const std::string_view name = fileName(path);
    const std::size_t dot = name.rfind('.');
    // "a.tar.gz" gives "a.tar", and ".profile" gives an empty name.
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolders(const std::string& path) {
    if (exists(path))
        return isFolder(path);
    const std::string parent = folderOf(path);
    // folderOf() returns "/" and "." unchanged, which ends the recursion there.
    if (parent != path && !makeFolders(parent))
        return false;
    // EEXIST counts as success when a folder is there: for "a/b/" the parent step has already made
    // "a/b".
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace platform::paths
