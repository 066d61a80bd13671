#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The byte-level rules of the directory's tables, in one place: how the bytes of a field become
// characters and back in each code page, upper case and the LIKE keys of those bytes, the padding
// that is trimmed off a field, the deletion flag, and how number and date fields are written.
// The reader, the engine and the RTF writer all go through these functions.

namespace db {

enum class CodePage { Cp1251, Cp1252, Cp866, Utf8 };

// "cp1251", "windows-1251", "1251", "cp866", "866", "cp1252", "utf-8", "65001", ... (any case,
// blanks around it ignored)
std::optional<CodePage> codePageFromName(std::string_view name);
// The dBASE language-driver byte; empty for 0x00 and bytes we do not know.
std::optional<CodePage> codePageFromLanguageDriver(std::uint8_t byte);
// "cp1251", "cp1252", "cp866" or "utf-8".
std::string_view codePageName(CodePage cp);

// A byte that its code page leaves undefined (0x98 in Windows-1251), or that is no part of a
// well-formed UTF-8 sequence, reads as the private-use character kUndefinedByte + byte and is
// written back as that byte: every byte of a field survives decoding and encoding.
inline constexpr char32_t kUndefinedByte = 0xF700;

// Reads the characters of a field's bytes in one code page.
class CharacterReader {
public:
    explicit CharacterReader(CodePage cp);
    // The character at bytes[i]; advances i past it. i < bytes.size().
    char32_t next(std::string_view bytes, std::size_t& i) const {
        if (singleByte_)
            return (*singleByte_)[static_cast<std::uint8_t>(bytes[i++])];
        return nextUtf8(bytes, i);
    }
    // Where the character that holds byte i starts.
    std::size_t characterStart(std::string_view bytes, std::size_t i) const;

private:
    static char32_t nextUtf8(std::string_view bytes, std::size_t& i);
    const std::array<char16_t, 256>* singleByte_;
};

// The bytes' characters as UTF-8.
std::string decode(std::string_view bytes, CodePage cp);
// Appends the UTF-8 form of the bytes' characters to out.
void appendUtf8(std::string_view bytes, CodePage cp, std::string& out);
// The bytes of UTF-8 text (as utf8::next reads it); empty when some character has no byte in the
// code page.
std::optional<std::string> encode(std::string_view utf8, CodePage cp);
// The same into `out`: the number of bytes written, or empty when some character has no byte in
// the code page or the text needs more than `capacity` bytes.
std::optional<std::size_t> encodeInto(std::string_view utf8, CodePage cp, char* out, std::size_t capacity);
// The byte of one character in a single-byte code page; empty when it has none (and for UTF-8).
std::optional<std::uint8_t> byteOf(char32_t c, CodePage cp);

// The upper-case form of a byte in a single-byte code page (Latin and Cyrillic letters), for
// fast case-insensitive comparison of raw field bytes; in UTF-8, of ASCII bytes only.
std::uint8_t upperByte(std::uint8_t byte, CodePage cp);
// The same as a 256-entry table, for loops that compare many bytes.
const std::uint8_t* upperTable(CodePage cp);

// UTF-8 text with every character in its upper case (the simple mappings of unicode::toUpper);
// bytes of no well-formed sequence stay as they are.
std::string upperText(std::string_view utf8);
// The same in lower case.
std::string lowerText(std::string_view utf8);

// What LIKE compares of a character: its upper case, where the Latin I and the Cyrillic І (and
// their lower cases) are one letter, since directories are typed with either.
char32_t likeKey(char32_t c);
// The same over the bytes of a code page, as a 256-entry table: the byte of the character's
// key, or the upper-case byte when the key has no byte of its own.
const std::uint8_t* likeKeyTable(CodePage cp);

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
// optional sign, digits and at most one decimal point. Empty for anything else: a blank field,
// "****" overflow marks, a second sign, a comma, an exponent, stray letters.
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
