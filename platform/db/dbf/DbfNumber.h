#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace db {

// The general path of parseDbfNumber: decimals, commas, exponents. Kept out of line so that the
// whole-number path carries no stack buffer.
std::optional<double> parseDbfDecimal(std::string_view unsignedPart, bool negative);

// The value of an N or F field whose surrounding blanks are already removed: an optional sign,
// digits, a decimal point or comma, an exponent. Empty for anything else ("****" overflow marks,
// stray letters, "inf"). Whole numbers, by far the most common, never reach the slower general path.
inline std::optional<double> parseDbfNumber(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+')
        s.remove_prefix(1);
    if (!s.empty() && s.size() <= 18) {
        std::int64_t whole = 0;
        std::size_t j = 0;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
            whole = whole * 10 + (s[j] - '0');
        if (j == s.size())
            return double(negative ? -whole : whole);
    }
    return parseDbfDecimal(s, negative);
}

} // namespace db
