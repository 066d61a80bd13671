#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace db {

class TableVersion;

// What the engine's virtual table of one directory table reads. The version is swapped when the
// file changes on disk; a running scan keeps the version it started with.
struct TableSlot {
    std::shared_ptr<const TableVersion> version;
};

// Gives the module the slot of a table it is asked to create.
class TableProvider {
public:
    virtual ~TableProvider() = default;
    virtual std::shared_ptr<TableSlot> slotFor(const std::string& tableName) = 0;
    // A scan starts reading this version, for the statement being stepped.
    virtual void reading(const std::shared_ptr<const TableVersion>& version) = 0;
    // Declares a table's columns to SQLite (sqlite3_declare_vtab) as the provider's own work, which
    // the checks on what outside statements may do let pass.
    virtual int declareColumns(sqlite3* db, const char* schema) = 0;
};

} // namespace db
