#include "FieldRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace db {

std::optional<double> parseDbfDecimal(std::string_view s, bool negative) {
    // Digits with at most one point and at least one digit, then perhaps an exponent: an E or e,
    // an optional sign and digits, as GIS writers put 1.3945052E+02 into N and F fields. A field
    // is at most 255 bytes wide, far more than a double holds, and from_chars rounds as any reader
    // would.
    std::size_t i = 0;
    bool digit = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digit = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digit)
        return std::nullopt;
    if (i < s.size()) {
        if (s[i] != 'E' && s[i] != 'e')
            return std::nullopt;
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j == s.size() ||
            !std::all_of(s.begin() + std::ptrdiff_t(j), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

bool isDbfDate(std::string_view bytes) {
    if (bytes.size() != 8 ||
        !std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t k = at; k < at + n; ++k)
            v = v * 10 + (bytes[k] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace db
