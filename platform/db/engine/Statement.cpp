/*
 * Wraps one sqlite3_stmt from its registration with the connection to its finalizing. Parameters
 * are bound first, then step() is called until it returns false or throws; both ends call
 * finish(), as does the destructor. After that the column and parameter queries answer 0 or an
 * empty string, and bind() throws.
 */
#include "Statement.h"

#include "Connection.h"
#include "TableVersion.h"
#include "db/dbf/DbError.h"

#include <QByteArray>
#include <sqlite3.h>

namespace db {

Statement::Statement(Connection& connection, sqlite3_stmt* stmt) : connection_(&connection), stmt_(stmt) {
    connection_->live_.insert(this);
}

Statement::~Statement() {
    finish();
}

// May be called repeatedly: a null stmt_ marks the statement as finished. It also clears
// connection_, so nothing may use the connection afterwards.
void Statement::finish() {
    if (!stmt_)
        return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    connection_->live_.erase(this);
    connection_ = nullptr;
}

// The callback runs while the statement can still be stepped. If it reads to the end, step() has
// already finished the statement and the second finish() does nothing.
void Statement::drain() {
    if (drain_)
        drain_();
    finish();
}

int Statement::parameterCount() const {
    return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
}

QString Statement::parameterName(int number) const {
    const char* name = stmt_ ? sqlite3_bind_parameter_name(stmt_, number) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

void Statement::bind(int number, const QVariant& value) {
    if (!stmt_)
        throw DbError(QStringLiteral("The statement is closed"));
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, number);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(stmt_, number, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, number, value.toDouble());
            break;
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed at the end of
            // this block.
            rc = sqlite3_bind_text(stmt_, number, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot bind parameter %1: %2")
                          .arg(number)
                          .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

bool Statement::step() {
    if (!stmt_)
        return false;
    connection_->stepping_ = this;
    const int rc = sqlite3_step(stmt_);
    connection_->stepping_ = nullptr;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        finish();
        return false;
    }
    // The message is fetched before finish(), which sets connection_ to null.
    const QString message = connection_->errorMessage(rc);
    finish();
    throw DbError(message);
}

// Still answers after finish(), which leaves read_ alone, so a batch that ended the statement can
// be checked too.
QString Statement::changedTable() const {
    for (const auto& version : read_)
        if (version->table().changedInPlace())
            return version->table().path();
    return QString();
}

int Statement::columnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString Statement::columnName(int column) const {
    const char* name = stmt_ ? sqlite3_column_name(stmt_, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

QString Statement::declaredType(int column) const {
    const char* type = stmt_ ? sqlite3_column_decltype(stmt_, column) : nullptr;
    return type ? QString::fromUtf8(type) : QString();
}

} // namespace db
