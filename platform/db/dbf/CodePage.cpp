#include "CodePage.h"

#include "CodePageNames.h"
#include "Unicode.h"
#include "Utf8.h"
#include "core/DbError.h"
#include "core/TextFill.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace db {
namespace {

// Marks a byte the code page leaves undefined in the tables below.
constexpr char16_t kUnmapped = 0xFFFD;

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of the directory's single-byte code pages; bytes below 0x80 are ASCII in them.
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

} // namespace

// Everything one code page needs, derived once: the character of every byte and its UTF-8 form,
// the byte of each character for encoding, and the upper-case and LIKE-key byte of every byte; in
// a double-byte page also which bytes begin a pair, and the character of every pair.
struct CodePageTables {
    static constexpr char16_t kDirect = 0x0500; // Latin-1 and Cyrillic: looked up by index
    // Lies outside 0..255, which is why directBytes holds 16-bit entries: 0 is a real byte and
    // could not mean "absent".
    static constexpr std::int16_t kNone = -1;

    std::array<char16_t, 256> toUnicode{};
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> utf8Length{};
    std::array<std::int16_t, kDirect> directBytes{};
    std::vector<std::pair<char16_t, std::uint8_t>> otherBytes; // sorted by character
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> likeKeys{};
    // Double-byte pages only.
    std::array<bool, 256> lead{};
    std::vector<char32_t> pairs;                               // by lead << 8 | trail; 0 for none
    std::vector<std::pair<char32_t, std::uint16_t>> pairBytes; // sorted by character

    // A single-byte code page from the character of each byte (kUnmapped for none).
    explicit CodePageTables(const std::array<char16_t, 256>& characters) {
        directBytes.fill(kNone);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = characters[b];
            toUnicode[b] = c == kUnmapped ? char16_t(kUndefinedByte + b) : c;
            utf8Length[b] = std::uint8_t(utf8::put(toUnicode[b], utf8[b].data()));
            if (toUnicode[b] < kDirect)
                directBytes[toUnicode[b]] = std::int16_t(b);
            else
                otherBytes.emplace_back(toUnicode[b], std::uint8_t(b));
        }
        std::sort(otherBytes.begin(), otherBytes.end());
        for (int b = 0; b < 256; ++b) {
            const int up = byteOf(upperCase(toUnicode[b]));
            upper[b] = std::uint8_t(up == kNone ? b : up);
            const int key = byteOf(likeKey(toUnicode[b]));
            likeKeys[b] = std::uint8_t(key == kNone ? upper[b] : key);
        }
    }

    // UTF-8: only ASCII bytes have a case of their own.
    CodePageTables() {
        for (int b = 0; b < 256; ++b) {
            upper[b] = std::uint8_t(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
            likeKeys[b] = upper[b];
        }
    }

    // The byte of `c`, or kNone.
    int byteOf(char32_t c) const {
        if (c < kDirect)
            return directBytes[c];
        if (c > 0xFFFF)
            return kNone;
        const auto it =
            std::lower_bound(otherBytes.begin(), otherBytes.end(), std::pair{char16_t(c), std::uint8_t(0)});
        return it == otherBytes.end() || it->first != c ? kNone : it->second;
    }
    // The two bytes of `c` in a double-byte page (lead << 8 | trail), or kNone.
    int pairOf(char32_t c) const {
        const auto it = std::lower_bound(pairBytes.begin(), pairBytes.end(), std::pair{c, std::uint16_t(0)});
        return it == pairBytes.end() || it->first != c ? kNone : int(it->second);
    }
};

namespace {

// The system's conversion from one code page to UTF-32, asked one character at a time.
class Converter {
public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    enum class Outcome { Character, Incomplete, Invalid };
    // What the bytes are: one whole character (into c), the start of one, or no character.
    Outcome convert(const char* bytes, std::size_t length, char32_t& c) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[4];
        std::memcpy(in, bytes, length);
        char out[16];
        char* inAt = in;
        char* outAt = out;
        std::size_t inLeft = length, outLeft = sizeof out;
        if (iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) == std::size_t(-1))
            return errno == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
        // Pages with combining marks (1255, 1258) hold a letter back until they know what follows.
        if (iconv(cd_, nullptr, nullptr, &outAt, &outLeft) == std::size_t(-1))
            return Outcome::Invalid;
        if (inLeft != 0 || sizeof out - outLeft != 4)
            return Outcome::Invalid; // one character, of all the bytes
        std::uint32_t value;
        std::memcpy(&value, out, 4);
        c = char32_t(value);
        return Outcome::Character;
    }

private:
    iconv_t cd_;
};

// A code page's tables from the system's conversion; empty when it does not know the page.
std::unique_ptr<CodePageTables> tablesFromSystem(const KnownCodePage& page) {
    if (!page.iconvName)
        return nullptr;
    Converter converter(page.iconvName);
    if (!converter.valid())
        return nullptr;
    std::array<char16_t, 256> characters{};
    std::array<bool, 256> lead{};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        char32_t c = 0;
        const auto outcome = converter.convert(&byte, 1, c);
        characters[b] = outcome == Converter::Outcome::Character && c <= 0xFFFF && c != kUnmapped
                            ? char16_t(c)
                            : kUnmapped;
        lead[b] = page.kind == KnownCodePage::Kind::DoubleByte && outcome == Converter::Outcome::Incomplete;
    }
    auto tables = std::make_unique<CodePageTables>(characters);
    if (page.kind != KnownCodePage::Kind::DoubleByte)
        return tables;
    // A double-byte page's case is left to the characters: a byte that reads as an ASCII letter
    // alone may be the second byte of a pair.
    for (int b = 0; b < 256; ++b)
        tables->upper[b] = tables->likeKeys[b] = std::uint8_t(b);
    tables->lead = lead;
    tables->pairs.assign(65536, 0);
    for (int first = 0; first < 256; ++first) {
        if (!lead[first])
            continue;
        for (int second = 0x20; second < 256; ++second) {
            const char bytes[2] = {char(first), char(second)};
            char32_t c = 0;
            if (converter.convert(bytes, 2, c) != Converter::Outcome::Character)
                continue;
            tables->pairs[std::size_t(first << 8 | second)] = c;
            tables->pairBytes.emplace_back(c, std::uint16_t(first << 8 | second));
        }
    }
    // A character of two pairs is written as the first.
    std::stable_sort(tables->pairBytes.begin(), tables->pairBytes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    tables->pairBytes.erase(std::unique(tables->pairBytes.begin(), tables->pairBytes.end(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; }),
                            tables->pairBytes.end());
    return tables;
}

std::array<char16_t, 256> withAscii(const HighHalf& high) {
    std::array<char16_t, 256> characters{};
    for (int b = 0; b < 256; ++b)
        characters[b] = b < 128 ? char16_t(b) : high[b - 128];
    return characters;
}

// The tables of a code page canDecode; nullptr for one it cannot. The directory's own pages are
// built in here from the tables above, when first asked for (building one takes some fifty
// thousand instructions); the others from the system's conversion, once, when a table first needs
// them.
const CodePageTables* findTables(CodePage cp) {
    switch (cp) {
    case CodePage::Cp1251: {
        static const CodePageTables cp1251(withAscii(kCp1251));
        return &cp1251;
    }
    case CodePage::Cp1252: {
        static const CodePageTables cp1252(withAscii(kCp1252));
        return &cp1252;
    }
    case CodePage::Cp866: {
        static const CodePageTables cp866(withAscii(kCp866));
        return &cp866;
    }
    case CodePage::Utf8: {
        static const CodePageTables utf8;
        return &utf8;
    }
    }
    const std::size_t index = knownCodePageIndex(cp);
    const auto pages = knownCodePages();
    if (index >= pages.size())
        return nullptr;
    struct Built {
        std::once_flag once;
        std::unique_ptr<CodePageTables> tables;
    };
    static std::vector<Built> built(pages.size());
    Built& entry = built[index];
    std::call_once(entry.once, [&] { entry.tables = tablesFromSystem(pages[index]); });
    return entry.tables.get();
}

const CodePageTables& tables(CodePage cp) {
    if (const CodePageTables* t = findTables(cp)) [[likely]]
        return *t;
    throw DbError(platform::fill("Text in %1 cannot be decoded", {std::string(codePageName(cp))}));
}

} // namespace

bool canDecode(CodePage cp) {
    return findTables(cp) != nullptr;
}

CharacterReader::CharacterReader(CodePage cp) {
    const CodePageTables& t = tables(cp);
    if (!t.pairs.empty())
        doubleByte_ = &t;
    else if (cp != CodePage::Utf8)
        singleByte_ = &t.toUnicode;
}

namespace {

char32_t nextUtf8(std::string_view bytes, std::size_t& i) {
    const std::size_t start = i;
    const char32_t c = utf8::next(bytes, i);
    // A byte that begins no well-formed sequence, and the three bytes of an encoded surrogate
    // (which UTF-8 forbids), stand each for themselves.
    if ((i - start == 1 && c >= 0x80) || (c >= 0xD800 && c <= 0xDFFF)) {
        i = start + 1;
        return kUndefinedByte + static_cast<std::uint8_t>(bytes[start]);
    }
    return c;
}

// A pair's character, or the first byte's own (its stand-in where it has none) when the pair is
// none or cut off by the end of the field.
char32_t nextOfPair(const CodePageTables& t, std::string_view bytes, std::size_t& i) {
    const auto first = static_cast<std::uint8_t>(bytes[i]);
    if (t.lead[first] && i + 1 < bytes.size()) {
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        if (const char32_t c = t.pairs[std::size_t(first << 8 | second)]) {
            i += 2;
            return c;
        }
    }
    ++i;
    return t.toUnicode[first];
}

} // namespace

char32_t CharacterReader::nextOfSeveral(std::string_view bytes, std::size_t& i) const {
    return doubleByte_ ? nextOfPair(*doubleByte_, bytes, i) : nextUtf8(bytes, i);
}

std::size_t CharacterReader::characterStart(std::string_view bytes, std::size_t i) const {
    if (singleByte_)
        return i;
    if (doubleByte_) {
        // A second byte may look like a first one: only reading from the start tells them apart.
        std::size_t at = 0;
        for (std::size_t next = 0; next <= i && next < bytes.size();) {
            at = next;
            nextOfPair(*doubleByte_, bytes, next);
        }
        return at;
    }
    while (i > 0 && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::string decode(std::string_view bytes, CodePage cp) {
    std::string out;
    appendUtf8(bytes, cp, out);
    return out;
}

void appendUtf8(std::string_view bytes, CodePage cp, std::string& out) {
    std::size_t at = out.size();
    const CodePageTables& t = tables(cp);
    if (!t.pairs.empty() || cp == CodePage::Utf8) {
        const CharacterReader reader(cp);
        out.resize(at + bytes.size() * 3); // a lone byte grows to 3 bytes, a pair or sequence less
        for (std::size_t i = 0; i < bytes.size();)
            at += utf8::put(reader.next(bytes, i), &out[at]);
        out.resize(at);
        return;
    }
    out.resize(at + bytes.size() * 3 + 1); // 3 bytes a character at most, and room for the last 4-byte copy
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        std::memcpy(&out[at], t.utf8[b].data(), 4);
        at += t.utf8Length[b];
    }
    out.resize(at);
}

std::optional<std::size_t> encodeInto(std::string_view utf8, CodePage cp, char* out, std::size_t capacity) {
    std::size_t n = 0;
    if (cp == CodePage::Utf8) {
        for (std::size_t i = 0; i < utf8.size();) {
            const char32_t c = utf8::next(utf8, i);
            char bytes[4];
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
    const CodePageTables& t = tables(cp);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = utf8::next(utf8, i);
        const int byte = t.byteOf(c);
        // In a double-byte page a lone first byte is written only for its own stand-in.
        if (byte != CodePageTables::kNone && !(t.lead[std::size_t(byte)] && !isUndefinedByteCharacter(c))) {
            if (n == capacity)
                return std::nullopt;
            out[n++] = char(byte);
            continue;
        }
        const int pair = t.pairs.empty() ? CodePageTables::kNone : t.pairOf(c);
        if (pair == CodePageTables::kNone || n + 2 > capacity)
            return std::nullopt;
        out[n++] = char(pair >> 8);
        out[n++] = char(pair & 0xFF);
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

std::optional<std::uint8_t> byteOf(char32_t c, CodePage cp) {
    if (cp == CodePage::Utf8)
        return std::nullopt;
    const CodePageTables& t = tables(cp);
    const int byte = t.byteOf(c);
    if (byte == CodePageTables::kNone || (t.lead[std::size_t(byte)] && !isUndefinedByteCharacter(c)))
        return std::nullopt;
    return std::uint8_t(byte);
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

} // namespace db
