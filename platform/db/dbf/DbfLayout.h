#pragma once

#include "CodePage.h"
#include "DbfTable.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace db {

// How the bytes of one field become a value; decided once per field when the header is read.
enum class FieldReading : std::uint8_t {
    Text,        // C, V, types we do not interpret
    Number,      // N, F: ASCII digits
    BlockDigits, // M, G, P, B of dBASE: a memo block number in ASCII digits
    Logical,     // L
    Date,        // D: YYYYMMDD
    Int32LE,     // I and + of FoxPro and dBASE III to V
    Int32Sorted, // I and + of dBASE 7: big-endian with the sign bit inverted
    Double,      // O, and B of Visual FoxPro: little-endian IEEE double
    Currency,    // Y: 64-bit little-endian integer in ten-thousandths
    DateTime,    // T and @ of FoxPro: little-endian Julian day and milliseconds
    BlockNumber, // M, G, P of Visual FoxPro: 4-byte little-endian memo block
    Bytes,       // binary data without a reading of its own (_NullFlags, dBASE 7 timestamps)
};

// What the header of a dBASE file says, checked against the size of the file.
struct DbfLayout {
    std::uint8_t version = 0;
    std::uint8_t languageDriver = 0;
    CodePage codePage = CodePage::Cp1251;
    std::uint32_t recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfField> fields;
    std::vector<FieldReading> readings; // one per field
};

// Reads and validates the header of `file`. Throws DbError naming `path` and the fault.
// `codePage`, when given, overrides the language-driver byte.
DbfLayout readDbfLayout(std::string_view file, const std::string& path, std::optional<CodePage> codePage);

} // namespace db
