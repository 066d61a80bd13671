#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

// The byte-level rules of dBASE fields, in one place: the padding that is trimmed off a field,
// the deletion flag, and how number and date fields are written. The reader and the engine's
// scans both go through these functions.

namespace db {

// The blanks and NULs that pad a field on the right.
inline std::string_view trimField(const char* bytes, std::size_t length) {
    // Character fields are mostly padding: skip blanks eight at a time before the last few.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
    while (length >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + length - 8, 8);
        if (word != kEightBlanks)
            break;
        length -= 8;
    }
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0'))
        --length;
    return {bytes, length};
}
inline std::string_view trimField(std::string_view field) {
    return trimField(field.data(), field.size());
}
// A number field also has blanks on the left: dBASE aligns numbers to the right.
inline std::string_view trimNumberField(std::string_view field) {
    field = trimField(field);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    return field;
}

// Byte 0 of every record: '*' when the record is deleted.
inline bool isDeletedRecord(const char* record) {
    return record[0] == '*';
}

// The general path of parseDbfNumber, kept out of line so the whole-number path carries no buffer.
std::optional<double> parseDbfDecimal(std::string_view unsignedPart, bool negative);

// The value of an N or F field without its padding (trimNumberField), as dBASE writes it: an
// optional sign, digits and at most one decimal point, and perhaps an exponent (E or e, an
// optional sign, digits). Empty for anything else: a blank field, "****" overflow marks, a second
// sign, a comma, an exponent without digits, stray letters.
inline std::optional<double> parseDbfNumber(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    const bool negative = s[0] == '-';
    if (s[0] == '-' || s[0] == '+')
        s.remove_prefix(1);
    // Whole numbers, by far the most common, never reach the general path.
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

// Whether the 8 bytes of a D field are a date of the calendar, as YYYYMMDD.
bool isDbfDate(std::string_view bytes);

} // namespace db
