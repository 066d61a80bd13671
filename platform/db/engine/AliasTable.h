#pragma once

#include "db/dbf/CodePage.h"

#include <optional>
#include <string>

namespace db {

// Where an engine alias points: the folder of its tables and, optionally, the code page that
// overrides the tables' language-driver byte.
struct AliasTarget {
    std::string folder;
    std::optional<CodePage> codePage;
};

// The engine's alias table, an INI file found as findAliasTable (AliasTableSearch.h) says:
// $KVARSEL_ENGINE_CONFIG, the user's and then the system's XDG configuration folders. With none of
// them, the one alias STANDARD1 points at the bundled sample directory. At the first alias a program
// resolves it says once on standard error which alias table it read (or that there is none, naming
// the places it looked) and which folder the alias names.
class AliasTable {
public:
    // Resolves an alias (UTF-8), looking for and reading the table afresh. Throws DbError for an
    // alias the table does not define, a folder that can't be used, an unknown code page, or a table
    // file that can't be read or is refused (see readAliasTable).
    static AliasTarget resolve(const std::string& alias);
};

} // namespace db
