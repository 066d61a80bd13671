#pragma once

#include "CodePage.h"
#include "FieldRules.h"
#include "db/files/FileIdentity.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct DbfField {
    std::string name; // UTF-8, upper case; a repeated name with a suffix _2, _3, ... (see DbfLayout)
    char type = 'C';  // dBASE type letter: C N F L D I B O Y T M G P @ + ...
    int offset = 0;   // byte offset inside the record; byte 0 of a record is the deletion flag
    int length = 0;   // bytes in the record
    int decimals = 0; // for N and F
};

// One dBASE file, opened read-only and mapped into memory. Every accessor is bounds-safe: the
// header is validated at open, so record(i) for i < recordCount() lies inside the mapping.
class DbfTable {
public:
    // Throws DbError, naming the file and what is wrong with it. When codePage is empty the .cpg
    // file beside the table decides (codePageFileBeside), else the language-driver byte, else
    // Windows-1251.
    static std::shared_ptr<const DbfTable> open(const std::string& path,
                                                std::optional<CodePage> codePage = {});
    // The same over bytes already in memory (tests, fuzzing); `name` stands for the path in
    // messages. No .cpg file is looked for.
    // `memo` stands for the memo file, in the format of the table's version byte.
    static std::shared_ptr<const DbfTable> openBytes(std::string bytes, const std::string& name,
                                                     std::optional<CodePage> codePage = {},
                                                     std::optional<std::string> memo = {});
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    const std::string& path() const; // absolute
    FileIdentity identity() const;
    // The file was cut short under a read: bytes read since are zeros, not the file's. Whoever
    // reads records checks this afterwards and discards what it read (see MappedFaults).
    bool cutShort() const;
    // The file opened changed in place since (see FileMapping::changedInPlace); never for bytes.
    bool changedInPlace() const;
    // The cheap part of it, for every value read (see FileMapping::writtenSinceOpen).
    bool writtenSinceOpen() const;
    CodePage codePage() const;
    // Nothing declared the code page: codePage() is the guess from the table's text.
    bool codePageGuessed() const;
    std::uint8_t versionByte() const;
    std::uint8_t languageDriver() const;

    const std::vector<DbfField>& fields() const;
    int fieldIndex(std::string_view name) const; // case-insensitive (ASCII); -1 when absent

    // The header's bytes as the file holds them, field descriptors included.
    std::string_view header() const;
    std::uint32_t recordCount() const; // physical records, deleted ones included
    int recordLength() const;
    const char* record(std::uint32_t i) const;
    // Copies records [first, first + count) to out, as record() reads them, for passes over the
    // whole table (see FileMapping::copy). Throws DbError for records the table does not hold.
    void copyRecords(std::uint32_t first, std::uint32_t count, char* out) const;
    bool isDeleted(std::uint32_t i) const;

    // The field's bytes, trailing blanks (and NULs) removed; for N, F and memo block numbers also leading
    // blanks. Binary fields (I, +, O, Y, T, @, the B of Visual FoxPro, 4-byte memo blocks) come whole.
    std::string_view raw(std::uint32_t rec, int field) const;
    // Decoded text of a character field (any type reads as text here: dates as YYYYMMDD, binary
    // numbers in decimal, fields of wholeValue() as it reads them with bytes in hex, other binary
    // data in hex).
    std::string text(std::uint32_t rec, int field) const; // UTF-8
    // Numeric value of N, F, I, B, O, Y and + fields; empty when the field is blank or not a
    // number, or (binary ones) Visual FoxPro's _NullFlags mark it NULL. Throws DbError for a type
    // that has no numeric reading (e.g. C, M).
    std::optional<double> number(std::uint32_t rec, int field) const;
    // L fields: true, false or empty (blank, '?', marked NULL). Throws DbError for any other type.
    std::optional<bool> logical(std::uint32_t rec, int field) const;
    // Whether number() reads this field.
    bool isNumeric(int field) const;

    // The fields whose value the reader reads whole, rather than a reader of the record's bytes:
    // memo fields (the value is in the memo file beside the table), FoxPro date-times and dBASE 7
    // timestamps (as YYYY-MM-DD HH:MM:SS), and Visual FoxPro's V and Q (their length byte). Text,
    // or bytes for binary memos, pictures, OLE objects and Q; empty for every other field.
    enum class WholeValue { Text, Bytes };
    std::optional<WholeValue> wholeValue(int field) const;
    // Such a field's value in a record's bytes, into out: UTF-8 text, or the bytes. False for NULL
    // (an empty date-time, memo block 0, marked NULL). Throws DbError naming the memo file when it is missing
    // or damaged, which fails only the reads of memo fields.
    bool wholeValueIn(const char* record, int field, std::string& out) const;

    // The same readings of a record's bytes wherever they are: record(rec) or a copy of it that
    // copyRecords took, which spares a page fault a record where a few records all over a large
    // file are read.
    std::string_view rawIn(const char* record, int field) const;
    std::optional<double> numberIn(const char* record, int field) const;
    std::optional<bool> logicalIn(const char* record, int field) const;

private:
    struct Impl;
    explicit DbfTable(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace db
