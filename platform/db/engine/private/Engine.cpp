/*
 * Keeps an in-memory SQLite connection whose virtual tables mirror the dBASE files of one folder.
 * prepare() drives it: synchronize() compares a new listing with tables_, lets live statements
 * read to their end when something differs, and reopens or drops what changed before the SQL is
 * compiled. An authorizer on the connection refuses whatever is not a read or a listed function,
 * except while internal_ is set. A file that cannot be opened does not stop the others: its entry
 * keeps the reason, which prepare() reports when a query names that table.
 */
#include "Engine.h"

#include "DbfModule.h"
#include "LikePattern.h"
#include "RunTimeLimit.h"
#include "Statement.h"
#include "TextCollation.h"
#include "core/DbError.h"
#include "core/Paths.h"
#include "core/TextFill.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace db {
namespace {

// The functions a query of the directory has use for: text, numbers, dates, aggregates and window
// functions. The rest (fts3_tokenizer, load_extension, zeroblob, randomblob, sqlite_*, json and
// the like) are refused: they reach into the engine or let a statement allocate at will.
bool isAllowedFunction(const char* name) {
    static const std::set<std::string, std::less<>> allowed = {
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
    if (!name)
        return false;
    std::string lower(name);
    // Folded by hand for ASCII alone, so the process locale has no say in which functions pass.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return allowed.count(lower) > 0;
}

// Statements from outside may only read: the directory's files are never written and the engine
// never opens other files on their behalf.
int authorize(void* internal, int action, const char*, const char* function, const char*, const char*) {
    // The pointer leads to Engine::internal_ and is read on each call, so execute() and
    // declareColumns() can lift the restriction without registering the authorizer again.
    if (*static_cast<bool*>(internal))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    // Recursive common table expressions ask for this one on top of SQLITE_SELECT.
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return isAllowedFunction(function) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// Why the engine cannot declare a table's columns, or empty when it can.
// A count as English writes it: 2,001.
std::string groupedNumber(long long n) {
    std::string digits = std::to_string(n);
    // Walks left from the end in threes and stops before the first digit, or before the digit
    // after a minus sign: 2001 has at = 1 and becomes 2,001, while -123 also has at = 1 and stays
    // whole.
    for (int at = int(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(std::size_t(at), 1, ',');
    return digits;
}

// Gives the end of the sentence that reopen() starts with "cannot be read:". An empty string means
// that the columns can be declared.
std::string columnFault(const TableVersion& version, int columnLimit) {
    const auto& columns = version.columns();
    if (columns.empty())
        return "it has no fields but system fields";
    if (int(columns.size()) > columnLimit)
        return platform::fill("%1 fields: at most %2",
                              {groupedNumber((long long)columns.size()), groupedNumber(columnLimit)});
    // SQLite compares column names without case, so Name and NAME would clash in one table; both
    // are folded before the test.
    std::set<std::string> names;
    for (const Column& c : columns)
        if (!names.insert(upperText(c.name)).second)
            return platform::fill("duplicate field %1", {c.name});
    return {};
}

bool isDbfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // Exactly three characters must follow the last dot, which also keeps the comparison below
    // within "dbf": in a.dbf the dot is at 1 and 5 - 1 = 4.
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return false;
    const std::string_view suffix = name.substr(dot + 1);
    return std::equal(suffix.begin(), suffix.end(), "dbf",
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
}

// True when the text after the first statement holds no other statement (only blanks, ';' and comments).
bool nothingFollows(sqlite3* db, const char* tail) {
    // Blanks and comments compile to SQLITE_OK with no statement. A tail that does not compile
    // counts as another statement too. Finalizing a null statement does nothing.
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    sqlite3_finalize(next);
    return rc == SQLITE_OK && next == nullptr;
}

} // namespace

Engine::Engine(const std::string& folder, std::optional<CodePage> codePage)
    : folder_(platform::paths::absolute(folder)), codePage_(codePage) {
    if (!platform::paths::isFolder(folder_))
        throw DbError(platform::fill("The folder %1 does not exist", {folder_}));
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, so one Engine and its statements
    // must not be used by two threads at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(":memory:", &db_, flags, nullptr);
    if (rc == SQLITE_OK)
        rc = registerTextCollation(db_);
    if (rc == SQLITE_OK)
        rc = registerLikeFunction(db_);
    // SQLite keeps the address of internal_ for the life of the connection, so the Engine has to
    // stay where it was built.
    if (rc == SQLITE_OK)
        rc = sqlite3_set_authorizer(db_, &authorize, &internal_);
    if (rc != SQLITE_OK) {
        // The text belongs to the connection and has to be copied before the close. The close is
        // done here because the destructor does not run when a constructor throws.
        const std::string message = errorMessage(rc);
        sqlite3_close(db_);
        throw DbError(platform::fill("The database engine cannot start: %1", {message}));
    }
    // What the engine sorts itself (long results ordered by another table's column) stays in memory up
    // to 8 MB, then goes to a temporary file: memory stays bounded whatever the result.
    execute("PRAGMA cache_size = -8192");
    // Fills tables_ at once, so that tableVersion() can answer before the first prepare().
    synchronize();
}

Engine::~Engine() {
    // sqlite3_close() refuses a connection that still has statements, so they are finished first.
    // The loop ends only if finish() takes its statement out of live_.
    while (!live_.empty())
        (*live_.begin())->finish();
    // The limit was built on db_ and must go while the connection is still open.
    runTimeLimit_.reset();
    sqlite3_close(db_);
}

void Engine::limitRunTime(std::chrono::milliseconds limit) {
    // The old limit is destroyed before the new one is built; the assignment alone would let both
    // exist on the connection for a moment.
    runTimeLimit_.reset();
    runTimeLimit_ = std::make_unique<RunTimeLimit>(db_, limit);
}

std::string Engine::errorMessage(int resultCode) const {
    // An interrupt is put down to the time limit only when that limit has passed; otherwise
    // SQLite's own text is used. That text describes the connection's latest call, so ask for it
    // right after the failure.
    if (resultCode == SQLITE_INTERRUPT && runTimeLimit_ && runTimeLimit_->passed())
        return runTimeLimit_->message();
    const char* message = db_ ? sqlite3_errmsg(db_) : nullptr;
    return message ? message : sqlite3_errstr(resultCode);
}

void Engine::execute(const char* sql) {
    internal_ = true;
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    // Lowered before the result is looked at, so that the throw below cannot leave the authorizer
    // open for later statements.
    internal_ = false;
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(message);
    }
}

std::shared_ptr<TableSlot> Engine::slotFor(const std::string& tableName) {
    const auto it = tables_.find(lowerText(tableName));
    return it == tables_.end() ? nullptr : it->second.slot;
}

// Called by the module as a scan begins. The running statement gets a share in the version, which
// keeps it alive after a slot moves on to a newer file. A table read twice in one statement is
// noted once, and outside a step there is no statement to note it for.
void Engine::reading(const std::shared_ptr<const TableVersion>& version) {
    if (!stepping_)
        return;
    auto& read = stepping_->read_;
    if (std::find(read.begin(), read.end(), version) == read.end())
        read.push_back(version);
}

std::shared_ptr<const TableVersion> Engine::tableVersion(const std::string& table) const {
    const auto it = tables_.find(lowerText(table));
    // An entry without a slot is a file that is there but could not be opened; it counts as no
    // table here.
    return it == tables_.end() || !it->second.slot ? nullptr : it->second.slot->version;
}

void Engine::drainStatements() {
    // Each drain() has to take its statement out of live_, or this would not end.
    while (!live_.empty())
        (*live_.begin())->drain();
}

// No statement may still be reading the table: synchronize() drains them all before it comes here
// or to reopen().
void Engine::dropTable(const std::string& name) {
    withdrawDbfTable(db_, name.c_str());
}

void Engine::createTable(const std::string& name, Entry& entry) {
    const int rc = offerDbfTable(db_, name.c_str(), this);
    if (rc != SQLITE_OK) {
        // Without its slot the entry counts as unreadable, and missingTableMessage() finds the
        // reason in error.
        entry.slot.reset();
        entry.error = platform::fill("Table %1 cannot be read: the engine refuses it (%2)",
                                     {entry.path, errorMessage(rc)});
    }
}

int Engine::declareColumns(sqlite3* db, const char* schema) {
    // Declaring columns parses a CREATE TABLE text, which the authorizer would refuse. This
    // happens in the middle of compiling an outside statement, so the flag is lowered straight
    // after and the rest of that statement is checked as usual.
    internal_ = true;
    const int rc = sqlite3_declare_vtab(db, schema);
    internal_ = false;
    return rc;
}

std::map<std::string, Engine::TableFile> Engine::tableFiles() {
    std::map<std::string, TableFile> found;
    DIR* listing = opendir(folder_.c_str());
    if (!listing) {
        // Read before another call can change errno. The empty result makes synchronize() drop the
        // tables, and listingError_ then explains why they are missing.
        listingError_ = std::strerror(errno);
        return found;
    }
    listingError_.clear();
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing))
        if (isDbfName(entry->d_name))
            names.emplace_back(entry->d_name);
    closedir(listing);
    // In name order, so that of two files whose names differ only in case the same one is the table
    // every time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = folder_ + '/' + name;
        struct stat st;
        // stat() follows links, so a link to a regular file is a table, while a folder named x.dbf
        // or a file gone since the listing is passed over. try_emplace() keeps the first of two
        // equal names: A.DBF sorts before a.dbf and becomes table a.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found.try_emplace(lowerText(platform::paths::completeBaseName(name)),
                              TableFile{std::move(path), identityOf(st)});
    }
    return found;
}

void Engine::synchronize() {
    const std::map<std::string, TableFile> found = tableFiles();
    std::map<std::string, FileIdentity> changed; // a default identity: the file is gone
    for (const auto& [name, file] : found) {
        const auto& [path, identity] = file;
        const auto it = tables_.find(name);
        // A version whose file changed in place is let go even when the file now looks as it did
        // when opened: its aids may have been built from both.
        if (it == tables_.end() || it->second.path != path || !(it->second.identity == identity) ||
            (it->second.slot && it->second.slot->version->outdated()))
            changed[name] = identity;
    }
    for (const auto& [name, entry] : tables_)
        if (!found.count(name))
            changed[name] = FileIdentity{};
    // The usual case: the folder is as it was, and statements still reading are left alone.
    if (changed.empty())
        return;

    // Every statement still reading sees the old files to its end before they are let go.
    drainStatements();
    for (const auto& [name, identity] : changed) {
        if (const auto f = found.find(name); f != found.end()) {
            reopen(name, f->second.path, identity);
        } else {
            // Without a slot nothing was offered to the engine, so there is nothing to withdraw.
            if (tables_[name].slot)
                dropTable(name);
            tables_.erase(name);
        }
    }
}

// Ends in one of three ways: the new version goes into the existing slot, a new table replaces the
// old one, or the entry is left with an error and no slot.
void Engine::reopen(const std::string& name, const std::string& path, const FileIdentity& identity) {
    Entry& entry = tables_[name];
    // Path and identity are kept even when opening fails, so a broken file is not tried again
    // before each statement but only once it has changed.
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
        // A limit of -1 asks for the current value without changing it.
        const std::string fault = columnFault(*version, sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, -1));
        if (!fault.empty()) {
            entry.error = platform::fill("Table %1 cannot be read: %2", {version->table().path(), fault});
            version.reset();
        }
    }
    // The module reads whatever version the slot holds, so with equal schemas swapping it is
    // enough and SQLite keeps the columns it has declared.
    if (entry.slot && version && entry.slot->version->schema() == version->schema()) {
        entry.slot->version = std::move(version); // same columns: the engine's table stays
        return;
    }
    // Reached with other columns or with a file that no longer opens. The old table has to go
    // before one of the same name is offered.
    if (entry.slot) {
        dropTable(name);
        entry.slot.reset();
    }
    if (version) {
        // The slot is filled before the table is offered, because the module finds its version
        // through slotFor().
        entry.slot = std::make_shared<TableSlot>(TableSlot{std::move(version)});
        createTable(name, entry);
    }
}

// Goes from the most particular reason to the most general. A missing folder cannot be listed
// either, so it is tested before listingError_ to give the plainer message.
std::string Engine::missingTableMessage(std::string_view table) const {
    const std::string lower = lowerText(table);
    const auto it = tables_.find(lower);
    if (it != tables_.end() && !it->second.error.empty())
        return it->second.error;
    if (!platform::paths::isFolder(folder_))
        return platform::fill("Table %1 does not exist: the folder %2 does not exist", {table, folder_});
    if (!listingError_.empty())
        return platform::fill("Table %1 cannot be found: the folder %2 cannot be listed (%3)",
                              {table, folder_, listingError_});
    return platform::fill("Table %1 does not exist: no file %2.DBF in %3", {table, lower, folder_});
}

std::unique_ptr<Statement> Engine::prepare(std::string_view sql) {
    synchronize();
    // Started after synchronize(), so that looking at the folder and draining other statements do
    // not use up this statement's time.
    if (runTimeLimit_)
        runTimeLimit_->start();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        const std::string message = errorMessage(rc);
        static constexpr std::string_view noSuchTable = "no such table: ";
        if (message.starts_with(noSuchTable)) {
            // SQLite may put the schema before the name: "main.orders" is cut to "orders", the
            // form in which tables_ knows it.
            std::string_view table = std::string_view(message).substr(noSuchTable.size());
            if (const std::size_t dot = table.rfind('.'); dot != std::string_view::npos)
                table.remove_prefix(dot + 1);
            throw DbError(missingTableMessage(table));
        }
        if (rc == SQLITE_AUTH)
            throw DbError("Only queries can run on the directory");
        // A refused function fails with an ordinary error code and not SQLITE_AUTH, so it can only
        // be told by its message.
        static constexpr std::string_view deniedFunction = "not authorized to use function: ";
        if (message.starts_with(deniedFunction))
            throw DbError(platform::fill("The function %1 cannot be used on the directory",
                                         {std::string_view(message).substr(deniedFunction.size())}));
        throw DbError(platform::fill("Error in the statement: %1", {message}));
    }
    // SQLite reports success without a statement when the text holds nothing but blanks or
    // comments.
    if (!stmt)
        throw DbError("The statement is empty");
    // Wrapped before the tail is checked, so that the throw below leaves no bare statement behind.
    auto statement = std::make_unique<Statement>(*this, stmt);
    if (!nothingFollows(db_, tail))
        throw DbError("Only one statement can run at a time");
    return statement;
}

} // namespace db
