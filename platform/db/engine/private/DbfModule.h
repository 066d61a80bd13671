#pragma once

#include "TableProvider.h"
#include "TableVersion.h"

struct sqlite3;

namespace db {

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
