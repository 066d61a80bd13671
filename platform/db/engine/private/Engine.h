#pragma once

#include "TableProvider.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/DbfTable.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;

namespace db {

class RunTimeLimit;
class Statement;

// SQLite opened over one folder of dBASE files (what a Connection holds): every *.dbf in it (any
// case) is a table named by its lower-case base name. Before each statement the folder is looked at
// again, so a table added, replaced or removed on disk is seen without reconnecting.
class Engine : private TableProvider {
public:
    // Throws DbError when the folder does not exist or the engine cannot start.
    explicit Engine(const std::string& folder, std::optional<CodePage> codePage = {});
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const std::string& folder() const { return folder_; } // absolute

    // Prepares one statement. Throws DbError with the engine's message; a missing table's message
    // names the file that was expected.
    std::unique_ptr<Statement> prepare(std::string_view sql); // UTF-8

    // The version of a table that statements prepared now read; empty when there is no such table.
    std::shared_ptr<const TableVersion> tableVersion(const std::string& table) const;

    // Each statement prepared from now on may run at most that long: one still running past it is
    // stopped, and its step throws DbError saying so.
    void limitRunTime(std::chrono::milliseconds limit);

    // The message of the engine's last error, made readable.
    std::string errorMessage(int resultCode) const;

private:
    friend class Statement;
    struct Entry {
        std::string path;
        FileIdentity identity;
        std::shared_ptr<TableSlot> slot; // empty when the file could not be opened
        std::string error;               // why it could not be opened
    };

    std::shared_ptr<TableSlot> slotFor(const std::string& tableName) override;
    void reading(const std::shared_ptr<const TableVersion>& version) override;
    int declareColumns(sqlite3* db, const char* schema) override;
    struct TableFile {
        std::string path;
        FileIdentity identity; // as the folder's listing found it
    };
    std::map<std::string, TableFile> tableFiles(); // by table name, as the folder is now
    void synchronize();
    void reopen(const std::string& name, const std::string& path, const FileIdentity& identity);
    void drainStatements();
    void dropTable(const std::string& name);
    void createTable(const std::string& name, Entry& entry);
    void execute(const char* sql);
    std::string missingTableMessage(std::string_view table) const;

    sqlite3* db_ = nullptr;
    std::string folder_;
    std::optional<CodePage> codePage_;
    std::map<std::string, Entry> tables_; // by lower-case table name
    std::string listingError_;            // why the folder could not be listed the last time, or empty
    std::set<Statement*> live_;
    std::unique_ptr<RunTimeLimit> runTimeLimit_; // none: statements run as long as they take
    Statement* stepping_ = nullptr;              // the statement whose step is running
    // True only around our own pragma and column declarations, which the authorizer lets pass.
    bool internal_ = false;
};

} // namespace db
