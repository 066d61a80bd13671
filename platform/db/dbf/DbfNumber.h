#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace db {

// The value of an N or F field whose surrounding blanks are already removed: an optional sign,
// digits, a decimal point or comma, an exponent. Empty for anything else ("****" overflow marks,
// stray letters, "inf"). Whole numbers, by far the most common, never reach the slower general path.
inline std::optional<double> parseDbfNumber(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::size_t i = 0;
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+')
        ++i;
    if (i < s.size() && s.size() - i <= 18) {
        std::int64_t whole = 0;
        std::size_t j = i;
        for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
            whole = whole * 10 + (s[j] - '0');
        if (j == s.size())
            return double(negative ? -whole : whole);
    }
    // A field is at most 255 bytes wide, so the copy (with a comma made a point) fits on the stack.
    char text[256];
    std::size_t n = 0;
    bool digit = false;
    for (std::size_t j = i; j < s.size() && n < sizeof text; ++j) {
        const char c = s[j];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return std::nullopt;
        text[n++] = c == ',' ? '.' : c;
    }
    if (!digit || n == 0 || n < s.size() - i || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text, text + n, value);
    if (ec != std::errc() || end != text + n || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace db
