#pragma once

#include "TableChanged.h"
#include "core/DbError.h"
#include "db/engine/Result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace db {

class Engine;
class TableVersion;

// One prepared statement of an Engine. It lives while its result has rows left; the connection
// may ask its owner to drain it (read every remaining row) before a table it reads is replaced.
class Statement {
public:
    Statement(Engine& engine, sqlite3_stmt* stmt);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    std::string parameterName(int number) const;    // 1-based; empty for '?'
    void bind(int number, const BoundValue& value); // throws DbError
    // Binds every parameter as Parameters says. Throws DbError, its message starting with `owner`,
    // when a parameter has no value or a value has no parameter.
    void bindParameters(const Parameters& parameters, std::string_view owner);

    bool step(); // true: a row is ready; false: the result is complete. Throws DbError.
    bool finished() const { return stmt_ == nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

    int columnCount() const;
    std::string columnName(int column) const;
    std::string declaredType(int column) const; // empty for expressions

    // The file of a table the statement has read that changed in place since it was opened (see
    // FileMapping::changedInPlace); empty when none did. What was read may then mix both files.
    std::string changedTable() const;

    // Called by the connection when the statement must give up its cursor; after it the
    // statement is finished. The owner's drain must not throw.
    void setDrain(std::function<void()> drain) { drain_ = std::move(drain); }
    void drain();
    void finish(); // gives up the cursor now

private:
    friend class Engine;
    Engine* engine_;
    sqlite3_stmt* stmt_;
    std::function<void()> drain_;
    std::vector<std::shared_ptr<const TableVersion>> read_; // the tables its scans have read
};

} // namespace db
