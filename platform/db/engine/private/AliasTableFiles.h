#pragma once

#include <cstdint>
#include <string>

namespace db {

// The file system side of the engine's alias table: whether a table file is there, its text, and
// whether an alias's folder can be used. Every refusal names the path and the real cause (missing,
// permission denied, a folder, a FIFO, a device, too large, not text), never a neighbouring one.

// The largest alias table read. A real one is a few lines; anything near this size is a mistake
// (a log, a device, a database named by accident) that would otherwise be read into memory.
inline constexpr std::int64_t maxAliasTableBytes = 1024 * 1024;

// True when something is at `path` (reading it then tells what is wrong with it, if anything);
// false when nothing is. Throws DbError when the path can't be searched, for example because a
// folder on the way denies permission: the table may well be there, so it is not skipped.
bool aliasTableExists(const std::string& path);

// The text of the alias table at `path`: a regular file of at most maxAliasTableBytes bytes of
// UTF-8 text without NUL bytes, less a byte order mark at its start. A FIFO or a device is refused
// without being read, so neither can hang the program or feed it without end. Throws DbError naming
// the file and the cause.
std::string readAliasTable(const std::string& path);

// Why the folder at `path` can't hold an alias's tables, worded to follow the folder's name ("does
// not exist", "is not a folder", "can't be reached: permission denied"); empty when it can be used.
std::string aliasFolderFault(const std::string& path);

} // namespace db
