/*
 * Holds one number per record, in 1, 2 or 4 byte whole numbers or in doubles, and answers which
 * records hold a given number. set and setWhole fill the array and turn it into doubles at the
 * first value that does not fit, while min_, max_ and wholeCount_ follow the whole numbers stored.
 * find scans the array; records looks the number up in an index that it builds on first use.
 * groups tells whether that index pays, so ask it before calling records, and fill the column
 * before either.
 */
#include "NumberColumn.h"

#include <cmath>
#include <limits>

namespace db {
namespace {

template <class T> constexpr T kNullOf = std::numeric_limits<T>::min();

// The whole number a double holds, when it is one that fits T (and is not T's NULL mark).
template <class T> std::optional<T> wholeOf(double value) {
    // The lower bound is strict because T's lowest value marks NULL: int8 takes -127 to 127, not
    // -128. NaN fails the comparisons and is turned away before the cast, which would be undefined
    // for it.
    if (!(value > double(kNullOf<T>) && value <= double(std::numeric_limits<T>::max())) ||
        std::trunc(value) != value)
        return std::nullopt;
    return T(value);
}

constexpr std::uint32_t kGroupingSlack = 1024; // value ranges up to the record count plus this are grouped
constexpr double kSelectiveShare = 64;         // and only when a value holds 1/64 of the records or fewer

} // namespace

// 99 fits 8 bits and 9999 fits 16, hence the limits of two and four digits.
NumberColumn::NumberColumn(std::uint32_t records, int digits) {
    if (digits <= 2)
        storage_ = Whole<std::int8_t>{std::vector<std::int8_t>(records, kNullOf<std::int8_t>)};
    else if (digits <= 4)
        storage_ = Whole<std::int16_t>{std::vector<std::int16_t>(records, kNullOf<std::int16_t>)};
    else
        storage_ = Whole<std::int32_t>{std::vector<std::int32_t>(records, kNullOf<std::int32_t>)};
}

// Goes straight to doubles, not to a wider whole type: an int8 column given 300 takes 8 bytes a
// record from then on. Call it only while whole numbers are stored; for doubles nothing is copied
// and the column would end up empty.
void NumberColumn::widen() {
    std::vector<double> real;
    std::visit(
        [&](const auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>) {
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
    if (const auto whole = value ? wholeOf<std::int32_t>(*value) : std::nullopt) {
        setWhole(record, *whole);
        return;
    }
    if (!value && !std::holds_alternative<std::vector<double>>(storage_))
        return; // NULL is what a new column holds
    if (!std::holds_alternative<std::vector<double>>(storage_))
        widen();
    std::get<std::vector<double>>(storage_)[record] =
        value.value_or(std::numeric_limits<double>::quiet_NaN());
}

void NumberColumn::setWhole(std::uint32_t record, std::int32_t value) {
    // False when the value does not fit, such as 300 in int8 or the lowest int32, which is the
    // NULL mark. Nothing has been written then.
    const bool stored = std::visit(
        [&](auto& s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>) {
                s[record] = double(value);
                return true;
            } else {
                using T = typename decltype(s.values)::value_type;
                const auto narrow = wholeOf<T>(double(value));
                if (narrow)
                    s.values[record] = *narrow;
                return narrow.has_value();
            }
        },
        storage_);
    if (!stored) {
        widen();
        std::get<std::vector<double>>(storage_)[record] = double(value);
    }
    ++wholeCount_;
    // min_ above max_ means that no whole number has been stored yet.
    if (min_ > max_) {
        min_ = max_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
}

std::optional<double> NumberColumn::value(std::uint32_t record) const {
    return std::visit(
        [&](const auto& s) -> std::optional<double> {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>) {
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
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>) {
                // NaN differs from every number, so NULL records are passed over without a test.
                while (from < end && s[from] != value)
                    ++from;
                return from;
            } else {
                using T = typename decltype(s.values)::value_type;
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

// The range counts gaps too. With 1000 records and values 1 to 2000, 2000 <= 2024 and 0.5 * 64 <=
// 1000 hold; with values 1 to 10, 100 * 64 exceeds 1000 and a scan serves.
bool NumberColumn::groups() const {
    if (std::holds_alternative<std::vector<double>>(storage_))
        return false;
    if (min_ > max_)
        return true; // nothing but NULL: every lookup is empty
    const std::size_t records = std::visit(
        [](const auto& s) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>)
                return s.size();
            else
                return s.values.size();
        },
        storage_);
    // Values that stand for a large share of the records are no better found by groups than by a scan.
    return std::uint64_t(std::int64_t(max_) - min_) + 1 <= records + kGroupingSlack &&
           recordsPerValue() * kSelectiveShare <= double(records);
}

double NumberColumn::recordsPerValue() const {
    return min_ > max_ ? 0 : double(wholeCount_) / (double(std::int64_t(max_) - min_) + 1);
}

// A counting sort. For the values 5, 3, NULL, 5 the counts, kept one place up, are 0 1 0 2 and
// their running sums 0 1 1 3; grouped_ becomes 1, 0, 3. Group k lies from groupStart_[k] up to
// groupStart_[k + 1], its records ascending.
void NumberColumn::prepareGroups() const {
    const std::size_t range = min_ > max_ ? 0 : std::size_t(std::int64_t(max_) - min_) + 1;
    groupStart_.assign(range + 1, 0);
    std::visit(
        [&](const auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::vector<double>>) {
                using T = typename decltype(s.values)::value_type;
                for (const T v : s.values)
                    if (v != kNullOf<T>)
                        ++groupStart_[std::size_t(v - min_) + 1];
                for (std::size_t k = 1; k <= range; ++k)
                    groupStart_[k] += groupStart_[k - 1];
                grouped_.resize(groupStart_[range]);
                std::vector<std::uint32_t> next(groupStart_.begin(), groupStart_.end() - 1);
                for (std::uint32_t r = 0; r < s.values.size(); ++r)
                    if (s.values[r] != kNullOf<T>)
                        grouped_[next[std::size_t(s.values[r] - min_)]++] = r;
            }
        },
        storage_);
}

// Valid only when groups() is true: for doubles the index stays empty. It is not rebuilt after
// later changes, and the span points into grouped_.
std::span<const std::uint32_t> NumberColumn::records(double value) const {
    const auto wanted = wholeOf<std::int32_t>(value);
    if (!wanted || min_ > max_ || *wanted < min_ || *wanted > max_)
        return {};
    if (groupStart_.empty())
        prepareGroups();
    const std::size_t k = std::size_t(*wanted - min_);
    return {grouped_.data() + groupStart_[k], grouped_.data() + groupStart_[k + 1]};
}

} // namespace db
