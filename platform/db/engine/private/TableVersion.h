#pragma once

#include "NumberColumn.h"
#include "RecordSet.h"
#include "SearchAids.h"
#include "TextOrder.h"
#include "db/dbf/DbfTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    Whole,      // text the reader reads whole (DbfTable::wholeValue): memo, date-time, V
    Blob,       // bytes the reader reads whole: binary memo, picture, OLE object, Q
    Unsupported // reading it is an error that names the file and the field
};

struct Column {
    int field = 0;  // index into DbfTable::fields()
    int offset = 0; // of the field's bytes in a record
    int length = 0;
    ColumnKind kind = ColumnKind::Text;
    std::string name; // UTF-8
    std::string declaredType;
    bool integerType = false; // declared INTEGER: whole values read as integers
};

// One version of one table file as the engine sees it: its columns, and search aids built the first
// time a search needs them. Replaced as a whole when the file changes on disk.
//
// The aids of a table of some size are kept between processes in the engine's aid cache; SearchAids
// gets them from there or has them built here.
class TableVersion {
public:
    explicit TableVersion(std::shared_ptr<const DbfTable> table);

    const DbfTable& table() const { return *table_; }
    // The file opened no longer holds what this version read (DbfTable::changedInPlace): what was
    // read from it since may mix two files.
    bool outdated() const { return table_->changedInPlace(); }
    const std::vector<Column>& columns() const { return columns_; }
    // The CREATE TABLE statement that declares the columns to the engine.
    std::string schema() const;
    // Tables up to this many records get hash indexes for equality searches.
    bool isSmall() const;

    // The records as one block, for scans: record r starts at records() + r * recordLength().
    const char* records() const { return records_; }
    std::size_t recordLength() const { return recordLength_; }
    static bool isDeleted(const char* record) { return isDeletedRecord(record); }
    // How many records scattered over a large table a reader copies out of the file
    // (DbfTable::copyRecords) before it reads the rest in the mapping. A page fault maps the whole
    // folio of the page cache around a record, up to 2 MiB, so a few hundred scattered records would
    // otherwise bring all of the file into the process; a reader that goes on through many more
    // reads most of the file anyway, and there a fault serves many records where a read each would
    // cost more.
    static constexpr std::uint32_t kCopiedRecords = 1024;

    // A numeric column's value of every record, built at its first use.
    const NumberColumn& numbers(int column) const;
    // Whether numbers(column) costs little: the column is built, or the aid cache lists it.
    bool numbersAtHand(int column) const;
    // The same with its index ready (NumberColumn::records) when its values are whole.
    const NumberColumn& indexedNumbers(int column) const;
    // The records (not deleted) whose numeric column equals value, when the aid cache's column and
    // index of it answer without being read whole: a search for one number reads a few blocks of
    // them instead of megabytes. Nothing when the column is in memory or small, or was searched so
    // often that it is better read (indexedNumbers() serves then), or the cache cannot answer.
    std::optional<RecordList> cachedRecordsWith(int column, double value) const;
    // The planner's figures for a Number or Binary column, from a sample taken at the first call.
    NumberSample sampleNumbers(int column) const;
    // A text column's first four bytes of every record as LIKE keys (likeKeyTable), packed with the first
    // byte lowest (see RawLikePattern::prefixKey); bytes past the field's width are 0.
    const RecordList& prefixes(int column) const;
    // Records (not deleted) whose text column holds exactly these raw bytes (trailing blanks
    // removed); for small tables. Numeric columns group their records themselves (NumberColumn).
    const std::vector<std::uint32_t>& recordsWithText(int column, std::string_view raw) const;

    // A Number or Binary column's value in a record's bytes (the mapping's, or a copy of them).
    std::optional<double> numberIn(const char* record, int column) const;

    // Sorts record numbers by a column as ORDER BY does: text in the collation's order, numbers
    // with NULL first; equal values keep their record order. Descending reverses the order of the
    // values, not of the records that share one.
    void sortRecords(RecordList& records, int column, bool descending) const;
    // Sorts by numbers as sortRecords() does, with the value of each record given by valueOf: for
    // records whose values are read from their bytes rather than from the column.
    static void sortByNumber(RecordList& records,
                             const std::function<std::optional<double>(std::uint32_t)>& valueOf,
                             bool descending);
    // Every record (not deleted) in that order, sorted at the first call.
    const RecordList& sortedRecords(int column, bool descending) const;
    // Records [from, from + count) of the ascending order of sortedRecords(column, false), read from
    // the aid cache's copy of it without reading it whole, with the length of the whole order:
    // the first rows of an ordered statement that stops early. Nothing when the order is in memory
    // (sortedRecords() serves), or the cache cannot answer.
    struct OrderPart {
        RecordList records;
        std::uint32_t total = 0;
    };
    std::optional<OrderPart> cachedOrderPart(int column, std::uint32_t from, std::uint32_t count) const;
    // A Text column's field in every record, as the collation reads it.
    TextField textField(int column) const;

    // Writes the aids built since the last call to the aid cache, for the next process: called
    // once a scan has what it needs rather than after each aid, so that the file is written once
    // with all of them.
    void saveAids() const;

private:
    NumberColumn buildNumbers(int column) const;
    // The values of records [from, end) of a number column, the first at 0; notes the deleted ones.
    NumberColumn readNumbers(int column, std::uint32_t from, std::uint32_t end, RecordSet& deleted) const;
    // Removes the deleted records from an ascending list.
    void keepUndeleted(RecordList& records) const;
    NumberSample sampleOf(int column) const;
    RecordList ascendingRecords(int column) const;
    RecordList descendingRecords(const RecordList& ascending, int column) const;

private:
    std::shared_ptr<const DbfTable> table_;
    const char* records_ = nullptr;
    std::size_t recordLength_ = 0;
    std::vector<Column> columns_;
    mutable SearchAids aids_;
    mutable std::unordered_map<int, int> searches_; // cachedRecordsWith() calls that read the cache
    mutable std::optional<RecordSet> deleted_;      // once a pass noted them
    mutable std::unordered_map<int, RecordList> prefixes_;
    mutable std::unordered_map<int, RecordList> descendingRecords_;
    mutable std::unordered_map<int, std::unordered_map<std::string, std::vector<std::uint32_t>>> textIndexes_;
};

} // namespace db
