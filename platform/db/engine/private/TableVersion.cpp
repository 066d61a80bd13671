#include "TableVersion.h"

#include "TableReadEvents.h"
#include "TextCollation.h"

#include "core/TextFill.h"
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>

namespace db {
namespace {

constexpr std::uint32_t kSmallTable = 100'000;

ColumnKind kindOf(char type) {
    switch (type) {
    case 'C':
        return ColumnKind::Text;
    case 'N':
    case 'F':
        return ColumnKind::Number;
    case 'I':
    case '+':
    case 'O':
    case 'Y':
    case 'B':
        return ColumnKind::Binary;
    case 'L':
        return ColumnKind::Logical;
    case 'D':
        return ColumnKind::Date;
    default:
        return ColumnKind::Unsupported;
    }
}

std::string declaredTypeOf(const DbfField& field, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return platform::fill("VARCHAR(%1) COLLATE %2", {std::to_string(field.length), kTextCollation});
    case ColumnKind::Number:
        return field.decimals == 0 ? "INTEGER" : "REAL";
    case ColumnKind::Binary:
        return field.type == 'I' || field.type == '+' ? "INTEGER" : "REAL";
    case ColumnKind::Logical:
        return "BOOLEAN";
    case ColumnKind::Date:
        return "DATE";
    case ColumnKind::Whole:
        if (field.type == 'T' || field.type == '@')
            return "DATETIME";
        return platform::fill("TEXT COLLATE %1", {kTextCollation});
    case ColumnKind::Blob:
    case ColumnKind::Unsupported:
        break;
    }
    return "BLOB";
}

std::string quoted(const std::string& identifier) {
    std::string q = "\"";
    for (const char c : identifier) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + '"';
}

bool isSystemField(const DbfField& field) {
    return field.type == '0' || upperText(field.name) == "_NULLFLAGS";
}

// Calls part(0, 0, half) and part(1, half, n) for the two halves of records [0, n), the second by a
// thread of its own, when the table is large; else part(0, 0, n) alone. Reading a number column of
// a million records is copying and parsing that a second core halves, where a thread costs some
// 100 µs to start. The halves meet at a multiple of 64, so that each notes records in words of a
// RecordSet that are its own. What either part throws is thrown here, once both have ended.
template <class Part> void inHalves(bool large, std::uint32_t n, Part part) {
    const std::uint32_t half = large ? n / 2 / 64 * 64 : n;
    std::exception_ptr secondFailed;
    std::jthread second;
    if (half < n)
        second = std::jthread([&] {
            try {
                part(1, half, n);
            } catch (...) {
                secondFailed = std::current_exception();
            }
        });
    part(0, 0, half);
    if (second.joinable())
        second.join();
    if (secondFailed)
        std::rethrow_exception(secondFailed);
}

} // namespace

TableVersion::TableVersion(std::shared_ptr<const DbfTable> table) : table_(std::move(table)), aids_(*table_) {
    if (table_->recordCount() > 0)
        records_ = table_->record(0);
    recordLength_ = std::size_t(table_->recordLength());
    const auto& fields = table_->fields();
    for (int i = 0; i < int(fields.size()); ++i) {
        if (isSystemField(fields[i]))
            continue;
        const auto whole = table_->wholeValue(i);
        const ColumnKind kind = !whole                                 ? kindOf(fields[i].type)
                                : *whole == DbfTable::WholeValue::Text ? ColumnKind::Whole
                                                                       : ColumnKind::Blob;
        std::string name = fields[i].name.empty() ? "FIELD" + std::to_string(i + 1) : fields[i].name;
        std::string type = declaredTypeOf(fields[i], kind);
        const bool integer = type == "INTEGER";
        columns_.push_back(
            {i, fields[i].offset, fields[i].length, kind, std::move(name), std::move(type), integer});
    }
}

std::string TableVersion::schema() const {
    std::string parts;
    for (const Column& c : columns_) {
        if (!parts.empty())
            parts += ", ";
        parts += quoted(c.name) + ' ' + c.declaredType;
    }
    return "CREATE TABLE x(" + parts + ")";
}

bool TableVersion::isSmall() const {
    return table_->recordCount() <= kSmallTable;
}

std::optional<double> TableVersion::numberIn(const char* record, int column) const {
    const Column& c = columns_[column];
    if (c.kind != ColumnKind::Number)
        return table_->numberIn(record, c.field);
    // Digits straight from the record: this runs over every record of the largest table.
    return parseDbfNumber(trimNumberField({record + c.offset, std::size_t(c.length)}));
}

namespace {

// Reads the digits of a field of at most nine places without decimals. False when the field holds
// anything else (blanks, a sign alone, a decimal point): the general reading decides then.
bool readWhole(std::string_view field, std::int32_t& value) {
    field = trimNumberField(field);
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    if (p == end)
        return false;
    std::int32_t v = 0;
    for (; p < end; ++p) {
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9)
            return false;
        v = v * 10 + std::int32_t(digit);
    }
    value = negative ? -v : v;
    return true;
}

// Calls visit(record, r) for every record in [from, end) in record order. The records are copied a
// block at a time (DbfTable::copyRecords): on this path a pass over a large table reads it some
// three times faster than through the mapping, and does not leave all of it in the process's memory.
template <class Visit>
void forEachRecord(const DbfTable& table, std::uint32_t from, std::uint32_t end, Visit visit) {
    constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
    const std::size_t length = std::size_t(table.recordLength());
    const auto perBlock =
        std::uint32_t(std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, length)));
    LargeVector<char> block(std::size_t(std::min(perBlock, end - from)) * length);
    for (std::uint32_t first = from; first < end; first += std::min(perBlock, end - first)) {
        const std::uint32_t count = std::min(perBlock, end - first);
        table.copyRecords(first, count, block.data());
        const char* record = block.data();
        for (std::uint32_t r = first; r < first + count; ++r, record += length)
            visit(record, r);
        TableReadEvents::current().blockRead(table);
    }
}

// The same over every record of the table.
template <class Visit> void forEachRecord(const DbfTable& table, Visit visit) {
    forEachRecord(table, 0, table.recordCount(), visit);
}

} // namespace

NumberColumn TableVersion::readNumbers(int column, std::uint32_t from, std::uint32_t end,
                                       RecordSet& deleted) const {
    const Column& c = columns_[column];
    NumberColumn values(end - from, c.length);
    const bool whole =
        c.kind == ColumnKind::Number && c.length <= 9 && table_->fields()[c.field].decimals == 0;
    forEachRecord(*table_, from, end, [&](const char* record, std::uint32_t r) {
        if (isDeleted(record)) {
            deleted.add(r);
            return;
        }
        std::int32_t w = 0;
        if (whole && readWhole({record + c.offset, std::size_t(c.length)}, w))
            values.setWhole(r - from, w);
        else
            values.set(r - from, numberIn(record, column));
    });
    return values;
}

NumberColumn TableVersion::buildNumbers(int column) const {
    // The deleted records are noted on the way, so that no later pass is needed for them.
    RecordSet deleted(table_->recordCount());
    std::array<std::optional<NumberColumn>, 2> halves;
    inHalves(!isSmall(), table_->recordCount(), [&](int half, std::uint32_t from, std::uint32_t end) {
        halves[half].emplace(readNumbers(column, from, end, deleted));
    });
    if (halves[1])
        halves[0]->append(*halves[1]);
    if (!deleted_)
        deleted_ = aids_.checked([&] { return std::move(deleted); });
    return std::move(*halves[0]);
}

void TableVersion::keepUndeleted(RecordList& records) const {
    // While they are few and no pass has noted the deleted records, the records are read one by
    // one: a read costs a few microseconds, against a page fault that maps sixteen pages around
    // the record.
    constexpr std::size_t kRecordsOfAPass = 4096; // single reads that cost about as much as a pass
    if (!deleted_ && records.size() < kRecordsOfAPass) {
        std::string record(recordLength_, '\0');
        std::erase_if(records, [&](std::uint32_t r) {
            table_->copyRecords(r, 1, record.data());
            return isDeleted(record.data());
        });
        return;
    }
    if (!deleted_)
        deleted_ = aids_.checked([&] {
            RecordSet deleted(table_->recordCount());
            forEachRecord(*table_, [&](const char* record, std::uint32_t r) {
                if (isDeleted(record))
                    deleted.add(r);
            });
            return deleted;
        });
    std::erase_if(records, [&](std::uint32_t r) { return deleted_->holds(r); });
}

void TableVersion::saveAids() const {
    aids_.save();
}

const NumberColumn& TableVersion::numbers(int column) const {
    return aids_.get<NumberValuesAid>(
        column, [&] { return buildNumbers(column); }, table_->recordCount());
}

bool TableVersion::numbersAtHand(int column) const {
    return aids_.atHand<NumberValuesAid>(column);
}

const NumberColumn& TableVersion::indexedNumbers(int column) const {
    const NumberColumn& values = numbers(column);
    if (values.holdsWholeValues())
        aids_.get<NumberIndexAid>(
            column,
            [&] {
                values.prepareIndex();
                return NumberIndexAid::Value{&values};
            },
            values);
    return values;
}

std::optional<RecordList> TableVersion::cachedRecordsWith(int column, double value) const {
    // A search reads some forty blocks of 4 KiB, about as long as reading half a megabyte whole. A
    // smaller column and index cost less to read whole, and so does a column searched again and
    // again, as the inner table of a join is: from then on its searches are made in memory.
    constexpr std::uint64_t kSearchedBytes = std::uint64_t(512) << 10;
    constexpr int kSearchesBeforeReading = 8;
    const AidCache* cache = aids_.cache();
    if (!cache || aids_.held<NumberValuesAid>(column))
        return std::nullopt;
    const auto valuesLength = cache->length(AidKind::NumberValues, column);
    const auto indexLength = cache->length(AidKind::NumberIndex, column);
    if (!valuesLength || !indexLength || *valuesLength + *indexLength < kSearchedBytes ||
        ++searches_[column] > kSearchesBeforeReading)
        return std::nullopt;
    const auto reader = [&](AidKind kind) {
        return [cache, kind, column](std::uint64_t at, std::span<char> out) {
            return cache->readPart(kind, column, at, out);
        };
    };
    return NumberColumn::lookUpStored(*valuesLength, *indexLength, table_->recordCount(), value,
                                      reader(AidKind::NumberValues), reader(AidKind::NumberIndex));
}

NumberSample TableVersion::sampleNumbers(int column) const {
    return aids_.get<SampleAid>(column, [&] {
        // A sample's records lie all over the file, and reading them costs more than the statement
        // that asked: it is kept in the aid cache. A table too small for one is read whole by a
        // sample, as by building its number column, which its lookups want anyway: the column's own
        // figures serve.
        if (aids_.cache())
            return sampleOf(column);
        try {
            const NumberColumn& values = numbers(column);
            return NumberSample{values.indexes(), values.recordsPerValue()};
        } catch (const std::exception&) {
            return NumberSample{}; // a column that cannot be read: the scan will say so
        }
    });
}

NumberSample TableVersion::sampleOf(int column) const {
    constexpr std::uint32_t kSampleSize = 1024;
    const NumberSample sample;
    // The same figures NumberColumn::indexes and recordsPerValue give, from every step-th record.
    const std::uint32_t n = table_->recordCount();
    const std::uint32_t step = std::max<std::uint32_t>(1, n / kSampleSize);
    std::uint32_t seen = 0, whole = 0;
    std::int64_t low = 0, high = -1;
    bool fractions = false;
    // A read costs a few microseconds (see keepUndeleted): records that lie far apart are read one
    // by one, but those of a small table, a few hundred bytes apart, many in one read.
    constexpr std::size_t kNearBytes = 4096, kBlockBytes = 64 * 1024;
    const std::size_t stride = std::size_t(step) * recordLength_;
    const std::uint32_t perRead =
        stride <= kNearBytes ? std::uint32_t(std::max<std::size_t>(1, kBlockBytes / stride)) : 1;
    std::string block(((perRead - 1) * std::size_t(step) + 1) * recordLength_, '\0');
    try {
        for (std::uint32_t first = 0; first < n; first += perRead * step) {
            const std::uint32_t count = std::min<std::uint32_t>(n - first, (perRead - 1) * step + 1);
            table_->copyRecords(first, count, block.data());
            for (std::uint32_t k = 0; k < count; k += step) {
                const char* record = block.data() + std::size_t(k) * recordLength_;
                if (isDeleted(record))
                    continue;
                ++seen;
                const auto v = numberIn(record, column);
                if (!v)
                    continue;
                if (std::trunc(*v) != *v ||
                    std::fabs(*v) > double(std::numeric_limits<std::int32_t>::max())) {
                    fractions = true;
                    continue;
                }
                const auto w = std::int64_t(*v);
                low = whole == 0 ? w : std::min(low, w);
                high = whole == 0 ? w : std::max(high, w);
                ++whole;
            }
        }
    } catch (const std::exception&) {
        return sample; // a column that cannot be read: the scan will say so
    }
    if (seen == 0 || fractions)
        return sample;
    const double wholeRecords = double(n) * whole / seen;
    const double range = whole == 0 ? 1 : double(high - low) + 1;
    // A sample sees a few of the values of a wide range: the range bounds how many there are.
    const double perValue = whole == 0 ? 0 : wholeRecords / std::max(1.0, std::min(range, wholeRecords));
    return {NumberColumn::isSelective(perValue, double(n)), perValue};
}

const RecordList& TableVersion::prefixes(int column) const {
    if (const auto it = prefixes_.find(column); it != prefixes_.end())
        return it->second;
    return prefixes_
        .emplace(column, aids_.checked([&] {
            const Column& c = columns_[column];
            const std::uint8_t* upper = likeKeyTable(table_->codePage());
            const std::size_t width = std::min<std::size_t>(std::size_t(c.length), 4);
            RecordList packedOf(table_->recordCount());
            forEachRecord(*table_, [&](const char* record, std::uint32_t r) {
                std::uint32_t packed = 0;
                for (std::size_t k = 0; k < width; ++k)
                    packed |= std::uint32_t(upper[static_cast<std::uint8_t>(record[c.offset + int(k)])])
                              << (8 * k);
                packedOf[r] = packed;
            });
            return packedOf;
        }))
        .first->second;
}

TextField TableVersion::textField(int column) const {
    const Column& c = columns_[column];
    return {records_, recordLength_, std::size_t(c.offset), std::size_t(c.length), table_->codePage()};
}

void TableVersion::sortRecords(RecordList& records, int column, bool descending) const {
    // Ties fall back on the record number, so the order is that of a stable sort.
    if (columns_[column].kind == ColumnKind::Text) {
        sortRecordsByText(records, textField(column), descending);
        return;
    }
    const NumberColumn& values = numbers(column);
    sortByNumber(
        records, [&](std::uint32_t r) { return values.value(r); }, descending);
}

void TableVersion::sortByNumber(RecordList& records,
                                const std::function<std::optional<double>(std::uint32_t)>& valueOf,
                                bool descending) {
    constexpr double kNullKey = -std::numeric_limits<double>::infinity(); // NULL sorts before every number
    LargeVector<std::pair<double, std::uint32_t>> keyed;
    keyed.reserve(records.size());
    for (const std::uint32_t r : records)
        keyed.emplace_back(valueOf(r).value_or(kNullKey), r);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return descending ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].second;
}

RecordList TableVersion::ascendingRecords(int column) const {
    RecordList order;
    const std::uint32_t n = table_->recordCount();
    const bool numeric = columns_[column].kind != ColumnKind::Text;
    if (numeric && numbers(column).holdsWholeValues()) {
        // NULL first, then the index's order of the values; deleted records hold NULL there.
        const NumberColumn& values = indexedNumbers(column);
        for (std::uint32_t r = 0; r < n; ++r)
            if (!values.value(r))
                order.push_back(r);
        keepUndeleted(order);
        const RecordList& byValue = values.recordsInOrder();
        order.insert(order.end(), byValue.begin(), byValue.end());
    } else if (!numeric) {
        // The field of every record is copied in the same pass and sorted there: the sort compares
        // texts of records all over the file, and through the mapping each would cost a page fault
        // and leave its pages in the process's memory.
        const Column& c = columns_[column];
        const auto length = std::size_t(c.length);
        LargeVector<char> texts(std::size_t(n) * length);
        forEachRecord(*table_, [&](const char* record, std::uint32_t r) {
            if (isDeleted(record))
                return;
            order.push_back(r);
            std::memcpy(texts.data() + std::size_t(r) * length, record + c.offset, length);
        });
        sortRecordsByText(order, TextField{texts.data(), length, 0, length, table_->codePage()}, false);
    } else {
        forEachRecord(*table_, [&](const char* record, std::uint32_t r) {
            if (!isDeleted(record))
                order.push_back(r);
        });
        sortRecords(order, column, false);
    }
    return order;
}

RecordList TableVersion::descendingRecords(const RecordList& ascending, int column) const {
    // The runs of equal values in reverse, each run still in record order.
    const bool text = columns_[column].kind == ColumnKind::Text;
    const TextField field = textField(column);
    const NumberColumn* values = text ? nullptr : &numbers(column);
    const auto equal = [&](std::uint32_t a, std::uint32_t b) {
        return text ? compareRawText(field.at(a), field.at(b), field.codePage) == 0
                    : values->value(a) == values->value(b);
    };
    RecordList order;
    order.reserve(ascending.size());
    for (std::size_t end = ascending.size(); end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && equal(ascending[start - 1], ascending[start]))
            --start;
        order.insert(order.end(), ascending.begin() + std::ptrdiff_t(start),
                     ascending.begin() + std::ptrdiff_t(end));
        end = start;
    }
    return order;
}

const RecordList& TableVersion::sortedRecords(int column, bool descending) const {
    const RecordList& ascending = aids_.get<OrderAid>(column, [&] { return ascendingRecords(column); });
    if (!descending)
        return ascending;
    if (const auto it = descendingRecords_.find(column); it != descendingRecords_.end())
        return it->second;
    return descendingRecords_
        .emplace(column, aids_.checked([&] { return descendingRecords(ascending, column); }))
        .first->second;
}

std::optional<TableVersion::OrderPart> TableVersion::cachedOrderPart(int column, std::uint32_t from,
                                                                     std::uint32_t count) const {
    const AidCache* cache = aids_.cache();
    if (!cache || aids_.held<OrderAid>(column))
        return std::nullopt;
    const auto total = cache->recordsIn(AidKind::Order, column);
    auto records = total ? cache->readRecords(AidKind::Order, column, from, count) : std::nullopt;
    if (!records)
        return std::nullopt;
    return OrderPart{std::move(*records), *total};
}

const std::vector<std::uint32_t>& TableVersion::recordsWithText(int column, std::string_view raw) const {
    static const std::vector<std::uint32_t> none;
    auto it = textIndexes_.find(column);
    if (it == textIndexes_.end())
        it = textIndexes_
                 .emplace(column, aids_.checked([&] {
                     std::unordered_map<std::string, std::vector<std::uint32_t>> index;
                     const int field = columns_[column].field;
                     for (std::uint32_t r = 0, n = table_->recordCount(); r < n; ++r)
                         if (!table_->isDeleted(r))
                             index[std::string(table_->raw(r, field))].push_back(r);
                     return index;
                 }))
                 .first;
    const auto hit = it->second.find(std::string(raw));
    return hit == it->second.end() ? none : hit->second;
}

} // namespace db
