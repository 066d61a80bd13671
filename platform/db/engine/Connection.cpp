#include "Connection.h"

#include "DbfModule.h"
#include "LikePattern.h"
#include "Statement.h"
#include "TextCollation.h"
#include "db/dbf/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sqlite3.h>

namespace db {
namespace {

// The functions a query of the directory has use for: text, numbers, dates, aggregates and window
// functions. The rest (fts3_tokenizer, load_extension, zeroblob, randomblob, sqlite_*, json and
// the like) are refused: they reach into the engine or let a statement allocate at will.
bool isAllowedFunction(const char* name) {
    static const std::set<QByteArray> allowed = {
        "abs",          "avg",    "char",     "coalesce",   "concat",      "concat_ws", "count",
        "cume_dist",    "date",   "datetime", "dense_rank", "first_value", "format",    "glob",
        "group_concat", "hex",    "ifnull",   "iif",        "instr",       "julianday", "lag",
        "last_value",   "lead",   "length",   "like",       "likelihood",  "likely",    "lower",
        "ltrim",        "max",    "min",      "nth_value",  "ntile",       "nullif",    "octet_length",
        "percent_rank", "printf", "quote",    "rank",       "replace",     "round",     "row_number",
        "rtrim",        "sign",   "strftime", "string_agg", "substr",      "substring", "sum",
        "time",         "total",  "trim",     "typeof",     "unicode",     "unixepoch", "unlikely",
        "upper",
    };
    return name && allowed.count(QByteArray(name).toLower());
}

// Statements from outside may only read: the directory's files are never written and the engine
// never opens other files on their behalf.
int authorize(void* internal, int action, const char*, const char* function, const char*, const char*) {
    if (*static_cast<bool*>(internal))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return isAllowedFunction(function) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// Why the engine cannot declare a table's columns, or empty when it can.
QString columnFault(const TableVersion& version, int columnLimit) {
    const auto& columns = version.columns();
    if (columns.empty())
        return QStringLiteral("it has no fields but system fields");
    if (int(columns.size()) > columnLimit) {
        const QLocale english(QLocale::English);
        return QStringLiteral("%1 fields: at most %2")
            .arg(english.toString(qlonglong(columns.size())), english.toString(columnLimit));
    }
    std::set<QString> names;
    for (const Column& c : columns)
        if (!names.insert(c.name.toUpper()).second)
            return QStringLiteral("duplicate field %1").arg(c.name);
    return {};
}

// True when the text after the first statement holds no other statement (only blanks, ';' and comments).
bool nothingFollows(sqlite3* db, const char* tail) {
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    sqlite3_finalize(next);
    return rc == SQLITE_OK && next == nullptr;
}

} // namespace

Connection::Connection(const QString& folder, std::optional<CodePage> codePage)
    : folder_(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), codePage_(codePage) {
    if (!QFileInfo(folder_).isDir())
        throw DbError(QStringLiteral("The folder %1 does not exist").arg(folder_));
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(":memory:", &db_, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = registerTextCollation(db_);
    if (rc == SQLITE_OK)
        rc = registerLikeFunction(db_);
    if (rc == SQLITE_OK)
        rc = sqlite3_set_authorizer(db_, &authorize, &internal_);
    if (rc != SQLITE_OK) {
        const QString message = errorMessage(rc);
        sqlite3_close(db_);
        throw DbError(QStringLiteral("The database engine cannot start: %1").arg(message));
    }
    // What the engine sorts itself (long results ordered by another table's column) stays in memory up
    // to 8 MB, then goes to a temporary file: memory stays bounded whatever the result.
    execute(QStringLiteral("PRAGMA cache_size = -8192"));
    synchronize();
}

Connection::~Connection() {
    while (!live_.empty())
        (*live_.begin())->finish();
    sqlite3_close(db_);
}

QString Connection::errorMessage(int resultCode) const {
    const char* message = db_ ? sqlite3_errmsg(db_) : nullptr;
    return QString::fromUtf8(message ? message : sqlite3_errstr(resultCode));
}

void Connection::execute(const QString& sql) {
    internal_ = true;
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    internal_ = false;
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DbError(message);
    }
}

std::shared_ptr<TableSlot> Connection::slotFor(const QString& tableName) {
    const auto it = tables_.find(tableName.toLower());
    return it == tables_.end() ? nullptr : it->second.slot;
}

void Connection::reading(const std::shared_ptr<const TableVersion>& version) {
    if (!stepping_)
        return;
    auto& read = stepping_->read_;
    if (std::find(read.begin(), read.end(), version) == read.end())
        read.push_back(version);
}

std::shared_ptr<const TableVersion> Connection::tableVersion(const QString& table) const {
    const auto it = tables_.find(table.toLower());
    return it == tables_.end() || !it->second.slot ? nullptr : it->second.slot->version;
}

void Connection::drainStatements() {
    while (!live_.empty())
        (*live_.begin())->drain();
}

void Connection::dropTable(const QString& name) {
    withdrawDbfTable(db_, name.toUtf8().constData());
}

void Connection::createTable(const QString& name, Entry& entry) {
    const int rc = offerDbfTable(db_, name.toUtf8().constData(), this);
    if (rc != SQLITE_OK) {
        entry.slot.reset();
        entry.error = QStringLiteral("Table %1 cannot be read: the engine refuses it (%2)")
                          .arg(entry.path, errorMessage(rc));
    }
}

int Connection::declareColumns(sqlite3* db, const char* schema) {
    internal_ = true;
    const int rc = sqlite3_declare_vtab(db, schema);
    internal_ = false;
    return rc;
}

std::map<QString, QString> Connection::tableFiles() {
    std::map<QString, QString> found; // table name -> file
    // QDir lists an unreadable folder as an empty one: ask the system, to name the real cause.
    if (DIR* listing = opendir(QFile::encodeName(folder_).constData())) {
        closedir(listing);
        listingError_.clear();
    } else {
        listingError_ = QString::fromLocal8Bit(std::strerror(errno));
        return found;
    }
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files)
        if (file.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0)
            found.try_emplace(file.completeBaseName().toLower(), file.filePath());
    return found;
}

void Connection::synchronize() {
    const std::map<QString, QString> found = tableFiles();
    std::map<QString, FileIdentity> changed; // a default identity: the file is gone
    for (const auto& [name, path] : found) {
        const FileIdentity identity = fileIdentity(path);
        const auto it = tables_.find(name);
        if (it == tables_.end() || it->second.path != path || !(it->second.identity == identity))
            changed[name] = identity;
    }
    for (const auto& [name, entry] : tables_)
        if (!found.count(name))
            changed[name] = FileIdentity{};
    if (changed.empty())
        return;

    // Every statement still reading sees the old files to its end before they are let go.
    drainStatements();
    for (const auto& [name, identity] : changed) {
        if (const auto f = found.find(name); f != found.end()) {
            reopen(name, f->second, identity);
        } else {
            if (tables_[name].slot)
                dropTable(name);
            tables_.erase(name);
        }
    }
}

void Connection::reopen(const QString& name, const QString& path, const FileIdentity& identity) {
    Entry& entry = tables_[name];
    entry.path = path;
    entry.identity = identity;
    entry.error.clear();
    std::shared_ptr<const TableVersion> version;
    try {
        // Only the header is read here: a table's records are read when a statement needs them.
        version = std::make_shared<TableVersion>(DbfTable::open(path, codePage_));
    } catch (const DbError& e) {
        entry.error = e.message();
    }
    if (version) {
        const QString fault = columnFault(*version, sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, -1));
        if (!fault.isEmpty()) {
            entry.error = QStringLiteral("Table %1 cannot be read: %2").arg(version->table().path(), fault);
            version.reset();
        }
    }
    if (entry.slot && version && entry.slot->version->schema() == version->schema()) {
        entry.slot->version = std::move(version); // same columns: the engine's table stays
        return;
    }
    if (entry.slot) {
        dropTable(name);
        entry.slot.reset();
    }
    if (version) {
        entry.slot = std::make_shared<TableSlot>(TableSlot{std::move(version)});
        createTable(name, entry);
    }
}

QString Connection::missingTableMessage(const QString& table) const {
    const auto it = tables_.find(table.toLower());
    if (it != tables_.end() && !it->second.error.isEmpty())
        return it->second.error;
    if (!QFileInfo(folder_).isDir())
        return QStringLiteral("Table %1 does not exist: the folder %2 does not exist").arg(table, folder_);
    if (!listingError_.isEmpty())
        return QStringLiteral("Table %1 cannot be found: the folder %2 cannot be listed (%3)")
            .arg(table, folder_, listingError_);
    return QStringLiteral("Table %1 does not exist: no file %2.DBF in %3")
        .arg(table, table.toLower(), folder_);
}

std::unique_ptr<Statement> Connection::prepare(const QString& sql) {
    synchronize();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString message = errorMessage(rc);
        static const QString noSuchTable = QStringLiteral("no such table: ");
        if (message.startsWith(noSuchTable))
            throw DbError(missingTableMessage(message.mid(noSuchTable.size()).section(u'.', -1)));
        if (rc == SQLITE_AUTH)
            throw DbError(QStringLiteral("Only queries can run on the directory"));
        static const QString deniedFunction = QStringLiteral("not authorized to use function: ");
        if (message.startsWith(deniedFunction))
            throw DbError(QStringLiteral("The function %1 cannot be used on the directory")
                              .arg(message.mid(deniedFunction.size())));
        throw DbError(QStringLiteral("Error in the statement: %1").arg(message));
    }
    if (!stmt)
        throw DbError(QStringLiteral("The statement is empty"));
    auto statement = std::make_unique<Statement>(*this, stmt);
    if (!nothingFollows(db_, tail))
        throw DbError(QStringLiteral("Only one statement can run at a time"));
    return statement;
}

} // namespace db
