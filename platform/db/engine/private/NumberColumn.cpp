/*
 * Keeps one number for each record in the narrowest storage that holds the column, and answers
 * equality lookups by a scan, by an index in memory or by a search in stored bytes. Values enter
 * through set, setWhole or append, which keep the range and the count of whole values up to date;
 * a value the current width cannot hold turns the storage into doubles for good. The index is
 * built from that range and count at the first lookup and is not rebuilt afterwards, so a column
 * has to be filled before it is searched. The stored form is a header with the same range and
 * count, followed by the raw values, and readers check the two against each other before they use
 * them.
 */
#include "NumberColumn.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace db {
namespace {

// The lowest number of a type marks NULL, so it is not available as a value: a one-byte column
// holds -127 to 127. The mark is also written as it stands into the stored bytes, so readers of
// those bytes depend on it too.
template <class T> constexpr T kNullOf = std::numeric_limits<T>::min();

// The whole number a double holds, when it is one that fits T (and is not T's NULL mark).
template <class T> std::optional<T> wholeOf(double value) {
    // The range has to be tested before the conversion below, because converting a double outside
    // T's range is undefined. Written as a negation, the test also turns away NaN, for which both
    // comparisons are false. For one byte 127 passes, 128 and -128 fail here, and 2.5 fails at
    // trunc.
    if (!(value > double(kNullOf<T>) && value <= double(std::numeric_limits<T>::max())) ||
        std::trunc(value) != value)
        return std::nullopt;
    return T(value);
}

// Records a value holds on average, for whole values from min to max held by count records.
double recordsPerValueOf(std::int32_t min, std::int32_t max, std::uint32_t count) {
    // Widened to 64 bits first, as max - min can overflow 32.
    const double range = double(std::int64_t(max) - min) + 1;
    // There can be no more distinct values than records, hence the smaller of the two. 1000
    // records from 1 to 10 give 100 a value; 500 records from 0 to 1000000 give 1, not a fraction.
    // A count of 0 would divide zero by zero, so callers rule it out first.
    return double(count) / std::min(range, double(count));
}

// A stored whole value, unless it is T's NULL mark.
template <class T> std::optional<std::int32_t> storedWhole(const char* bytes) {
    T v;
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for T.
    std::memcpy(&v, bytes, sizeof v);
    return v == kNullOf<T> ? std::nullopt : std::optional<std::int32_t>(v);
}

// A storage's values, whatever their type.
template <class S> auto& valuesOf(S& s) {
    if constexpr (std::is_same_v<std::remove_const_t<S>, LargeVector<double>>)
        return s;
    else
        return s.values;
}

// The slack lets a small table with a moderately wide range be grouped too: with 100 records, up
// to 1124 different values cost one array entry each.
constexpr std::uint32_t kGroupingSlack = 1024; // value ranges up to the record count plus this are grouped
// An index only where a value holds 1/1000 of the records or fewer (or a few records in a small table).
constexpr double kSelectiveShare = 1000;
constexpr double kFewRecords = 16;

// The records whose value is not null, ordered by key(record) (at most top) and then by record: a
// radix sort, least significant digit first, each pass stable. Past the first pass every key
// travels with its record, so that no pass reads values at random; keys of up to 24 bits take two
// passes.
template <class T, class Key>
RecordList sortedByKey(const LargeVector<T>& values, T null, std::uint32_t top, const Key& key) {
    // The key's width decides the passes, at most 12 bits each, and the bits are then shared
    // evenly. A top of 100000 needs 17 bits, so 2 passes of 9 bits with 512 digits; 32 bits need 3
    // passes of 11. At least one bit is kept so that a top of 0, where all values are equal, still
    // makes one pass.
    const int bits = std::max(1, int(std::bit_width(top)));
    const int passes = (bits + 11) / 12;
    const int digitBits = (bits + passes - 1) / passes;
    const std::uint32_t digits = 1u << digitBits, mask = digits - 1;
    const auto digitOf = [&](std::uint32_t k, int pass) { return (k >> (pass * digitBits)) & mask; };
    const auto n = std::uint32_t(values.size());

    // Where each digit's run starts, for every pass, counted in one reading.
    std::vector<std::uint32_t> start(std::size_t(passes) * digits, 0);
    std::uint32_t count = 0;
    // Records without a value are skipped before key is called, here and below: the key is a
    // distance from the lowest value, and the NULL mark would give a meaningless one.
    for (std::uint32_t r = 0; r < n; ++r)
        if (values[r] != null) {
            ++count;
            for (int pass = 0; pass < passes; ++pass)
                ++start[std::size_t(pass) * digits + digitOf(key(r), pass)];
        }
    // Turns counts into starting positions, separately for each pass: counts 2, 0, 3 become 0, 2,
    // 2. Digit counts do not depend on the order of the records, so counting them all beforehand
    // is valid.
    for (int pass = 0; pass < passes; ++pass) {
        std::uint32_t at = 0;
        for (std::uint32_t d = 0; d < digits; ++d)
            at += std::exchange(start[std::size_t(pass) * digits + d], at);
    }
    // Gives a reference to the next free position of the key's digit; callers increment it after
    // writing, which keeps records with equal digits in the order they came.
    const auto next = [&](int pass, std::uint32_t k) -> std::uint32_t& {
        return start[std::size_t(pass) * digits + digitOf(k, pass)];
    };

    RecordList order(count);
    if (passes == 1) {
        for (std::uint32_t r = 0; r < n; ++r)
            if (values[r] != null)
                order[next(0, key(r))++] = r;
        return order;
    }
    // An item holds the key in its high half and the record in its low half. The second buffer is
    // needed only by middle passes, so with two passes it stays empty.
    LargeVector<std::uint64_t> items(count), spare(passes > 2 ? count : 0);
    for (std::uint32_t r = 0; r < n; ++r)
        if (values[r] != null)
            items[next(0, key(r))++] = std::uint64_t(key(r)) << 32 | r;
    // Runs only with three or more passes. The first pass has filled items and the last one writes
    // record numbers straight into order, so just the passes between them go back and forth
    // between the two buffers.
    for (int pass = 1; pass + 1 < passes; ++pass) {
        for (const std::uint64_t item : items)
            spare[next(pass, std::uint32_t(item >> 32))++] = item;
        items.swap(spare);
    }
    for (const std::uint64_t item : items)
        order[next(passes - 1, std::uint32_t(item >> 32))++] = std::uint32_t(item);
    return order;
}

} // namespace

NumberColumn::NumberColumn(std::uint32_t records, int digits) {
    // Two digits reach 99 and four reach 9999, which fit one and two bytes. More digits start at
    // four bytes, and a value beyond those widens the column when it is set. All records start as
    // NULL, which set relies on.
    if (digits <= 2)
        storage_ = Whole<std::int8_t>{LargeVector<std::int8_t>(records, kNullOf<std::int8_t>)};
    else if (digits <= 4)
        storage_ = Whole<std::int16_t>{LargeVector<std::int16_t>(records, kNullOf<std::int16_t>)};
    else
        storage_ = Whole<std::int32_t>{LargeVector<std::int32_t>(records, kNullOf<std::int32_t>)};
}

// Changes whole storage to doubles, with NULL marks becoming NaN; 32-bit values stay exact. It
// must not be called on a column that already holds doubles: nothing would be copied, and the
// empty vector would replace the values. The range and count stay as they are, since the whole
// values are still there.
void NumberColumn::widen() {
    LargeVector<double> real;
    std::visit(
        [&](const auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                using T = typename decltype(s.values)::value_type;
                real.reserve(s.values.size());
                for (const T v : s.values)
                    real.push_back(v == kNullOf<T> ? std::numeric_limits<double>::quiet_NaN() : double(v));
            }
        },
        storage_);
    storage_ = std::move(real);
}

void NumberColumn::set(std::uint32_t record, std::optional<double> value) {
    // Whole values go through setWhole even when the column holds doubles, so that the range and
    // count include them. A fraction such as 2.5, or a number beyond 32 bits, takes the path below
    // and leaves both untouched.
    if (const auto whole = value ? wholeOf<std::int32_t>(*value) : std::nullopt) {
        setWhole(record, *whole);
        return;
    }
    if (!value && !std::holds_alternative<LargeVector<double>>(storage_))
        return; // NULL is what a new column holds
    if (!std::holds_alternative<LargeVector<double>>(storage_))
        widen();
    std::get<LargeVector<double>>(storage_)[record] =
        value.value_or(std::numeric_limits<double>::quiet_NaN());
}

void NumberColumn::setWhole(std::uint32_t record, std::int32_t value) {
    const bool stored = std::visit(
        [&](auto& s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                s[record] = double(value);
                return true;
            } else {
                using T = typename decltype(s.values)::value_type;
                // The value is checked against the storage's own type, so 200 in a one-byte column
                // is not stored here but widens the column, straight to doubles and not to two
                // bytes.
                const auto narrow = wholeOf<T>(double(value));
                if (narrow)
                    s.values[record] = *narrow;
                return narrow.has_value();
            }
        },
        storage_);
    if (!stored) {
        widen();
        std::get<LargeVector<double>>(storage_)[record] = double(value);
    }
    // This counts calls, not distinct records, and the range only grows. A record is therefore to
    // be given a whole value once: a second one would leave the count above the number of values
    // present, and readStored and adoptIndex compare against that count.
    ++wholeCount_;
    // The range starts as 0 to -1, which means no whole value yet. The first value has to replace
    // both ends, otherwise the 0 would stay in the range.
    if (min_ > max_) {
        min_ = max_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
}

void NumberColumn::append(const NumberColumn& more) {
    // Both sizes are taken before the resize, as the first becomes the offset of the added
    // records.
    const auto at = std::uint32_t(size());
    const std::size_t total = size() + more.size();
    // The new records are filled with NULL first, so the loop below can pass over those without a
    // value.
    std::visit(
        [&](auto& s) {
            using T = typename std::decay_t<decltype(valuesOf(s))>::value_type;
            if constexpr (std::is_same_v<T, double>)
                s.resize(total, std::numeric_limits<double>::quiet_NaN());
            else
                s.values.resize(total, kNullOf<T>);
        },
        storage_);
    if (storage_.index() != more.storage_.index()) {
        // One of the two met a value its width could not hold: the values decide the width anew.
        for (std::uint32_t r = 0; r < std::uint32_t(more.size()); ++r)
            if (const auto v = more.value(r))
                set(at + r, v);
        // set has already updated the range and count for these values, so adding more's totals as
        // well would count them twice.
        return;
    }
    std::visit(
        [&](auto& s) {
            const auto& from = valuesOf(std::get<std::decay_t<decltype(s)>>(more.storage_));
            std::copy(from.begin(), from.end(), valuesOf(s).begin() + at);
        },
        storage_);
    wholeCount_ += more.wholeCount_;
    if (more.min_ <= more.max_) {
        // Remembered before min_ changes, because the line for max_ needs the answer for the old
        // range.
        const bool none = min_ > max_;
        min_ = none ? more.min_ : std::min(min_, more.min_);
        max_ = none ? more.max_ : std::max(max_, more.max_);
    }
}

std::optional<double> NumberColumn::value(std::uint32_t record) const {
    return std::visit(
        [&](const auto& s) -> std::optional<double> {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                return std::isnan(s[record]) ? std::nullopt : std::optional<double>(s[record]);
            } else {
                using T = typename decltype(s.values)::value_type;
                const T v = s.values[record];
                return v == kNullOf<T> ? std::nullopt : std::optional<double>(v);
            }
        },
        storage_);
}

bool NumberColumn::equals(std::uint32_t record, double value) const {
    const auto v = this->value(record);
    return v && *v == value;
}

std::uint32_t NumberColumn::find(std::uint32_t from, std::uint32_t end, double value) const {
    return std::visit(
        [&](const auto& s) -> std::uint32_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                // NaN differs from everything, so NULL records are passed over without a test of
                // their own, and a search for NaN finds nothing.
                while (from < end && s[from] != value)
                    ++from;
                return from;
            } else {
                using T = typename decltype(s.values)::value_type;
                // The wanted number is converted once and then compared in the storage's own type.
                // One that the type cannot hold, such as 300 or 1.5 in a one-byte column, cannot
                // be present, and the NULL mark is refused as well, so a search for -128 there
                // does not match NULL records.
                const auto wanted = wholeOf<T>(value);
                if (!wanted)
                    return end;
                const T* values = s.values.data();
                while (from < end && values[from] != *wanted)
                    ++from;
                return from;
            }
        },
        storage_);
}

std::size_t NumberColumn::size() const {
    return std::visit(
        [](const auto& s) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>)
                return s.size();
            else
                return s.values.size();
        },
        storage_);
}

bool NumberColumn::groupsByValue() const {
    // Meaningful only when there is a whole value: for the empty range the sum wraps to 0 and the
    // answer is true, so prepareIndex tests for that case first.
    return std::uint64_t(std::int64_t(max_) - min_) + 1 <= size() + kGroupingSlack;
}

bool NumberColumn::holdsWholeValues() const {
    return !std::holds_alternative<LargeVector<double>>(storage_);
}

bool NumberColumn::indexes() const {
    if (std::holds_alternative<LargeVector<double>>(storage_))
        return false;
    // Values that stand for a large share of the records are no better found by an index than by a scan.
    return min_ > max_ || isSelective(recordsPerValue(), double(size()));
}

bool NumberColumn::isSelective(double recordsPerValue, double records) {
    // The fixed limit of 16 decides up to 16000 records, the share above that: with 100000 records
    // a value may hold 100 on average.
    return recordsPerValue <= std::max(kFewRecords, records / kSelectiveShare);
}

double NumberColumn::recordsPerValue() const {
    return min_ > max_ ? 0 : recordsPerValueOf(min_, max_, wholeCount_);
}

// Fills mutable members from const methods and takes no lock, so a column shared by threads should
// have this called before it is shared; later calls return at once and lookups then only read.
void NumberColumn::prepareIndex() const {
    if (indexed_)
        return;
    indexed_ = true;
    if (min_ > max_)
        return;
    std::visit(
        [&](const auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                using T = typename decltype(s.values)::value_type;
                const auto key = [&](std::uint32_t r) {
                    return std::uint32_t(std::int64_t(s.values[r]) - min_);
                };
                const std::uint32_t n = std::uint32_t(s.values.size());
                if (groupsByValue()) {
                    // A counting sort. Counts go one place up so that the running sum leaves each
                    // group's start at its own key, and the end of a group is the start of the
                    // next. Values 5, 7, 5 with a minimum of 5 give counts 0, 2, 0, 1, then starts
                    // 0, 2, 2, 3 and the order 0, 2, 1.
                    const std::size_t range = std::size_t(std::int64_t(max_) - min_) + 1;
                    groupStart_.assign(range + 1, 0);
                    for (std::uint32_t r = 0; r < n; ++r)
                        if (s.values[r] != kNullOf<T>)
                            ++groupStart_[key(r) + 1];
                    for (std::size_t k = 1; k <= range; ++k)
                        groupStart_[k] += groupStart_[k - 1];
                    order_.resize(groupStart_[range]);
                    // A copy of the starts is advanced while records are placed, because
                    // groupStart_ has to keep the original positions for lookups. Going through
                    // the records in ascending order keeps each group in record order.
                    RecordList next(groupStart_.begin(), groupStart_.end() - 1);
                    for (std::uint32_t r = 0; r < n; ++r)
                        if (s.values[r] != kNullOf<T>)
                            order_[next[key(r)]++] = r;
                    return;
                }
                order_ = sortedByKey(s.values, kNullOf<T>, std::uint32_t(std::int64_t(max_) - min_), key);
            }
        },
        storage_);
}

std::span<const std::uint32_t> NumberColumn::records(double value) const {
    const auto wanted = wholeOf<std::int32_t>(value);
    // Values outside the range are answered without building the index, and the subtraction for
    // the group number below depends on this test.
    if (!wanted || min_ > max_ || *wanted < min_ || *wanted > max_)
        return {};
    prepareIndex();
    // With groups the answer is read off two neighbouring starts. Without them, order_ was sorted
    // or adopted, and the run of equal values is found by binary search. Either way the span
    // points into order_ and lasts as long as it is unchanged.
    if (!groupStart_.empty()) {
        const std::size_t k = std::size_t(*wanted - min_);
        return {order_.data() + groupStart_[k], order_.data() + groupStart_[k + 1]};
    }
    // An index holds records with a value only; one out of order must still not read a NULL's payload.
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    const auto below = [&](std::uint32_t r, double v) { return this->value(r).value_or(kNone) < v; };
    const auto above = [&](double v, std::uint32_t r) { return v < this->value(r).value_or(kNone); };
    const auto first = std::lower_bound(order_.begin(), order_.end(), double(*wanted), below);
    const auto last = std::upper_bound(first, order_.end(), double(*wanted), above);
    return {order_.data() + (first - order_.begin()), order_.data() + (last - order_.begin())};
}

const RecordList& NumberColumn::recordsInOrder() const {
    prepareIndex();
    return order_;
}

namespace {

// What precedes the values in a column's bytes.
struct StoredColumn {
    // The numbers are stored in the machine's own byte order, and the fields leave no padding
    // between them, as the assertion on the size confirms.
    std::uint32_t width; // bytes a value: 1, 2 or 4 for whole numbers, 8 for doubles
    std::int32_t min, max;
    std::uint32_t wholeCount, records, reserved;
};
static_assert(sizeof(StoredColumn) == 24);

// Whether a stored header can be that of a column of that many records whose values take that
// many bytes.
bool headFits(const StoredColumn& head, std::uint64_t valueBytes, std::uint32_t records) {
    return head.records == records && std::uint64_t(head.width) * records == valueBytes &&
           (head.wholeCount > 0 ? head.min <= head.max : head.min == 0 && head.max == -1);
}

template <class S> std::span<char> bytesOf(S& s) {
    auto& values = valuesOf(s);
    return {reinterpret_cast<char*>(values.data()), values.size() * sizeof values[0]};
}

} // namespace

NumberColumn::Bytes NumberColumn::toBytes() const {
    return std::visit(
        [&](const auto& s) {
            const auto& values = valuesOf(s);
            using T = typename std::decay_t<decltype(values)>::value_type;
            const StoredColumn head{std::uint32_t(sizeof(T)),     min_, max_, wholeCount_,
                                    std::uint32_t(values.size()), 0};
            return Bytes{std::string(reinterpret_cast<const char*>(&head), sizeof head),
                         {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)}};
        },
        storage_);
}

std::optional<NumberColumn> NumberColumn::fromBytes(std::string_view bytes, std::uint32_t records) {
    return readStored(bytes.size(), records, [&](std::span<char> head, std::span<char> values) {
        std::memcpy(head.data(), bytes.data(), head.size());
        std::memcpy(values.data(), bytes.data() + head.size(), values.size());
        return true;
    });
}

std::optional<NumberColumn> NumberColumn::readStored(std::uint64_t length, std::uint32_t records,
                                                     const PieceReader& read) {
    // The test for 0 records also guards the divisions. The rest of the length must divide evenly
    // among the records: 4024 bytes for 1000 records leave 4000 after the header, so 4 bytes a
    // value.
    if (records == 0 || length < sizeof(StoredColumn) || (length - sizeof(StoredColumn)) % records != 0)
        return std::nullopt;
    NumberColumn column;
    switch ((length - sizeof(StoredColumn)) / records) {
    case 1:
        column.storage_ = Whole<std::int8_t>{LargeVector<std::int8_t>(records)};
        break;
    case 2:
        column.storage_ = Whole<std::int16_t>{LargeVector<std::int16_t>(records)};
        break;
    case 4:
        column.storage_ = Whole<std::int32_t>{LargeVector<std::int32_t>(records)};
        break;
    case 8:
        column.storage_ = LargeVector<double>(records);
        break;
    default:
        return std::nullopt;
    }
    StoredColumn head{};
    const std::span<char> values = std::visit([](auto& s) { return bytesOf(s); }, column.storage_);
    // The storage was chosen from the length alone, so the header's own width is checked only now,
    // once the callback has filled both pieces.
    if (!read({reinterpret_cast<char*>(&head), sizeof head}, values) ||
        !headFits(head, values.size(), records))
        return std::nullopt;
    column.min_ = head.min;
    column.max_ = head.max;
    column.wholeCount_ = head.wholeCount;
    // Whole values must lie in the range the header gives, and be as many: the index is built on that.
    const bool valid = std::visit(
        [&](const auto& s) {
            // Doubles are taken as read, because no index is built on them.
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                return true;
            } else {
                using T = typename std::decay_t<decltype(s.values)>::value_type;
                std::uint32_t count = 0;
                for (const T v : s.values) {
                    if (v == kNullOf<T>)
                        continue;
                    // A value below the minimum would give a key that wraps, and one above the
                    // maximum a key past the end of the group array, so prepareIndex would write
                    // outside it.
                    if (v < head.min || v > head.max)
                        return false;
                    ++count;
                }
                return count == head.wholeCount;
            }
        },
        column.storage_);
    if (!valid)
        return std::nullopt;
    return column;
}

std::optional<RecordList> NumberColumn::lookUpStored(std::uint64_t valuesLength, std::uint64_t indexLength,
                                                     std::uint32_t records, double value,
                                                     const PartReader& readValues,
                                                     const PartReader& readIndex) {
    // Nothing returned means the stored parts cannot answer, while an empty list is a real answer:
    // no record has the value. Callers have to keep the two apart.
    StoredColumn head{};
    if (records == 0 || valuesLength < sizeof head ||
        !readValues(0, {reinterpret_cast<char*>(&head), sizeof head}))
        return std::nullopt;
    const std::uint32_t width = head.width;
    // Columns of doubles are refused by their width, as they have no index. The index must hold
    // exactly one record number for each whole value, which bounds the positions read below.
    if ((width != 1 && width != 2 && width != 4) || !headFits(head, valuesLength - sizeof head, records) ||
        head.wholeCount > records || indexLength != std::uint64_t(head.wholeCount) * sizeof(std::uint32_t))
        return std::nullopt;
    if (head.wholeCount > 0 &&
        !isSelective(recordsPerValueOf(head.min, head.max, head.wholeCount), double(records)))
        return std::nullopt; // the column does not index
    const auto wanted = wholeOf<std::int32_t>(value);
    if (!wanted || head.wholeCount == 0 || *wanted < head.min || *wanted > head.max)
        return RecordList();

    // The value at a position of the index; a record out of the table, or one without a value in
    // the header's range, cannot be of this index.
    bool sound = true;
    // A failed read or an impossible entry clears sound and returns a dummy 0. The searches test
    // sound in their loop conditions and stop, and the result is discarded before it is used.
    const auto valueAt = [&](std::uint32_t position) -> std::int64_t {
        std::uint32_t r = 0;
        char bytes[4] = {};
        std::optional<std::int32_t> v;
        if (readIndex(std::uint64_t(position) * sizeof r, {reinterpret_cast<char*>(&r), sizeof r}) &&
            r < records && readValues(sizeof head + std::uint64_t(r) * width, {bytes, width}))
            v = width == 1   ? storedWhole<std::int8_t>(bytes)
                : width == 2 ? storedWhole<std::int16_t>(bytes)
                             : storedWhole<std::int32_t>(bytes);
        if (!v || *v < head.min || *v > head.max) {
            sound = false;
            return 0;
        }
        return *v;
    };
    // The first position in [low, high) whose value is above bound, else high.
    const auto firstAbove = [&](std::int64_t bound, std::uint32_t low, std::uint32_t high) {
        while (sound && low < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            if (valueAt(mid) <= bound)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    // For whole numbers, the first value above wanted - 1 is the first one equal to wanted or
    // greater. If wanted is absent, this is already the end of its empty run.
    const std::uint32_t first = firstAbove(std::int64_t(*wanted) - 1, 0, head.wholeCount);
    // A value holds few records (the column indexes): the end of its run is looked for near its
    // start, in steps that double, before a search between the last two steps.
    std::uint32_t low = first, high = first;
    // For a run at positions 100 to 104, the steps probe 100, 101, 103 and 107. The last is above
    // wanted, which leaves low at 104 and high at 107, and the search between them gives 105 as
    // the end. low is set from the old high, so it has to be assigned first.
    for (std::uint64_t step = 1; sound && high < head.wholeCount && valueAt(high) <= *wanted; step *= 2) {
        low = high + 1;
        high = std::uint32_t(std::min<std::uint64_t>(head.wholeCount, high + step));
    }
    const std::uint32_t last = firstAbove(*wanted, low, high);
    if (!sound || last < first)
        return std::nullopt;
    RecordList found(last - first);
    // An empty run still calls readIndex with an empty span, and a false from it turns the answer
    // into nothing. The numbers are checked again here because the searches looked at only some
    // entries of the run.
    if (!readIndex(std::uint64_t(first) * sizeof(std::uint32_t),
                   {reinterpret_cast<char*>(found.data()), found.size() * sizeof(std::uint32_t)}) ||
        std::any_of(found.begin(), found.end(), [&](std::uint32_t r) { return r >= records; }))
        return std::nullopt;
    return found;
}

bool NumberColumn::adoptIndex(RecordList order) const {
    const bool valid = std::visit(
        [&](const auto& s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, LargeVector<double>>) {
                return false;
            } else {
                const std::size_t n = s.values.size();
                // The bounds test keeps later lookups inside the column even if the order is
                // wrong, since they index the values by these record numbers.
                return order.size() == wholeCount_ &&
                       std::all_of(order.begin(), order.end(), [n](std::uint32_t r) { return r < n; });
            }
        },
        storage_);
    if (!valid)
        return false;
    order_ = std::move(order);
    // Without groups, records searches order_ by value, even for a range that prepareIndex would
    // have grouped. Setting indexed_ keeps prepareIndex from replacing the adopted order.
    groupStart_.clear();
    indexed_ = true;
    return true;
}

} // namespace db
