#pragma once

#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3_stmt;

namespace db {

class Connection;

// One prepared statement of a Connection. It lives while its result has rows left; the connection
// may ask its owner to drain it (read every remaining row) before a table it reads is replaced.
class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* stmt);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    QString parameterName(int number) const;      // 1-based; empty for '?'
    void bind(int number, const QVariant& value); // throws DbError

    bool step(); // true: a row is ready; false: the result is complete. Throws DbError.
    bool finished() const { return stmt_ == nullptr; }
    sqlite3_stmt* handle() const { return stmt_; }

    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const; // empty for expressions

    // Called by the connection when the statement must give up its cursor; after it the
    // statement is finished.
    void setDrain(std::function<void()> drain) { drain_ = std::move(drain); }
    void drain();
    void finish(); // gives up the cursor now

private:
    Connection* connection_;
    sqlite3_stmt* stmt_;
    std::function<void()> drain_;
};

} // namespace db
