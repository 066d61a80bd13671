#pragma once

#include "db/engine/CellValue.h"

#include <cstdint>

struct sqlite3_stmt;

namespace db {

// The fetched rows of a dataset's result, in the order the statement gave them.
class ResultRows {
public:
    virtual ~ResultRows() = default;
    // Keeps the statement's current row.
    virtual void append(sqlite3_stmt* stmt) = 0;
    virtual std::int64_t size() const = 0;
    // A value of a kept row (row < size(), column < the result's visible columns). Its text stays
    // valid until the next call. Throws DbError when the row can no longer be read.
    virtual CellValue cell(std::int64_t row, int column) const = 0;
    // Lets go of the rows from `rows` on.
    virtual void truncate(std::int64_t rows) = 0;
};

} // namespace db
