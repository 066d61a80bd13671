#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the bytes of a field become characters and back in each code page, and upper case and the
// LIKE keys of those bytes. The reader, the engine and the RTF writer all go through these
// functions; the rules of the fields themselves (padding, deletion flag, numbers, dates) are in
// FieldRules.h.

namespace db {

// A code page by its Windows number: 1251, 866, 65001 for UTF-8, 28591 for ISO-8859-1 and so on.
// The names below are those the directory's own tables use; every other page that a language-driver
// byte or a code page name gives (codePageFromName, codePageFromLanguageDriver) is a value of its own.
enum class CodePage : std::uint16_t { Cp1251 = 1251, Cp1252 = 1252, Cp866 = 866, Utf8 = 65001 };

// A code page's name as .cpg files, alias settings and the GIS programs write it, in any case and
// with blanks around it ignored: "cp1251", "CP1251", "1251", "windows-1251", "ANSI 1251",
// "OEM 866", "ibm866", "ISO-8859-1", "ISO 88591", "8859-5", "KOI8-R", "UTF-8", "utf8", "65001",
// "Big5", "GBK", "Shift_JIS", "LDID/201" (a language-driver byte). Empty for a name that names no
// code page we know.
std::optional<CodePage> codePageFromName(std::string_view name);
// The code page a dBASE, FoxPro or Visual FoxPro language-driver byte stands for; empty for 0x00
// (none declared) and for bytes none of them defines.
std::optional<CodePage> codePageFromLanguageDriver(std::uint8_t byte);
// The code page of a dBASE 7 language driver's name (bytes 32 to 63 of its header), as the
// language-driver byte's: "DB866RU0", "DB437US0" (the DOS page's number), "DBWINUS0", "DBWINWE0"
// (Windows-1252), "DBWINRU0" (Windows-1251) and the other Windows ones. Empty for a name it cannot tell.
std::optional<CodePage> codePageFromDriverName(std::string_view name);
// "cp1251", "cp866", "utf-8", "iso-8859-1", "koi8-r", "mac-cyrillic", ...
std::string_view codePageName(CodePage cp);
// Whether this program can read text in the code page: the three directory pages and UTF-8 always,
// the others where the system's character conversion (glibc's iconv) has them.
bool canDecode(CodePage cp);
// Whether each byte of the code page is one character: not UTF-8 nor a double-byte page (932,
// 936, 949, 950). The engine's fast paths over raw bytes (LIKE keys, first-level weights, equal
// bytes) hold only for these.
bool isSingleByte(CodePage cp);

// A byte that its code page leaves undefined (0x98 in Windows-1251), or that is no part of a
// well-formed sequence (UTF-8, a double-byte page), reads as the private-use character
// kUndefinedByte + byte and is written back as that byte: every byte of a field survives
// decoding and encoding.
inline constexpr char32_t kUndefinedByte = 0xF700;

struct CodePageTables;

// Reads the characters of a field's bytes in one code page, which canDecode.
class CharacterReader {
public:
    explicit CharacterReader(CodePage cp);
    // The character at bytes[i]; advances i past it. i < bytes.size().
    char32_t next(std::string_view bytes, std::size_t& i) const {
        if (singleByte_)
            return (*singleByte_)[static_cast<std::uint8_t>(bytes[i++])];
        return nextOfSeveral(bytes, i);
    }
    // Where the character that holds byte i starts.
    std::size_t characterStart(std::string_view bytes, std::size_t i) const;

private:
    char32_t nextOfSeveral(std::string_view bytes, std::size_t& i) const;
    const std::array<char16_t, 256>* singleByte_ = nullptr;
    const CodePageTables* doubleByte_ = nullptr; // none: UTF-8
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
// The byte of one character in a code page; empty when it has none, or needs more than one byte.
std::optional<std::uint8_t> byteOf(char32_t c, CodePage cp);

// The upper-case form of a byte in a single-byte code page (Latin and Cyrillic letters), for
// fast case-insensitive comparison of raw field bytes; in UTF-8, of ASCII bytes only; in a
// double-byte page the byte itself, since a letter's byte may be the second of a character there.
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

} // namespace db
