/*
 * Presents one DBF table to the SQL engine as numbered columns and builds search aids for them
 * from the raw record bytes. The constructor turns the table's fields into columns_, and schema()
 * declares them in that order, so a column number passed to the other methods indexes columns_,
 * while Column::field leads back to the table's own field. Full scans start at records_ and
 * advance by recordLength_; that memory belongs to the table that table_ keeps alive. Number
 * columns, samples, prefixes, sorted lists and the text index are made on first request and then
 * kept per column.
 */
#include "TableVersion.h"

#include "TextCollation.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace db {
namespace {

// The bound is inclusive: a table of exactly 100,000 records still counts as small.
constexpr std::uint32_t kSmallTable = 100'000;

// A type with no case here becomes Unsupported instead of being dropped, so the field still gets a
// column (declared BLOB) and the table can be described to the engine.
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

// A numeric field without decimals is declared INTEGER and one with decimals REAL; a text field of
// length 30 becomes VARCHAR(30) with the text collation. The constructor compares the result with
// the word INTEGER to set integerType, so the spelling here matters to it.
QString declaredTypeOf(const DbfField& field, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(field.length).arg(QLatin1String(kTextCollation));
    case ColumnKind::Number:
        return field.decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case ColumnKind::Binary:
        return field.type == 'I' || field.type == '+' ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case ColumnKind::Logical:
        return QStringLiteral("BOOLEAN");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Unsupported:
        break;
    }
    return QStringLiteral("BLOB");
}

// Doubling inner quotes keeps an odd field name a single SQL identifier: a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Fields matched here get no column, so from that point on column numbers and field numbers
// differ.
bool isSystemField(const DbfField& field) {
    return field.type == '0' || field.name.compare(QLatin1String("_NULLFLAGS"), Qt::CaseInsensitive) == 0;
}

} // namespace

TableVersion::TableVersion(std::shared_ptr<const DbfTable> table) : table_(std::move(table)) {
    // Record 0 is asked for only when it exists; prefixes() relies on records_ being null for an
    // empty table.
    if (table_->recordCount() > 0)
        records_ = table_->record(0);
    recordLength_ = std::size_t(table_->recordLength());
    const auto& fields = table_->fields();
    for (int i = 0; i < int(fields.size()); ++i) {
        if (isSystemField(fields[i]))
            continue;
        const ColumnKind kind = kindOf(fields[i].type);
        // The made-up name uses the field's place in the file, skipped system fields included: a
        // nameless third field is FIELD3 even when it is the second column.
        const QString name = fields[i].name.isEmpty() ? QStringLiteral("FIELD%1").arg(i + 1) : fields[i].name;
        const QString type = declaredTypeOf(fields[i], kind);
        columns_.push_back(
            {i, fields[i].offset, fields[i].length, kind, name, type, type == QLatin1String("INTEGER")});
    }
}

QString TableVersion::schema() const {
    QStringList parts;
    for (const Column& c : columns_)
        parts << quoted(c.name) + u' ' + c.declaredType;
    return QStringLiteral("CREATE TABLE x(%1)").arg(parts.join(QStringLiteral(", ")));
}

bool TableVersion::isSmall() const {
    return table_->recordCount() <= kSmallTable;
}

std::optional<double> TableVersion::number(std::uint32_t record, int column) const {
    // Read from the record, which the row being produced has just brought into the cache; the
    // column caches would cost a miss each.
    return numberAt(table_->record(record), record, columns_[column]);
}

// Only the Number kind is parsed from the bytes at record; the other kinds are decoded by the
// table from the record number. Both arguments must therefore name the same record. An empty
// result means the field gives no number.
std::optional<double> TableVersion::numberAt(const char* record, std::uint32_t index, const Column& c) const {
    if (c.kind != ColumnKind::Number)
        return table_->number(index, c.field);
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
    // Only a minus is taken as a sign here; a plus that is still present fails the digit test and
    // goes to the general reading.
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Catches a field with nothing left after trimming as well as a lone minus.
    if (p == end)
        return false;
    std::int32_t v = 0;
    for (; p < end; ++p) {
        // The unsigned subtraction wraps for characters below '0', so one comparison rejects both
        // sides of the digit range: '.' is 46, and 46 - 48 becomes a huge value.
        const unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9)
            return false;
        // Nine digits reach 999,999,999 at most, which fits in 32 bits; a tenth could overflow, so
        // callers must keep to the nine-place limit. For "-42" v goes 4, 42 and the result is -42.
        v = v * 10 + std::int32_t(digit);
    }
    value = negative ? -v : v;
    return true;
}

} // namespace

// Reads the whole column in one pass over the records. Deleted records are passed over and keep
// the state NumberColumn gives a record that was never set.
void TableVersion::buildNumbers(int column) const {
    const std::uint32_t n = table_->recordCount();
    const Column& c = columns_[column];
    NumberColumn built(n, c.length);
    // The quick digit reading is tried only where it cannot overflow and no decimals are declared;
    // a record it refuses still goes through numberAt.
    const bool whole =
        c.kind == ColumnKind::Number && c.length <= 9 && table_->fields()[c.field].decimals == 0;
    const char* record = records_;
    for (std::uint32_t r = 0; r < n; ++r, record += recordLength_) {
        if (isDeleted(record))
            continue;
        std::int32_t w = 0;
        if (whole && readWhole({record + c.offset, std::size_t(c.length)}, w))
            built.setWhole(r, w);
        else
            built.set(r, numberAt(record, r, c));
    }
    // Stored only after the full pass, so an exception from reading a record leaves no half-filled
    // column behind for numbers() to return.
    numbers_.emplace(column, std::move(built));
}

const NumberColumn& TableVersion::numbers(int column) const {
    if (!numbers_.count(column))
        buildNumbers(column);
    return numbers_.at(column);
}

// Estimates from about a thousand records whether a search on the column is worth an index,
// without building the full number column.
NumberSample TableVersion::sampleNumbers(int column) const {
    constexpr std::uint32_t kSampleSize = 1024;
    // The entry is created with default figures first. The early returns below leave those in
    // place, so an unreadable or fractional column is not sampled again.
    auto [it, added] = samples_.try_emplace(column);
    if (!added)
        return it->second;
    // The same figures NumberColumn::indexes and recordsPerValue give, from every step-th record.
    const std::uint32_t n = table_->recordCount();
    // Below 2,048 records the step is 1 and the whole table is read. With 100,000 records it is
    // 97, which visits 1,031 of them.
    const std::uint32_t step = std::max<std::uint32_t>(1, n / kSampleSize);
    std::uint32_t seen = 0, whole = 0;
    std::int64_t low = 0, high = -1;
    bool fractions = false;
    try {
        for (std::uint32_t r = 0; r < n; r += step) {
            const char* record = records_ + std::size_t(r) * recordLength_;
            if (isDeleted(record))
                continue;
            ++seen;
            const auto v = numberAt(record, r, columns_[column]);
            if (!v)
                continue;
            // A fraction or a value beyond the 32-bit range rules out the estimate for the whole
            // column, since the range arithmetic below assumes whole numbers.
            if (std::trunc(*v) != *v || std::fabs(*v) > double(std::numeric_limits<std::int32_t>::max())) {
                fractions = true;
                continue;
            }
            const auto w = std::int64_t(*v);
            low = whole == 0 ? w : std::min(low, w);
            high = whole == 0 ? w : std::max(high, w);
            ++whole;
        }
    } catch (const std::exception&) {
        return it->second; // a column that cannot be read: the scan will say so
    }
    // Also covers an empty table and a sample of deleted records only, where the division below
    // would be by zero.
    if (seen == 0 || fractions)
        return it->second;
    // Scales the sample up to the table: with 100,000 records, 1,000 seen and 500 of them whole,
    // about 50,000 records hold a number. If these run from 1 to 200, the range is 200 and each
    // value has about 250 records; with a range of a million the count of values is capped at
    // 50,000, giving 1 record per value.
    const double wholeRecords = double(n) * whole / seen;
    const double range = whole == 0 ? 1 : double(high - low) + 1;
    // A sample sees a few of the values of a wide range: the range bounds how many there are.
    const double perValue = whole == 0 ? 0 : wholeRecords / std::max(1.0, std::min(range, wholeRecords));
    it->second = {NumberColumn::isSelective(perValue, double(n)), perValue};
    return it->second;
}

// Packs the first bytes of the column, folded by the LIKE key table, into one integer per record,
// so prefixes can be compared without touching the records. The result is indexed by record number
// and includes deleted records, which the caller has to filter out.
const std::vector<std::uint32_t>& TableVersion::prefixes(int column) const {
    auto [it, added] = prefixes_.try_emplace(column);
    if (added) {
        const std::uint32_t n = table_->recordCount();
        const Column& c = columns_[column];
        const std::uint8_t* upper = likeKeyTable(table_->codePage());
        // A field shorter than four bytes leaves the upper bytes of the packed value zero.
        const std::size_t width = std::min<std::size_t>(std::size_t(c.length), 4);
        it->second.resize(n);
        const char* field = records_ ? records_ + c.offset : nullptr;
        for (std::uint32_t r = 0; r < n; ++r, field += recordLength_) {
            // The first character lands in the lowest byte: a four-byte field holding "Ab" and two
            // blanks packs to 0x20204241. Widening before the shift keeps the fourth byte out of
            // the sign bit of an int.
            std::uint32_t packed = 0;
            for (std::size_t k = 0; k < width; ++k)
                packed |= std::uint32_t(upper[static_cast<std::uint8_t>(field[k])]) << (8 * k);
            it->second[r] = packed;
        }
    }
    return it->second;
}

// Pairs each record number with its key, sorts the pairs and writes the numbers back, so a key is
// extracted once and not at each comparison.
void TableVersion::sortRecords(std::vector<std::uint32_t>& records, int column, bool descending) const {
    // Ties fall back on the record number, so the order is that of a stable sort.
    const Column& c = columns_[column];
    // The text keys are views into the record bytes, not copies, and are compared in the table's
    // code page.
    if (c.kind == ColumnKind::Text) {
        const CodePage cp = table_->codePage();
        std::vector<std::pair<std::string_view, std::uint32_t>> keyed;
        keyed.reserve(records.size());
        for (const std::uint32_t r : records)
            keyed.emplace_back(trimField(records_ + r * recordLength_ + c.offset, std::size_t(c.length)), r);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const int order = compareRawText(a.first, b.first, cp);
            return order != 0 ? (descending ? order > 0 : order < 0) : a.second < b.second;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            records[i] = keyed[i].second;
        return;
    }
    const NumberColumn& values = numbers(column);
    // Minus infinity gives NULL a fixed place that still compares consistently, which NaN would
    // not. For records 0, 1, 2 holding 5, NULL, 2 the ascending order is 1, 2, 0 and the
    // descending one 0, 2, 1.
    constexpr double kNullKey = -std::numeric_limits<double>::infinity(); // NULL sorts before every number
    std::vector<std::pair<double, std::uint32_t>> keyed;
    keyed.reserve(records.size());
    for (const std::uint32_t r : records)
        keyed.emplace_back(values.value(r).value_or(kNullKey), r);
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return descending ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        records[i] = keyed[i].second;
}

const std::vector<std::uint32_t>& TableVersion::sortedRecords(int column, bool descending) const {
    // Both directions of a column are cached apart: column 3 uses key 6 ascending and 7
    // descending. Reversing one list to get the other would also reverse the ties, which must stay
    // in record order.
    auto [it, added] = sortedRecords_.try_emplace(column * 2 + (descending ? 1 : 0));
    if (added) {
        const char* record = records_;
        for (std::uint32_t r = 0, n = table_->recordCount(); r < n; ++r, record += recordLength_)
            if (!isDeleted(record))
                it->second.push_back(r);
        sortRecords(it->second, column, descending);
    }
    return it->second;
}

// Matches the exact bytes of the field as the table's raw() gives them, so raw must be in the
// table's code page and in the same trimmed form; letter case counts. Records under one key are in
// ascending order.
const std::vector<std::uint32_t>& TableVersion::recordsWithText(int column, std::string_view raw) const {
    // Static, because the function returns a reference and a miss needs an empty list that
    // outlives the call.
    static const std::vector<std::uint32_t> none;
    auto [it, added] = textIndexes_.try_emplace(column);
    if (added) {
        const int field = columns_[column].field;
        for (std::uint32_t r = 0, n = table_->recordCount(); r < n; ++r)
            if (!table_->isDeleted(r))
                it->second[std::string(table_->raw(r, field))].push_back(r);
    }
    // Looks up with find, so searching for an absent text adds no entry to the index.
    const auto hit = it->second.find(std::string(raw));
    return hit == it->second.end() ? none : hit->second;
}

} // namespace db
