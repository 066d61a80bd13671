#pragma once

#include <string>
#include <string_view>

// File paths as the system takes them: bytes, '/' between the parts. The reader and the engine
// name files only through these.
namespace platform::paths {

// '//', '/./' and 'x/../' folded away, no '/' at the end (but for "/"); "." for an empty path.
std::string clean(std::string_view path);
bool isAbsolute(std::string_view path);
// The path against the working folder, cleaned.
std::string absolute(std::string_view path);
// folder + '/' + name, cleaned; name alone when it is absolute.
std::string join(std::string_view folder, std::string_view name);
// What follows the last '/'.
std::string_view fileName(std::string_view path);
// What precedes the last '/': "." when there is none, "/" for a file in the root.
std::string folderOf(std::string_view path);
// The file name up to its last '.' (the whole name when it has none).
std::string_view completeBaseName(std::string_view path);
// Whether something is there (a link is followed), and whether it is a folder.
bool exists(const std::string& path);
bool isFolder(const std::string& path);
// Creates the folder and any missing folder above it; whether it is a folder now.
bool makeFolders(const std::string& path);
// The environment variable's value; empty when it is not set.
std::string environment(const char* name);

} // namespace platform::paths
