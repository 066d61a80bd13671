#include "DbfNumber.h"

#include <charconv>
#include <cmath>

namespace db {

std::optional<double> parseDbfDecimal(std::string_view s, bool negative) {
    // A field is at most 255 bytes wide, so the copy (with a comma made a point) fits on the stack.
    char text[256];
    if (s.empty() || s.size() > sizeof text)
        return std::nullopt;
    std::size_t n = 0;
    bool digit = false;
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return std::nullopt;
        text[n++] = c == ',' ? '.' : c;
    }
    if (!digit || text[0] == '-' || text[0] == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text, text + n, value);
    if (ec != std::errc() || end != text + n || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace db
