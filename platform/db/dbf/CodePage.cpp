/*
 * Converts text between the DBF code pages and UTF-8, and supplies the case folding, code page
 * names and strict number and date checks that reading table fields needs. Work on single-byte
 * pages goes through a Tables object, built once per page from its 128 high characters and kept
 * for the life of the process; UTF-8 takes its own branch in the conversions. A byte without a
 * character is carried as kUndefinedByte plus its value, so decoding followed by encoding gives
 * the same byte back.
 */
#include "CodePage.h"

#include "Unicode.h"
#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace db {
namespace {

// Marks a byte the code page leaves undefined in the tables below.
constexpr char16_t kUnmapped = 0xFFFD;

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of each single-byte code page; bytes below 0x80 are ASCII in all of them.
constexpr HighHalf kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// From 0xA0 up the byte and the character have the same number; the entries below that do not
// follow this pattern.
constexpr HighHalf kCp1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// The small Cyrillic letters lie in two separate runs, so no fixed offset turns them into
// capitals: 0xA0 goes to 0x80 but 0xE0 to 0x90. This is why Tables derives case through Unicode.
constexpr HighHalf kCp866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The range starts at 0x80 because bytes below that are ASCII and have a character in all the
// pages.
bool isUndefinedByteCharacter(char32_t c) {
    return c >= kUndefinedByte + 0x80 && c <= kUndefinedByte + 0xFF;
}

// The first 0x500 characters, which cover Latin and Cyrillic letters, are answered from a table
// filled at the first call; the rest are looked up one at a time.
char32_t upperCase(char32_t c) {
    static const auto table = [] {
        std::array<char32_t, 0x0500> t{};
        for (char32_t i = 0; i < t.size(); ++i)
            t[i] = unicode::toUpper(i);
        return t;
    }();
    return c < table.size() ? table[c] : unicode::toUpper(c);
}

// Everything one code page needs, derived once: the character of every byte and its UTF-8 form,
// the byte of each character for encoding, and the upper-case and LIKE-key byte of every byte.
struct Tables {
    static constexpr char16_t kDirect = 0x0500; // Latin-1 and Cyrillic: looked up by index
    // Lies outside 0..255, which is why directBytes holds 16-bit entries: 0 is a real byte and
    // could not mean "absent".
    static constexpr std::int16_t kNone = -1;

    std::array<char16_t, 256> toUnicode{};
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> utf8Length{};
    std::array<std::int16_t, kDirect> directBytes{};
    // byteOf searches this list by halving, so it must be sorted before the first lookup.
    std::vector<std::pair<char16_t, std::uint8_t>> otherBytes; // sorted by character
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> likeKeys{};

    // A single-byte code page from its 128 high characters.
    explicit Tables(const HighHalf& high) {
        // Must come before the loop, or characters missing from the page would seem to be byte 0.
        directBytes.fill(kNone);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = b < 128 ? char16_t(b) : high[b - 128];
            // Gives each undefined byte a character of its own instead of one shared replacement
            // mark, so that the byte can be found again when encoding. Byte 0x98 of code page 1251
            // becomes kUndefinedByte + 0x98.
            toUnicode[b] = c == kUnmapped ? char16_t(kUndefinedByte + b) : c;
            utf8Length[b] = std::uint8_t(utf8::put(toUnicode[b], utf8[b].data()));
            if (toUnicode[b] < kDirect)
                directBytes[toUnicode[b]] = std::int16_t(b);
            else
                otherBytes.emplace_back(toUnicode[b], std::uint8_t(b));
        }
        // The second loop calls byteOf, so both lookup structures have to be complete and sorted
        // by now.
        std::sort(otherBytes.begin(), otherBytes.end());
        for (int b = 0; b < 256; ++b) {
            const int up = byteOf(upperCase(toUnicode[b]));
            // A letter whose capital is not in this code page stays as it is, because the result
            // has to be a single byte of the same page.
            upper[b] = std::uint8_t(up == kNone ? b : up);
            // In code page 1251 the bytes 0xB2 and 0xB3, the Cyrillic letters U+0406 and U+0456,
            // both get the key of Latin I, 0x49. Without a byte for the key the plain capital is
            // used.
            const int key = byteOf(likeKey(toUnicode[b]));
            likeKeys[b] = std::uint8_t(key == kNone ? upper[b] : key);
        }
    }

    // UTF-8: only ASCII bytes have a case of their own.
    Tables() {
        // Fills the two case tables and leaves the character tables zeroed, so byteOf must not be
        // asked on this object; the functions below branch on UTF-8 before they reach it.
        for (int b = 0; b < 256; ++b) {
            upper[b] = std::uint8_t(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
            likeKeys[b] = upper[b];
        }
    }

    // The byte of `c`, or kNone.
    int byteOf(char32_t c) const {
        if (c < kDirect)
            return directBytes[c];
        // The pages hold 16-bit characters only, and this test makes the narrowing below lossless.
        if (c > 0xFFFF)
            return kNone;
        // Pairs compare by character and then by byte, so searching with byte 0 stops at the first
        // entry for the character, if there is one.
        const auto it =
            std::lower_bound(otherBytes.begin(), otherBytes.end(), std::pair{char16_t(c), std::uint8_t(0)});
        return it == otherBytes.end() || it->first != c ? kNone : it->second;
    }
};

// Each code page's tables are built when first asked for: a process that reads one code page does
// not pay for the others (building one takes some fifty thousand instructions).
const Tables& tables(CodePage cp) {
    // The function-local statics are built at the first call for their page, once even when
    // several threads ask together, and pointers into them stay valid while the process runs.
    switch (cp) {
    case CodePage::Cp1252: {
        static const Tables cp1252(kCp1252);
        return cp1252;
    }
    case CodePage::Cp866: {
        static const Tables cp866(kCp866);
        return cp866;
    }
    case CodePage::Utf8: {
        static const Tables utf8;
        return utf8;
    }
    // Leaves the switch so that the return after it also serves as the function's final path.
    case CodePage::Cp1251:
        break;
    }
    static const Tables cp1251(kCp1251);
    return cp1251;
}

// Independent of the locale and defined for negative char values, neither of which holds for
// std::tolower.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

// Accepts the usual spellings in any letter case: " Windows-1251 " is trimmed and lowered, loses
// "windows-" and matches "1251". An unknown name gives an empty result.
std::optional<CodePage> codePageFromName(std::string_view name) {
    std::string n(utf8::trimBlanks(name));
    std::transform(n.begin(), n.end(), n.begin(), asciiLower);
    if (n == "utf-8" || n == "utf8" || n == "65001")
        return CodePage::Utf8;
    // Longer forms come before the shorter ones they begin with; with "win" first, "windows-1251"
    // would be cut to "dows-1251". The loop stops after one prefix, so stacked prefixes are not
    // recognised.
    for (const std::string_view prefix : {"windows-", "windows", "win-", "win", "cp-", "cp", "ibm", "dos"})
        if (n.starts_with(prefix)) {
            n.erase(0, prefix.size());
            break;
        }
    if (n == "1251")
        return CodePage::Cp1251;
    if (n == "1252")
        return CodePage::Cp1252;
    if (n == "866")
        return CodePage::Cp866;
    // Reached by a prefixed form such as "cp65001", which the test before the prefix was removed
    // could not match.
    if (n == "65001")
        return CodePage::Utf8;
    return std::nullopt;
}

// Maps the language driver byte of a DBF file to a code page. A byte not listed, 0 included, gives
// an empty result, so the caller has to choose the page itself.
std::optional<CodePage> codePageFromLanguageDriver(std::uint8_t byte) {
    switch (byte) {
    case 0x03: // Windows ANSI
    case 0x57: // ANSI
    case 0x58: // Western European ANSI
    case 0x59: // Spanish ANSI
        return CodePage::Cp1252;
    case 0x26: // Russian OEM
    case 0x65: // Russian MS-DOS
        return CodePage::Cp866;
    case 0xC9: // Russian Windows
        return CodePage::Cp1251;
    default:
        return std::nullopt;
    }
}

// The names returned are ones that codePageFromName reads back to the same code page.
std::string_view codePageName(CodePage cp) {
    switch (cp) {
    case CodePage::Cp1252:
        return "cp1252";
    case CodePage::Cp866:
        return "cp866";
    case CodePage::Utf8:
        return "utf-8";
    case CodePage::Cp1251:
        break;
    }
    return "cp1251";
}

// A null singleByte_ marks UTF-8. Otherwise it points into the static tables, so the reader owns
// nothing and can be made cheaply.
CharacterReader::CharacterReader(CodePage cp)
    : singleByte_(cp == CodePage::Utf8 ? nullptr : &tables(cp).toUnicode) {}

char32_t CharacterReader::nextUtf8(std::string_view bytes, std::size_t& i) {
    const std::size_t start = i;
    const char32_t c = utf8::next(bytes, i);
    // A byte that begins no well-formed sequence, and the three bytes of an encoded surrogate
    // (which UTF-8 forbids), stand each for themselves.
    if ((i - start == 1 && c >= 0x80) || (c >= 0xD800 && c <= 0xDFFF)) {
        // Going back to one byte past the start makes the rest of a rejected sequence come out
        // separately: ED A0 80, an encoded surrogate, is read as three characters, kUndefinedByte
        // plus 0xED, 0xA0 and 0x80.
        i = start + 1;
        return kUndefinedByte + static_cast<std::uint8_t>(bytes[start]);
    }
    return c;
}

// Moves back from a position inside a UTF-8 sequence to its first byte: in C3 A9, position 1 gives
// 0. For UTF-8 i must be the position of a byte, not the end of the text, since that byte is read.
std::size_t CharacterReader::characterStart(std::string_view bytes, std::size_t i) const {
    if (singleByte_)
        return i;
    while (i > 0 && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::string decode(std::string_view bytes, CodePage cp) {
    std::string out;
    appendUtf8(bytes, cp, out);
    return out;
}

// Keeps what out already holds and grows it to the largest possible size, then cuts it to the
// length really written. bytes must not point into out, because the resize may move its memory.
void appendUtf8(std::string_view bytes, CodePage cp, std::string& out) {
    std::size_t at = out.size();
    if (cp == CodePage::Utf8) {
        const CharacterReader reader(cp);
        out.resize(at + bytes.size() * 3); // a lone byte grows to 3 bytes, a sequence never grows
        for (std::size_t i = 0; i < bytes.size();)
            at += utf8::put(reader.next(bytes, i), &out[at]);
        out.resize(at);
        return;
    }
    const Tables& t = tables(cp);
    out.resize(at + bytes.size() * 3 + 1); // 3 bytes a character at most, and room for the last 4-byte copy
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Copies a fixed four bytes and then advances by the true length, so the next character
        // overwrites the surplus. For the bytes 41 C0 of code page 1251 the position goes from 0
        // to 1 to 3.
        std::memcpy(&out[at], t.utf8[b].data(), 4);
        at += t.utf8Length[b];
    }
    out.resize(at);
}

// Writes the text as bytes of the code page and returns their number. A character without a byte,
// or text longer than capacity, gives an empty result instead of a shortened text; out may then
// already be partly written.
std::optional<std::size_t> encodeInto(std::string_view utf8, CodePage cp, char* out, std::size_t capacity) {
    std::size_t n = 0;
    if (cp == CodePage::Utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            const char32_t c = utf8::next(utf8, i);
            char bytes[4];
            // A character that stands for a lone byte is written back as that one byte, not as its
            // own UTF-8 sequence, which undoes what CharacterReader did on reading.
            const bool lone = isUndefinedByteCharacter(c);
            if (c >= 0xD800 && c <= 0xDFFF)
                return std::nullopt; // a surrogate, or a byte of no well-formed sequence
            const std::size_t length = lone ? 1 : utf8::put(c, bytes);
            if (lone)
                bytes[0] = char(c - kUndefinedByte);
            if (n + length > capacity)
                return std::nullopt;
            std::memcpy(out + n, bytes, length);
            n += length;
        }
        return n;
    }
    const Tables& t = tables(cp);
    for (std::size_t i = 0; i < utf8.size();) {
        // An undefined byte's character needs no special case here, since the page's tables list
        // it. It is found only in a page that leaves that same byte undefined.
        const int byte = t.byteOf(utf8::next(utf8, i));
        if (byte == Tables::kNone || n == capacity)
            return std::nullopt;
        out[n++] = char(byte);
    }
    return n;
}

std::optional<std::string> encode(std::string_view utf8, CodePage cp) {
    std::string out(utf8.size(), '\0'); // no character has more bytes in a code page than in UTF-8
    const auto n = encodeInto(utf8, cp, out.data(), out.size());
    if (!n)
        return std::nullopt;
    out.resize(*n);
    return out;
}

// For UTF-8 the result is empty even for ASCII, because the UTF-8 tables have no character lookup.
std::optional<std::uint8_t> byteOf(char32_t c, CodePage cp) {
    if (cp == CodePage::Utf8)
        return std::nullopt;
    const int byte = tables(cp).byteOf(c);
    return byte == Tables::kNone ? std::nullopt : std::optional<std::uint8_t>(std::uint8_t(byte));
}

std::uint8_t upperByte(std::uint8_t byte, CodePage cp) {
    return tables(cp).upper[byte];
}

// Gives 256 entries indexed by unsigned byte, so a loop over many bytes can choose the code page
// once. For UTF-8 only a to z change.
const std::uint8_t* upperTable(CodePage cp) {
    return tables(cp).upper.data();
}

namespace {

// Maps one character to one character, so no letter expands into two. The UTF-8 length may still
// change, which is why the result is appended and the reserved size is just a starting point.
template <class Map> std::string mappedText(std::string_view utf8, Map map) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const char32_t c = utf8::next(utf8, i);
        if (c >= 0xD800 && c <= 0xDFFF) { // a byte of no well-formed sequence stays as it is
            out += utf8[start];
            continue;
        }
        char bytes[4];
        out.append(bytes, utf8::put(map(c), bytes));
    }
    return out;
}

} // namespace

// Uses the same upperCase as the byte tables, so text and raw bytes agree wherever the code page
// has the capital.
std::string upperText(std::string_view utf8) {
    return mappedText(utf8, upperCase);
}

std::string lowerText(std::string_view utf8) {
    return mappedText(utf8, unicode::toLower);
}

char32_t likeKey(char32_t c) {
    const char32_t upper = upperCase(c);
    return upper == U'\u0406' ? U'I' : upper;
}

// TableVersion::prefixes packs field bytes through this table, so a prefix compared with its
// values has to be folded the same way.
const std::uint8_t* likeKeyTable(CodePage cp) {
    return tables(cp).likeKeys.data();
}

// Expects the sign already removed and passed as negative; a sign left in s makes the result
// empty. "12.50" with negative set gives -12.5, and ".5" is accepted.
std::optional<double> parseDbfDecimal(std::string_view s, bool negative) {
    // Digits with at most one point, and at least one digit; a field is at most 255 bytes wide,
    // far more than a double holds, and from_chars rounds as any reader would.
    bool digit = false, point = false;
    // This check also keeps out words such as "inf" and "nan", which from_chars would accept as
    // numbers.
    for (const char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    // Refuses an empty text and a lone point.
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// True for eight digits YYYYMMDD that name a real calendar day; a blank date field is therefore
// false.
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
    // The month must be checked before it is used as an index into kDays.
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 20000229 passes and 19000229 does not, as
    // February then keeps 28 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace db
