#pragma once

#include "TableProvider.h"
#include "TableVersion.h"

struct sqlite3;

namespace db {

// Throws DbError when a read of the version's file ran past the end of a file cut short under
// it: what was read is not the file (see MappedFaults).
void checkIntact(const TableVersion& version);

// The virtual-table module over the directory's dBASE files. Each table is a module of its own name
// (an eponymous virtual table of the main schema): offering one costs no statement, and SQLite
// connects it, declaring its columns, only when a statement first names it. It reads whatever the
// provider's slot for "name" holds. Equality on numbers and text and LIKE on text are evaluated
// inside the scan over the raw record bytes; deleted records are never seen.
// Both return an SQLite result code; withdrawing is for a table no statement reads any more.
int offerDbfTable(sqlite3* db, const char* name, TableProvider* provider);
int withdrawDbfTable(sqlite3* db, const char* name);

} // namespace db
