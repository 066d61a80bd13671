#pragma once

#include "CodePage.h"
#include "DbfTable.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace db {

class MemoFile;

// How the bytes of one field become a value; decided once per field when the header is read.
enum class FieldReading : std::uint8_t {
    Text,          // C
    VarText,       // V of Visual FoxPro: text whose length may be its last byte (see DbfLayout::varLengthBit)
    VarBytes,      // Q of Visual FoxPro: the same of binary data
    Number,        // N, F: ASCII digits
    BlockDigits,   // M, G, P, B of dBASE: a memo block number in ASCII digits
    BlockNumber,   // M, G, P, W of Visual FoxPro: 4-byte little-endian memo block
    Logical,       // L
    Date,          // D: YYYYMMDD
    Int32LE,       // I and + of FoxPro and dBASE III to V
    Int32Sorted,   // I and + of dBASE 7: big-endian with the sign bit inverted
    Double,        // O, and B of Visual FoxPro: little-endian IEEE double
    DoubleSorted,  // O of dBASE 7: big-endian IEEE double, sign bit inverted (all bits when negative)
    Currency,      // Y: 64-bit little-endian integer in ten-thousandths
    DateTime,      // T, and @ outside dBASE 7: little-endian Julian day and milliseconds
    TimestampDays, // @ of dBASE 7: milliseconds since Julian day 0 as a DoubleSorted
    Bytes,         // data without a reading of its own: _NullFlags, types no format defines
};

// What the header of a dBASE file says, checked against the size of the file.
struct DbfLayout {
    std::uint8_t version = 0;
    std::uint8_t languageDriver = 0;
    CodePage codePage = CodePage::Cp1251;
    bool codePageGuessed = false; // nothing declared it: read from the text (see readDbfLayout)
    std::uint32_t recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    std::vector<DbfField> fields;
    std::vector<FieldReading> readings; // one per field
    // Visual FoxPro: the _NullFlags field, and for each field the bit of it that says a V or Q
    // field is shorter than its width (its last byte then holds the length), and the bit that
    // says a field that may be NULL is; -1 for none.
    int nullFlagsField = -1;
    std::vector<int> varLengthBit;
    std::vector<int> nullBit;
    // The fields whose value is in the memo file beside the table, and which of them hold text.
    std::vector<bool> memoText;
    bool hasMemo = false;
};

// Whether a field's value lies in the memo file beside the table.
bool isMemoReading(FieldReading r);
// The memo block a memo field's bytes (as DbfTable::raw gives them) point to, 0 for none; empty
// when they are no block number.
std::optional<std::uint32_t> memoBlockNumber(FieldReading r, std::string_view bytes);

// Reads and validates the header of `file`. Throws DbError naming `path` and the fault.
// The code page is `declared` when given (the alias setting or a .cpg file), else the one the
// language-driver byte names, else, for byte 0, the one the text of the first records reads as
// (guessCodePage), with the text memos of those records in `memo` when it is given: a table may
// hold its text beyond ASCII in memos alone. A code page that cannot be decoded (canDecode) is
// refused.
DbfLayout readDbfLayout(std::string_view file, const std::string& path, std::optional<CodePage> declared,
                        const MemoFile* memo = nullptr);

} // namespace db
