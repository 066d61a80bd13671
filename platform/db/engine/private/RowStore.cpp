/*
 * Keeps fetched rows as packed bytes in large blocks, with one pointer per row. append() reads and
 * measures a row's values, takes one stretch of memory from reserve() and writes each value as a
 * type byte followed by its data. cell() decodes the same layout, so the two must change together.
 * Texts are handed out as views into the blocks, not copies.
 */
#include "RowStore.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace db {
namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

// Must agree with putVarint(), since append() reserves exactly this many bytes for a length.
std::size_t varintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Seven bits a byte, lowest first, the high bit meaning more follow: 300 is written as 0xAC 0x02.
char* putVarint(char* p, std::uint64_t v) {
    while (v >= 0x80) {
        *p++ = char(0x80 | (v & 0x7F));
        v >>= 7;
    }
    *p++ = char(v);
    return p;
}

const char* getVarint(const char* p, std::uint64_t& v) {
    v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<std::uint8_t>(*p++);
        v |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return p;
    }
}

} // namespace

void RowStore::truncate(std::int64_t rows) {
    if (rows > 0) {
        rows_.resize(std::size_t(rows)); // their bytes stay until the store is emptied
        return;
    }
    blocks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    // With no capacity left, the next reserve() opens a block before it uses blocks_.back().
    used_ = capacity_ = 0;
}

// A row lies in one block whole; when it does not fit, the rest of the current block stays unused.
// A row of 300 KB gets a block of its own size. Blocks do not move, so earlier row pointers stay
// valid.
char* RowStore::reserve(std::size_t bytes) {
    if (used_ + bytes > capacity_) {
        capacity_ = std::max(bytes, kBlockSize);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
        used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    used_ += bytes;
    return p;
}

void RowStore::append(sqlite3_stmt* stmt) {
    const int columns = columns_;
    // Each value is read from the engine once, sized, then copied.
    std::size_t bytes = 0;
    cells_.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c) {
        Pending& cell = cells_[std::size_t(c)];
        cell.type = sqlite3_column_type(stmt, c); // before any conversion below
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.integer = sqlite3_column_int64(stmt, c);
            bytes += 1 + 8;
            break;
        case SQLITE_FLOAT:
            cell.real = sqlite3_column_double(stmt, c);
            bytes += 1 + 8;
            break;
        case SQLITE_NULL:
            bytes += 1;
            break;
        default: // text, and blobs read as text
            // The text is asked for before its length, because the call may convert the value and
            // the length must be that of the converted bytes.
            cell.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            cell.length = std::size_t(sqlite3_column_bytes(stmt, c));
            bytes += 1 + varintSize(cell.length) + cell.length;
        }
    }
    char* p = reserve(bytes);
    rows_.push_back(p);
    for (const Pending& cell : cells_) {
        switch (cell.type) {
        case SQLITE_INTEGER:
            *p++ = char(CellValue::Type::Integer);
            // Copied bytewise, as a value after a type byte or a text may lie at any address.
            std::memcpy(p, &cell.integer, 8);
            p += 8;
            break;
        case SQLITE_FLOAT:
            *p++ = char(CellValue::Type::Float);
            std::memcpy(p, &cell.real, 8);
            p += 8;
            break;
        case SQLITE_NULL:
            *p++ = char(CellValue::Type::Null);
            break;
        default:
            *p++ = char(CellValue::Type::Text);
            p = putVarint(p, cell.length);
            if (cell.length)
                std::memcpy(p, cell.text, cell.length);
            p += cell.length;
        }
    }
}

// Values differ in length, so the row is decoded from its first column up to the one wanted. The
// column must exist: nothing else ends the loop.
CellValue RowStore::cell(std::int64_t row, int column) const {
    const char* p = rows_[std::size_t(row)];
    for (int c = 0;; ++c) {
        const auto type = CellValue::Type(*p++);
        CellValue cell;
        cell.type = type;
        std::uint64_t n = 0;
        switch (type) {
        case CellValue::Type::Integer:
            std::memcpy(&cell.integer, p, 8);
            // An integer fills real as well, so it can be read either way.
            cell.real = double(cell.integer);
            p += 8;
            break;
        case CellValue::Type::Float:
            std::memcpy(&cell.real, p, 8);
            p += 8;
            break;
        case CellValue::Type::Text:
            p = getVarint(p, n);
            cell.text = std::string_view(p, n);
            p += n;
            break;
        case CellValue::Type::Null:
            break;
        }
        if (c == column)
            return cell;
    }
}

} // namespace db
