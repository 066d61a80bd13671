#include "NumberColumn.h"

#include <cmath>

namespace db {

NumberColumn::NumberColumn(std::uint32_t records) : whole_(records, kNullWhole) {}

std::optional<std::int32_t> NumberColumn::whole(double value) {
    if (!(value > double(kNullWhole) && value <= double(std::numeric_limits<std::int32_t>::max())) ||
        std::trunc(value) != value)
        return std::nullopt;
    return std::int32_t(value);
}

void NumberColumn::widen() {
    real_.resize(whole_.size());
    for (std::size_t r = 0; r < whole_.size(); ++r)
        real_[r] = whole_[r] == kNullWhole ? std::numeric_limits<double>::quiet_NaN() : double(whole_[r]);
    whole_.clear();
    whole_.shrink_to_fit();
}

void NumberColumn::set(std::uint32_t record, std::optional<double> value) {
    if (real_.empty()) {
        if (!value) {
            whole_[record] = kNullWhole;
            return;
        }
        if (const auto w = whole(*value)) {
            whole_[record] = *w;
            return;
        }
        widen();
    }
    real_[record] = value.value_or(std::numeric_limits<double>::quiet_NaN());
}

bool NumberColumn::equals(std::uint32_t record, double value) const {
    if (!real_.empty())
        return real_[record] == value;
    const auto w = whole(value);
    return w && whole_[record] == *w;
}

std::optional<double> NumberColumn::value(std::uint32_t record) const {
    if (!real_.empty())
        return std::isnan(real_[record]) ? std::nullopt : std::optional<double>(real_[record]);
    return whole_[record] == kNullWhole ? std::nullopt : std::optional<double>(whole_[record]);
}

std::uint32_t NumberColumn::find(std::uint32_t from, std::uint32_t end, double value) const {
    if (!real_.empty()) {
        while (from < end && real_[from] != value)
            ++from;
        return from;
    }
    const auto w = whole(value);
    if (!w)
        return end;
    const std::int32_t wanted = *w;
    const std::int32_t* values = whole_.data();
    while (from < end && values[from] != wanted)
        ++from;
    return from;
}

} // namespace db
