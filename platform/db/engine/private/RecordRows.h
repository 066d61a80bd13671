#pragma once

#include "ResultRows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {

class TableVersion;

// Fetched rows kept as the record numbers they were read from, one for each table the statement
// reads, in as few bytes as each table's size needs: a row of the directory's search costs five
// bytes. Values are read from the table versions when asked for; the versions stay alive while
// the rows refer to them, so a file replaced on disk does not change rows already fetched.
class RecordRows : public ResultRows {
public:
    using VersionLookup = std::function<std::shared_ptr<const TableVersion>(const std::string& table)>;

    // The rows of a statement prepared from RecordNumberColumns: its first `columns` result columns
    // are the visible ones, then one record number per table of `tables`. Empty unless every visible
    // column is a plain column of exactly one of those tables, so that its value is the record's.
    static std::unique_ptr<RecordRows> forStatement(sqlite3_stmt* stmt, int columns,
                                                    const std::vector<std::string>& tables,
                                                    const VersionLookup& versionOf);

    void append(sqlite3_stmt* stmt) override;
    std::int64_t size() const override { return rows_; }
    CellValue cell(std::int64_t row, int column) const override;
    void truncate(std::int64_t rows) override;

private:
    static constexpr std::uint32_t kNoRecord = UINT32_MAX;
    struct Table {
        std::shared_ptr<const TableVersion> version;
        int width = 0;  // bytes of a record number (stored plus one; 0 is no record)
        int offset = 0; // in a row
        // The record of the row held (see holdRow), copied out of the file.
        mutable std::string copy;
        mutable std::uint32_t held = kNoRecord;
    };
    struct Source {
        int table = 0;  // index into tables_
        int column = 0; // of the table version
    };
    static constexpr std::int64_t kRowsPerBlock = 16384;

    RecordRows(std::vector<Table> tables, std::vector<Source> sources, int visibleColumns);
    // Copies the records of a row out of their files, then makes sure no file changed meanwhile;
    // throws DbError naming the file that did.
    void holdRow(std::int64_t row) const;
    void copyRecord(const Table& table) const;

    std::vector<Table> tables_;
    std::vector<Source> sources_; // per visible column
    int visibleColumns_;
    int rowBytes_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::int64_t rows_ = 0;
    mutable std::string buffer_;        // the text of the last value read
    mutable std::int64_t heldRow_ = -1; // the row whose records are copied, found unchanged
    mutable std::uint32_t copies_ = 0;  // records read out of the files (see copyRecord)
};

} // namespace db
