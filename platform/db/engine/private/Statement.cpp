/*
 * Runs one prepared SQLite statement for an Engine: parameters are bound, then step() gives rows
 * until the result ends or fails. The handle is also the state: once finish() has cleared it,
 * counts are zero, names are empty, step() returns false and bind() throws. Until then the
 * statement stands in the engine's live_ set, so the engine must outlive it.
 */
#include "Statement.h"

#include "Engine.h"
#include "TableVersion.h"
#include "core/DbError.h"
#include "core/TextFill.h"
#include "db/dbf/CodePage.h"

#include <sqlite3.h>

namespace db {

Statement::Statement(Engine& engine, sqlite3_stmt* stmt) : engine_(&engine), stmt_(stmt) {
    engine_->live_.insert(this);
}

Statement::~Statement() {
    finish();
}

void Statement::finish() {
    // step(), drain() and the destructor may each finish the same statement; the later calls stop
    // here.
    if (!stmt_)
        return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    engine_->live_.erase(this);
    engine_ = nullptr;
}

void Statement::drain() {
    if (drain_)
        drain_();
    // Gives up the cursor even when no drain was set or the owner left rows unread.
    finish();
}

int Statement::parameterCount() const {
    return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
}

std::string Statement::parameterName(int number) const {
    const char* name = stmt_ ? sqlite3_bind_parameter_name(stmt_, number) : nullptr;
    return name ? name : "";
}

void Statement::bind(int number, const BoundValue& value) {
    if (!stmt_)
        throw DbError("The statement is closed");
    // SQLITE_TRANSIENT makes SQLite copy a text, so the value need not outlive this call.
    int rc = SQLITE_OK;
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(stmt_, number, *whole);
    else if (const auto* real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(stmt_, number, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text(stmt_, number, text->data(), int(text->size()), SQLITE_TRANSIENT);
    else
        rc = sqlite3_bind_null(stmt_, number);
    if (rc != SQLITE_OK)
        throw DbError(
            platform::fill("Cannot bind parameter %1: %2", {std::to_string(number), sqlite3_errstr(rc)}));
}

void Statement::bindParameters(const Parameters& values, std::string_view owner) {
    const auto& [positional, named] = values;
    const int parameters = parameterCount();
    // Positional keys count from 0 and the last is the largest: with 2 parameters, key 2 is
    // refused as parameter 3.
    if (!positional.empty() && positional.rbegin()->first >= parameters)
        throw DbError(platform::fill(
            "%1: a value was given for parameter %2, but the statement has %3",
            {owner, std::to_string(positional.rbegin()->first + 1), std::to_string(parameters)}));
    for (int number = 1; number <= parameters; ++number) {
        const std::string name = parameterName(number);
        // The name is looked up without its prefix character, ":city" as "city"; a parameter with
        // no named value falls back to its position.
        const auto byName = name.size() > 1 ? named.find(lowerText(name.substr(1))) : named.end();
        if (byName != named.end()) {
            bind(number, byName->second);
        } else if (const auto byOrder = positional.find(number - 1); byOrder != positional.end()) {
            bind(number, byOrder->second);
        } else {
            throw DbError(
                platform::fill("%1: no value for parameter %2",
                               {owner, name.empty() || name == "?" ? std::to_string(number) : name}));
        }
    }
}

bool Statement::step() {
    if (!stmt_)
        return false;
    engine_->stepping_ = this;
    const int rc = sqlite3_step(stmt_);
    engine_->stepping_ = nullptr;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        finish();
        return false;
    }
    // Taken before finish(), since finalizing can replace the connection's error state.
    std::string message = engine_->errorMessage(rc);
    finish();
    throw DbError(std::move(message));
}

// finish() leaves read_ alone, so this still answers after the last row.
std::string Statement::changedTable() const {
    for (const auto& version : read_)
        if (version->outdated())
            return version->table().path();
    return {};
}

int Statement::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

std::string Statement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? name : "";
}

std::string Statement::declaredType(int column) const {
    const char* type = stmt_ ? sqlite3_column_decltype(stmt_, column) : nullptr;
    return type ? type : "";
}

} // namespace db
