#pragma once

#include "dbf/DbfTable.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {

// How the engine reads one field of a table.
enum class ColumnKind : std::uint8_t {
    Text,       // C: UTF-8 text, trailing blanks removed
    Number,     // N, F: ASCII digits, parsed here; INTEGER when whole, else REAL
    Binary,     // I, +, O, Y, B: numbers that the reader decodes
    Logical,    // L: 1, 0 or NULL
    Date,       // D: text YYYY-MM-DD
    Unsupported // reading it is an error that names the file and the field
};

struct Column {
    int field = 0; // index into DbfTable::fields()
    ColumnKind kind = ColumnKind::Text;
    QString name;
    QString declaredType;
    bool integerType = false; // declared INTEGER: whole values read as integers
};

// The UTF-8 form of each byte of a single-byte code page.
class ByteDecoder {
public:
    static const ByteDecoder& of(CodePage cp);
    // Appends the UTF-8 form of raw to out.
    void appendUtf8(std::string_view raw, std::string& out) const;
    bool isAscii(std::string_view raw) const;

private:
    explicit ByteDecoder(CodePage cp);
    std::array<std::array<char, 4>, 256> utf8_{};
    std::array<std::uint8_t, 256> length_{};
};

// Parses the digits of an N or F field (blanks already trimmed). Empty when they are not a number.
std::optional<double> parseNumber(std::string_view digits);

// One version of one table file as the engine sees it: its columns, and search aids built the first
// time a search needs them. Replaced as a whole when the file changes on disk.
class TableVersion {
public:
    explicit TableVersion(std::shared_ptr<const DbfTable> table);

    const DbfTable& table() const { return *table_; }
    const std::vector<Column>& columns() const { return columns_; }
    const ByteDecoder& decoder() const { return decoder_; }
    // The CREATE TABLE statement that declares the columns to the engine.
    QString schema() const;
    // Tables up to this many records get hash indexes for equality searches.
    bool isSmall() const;

    // A column's numeric value of every record; NaN for NULL and for deleted records.
    const std::vector<double>& numbers(int column) const;
    // Records (not deleted) whose column equals key; for small tables. Text keys are the raw
    // trimmed bytes, numeric keys their value.
    const std::vector<std::uint32_t>& recordsWithText(int column, std::string_view raw) const;
    const std::vector<std::uint32_t>& recordsWithNumber(int column, double value) const;

    std::optional<double> number(std::uint32_t record, int column) const; // Number and Binary kinds

private:
    std::shared_ptr<const DbfTable> table_;
    std::vector<Column> columns_;
    const ByteDecoder& decoder_;
    mutable std::unordered_map<int, std::vector<double>> numbers_;
    mutable std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>> textIndexes_;
    mutable std::unordered_map<int, std::unordered_map<double, std::vector<std::uint32_t>>> numberIndexes_;
};

} // namespace db
