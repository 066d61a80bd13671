#pragma once

#include "db/engine/CellValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace db {

class Connection;
class DbError;
class ResultRows;
class Statement;

// A value bound to a parameter: NULL, a whole number, a number or UTF-8 text.
using BoundValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The values of a statement's parameters. A parameter with a name (":name", "@name", "$name") takes
// the value of that name when there is one; any other takes the value of its place.
struct Parameters {
    std::map<int, BoundValue> positional;    // by 0-based order of appearance
    std::map<std::string, BoundValue> named; // by lower-case name, without its ':', '@' or '$'
};

// One run of one statement over a Connection, and the rows it has fetched: the one way the engine
// runs a statement (README.md, beside this header, follows one through).
//
// It prepares the statement, chooses how its rows are kept, binds the parameters and fetches in
// batches as asked. A batch is kept only when every table it read is still the file it was when the
// statement opened it: a table rewritten in place under the reading may have given rows of both
// files. A table found changed so before any rows were given out is read once more, as it is now:
// the statement is prepared and bound again. Later, or a second time, it is an error.
//
// While rows remain, the connection may drain the result (fetch every remaining row) before it lets
// go of a table the result reads, so that rows already kept stay those of the old file.
class Result {
public:
    enum class Keeping {
        // Every row fetched: a plain query over the tables keeps the record numbers its rows came
        // from (five bytes a row of the directory's search) and reads the values from the table
        // versions when asked; any other statement keeps packed copies of its values.
        EveryRow,
        // Only the rows of the last fetch, as copies: a result read once from front to back.
        LastBatch,
    };

    // Prepares the statement (UTF-8) and binds its parameters; runs nothing yet. Throws DbError with
    // the engine's message, or, for a parameter without a value or a value without a parameter, a
    // message starting with `owner`.
    Result(Connection& connection, std::string sql, Parameters parameters, std::string owner,
           Keeping keeping);
    ~Result();
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // The result columns as the statement as written names them.
    int columnCount() const { return int(columnNames_.size()); }
    const std::string& columnName(int column) const { return columnNames_[std::size_t(column)]; }
    const std::string& declaredType(int column) const { return declaredTypes_[std::size_t(column)]; }

    // Runs the statement on for up to `rows` more rows (with LastBatch letting go of those kept
    // before). Throws DbError when the engine fails or a table changed under the batch (see above);
    // the rows of earlier batches stay, and the result is then complete.
    void fetch(std::int64_t rows);
    bool complete() const;
    std::int64_t fetched() const;                         // rows fetched so far, those let go included
    std::int64_t firstKept() const { return firstKept_; } // rows before it were let go
    // A value of a kept row (firstKept() <= row < fetched()). Its text stays valid until the next
    // call. Throws DbError when the row can no longer be read (its table file changed in place).
    CellValue cell(std::int64_t row, int column) const;

    // Told after the connection drained the result: the rows fetched from `first` on, and what
    // ended the fetching early (nullptr when nothing did). It must not throw.
    using DrainNotice = std::function<void(std::int64_t first, const DbError* failure)>;
    void onDrain(DrainNotice notice) { drainNotice_ = std::move(notice); }

private:
    void start();
    void fetchBatch(std::int64_t rows);
    void drain();

    Connection* connection_;
    std::string sql_;
    Parameters parameters_;
    std::string owner_;
    Keeping keeping_;
    std::unique_ptr<Statement> statement_; // the one run; finished once the rows are all out
    std::unique_ptr<ResultRows> rows_;
    std::vector<std::string> columnNames_, declaredTypes_;
    std::int64_t firstKept_ = 0;
    bool started_ = false; // a fetch has been asked for: rows may be out
    DrainNotice drainNotice_;
};

} // namespace db
