#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace db {

// The numeric value of one column in every record of a table, for scans that compare numbers
// without reading the records. Whole numbers that fit are kept in 4 bytes a record, other
// columns in 8. NULL and deleted records equal nothing.
class NumberColumn {
public:
    // Starts with whole numbers and moves to doubles at the first value that needs them.
    explicit NumberColumn(std::uint32_t records);
    void set(std::uint32_t record, std::optional<double> value);
    void setWhole(std::uint32_t record, std::int32_t value) {
        if (real_.empty() && value != kNullWhole)
            whole_[record] = value;
        else
            set(record, double(value));
    }

    bool equals(std::uint32_t record, double value) const;
    std::optional<double> value(std::uint32_t record) const;
    // The first record in [from, end) whose value equals value; end when there is none.
    std::uint32_t find(std::uint32_t from, std::uint32_t end, double value) const;

private:
    static constexpr std::int32_t kNullWhole = std::numeric_limits<std::int32_t>::min();
    static std::optional<std::int32_t> whole(double value);
    void widen();

    std::vector<std::int32_t> whole_; // while every value is a whole number that fits
    std::vector<double> real_;        // after that; NaN for NULL
};

} // namespace db
