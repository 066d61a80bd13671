#pragma once

#include "ResultRows.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace db {

// Fetched rows kept as copies of their values, packed into large byte blocks: per cell a type
// byte and its value (8 bytes for numbers, a length and the UTF-8 bytes for text). It serves any
// statement: expressions, aggregates, and rows whose records cannot be read again.
class RowStore : public ResultRows {
public:
    explicit RowStore(int columns) : columns_(columns) {}

    void append(sqlite3_stmt* stmt) override;
    std::int64_t size() const override { return std::int64_t(rows_.size()); }
    CellValue cell(std::int64_t row, int column) const override;
    void truncate(std::int64_t rows) override;

private:
    char* reserve(std::size_t bytes);
    int columns_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;     // in the last block
    std::size_t capacity_ = 0; // of the last block
    std::vector<const char*> rows_;
    struct Pending { // a value of the row being appended, as the engine gave it
        int type = 0;
        std::int64_t integer = 0;
        double real = 0;
        const char* text = nullptr;
        std::size_t length = 0;
    };
    std::vector<Pending> cells_;
};

} // namespace db
