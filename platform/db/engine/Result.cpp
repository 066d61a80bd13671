#include "Result.h"

#include "Connection.h"
#include "Engine.h"
#include "RecordNumberColumns.h"
#include "RecordRows.h"
#include "RowStore.h"
#include "Statement.h"

#include <limits>
#include <optional>

namespace db {
namespace {

struct Columns {
    std::vector<std::string> names, declaredTypes;
};

Columns columnsOf(const Statement& statement, int visible) {
    Columns columns;
    for (int c = 0; c < visible; ++c) {
        columns.names.push_back(statement.columnName(c));
        columns.declaredTypes.push_back(statement.declaredType(c));
    }
    return columns;
}

// The statement prepared so that its rows can be kept as record numbers, when it qualifies (see
// RecordNumberColumns): `run` is the one to run, `rows` keeps its rows, and the columns are those
// of the form with values (`run` may be the form without them).
struct RecordNumberForm {
    std::unique_ptr<Statement> run;
    std::unique_ptr<RecordRows> rows;
    Columns columns;
};

std::optional<RecordNumberForm> recordNumberForm(Engine& engine, const std::string& sql, int visible) {
    const auto rewritten = RecordNumberColumns::rewrite(sql);
    if (!rewritten)
        return std::nullopt;
    RecordNumberForm form;
    std::unique_ptr<Statement> withValues;
    try {
        withValues = engine.prepare(rewritten->sql);
    } catch (const DbError&) {
        return std::nullopt; // a form this reading took for plain: the values serve
    }
    form.rows =
        RecordRows::forStatement(withValues->handle(), visible, rewritten->tables,
                                 [&](const std::string& table) { return engine.tableVersion(table); });
    if (!form.rows)
        return std::nullopt;
    form.columns = columnsOf(*withValues, visible);
    if (const std::string withoutValues = rewritten->withoutValues(visible); !withoutValues.empty()) {
        try {
            form.run = engine.prepare(withoutValues);
        } catch (const DbError&) {
            form.run.reset(); // the form with values serves
        }
    }
    if (!form.run)
        form.run = std::move(withValues);
    return form;
}

} // namespace

Result::Result(Connection& connection, std::string sql, Parameters parameters, std::string owner,
               Keeping keeping)
    : connection_(&connection), sql_(std::move(sql)), parameters_(std::move(parameters)),
      owner_(std::move(owner)), keeping_(keeping) {
    start();
}

Result::~Result() = default;

void Result::start() {
    Engine& engine = connection_->engine();
    statement_.reset();
    rows_.reset();
    firstKept_ = 0;
    // The statement as written is prepared first: its errors and its columns are the ones reported.
    std::unique_ptr<Statement> written = engine.prepare(sql_);
    Columns columns;
    if (keeping_ == Keeping::EveryRow) {
        if (auto form = recordNumberForm(engine, sql_, written->columnCount())) {
            statement_ = std::move(form->run);
            rows_ = std::move(form->rows);
            columns = std::move(form->columns);
        }
    }
    if (!statement_) {
        // Let go while the other forms were prepared: a table changed meanwhile.
        statement_ = written->finished() ? engine.prepare(sql_) : std::move(written);
        columns = columnsOf(*statement_, statement_->columnCount());
        rows_ = std::make_unique<RowStore>(statement_->columnCount());
    }
    columnNames_ = std::move(columns.names);
    declaredTypes_ = std::move(columns.declaredTypes);
    statement_->bindParameters(parameters_, owner_);
    statement_->setDrain([this] { drain(); });
}

bool Result::complete() const {
    return !statement_ || statement_->finished();
}

std::int64_t Result::fetched() const {
    return rows_ ? firstKept_ + rows_->size() : 0;
}

CellValue Result::cell(std::int64_t row, int column) const {
    return rows_->cell(row - firstKept_, column);
}

void Result::fetch(std::int64_t rows) {
    const bool first = !started_;
    started_ = true;
    try {
        fetchBatch(rows);
    } catch (const TableChanged&) {
        if (!first)
            throw;
        // Nothing was given out yet: once more, on the file as it is now.
        start();
        fetchBatch(rows);
    }
}

void Result::fetchBatch(std::int64_t rows) {
    if (complete())
        return;
    if (keeping_ == Keeping::LastBatch) {
        firstKept_ = fetched();
        rows_->truncate(0);
    }
    const std::int64_t first = fetched();
    std::optional<DbError> failure;
    try {
        for (std::int64_t k = 0; k < rows && statement_->step(); ++k)
            rows_->append(statement_->handle());
    } catch (const DbError& e) {
        failure = e;
    }
    // A batch that may mix two files is not kept, whatever else went wrong with it.
    if (const std::string file = statement_->changedTable(); !file.empty()) {
        statement_->finish();
        rows_->truncate(first - firstKept_);
        throw TableChanged(file);
    }
    if (failure)
        throw *failure;
}

void Result::drain() {
    const std::int64_t first = fetched();
    std::optional<DbError> failure;
    try {
        fetchBatch(std::numeric_limits<std::int64_t>::max());
    } catch (const DbError& e) {
        failure = e; // the statement asking for the drain goes on
    }
    if (drainNotice_)
        drainNotice_(first, failure ? &*failure : nullptr);
}

} // namespace db
