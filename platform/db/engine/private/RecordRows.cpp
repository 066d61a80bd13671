#include "RecordRows.h"

#include "DbfModule.h"
#include "RecordValue.h"
#include "TableReadEvents.h"
#include "TableVersion.h"
#include "core/DbError.h"
#include "core/TextFill.h"
#include "db/dbf/CodePage.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace db {
namespace {

// The engine names a table's row number so, whatever the query called it.
constexpr const char* kRowidOrigin = "rowid";
// Where the engine's tables live (see Engine).
constexpr const char* kTableSchema = "main";

int widthFor(std::uint64_t largest) {
    int width = 1;
    while (width < 8 && (largest >> (8 * width)) != 0)
        ++width;
    return width;
}

std::string textOf(const char* s) {
    return s ? std::string(s) : std::string();
}

// A table as the statement wrote it may differ in case from the name SQLite reports, and a field
// name is looked for the same way: Cyrillic names of the directory's fields included.
bool sameName(std::string_view a, std::string_view b) {
    return a == b || upperText(a) == upperText(b);
}

int columnNamed(const TableVersion& version, const std::string& name) {
    const auto& columns = version.columns();
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (sameName(columns[k].name, name))
            return int(k);
    return -1;
}

} // namespace

std::unique_ptr<RecordRows> RecordRows::forStatement(sqlite3_stmt* stmt, int columns,
                                                     const std::vector<std::string>& tables,
                                                     const VersionLookup& versionOf) {
    if (!stmt || sqlite3_column_count(stmt) != columns + int(tables.size()))
        return nullptr;
    std::vector<Table> kept;
    for (std::size_t j = 0; j < tables.size(); ++j) {
        const int column = columns + int(j);
        const std::string origin = textOf(sqlite3_column_origin_name(stmt, column));
        const std::string table = textOf(sqlite3_column_table_name(stmt, column));
        auto version = versionOf(table);
        // The added column must be the row number itself, not a field that happens to be named so.
        if (!version || origin != kRowidOrigin || columnNamed(*version, origin) >= 0 ||
            !sameName(table, tables[j]))
            return nullptr;
        for (const Table& other : kept)
            if (other.version == version) // one table read twice: a value's record would be ambiguous
                return nullptr;
        Table& added = kept.emplace_back();
        added.version = std::move(version);
    }
    std::vector<Source> sources;
    for (int c = 0; c < columns; ++c) {
        const std::string schema = textOf(sqlite3_column_database_name(stmt, c));
        const std::string table = textOf(sqlite3_column_table_name(stmt, c));
        const std::string origin = textOf(sqlite3_column_origin_name(stmt, c));
        if (schema != kTableSchema || table.empty())
            return nullptr;
        std::size_t j = 0;
        while (j < tables.size() && !sameName(tables[j], table))
            ++j;
        if (j == tables.size())
            return nullptr;
        const int column = columnNamed(*kept[j].version, origin);
        if (column < 0)
            return nullptr;
        sources.push_back({int(j), column});
    }
    return std::unique_ptr<RecordRows>(new RecordRows(std::move(kept), std::move(sources), columns));
}

RecordRows::RecordRows(std::vector<Table> tables, std::vector<Source> sources, int visibleColumns)
    : tables_(std::move(tables)), sources_(std::move(sources)), visibleColumns_(visibleColumns) {
    for (Table& table : tables_) {
        table.width = widthFor(std::uint64_t(table.version->table().recordCount()));
        table.offset = rowBytes_;
        rowBytes_ += table.width;
    }
}

void RecordRows::append(sqlite3_stmt* stmt) {
    if (rows_ % kRowsPerBlock == 0 && std::size_t(rows_ / kRowsPerBlock) == blocks_.size())
        blocks_.push_back(
            std::make_unique_for_overwrite<unsigned char[]>(std::size_t(kRowsPerBlock * rowBytes_)));
    unsigned char* row =
        blocks_[std::size_t(rows_ / kRowsPerBlock)].get() + (rows_ % kRowsPerBlock) * rowBytes_;
    for (std::size_t j = 0; j < tables_.size(); ++j) {
        const int column = visibleColumns_ + int(j);
        const std::uint64_t stored = sqlite3_column_type(stmt, column) == SQLITE_NULL
                                         ? 0
                                         : std::uint64_t(sqlite3_column_int64(stmt, column)) + 1;
        for (int b = 0; b < tables_[j].width; ++b)
            row[tables_[j].offset + b] = static_cast<unsigned char>(stored >> (8 * b));
    }
    ++rows_;
}

CellValue RecordRows::cell(std::int64_t row, int column) const {
    if (row != heldRow_)
        holdRow(row);
    const Source& source = sources_[std::size_t(column)];
    const Table& table = tables_[std::size_t(source.table)];
    if (table.held == kNoRecord) // no record of this table joined the row
        return CellValue::null();
    return readRecordValue(*table.version, table.held, table.copy.data(), source.column, buffer_);
}

// The rows were read from the files as they were; a file changed in place since would give other
// records' values now. A row's records are copied out of their files, and only then are the files
// asked whether they changed: the values of a row are those of one moment, and of the files read.
void RecordRows::holdRow(std::int64_t row) const {
    heldRow_ = -1;
    const unsigned char* p =
        blocks_[std::size_t(row / kRowsPerBlock)].get() + (row % kRowsPerBlock) * rowBytes_;
    for (const Table& table : tables_) {
        std::uint64_t stored = 0;
        for (int b = 0; b < table.width; ++b)
            stored |= std::uint64_t(p[table.offset + b]) << (8 * b);
        table.held = stored == 0 ? kNoRecord : std::uint32_t(stored - 1);
        if (table.held != kNoRecord) {
            TableReadEvents::current().aboutToReadKeptRow(table.version->table());
            copyRecord(table);
            checkIntact(*table.version);
        }
    }
    for (const Table& table : tables_)
        if (table.version->table().changedInPlace())
            throw DbError(platform::fill("Table %1 changed since it was read; run the search again",
                                         {table.version->table().path()}));
    heldRow_ = row;
}

// The rows shown of a large table are records scattered over its file: the first of them are read
// out of it (TableVersion::kCopiedRecords), those of a long scroll or a report are copied from the
// mapping.
void RecordRows::copyRecord(const Table& table) const {
    const DbfTable& file = table.version->table();
    table.copy.resize(std::size_t(file.recordLength()));
    if (!table.version->isSmall() && copies_ < TableVersion::kCopiedRecords) {
        file.copyRecords(table.held, 1, table.copy.data());
        ++copies_;
    } else {
        std::memcpy(table.copy.data(), file.record(table.held), table.copy.size());
    }
}

void RecordRows::truncate(std::int64_t rows) {
    rows_ = std::min(rows_, rows);
    if (heldRow_ >= rows_)
        heldRow_ = -1;
    blocks_.resize(std::size_t((rows_ + kRowsPerBlock - 1) / kRowsPerBlock));
}

} // namespace db
