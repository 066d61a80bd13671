#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace db {

// The fetched rows of a result, packed into large byte blocks: per cell a type byte and its value
// (8 bytes for numbers, a length and the UTF-8 bytes for text). A row costs little more than its
// data, so a long result held in full stays compact.
class RowStore {
public:
    enum class Type : std::uint8_t { Null, Integer, Float, Text };
    struct Cell {
        Type type = Type::Null;
        std::int64_t integer = 0;
        double real = 0;
        std::string_view text;
    };

    void clear();
    void append(sqlite3_stmt* stmt, int columns); // the statement's current row
    std::int64_t size() const { return std::int64_t(rows_.size()); }
    Cell cell(std::int64_t row, int column) const; // row < size()

private:
    char* reserve(std::size_t bytes);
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
