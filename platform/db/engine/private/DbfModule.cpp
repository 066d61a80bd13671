#include "DbfModule.h"

#include "RecordValue.h"
#include "TableScan.h"
#include "TextCollation.h"
#include "core/DbError.h"
#include "core/TextFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace db {
namespace {

// Planner estimates, in units of one record visited by a plain scan.
constexpr double kNumberScanShare = 1.0 / 20; // a scan of a cached numeric column
constexpr double kTextScanShare = 1.0 / 4;    // a scan comparing raw field bytes
constexpr double kIndexLookupCost = 1; // a lookup in a small table's text index or a grouped number column
constexpr double kLikeSelectivity = 1.0 / 20;
constexpr double kEqualShareOfLargeTable = 1.0 / 1000;
constexpr double kOrderShare = 1.0 / 50; // sorting record numbers, a record and a comparison at a time
constexpr double kEngineSortShare = 20;  // the engine sorting a row of a result (about log2 of a large one)

// One table of the engine: the slot of the file it reads.
struct Vtab : sqlite3_vtab {
    std::shared_ptr<TableSlot> slot;
    TableProvider* provider = nullptr;
};

void setError(sqlite3_vtab* vtab, const char* message) {
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
}

// A cursor of the engine: a scan, and the text of the value it hands over.
struct Cursor : sqlite3_vtab_cursor {
    TableScan scan;
    std::string buffer; // the UTF-8 text of the value being handed over

    // Whether a numeric column is better read from the table's column of values: when the rows are
    // read for that one column only (a join's key, while the rows' values are left for when they are
    // shown), row after row. Reading each record for one field would bring the whole file into memory,
    // a page fault a record in a process that has just opened it. A column already built or in the
    // aid cache pays after a few rows (a read of the cache against that many faults), one that
    // must be built only after many.
    bool fromColumnValues(int column) {
        constexpr std::uint32_t kRowsBeforeValues = 1024, kRowsBeforeValuesAtHand = 128;
        const std::uint32_t record = scan.record();
        if (record == lastRecord && column != lastColumn)
            severalColumns = true;
        else if (record != lastRecord && rows <= kRowsBeforeValues)
            ++rows;
        lastRecord = record;
        lastColumn = column;
        const TableVersion& version = scan.version();
        const ColumnKind kind = version.columns()[std::size_t(column)].kind;
        if (severalColumns || rows <= kRowsBeforeValuesAtHand || version.isSmall() ||
            (kind != ColumnKind::Number && kind != ColumnKind::Binary))
            return false;
        return rows > kRowsBeforeValues || version.numbersAtHand(column);
    }
    std::uint32_t lastRecord = std::numeric_limits<std::uint32_t>::max();
    int lastColumn = -1;
    bool severalColumns = false;
    std::uint32_t rows = 0; // read, up to kRowsBeforeValues and one
};

int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
    try {
        const std::string name = argc > 2 ? argv[2] : "";
        auto slot = static_cast<TableProvider*>(aux)->slotFor(name);
        if (!slot || !slot->version) {
            *error = sqlite3_mprintf("no directory table %s", argc > 2 ? argv[2] : "");
            return SQLITE_ERROR;
        }
        const int rc = static_cast<TableProvider*>(aux)->declareColumns(db, slot->version->schema().c_str());
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return rc;
        }
        auto vtab = std::make_unique<Vtab>();
        vtab->slot = std::move(slot);
        vtab->provider = static_cast<TableProvider*>(aux);
        *out = vtab.release();
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *error = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}

int xDisconnect(sqlite3_vtab* vtab) {
    delete static_cast<Vtab*>(vtab);
    return SQLITE_OK;
}

bool pushableEquality(sqlite3_index_info* info, int i, ColumnKind kind, CodePage cp) {
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Binary:
        return true;
    case ColumnKind::Text: {
        // Our scan compares bytes without trailing blanks: as exact as our collation, and a superset
        // of BINARY (the engine checks again). Other collations are left to the engine, and so is
        // a double-byte page, where one character may have two spellings in bytes.
        if (!isSingleByte(cp) && cp != CodePage::Utf8)
            return false;
        const char* collation = sqlite3_vtab_collation(info, i);
        return collation == nullptr || sqlite3_stricmp(collation, kTextCollation) == 0 ||
               sqlite3_stricmp(collation, "BINARY") == 0;
    }
    default:
        return false;
    }
}

struct Estimate {
    double cost;        // to find the records
    double selectivity; // the share of the records found
};

// What an equality on a column costs: a lookup and a visit of each record found, or a scan.
Estimate equalityEstimate(const TableVersion& version, int column, double records) {
    const ColumnKind kind = version.columns()[column].kind;
    if (kind == ColumnKind::Text)
        return version.isSmall() ? Estimate{kIndexLookupCost + 1, 1 / records}
                                 : Estimate{records * kTextScanShare, kEqualShareOfLargeTable};
    if (const NumberSample sample = version.sampleNumbers(column); sample.selective)
        return {kIndexLookupCost + sample.recordsPerValue, std::max(1.0, sample.recordsPerValue) / records};
    return {records * kNumberScanShare, version.isSmall() ? 1 / records : kEqualShareOfLargeTable};
}

int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const TableVersion& version = *static_cast<Vtab*>(vtab)->slot->version;
    const double records = std::max<double>(1, version.table().recordCount());
    std::vector<ScanStep> plan;
    double cost = records, rows = records;
    bool valueUnknown = false; // an equality's value comes from another table or a parameter
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= int(version.columns().size()))
            continue;
        const ColumnKind kind = version.columns()[c.iColumn].kind;
        if (c.op == SQLITE_INDEX_CONSTRAINT_EQ &&
            pushableEquality(info, i, kind, version.table().codePage())) {
            plan.push_back({c.iColumn, ScanOp::Equal});
            info->aConstraintUsage[i].argvIndex = int(plan.size());
            const Estimate estimate = equalityEstimate(version, c.iColumn, records);
            cost = std::min(cost, estimate.cost);
            rows = std::max(1.0, rows * estimate.selectivity);
            sqlite3_value* value = nullptr;
            valueUnknown = valueUnknown || sqlite3_vtab_rhs_value(info, i, &value) != SQLITE_OK;
        } else if (c.op == SQLITE_INDEX_CONSTRAINT_LIKE && kind == ColumnKind::Text) {
            plan.push_back({c.iColumn, ScanOp::Like});
            info->aConstraintUsage[i].argvIndex = int(plan.size());
            info->aConstraintUsage[i].omit = 1; // the scan applies exactly the rules of our like()
            cost = std::min(cost, records * kTextScanShare);
            rows = std::max(1.0, rows * kLikeSelectivity);
        }
    }
    if (info->nOrderBy == 1) {
        const auto& order = info->aOrderBy[0];
        const bool sortable = order.iColumn >= 0 && order.iColumn < int(version.columns().size()) &&
                              (version.columns()[order.iColumn].kind == ColumnKind::Text ||
                               version.columns()[order.iColumn].kind == ColumnKind::Number ||
                               version.columns()[order.iColumn].kind == ColumnKind::Binary);
        if (sortable) {
            plan.push_back({order.iColumn, order.desc ? ScanOp::Descending : ScanOp::Ascending});
            info->orderByConsumed = 1;
            // Without filters the column's sorted order (a search aid) gives the records one by one;
            // what filters find is sorted here.
            if (plan.size() == 1)
                cost = records * kNumberScanShare;
            else
                cost += rows * std::log2(rows + 2) * kOrderShare;
            // An inner loop of a join orders only the rows of one outer row: the engine sorts the
            // whole result again. Its planner does not count that sort when the outer loop is a
            // table of ours, so it is counted here; else it would sort a million rows rather than
            // read them in order from this table.
            if (valueUnknown)
                cost += rows * kEngineSortShare;
        }
    }
    info->estimatedCost = cost + rows;
    info->estimatedRows = static_cast<sqlite3_int64>(rows);
    info->idxStr = sqlite3_mprintf("%s", encodeScanPlan(plan).c_str());
    info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = new Cursor();
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cursor) {
    const std::unique_ptr<Cursor> closed(static_cast<Cursor*>(cursor));
    // Aids built while the rows were read (a column of values for a key read row after row) are
    // kept too; the cache's failures are quiet, and no exception may cross into the engine.
    try {
        closed->scan.saveAids();
    } catch (const std::exception&) {
    }
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* cursor, int, const char* idxStr, int, sqlite3_value** argv) {
    try {
        const auto& vtab = *static_cast<Vtab*>(cursor->pVtab);
        vtab.provider->reading(vtab.slot->version);
        auto& scan = static_cast<Cursor*>(cursor)->scan;
        scan.start(vtab.slot->version, idxStr, argv);
        checkIntact(scan.version());
        scan.version().saveAids();
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(cursor->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

int xNext(sqlite3_vtab_cursor* cursor) {
    auto& scan = static_cast<Cursor*>(cursor)->scan;
    try {
        scan.next();
        checkIntact(scan.version());
        return SQLITE_OK;
    } catch (const std::exception& e) {
        setError(cursor->pVtab, e.what());
        return SQLITE_ERROR;
    }
}

int xEof(sqlite3_vtab_cursor* cursor) {
    return static_cast<Cursor*>(cursor)->scan.atEnd();
}

// Hands a value over to the engine, which copies it; the text of a Blob column as its bytes.
void resultValue(sqlite3_context* ctx, const CellValue& value, bool blob) {
    if (blob && value.type == CellValue::Type::Text) {
        sqlite3_result_blob64(ctx, value.text.data(), value.text.size(), SQLITE_TRANSIENT);
        return;
    }
    switch (value.type) {
    case CellValue::Type::Null:
        sqlite3_result_null(ctx);
        break;
    case CellValue::Type::Integer:
        sqlite3_result_int64(ctx, value.integer);
        break;
    case CellValue::Type::Float:
        sqlite3_result_double(ctx, value.real);
        break;
    case CellValue::Type::Text: {
        // Handed over with its terminating NUL (the cursor's buffer keeps one), the engine's copy is
        // final: reading the value as text later needs no second allocation. A NUL inside the text
        // keeps the length explicit.
        const bool terminated = value.text.find('\0') == std::string_view::npos;
        sqlite3_result_text(ctx, value.text.data(), terminated ? -1 : int(value.text.size()),
                            SQLITE_TRANSIENT);
        break;
    }
    }
}

int xColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    auto& cur = *static_cast<Cursor*>(cursor);
    try {
        // The record's bytes only when the value is read from them: a join's key read from the
        // column of values must not copy each record out of the file.
        const bool fromValues = cur.fromColumnValues(i);
        const CellValue value =
            readRecordValue(cur.scan.version(), cur.scan.record(),
                            fromValues ? nullptr : cur.scan.recordBytes(), i, cur.buffer, fromValues);
        checkIntact(cur.scan.version());
        resultValue(ctx, value, cur.scan.version().columns()[std::size_t(i)].kind == ColumnKind::Blob);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return SQLITE_ERROR;
    }
}

int xRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<Cursor*>(cursor)->scan.record();
    return SQLITE_OK;
}

const sqlite3_module kModule = {
    /* iVersion */ 0,
    /* xCreate */ nullptr,
    /* xConnect */ &xConnect,
    &xBestIndex,
    &xDisconnect,
    /* xDestroy */ nullptr,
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

void checkIntact(const TableVersion& version) {
    if (version.table().cutShort()) [[unlikely]]
        throw DbError(platform::fill("Table %1 was cut short while being read", {version.table().path()}));
}

int offerDbfTable(sqlite3* db, const char* name, TableProvider* provider) {
    return sqlite3_create_module_v2(db, name, &kModule, provider, nullptr);
}

int withdrawDbfTable(sqlite3* db, const char* name) {
    return sqlite3_create_module_v2(db, name, nullptr, nullptr, nullptr);
}

} // namespace db
