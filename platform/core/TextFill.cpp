/*
 * Builds message texts: placeholders in a pattern are filled by position, and numbers become text
 * that can serve as arguments.
 */
#include "TextFill.h"

#include <charconv>

namespace platform {

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            // %1 gives index 0, the first argument; %0 gives -1 and is copied as ordinary text.
            if (const int n = pattern[i + 1] - '1'; n >= 0 && n < int(args.size())) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string numberText(double value) {
    char buffer[32];
    // to_chars writes no terminating zero, so result.ptr marks where the text ends.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace platform
