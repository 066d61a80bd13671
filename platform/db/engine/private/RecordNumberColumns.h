#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// A query with the record number of each table it reads appended to its result columns, so that a
// fetched row can be kept as record numbers and its values read again from the tables.
//
// Only a plain SELECT over named tables qualifies: no DISTINCT, grouping, compound parts, window
// definitions or subqueries among the result columns (their rows are not single records), no
// subquery, table function or index hint in FROM. Anything else, and anything this reading does
// not recognise, gets no rewrite; the caller then keeps the values themselves.
//
// The statement is UTF-8 and read byte by byte: the keywords are ASCII, and any byte of a
// multi-byte character belongs to a name, as SQLite reads it.
struct RecordNumberColumns {
    // The statement with one "<qualifier>.rowid" column more per table, and the table each added
    // column belongs to, in order (as written, unquoted).
    std::string sql;
    std::vector<std::string> tables;

    // The same rows with NULL in place of each of the visible result columns, so that running it
    // reads only what finding and ordering the rows needs, and the values are read when shown.
    // Empty when the statement's ORDER BY may name a result column (by its number or an AS name),
    // which would then order by NULL.
    std::string withoutValues(int visible) const;

    static std::optional<RecordNumberColumns> rewrite(std::string_view sql);

private:
    std::string addedColumns_; // ", <qualifier>.rowid, ..."
    std::string fromOn_;       // the statement from its FROM
    bool valuesFree_ = false;
};

} // namespace db
