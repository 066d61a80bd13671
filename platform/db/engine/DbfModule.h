#pragma once

#include "TableVersion.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace db {

// What the engine's virtual table of one directory table reads. The version is swapped when the
// file changes on disk; a running scan keeps the version it started with.
struct TableSlot {
    std::shared_ptr<const TableVersion> version;
};

// Gives the module the slot of a table it is asked to create.
class TableProvider {
public:
    virtual ~TableProvider() = default;
    virtual std::shared_ptr<TableSlot> slotFor(const QString& tableName) = 0;
    // A scan starts reading this version, for the statement being stepped.
    virtual void reading(const std::shared_ptr<const TableVersion>& version) = 0;
};

// Throws DbError when a read of the version's file ran past the end of a file cut short under
// it: what was read is not the file (see MappedFaults).
void checkIntact(const TableVersion& version);

// The virtual-table module over the directory's dBASE files. A table is created with
//   CREATE VIRTUAL TABLE temp."name" USING kvdbf
// and reads whatever the provider's slot for "name" holds. Equality on numbers and text and LIKE on
// text are evaluated inside the scan over the raw record bytes; deleted records are never seen.
inline constexpr const char* kDbfModule = "kvdbf";
int registerDbfModule(sqlite3* db, TableProvider* provider); // SQLite result code

} // namespace db
