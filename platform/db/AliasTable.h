#pragma once

#include "dbf/CodePage.h"

#include <QString>
#include <optional>

namespace db {

// Where an engine alias points: the folder of its tables and, optionally, the code page that
// overrides the tables' language-driver byte.
struct AliasTarget {
    QString folder;
    std::optional<CodePage> codePage;
};

// The engine's alias table. It is read from the INI file at $KVARSEL_ENGINE_CONFIG when that is
// set, else from $XDG_CONFIG_HOME/kvarsel/engine.ini (~/.config/kvarsel/engine.ini) when that file
// exists, else from the built-in table whose one alias STANDARD1 points at the bundled sample.
class AliasTable {
public:
    // The file the table is read from; empty when the built-in table applies.
    static QString configFile();

    // Resolves an alias, reading the table afresh. Throws DbError for an alias the table does not
    // define, a folder that does not exist, an unknown code page or an unreadable table file.
    static AliasTarget resolve(const QString& alias);
};

} // namespace db
