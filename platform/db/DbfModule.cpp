/*
 * Lets SQLite query directory tables as read-only virtual tables. xBestIndex picks the equality
 * and LIKE conditions that the scan can test itself and packs them into idxStr; xFilter combines
 * that plan with the actual values into predicates, and settle moves the cursor to the next record
 * that passes them, until xEof sees the end. Small tables are searched through index lists, larger
 * ones through column caches that rule records out before their bytes are read. A cursor shares
 * ownership of the table version it was filtered on, so a scan stays on one version even when the
 * slot receives another.
 */
#include "DbfModule.h"

#include "LikePattern.h"
#include "TextCollation.h"
#include "Utf8.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <sqlite3.h>
#include <string>

namespace db {
namespace {

// Planner estimates, in units of one record visited by a plain scan.
constexpr double kNumberScanShare = 1.0 / 20; // a scan of a cached numeric column
constexpr double kTextScanShare = 1.0 / 4;    // a scan comparing raw field bytes
// A fixed cost that does not grow with the table, unlike the scan shares above.
constexpr double kIndexLookupCost = 10;       // a hash lookup in a small table
constexpr double kLikeSelectivity = 1.0 / 20;
constexpr double kEqualRowsOfLargeTable = 1.0 / 1000;

// The values are characters that are not digits, because in the encoded plan the operator also
// ends the column number.
enum class Op : char { Equal = '=', Like = 'L' };

// One condition taken over from SQLite. Its place in the plan is also the place of its value in
// xFilter's argv.
struct PlannedConstraint {
    int column;
    Op op;
};

// Writes each condition as column number and operator character: equality on column 3 and LIKE on
// column 12 give "3=12L".
QByteArray encodePlan(const std::vector<PlannedConstraint>& plan) {
    QByteArray s;
    for (const auto& c : plan)
        s += QByteArray::number(c.column) + char(c.op);
    return s;
}

// Reverses encodePlan. In "3=12L" the '=' stores column 3 and resets the number, then 1 and 2
// build up 12 until 'L' stores it. A null or empty string gives an empty plan.
std::vector<PlannedConstraint> decodePlan(const char* s) {
    std::vector<PlannedConstraint> plan;
    int column = 0;
    for (; s && *s; ++s) {
        if (*s >= '0' && *s <= '9') {
            column = column * 10 + (*s - '0');
        } else {
            plan.push_back({column, Op(*s)});
            column = 0;
        }
    }
    return plan;
}

std::string_view textOf(sqlite3_value* v) {
    // sqlite3_value_text comes before sqlite3_value_bytes, since it may convert the value and the
    // length has to be that of the converted text. The view points into SQLite's memory and must
    // not be kept after the value is gone.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {p ? p : "", std::size_t(sqlite3_value_bytes(v))};
}

// The value a numeric column is compared with, as the engine's numeric affinity would make it.
std::optional<double> numericArgument(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        std::string_view t = textOf(v);
        // Blanks around a number do not count, so the text " 12 " compares as 12.
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
            t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
            t.remove_suffix(1);
        return parseNumber(t);
    }
    // A blob equals no number, so it yields no value and the caller returns no records.
    default:
        return std::nullopt;
    }
}

// SQLite's handle for one connected table. It holds the slot, not a version, so that a later
// xFilter finds whichever version is current by then.
struct Vtab : sqlite3_vtab {
    std::shared_ptr<TableSlot> slot;
};

// SQLite owns zErrMsg and frees it with sqlite3_free, so the text has to come from sqlite3_mprintf
// and an earlier message is released first. The "%s" keeps percent signs in the message from being
// read as formats.
void setError(sqlite3_vtab* vtab, const QString& message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
}

QString describe(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// One pushed condition, tested against the raw bytes of a record.
class Predicate {
public:
    enum class Kind { Number, Text, Like };

    // Compares through the column cache by record number, so no field position is needed and an
    // empty Column stands in. The predicate keeps a pointer to the cache, which therefore has to
    // outlive it.
    static Predicate number(const NumberColumn& values, double v) {
        Predicate p(Kind::Number, Column{});
        p.values_ = &values;
        p.number_ = v;
        return p;
    }
    static Predicate text(const Column& column, std::string bytes) {
        Predicate p(Kind::Text, column);
        // The key loses its trailing blanks and NULs because equalsText ignores them in the field;
        // a key that kept them could miss a field shorter than itself.
        while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\0'))
            bytes.pop_back();
        p.bytes_ = std::move(bytes);
        return p;
    }
    static Predicate like(const Column& column, std::string_view pattern, CodePage cp) {
        Predicate p(Kind::Like, column);
        // Shared, so that copying a predicate does not copy the prepared pattern.
        p.like_ = std::make_shared<RawLikePattern>(pattern, cp);
        return p;
    }

    Kind kind() const { return kind_; }
    // Valid for the Like kind only, as the other kinds leave like_ null.
    const RawLikePattern& pattern() const { return *like_; }

    bool test(const char* record, std::uint32_t index) const {
        switch (kind_) {
        case Kind::Number:
            return values_->equals(index, number_);
        case Kind::Text:
            return equalsText(record + offset_);
        case Kind::Like:
            return like_->matchesField(record + offset_, length_);
        }
        return false;
    }

private:
    Predicate(Kind kind, const Column& column)
        : kind_(kind), offset_(std::size_t(column.offset)), length_(std::size_t(column.length)) {}

    // The field without its trailing blanks and NULs equals the key.
    bool equalsText(const char* field) const {
        // With a field of 5 bytes and the key "AB", the first 2 bytes are compared and the other 3
        // must be blanks or NULs: "AB   " matches and "ABC  " does not. A key longer than the
        // field cannot match, and testing that first keeps memcmp inside the field.
        const std::size_t n = bytes_.size();
        if (n > length_ || std::memcmp(field, bytes_.data(), n) != 0)
            return false;
        for (std::size_t k = n; k < length_; ++k)
            if (field[k] != ' ' && field[k] != '\0')
                return false;
        return true;
    }

    Kind kind_;
    std::size_t offset_, length_;
    const NumberColumn* values_ = nullptr;
    double number_ = 0;
    std::string bytes_;
    std::shared_ptr<const RawLikePattern> like_;
};

// What narrows a scan before the record bytes are read: a column cache that the first predicate
// can be tested against (8 or 4 bytes a record instead of the whole record).
struct Driver {
    // With Number, values is searched for wanted; with Prefix, a record stays in the running when
    // its prefix, masked with mask, equals want. Either way accepts still tests the record in
    // full, so a driver may let through too many records but must not drop a match.
    enum class Kind { None, Number, Prefix } kind = Kind::None;
    const NumberColumn* values = nullptr;
    double wanted = 0;
    const std::uint32_t* prefixes = nullptr;
    std::uint32_t mask = 0, want = 0;
};

// The state of one scan. After settle, position stands on an accepted record or has reached end,
// and xColumn and xRowid rely on that.
struct Cursor : sqlite3_vtab_cursor {
    std::shared_ptr<const TableVersion> version;
    const char* planText = nullptr; // the idxStr that plan was decoded from
    std::vector<PlannedConstraint> plan;
    std::vector<Predicate> predicates;
    Driver driver;
    // When this is set, position and end count entries of the list and not records; record() does
    // the translation.
    const std::vector<std::uint32_t>* candidates = nullptr; // from an index, else a scan of all records
    std::size_t position = 0;                               // into candidates, or the record number of a scan
    std::size_t end = 0;
    std::string buffer;

    std::uint32_t record() const {
        return candidates ? (*candidates)[position] : static_cast<std::uint32_t>(position);
    }

    bool accepts(std::uint32_t index) const {
        const char* record = version->records() + std::size_t(index) * version->recordLength();
        // Deleted records still take up a place in the file, so they are skipped here, whether the
        // number came from a scan or from an index list.
        if (TableVersion::isDeleted(record))
            return false;
        for (const Predicate& p : predicates)
            if (!p.test(record, index))
                return false;
        return true;
    }

    // Moves position to the first accepted record at or after it.
    void settle() {
        // An index list is already short, so it is walked without a driver.
        if (candidates) {
            while (position < end && !accepts((*candidates)[position]))
                ++position;
            return;
        }
        switch (driver.kind) {
        case Driver::Kind::Number:
            // The tight loop of a search by number; deleted records equal nothing.
            for (;; ++position) {
                // Jumps straight to the next record with the wanted number. If accepts refuses it,
                // because it is deleted or fails another condition, the loop goes on one record
                // further.
                position = driver.values->find(std::uint32_t(position), std::uint32_t(end), driver.wanted);
                if (position >= end || accepts(std::uint32_t(position)))
                    return;
            }
        case Driver::Kind::Prefix:
            for (;; ++position) {
                // Tests one 32-bit prefix per record and reads the record itself only after a hit.
                while (position < end && (driver.prefixes[position] & driver.mask) != driver.want)
                    ++position;
                if (position >= end || accepts(std::uint32_t(position)))
                    return;
            }
        case Driver::Kind::None:
            break;
        }
        while (position < end && !accepts(std::uint32_t(position)))
            ++position;
    }
};

// Serves as both xCreate and xConnect, since the data already exists and nothing has to be set up
// on first use. The table's name, argv[2], selects the slot, and the columns are declared from the
// version the slot holds now. Exceptions are turned into error codes here because they must not
// pass through SQLite's C code.
int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    try {
        const QString name = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
        auto slot = static_cast<TableProvider*>(aux)->slotFor(name);
        if (!slot || !slot->version) {
            *error = sqlite3_mprintf("no directory table %s", argc > 2 ? argv[2] : "");
            return SQLITE_ERROR;
        }
        const int rc = sqlite3_declare_vtab(db, slot->version->schema().toUtf8().constData());
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return rc;
        }
        // The empty parentheses of make_unique zero the sqlite3_vtab base, so zErrMsg starts as
        // null, as setError needs it. The unique_ptr holds the object until SQLite takes it over.
        auto vtab = std::make_unique<Vtab>();
        vtab->slot = std::move(slot);
        *out = vtab.release();
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

// Also serves as xDestroy: dropping the table frees this object and leaves the data alone.
int xDisconnect(sqlite3_vtab* vtab) {
    delete static_cast<Vtab*>(vtab);
    return SQLITE_OK;
}

// Tells whether an equality on column kind can be tested by our scan. Numbers have no collation to
// consider, while text depends on the one in force. The remaining kinds are compared by SQLite on
// the values that xColumn returns.
bool pushableEquality(sqlite3_index_info* info, int i, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Binary:
        return true;
    case ColumnKind::Text: {
        // Our scan compares bytes without trailing blanks: as exact as our collation, and a superset
        // of BINARY (the engine checks again). Other collations are left to the engine.
        const char* collation = sqlite3_vtab_collation(info, i);
        return collation == nullptr || sqlite3_stricmp(collation, kTextCollation) == 0 ||
               sqlite3_stricmp(collation, "BINARY") == 0;
    }
    default:
        return false;
    }
}

// Chooses the conditions for the scan and estimates its cost. For 40,000 records in a table that
// is not small, an equality on a number costs 40000 / 20 = 2000 and leaves 40000 / 1000 = 40 rows,
// 2040 in total. Adding a LIKE keeps the cheaper cost of 2000 and reduces the rows to 40 / 20 = 2,
// so the total becomes 2002.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const TableVersion& version = *static_cast<Vtab*>(vtab)->slot->version;
    // At least 1, so that an empty table does not get a cost of 0.
    const double records = std::max<double>(1, version.table().recordCount());
    std::vector<PlannedConstraint> plan;
    double cost = records, rows = records;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // In a join, a condition is unusable while its other side is not yet known. A negative
        // column number means the rowid, which the scan has no test for.
        if (!c.usable || c.iColumn < 0 || c.iColumn >= int(version.columns().size()))
            continue;
        const ColumnKind kind = version.columns()[c.iColumn].kind;
        if (c.op == SQLITE_INDEX_CONSTRAINT_EQ && pushableEquality(info, i, kind)) {
            plan.push_back({c.iColumn, Op::Equal});
            // argvIndex counts from 1, so after the push the plan's size is the right number, and
            // plan[k] meets its value in argv[k]. Since omit stays 0 for equalities, SQLite checks
            // them again on the rows it gets.
            info->aConstraintUsage[i].argvIndex = int(plan.size());
            if (version.isSmall()) {
                // In a small table an equality is answered by an index, which is taken to find one
                // row. The minimum keeps the plain scan's cost for tables of fewer than 10
                // records.
                cost = std::min(cost, kIndexLookupCost);
                rows = 1;
            } else {
                cost =
                    std::min(cost, records * (kind == ColumnKind::Text ? kTextScanShare : kNumberScanShare));
                rows = std::max(1.0, rows * kEqualRowsOfLargeTable);
            }
        } else if (c.op == SQLITE_INDEX_CONSTRAINT_LIKE && kind == ColumnKind::Text) {
            plan.push_back({c.iColumn, Op::Like});
            info->aConstraintUsage[i].argvIndex = int(plan.size());
            info->aConstraintUsage[i].omit = 1; // the scan applies exactly the rules of our like()
            cost = std::min(cost, records * kTextScanShare);
            rows = std::max(1.0, rows * kLikeSelectivity);
        }
    }
    info->estimatedCost = cost + rows;
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    const QByteArray encoded = encodePlan(plan);
    // SQLite releases this string itself, as needToFreeIdxStr says, so it has to be allocated by
    // SQLite.
    info->idxStr = sqlite3_mprintf("%s", encoded.constData());
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new Cursor();
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cursor) {
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// Builds the cursor's predicates from the plan; false when some value can match no record.
bool preparePredicates(Cursor& cur, sqlite3_value** argv) {
    // Runs after xFilter has set the version and cleared predicates, driver and candidates, as it
    // adds to them.
    const TableVersion& version = *cur.version;
    const CodePage cp = version.table().codePage();
    for (std::size_t k = 0; k < cur.plan.size(); ++k) {
        const int columnIndex = cur.plan[k].column;
        const Column& column = version.columns()[columnIndex];
        sqlite3_value* arg = argv[k];
        // A comparison with NULL is never true, so a single NULL value empties the whole result.
        if (sqlite3_value_type(arg) == SQLITE_NULL)
            return false;
        if (cur.plan[k].op == Op::Like) {
            Predicate like = Predicate::like(column, textOf(arg), cp);
            // The prefix key is taken before the predicate is moved into the list. A mask of 0
            // would test no bits, so such a pattern gets no driver, and the first LIKE with a
            // usable prefix keeps the place.
            const auto [mask, want] = like.pattern().prefixKey();
            if (!version.isSmall() && mask != 0 && cur.driver.kind == Driver::Kind::None)
                cur.driver = {
                    Driver::Kind::Prefix, nullptr, 0, version.prefixes(columnIndex).data(), mask, want};
            cur.predicates.push_back(std::move(like));
        } else if (column.kind == ColumnKind::Text) {
            // The key is converted to the table's code page once, so the scan can compare bytes
            // without decoding the records. Text that the code page cannot express is in no
            // record.
            const auto bytes = encode(QString::fromUtf8(utf8::trimTrailingBlanks(textOf(arg))), cp);
            if (!bytes)
                return false;
            // The first text condition supplies the list; further ones act as predicates on it.
            if (version.isSmall() && !cur.candidates)
                cur.candidates = &version.recordsWithText(columnIndex, *bytes);
            cur.predicates.push_back(Predicate::text(column, *bytes));
        } else {
            const auto value = numericArgument(arg);
            if (!value)
                return false;
            if (version.isSmall()) {
                // May replace a list from a text condition without losing that condition, because
                // its predicate has been or will be added as well.
                cur.candidates = &version.recordsWithNumber(columnIndex, *value);
                continue; // the index holds exactly the records with that value
            }
            const NumberColumn& values = version.numbers(columnIndex);
            // A number search takes over from a LIKE prefix, but not from an earlier number. The
            // condition that loses the driver's place is still tested as a predicate.
            if (cur.driver.kind != Driver::Kind::Number)
                cur.driver = {Driver::Kind::Number, &values, *value, nullptr, 0, 0};
            cur.predicates.push_back(Predicate::number(values, *value));
        }
    }
    return true;
}

// Starts or restarts a scan. SQLite may call it many times on one cursor, for instance once per
// outer row of a join, so what the previous run left behind is reset and what can be kept is kept.
int xFilter(sqlite3_vtab_cursor* cursor, int, const char* idxStr, int, sqlite3_value** argv) {
    auto& cur = *static_cast<Cursor*>(cursor);
    try {
        const auto& current = static_cast<Vtab*>(cursor->pVtab)->slot->version;
        // Taking the slot's version here, and not on each step, keeps the rows of one scan
        // consistent. The comparison avoids needless reference counting on repeated runs.
        if (cur.version != current)
            cur.version = current;
        // Compares the pointers, not the texts: repeated runs of a cursor pass the same string, so
        // the plan is decoded once.
        if (cur.planText != idxStr) {
            cur.plan = decodePlan(idxStr);
            cur.planText = idxStr;
        }
        cur.predicates.clear();
        cur.driver = {};
        cur.candidates = nullptr;
        cur.position = 0;
        if (!preparePredicates(cur, argv)) {
            // With position and end both 0, xEof reports the end at once.
            cur.end = 0;
            return SQLITE_OK;
        }
        // Has to follow preparePredicates, which decides whether the scan goes over a list or over
        // the records.
        cur.end = cur.candidates ? cur.candidates->size() : cur.version->table().recordCount();
        // Places the cursor on the first match, because SQLite asks xEof and then reads columns
        // without calling xNext first.
        cur.settle();
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(cursor->pVtab, describe(e));
        return SQLITE_ERROR;
    }
}

int xNext(sqlite3_vtab_cursor* cursor) {
    auto& cur = *static_cast<Cursor*>(cursor);
    // Steps off the current match first, since settle would otherwise stay on it.
    ++cur.position;
    cur.settle();
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cursor) {
    const auto& cur = *static_cast<Cursor*>(cursor);
    return cur.position >= cur.end;
}

void resultText(sqlite3_context* ctx, Cursor& cur, std::string_view raw) {
    const ByteDecoder& decoder = cur.version->decoder();
    // ASCII bytes are the same in UTF-8, so they go to SQLite without passing through the buffer.
    if (decoder.isAscii(raw)) {
        sqlite3_result_text(ctx, raw.data(), int(raw.size()), SQLITE_TRANSIENT);
        return;
    }
    cur.buffer.clear();
    decoder.appendUtf8(raw, cur.buffer);
    // SQLITE_TRANSIENT makes SQLite copy the text, which allows the buffer to be used again for
    // the next column.
    sqlite3_result_text(ctx, cur.buffer.data(), int(cur.buffer.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, const Column& column, std::optional<double> v) {
    // Below this limit a double holds integers exactly, so 12.0 in an integer column becomes the
    // integer 12, while 12.5 or a larger value stays a double.
    constexpr double kExactInteger = 9007199254740992.0; // 2^53
    if (!v)
        sqlite3_result_null(ctx);
    else if (column.integerType && std::trunc(*v) == *v && std::fabs(*v) < kExactInteger)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(*v));
    else
        sqlite3_result_double(ctx, *v);
}

void resultDate(sqlite3_context* ctx, Cursor& cur, std::string_view raw) {
    const bool digits =
        raw.size() == 8 && std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Tested before the digits, because a field of eight zeros also consists of digits but stands
    // for no date and becomes NULL.
    if (raw.empty() || raw.find_first_not_of(" 0") == std::string_view::npos) {
        sqlite3_result_null(ctx);
    } else if (digits) {
        // The eight digits are split into 4, 2 and 2 and joined by hyphens, which gives ten
        // characters whose text order is also the order in time.
        cur.buffer.assign(raw.substr(0, 4))
            .append("-")
            .append(raw.substr(4, 2))
            .append("-")
            .append(raw.substr(6, 2));
        sqlite3_result_text(ctx, cur.buffer.data(), int(cur.buffer.size()), SQLITE_TRANSIENT);
    } else {
        // Content that is neither blank nor eight digits is shown as it stands, not hidden as
        // NULL.
        resultText(ctx, cur, raw);
    }
}

// Converts one field of the current record to an SQLite value, reading from the cursor's version
// and not from the slot's.
int xColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    auto& cur = *static_cast<Cursor*>(cursor);
    try {
        const TableVersion& version = *cur.version;
        const Column& column = version.columns()[i];
        const std::uint32_t record = cur.record();
        switch (column.kind) {
        case ColumnKind::Text:
            resultText(ctx, cur, version.table().raw(record, column.field));
            break;
        case ColumnKind::Number:
        case ColumnKind::Binary:
            resultNumber(ctx, column, version.number(record, i));
            break;
        case ColumnKind::Logical:
            if (const auto b = version.table().logical(record, column.field))
                sqlite3_result_int(ctx, *b ? 1 : 0);
            else
                sqlite3_result_null(ctx);
            break;
        case ColumnKind::Date:
            resultDate(ctx, cur, version.table().raw(record, column.field));
            break;
        // The error arises when the field is read, so queries that leave this column out still
        // work on the table.
        case ColumnKind::Unsupported: {
            const DbfField& field = version.table().fields()[column.field];
            const QString message =
                QStringLiteral("Field %1 of %2 has the type %3, which cannot be read")
                    .arg(field.name, version.table().path(), QChar::fromLatin1(field.type));
            sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
            break;
        }
        }
        return SQLITE_OK;
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return SQLITE_ERROR;
    }
}

// The rowid is the record number counted from 0, even when the scan goes through an index list.
int xRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(cursor)->record();
    return SQLITE_OK;
}

// The entries are positional and have to keep the order of sqlite3_module. Without xUpdate, SQLite
// refuses to write to these tables.
const sqlite3_module kModule = {
    /* iVersion */ 0,
    /* xCreate */ &xConnect,
    /* xConnect */ &xConnect,
    &xBestIndex,
    &xDisconnect,
    /* xDestroy */ &xDisconnect,
    &xOpen,
    &xClose,
    &xFilter,
    &xNext,
    &xEof,
    &xColumn,
    &xRowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

} // namespace

int registerDbfModule(sqlite3* db, TableProvider* provider) {
    // The provider reaches xConnect as aux. No destructor is given, so SQLite does not free it,
    // and it has to stay alive as long as tables can be connected.
    return sqlite3_create_module_v2(db, kDbfModule, &kModule, provider, nullptr);
}

} // namespace db
