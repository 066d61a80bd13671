/*
 * Turns the ways a table can state its code page (free-form names, language-driver bytes, dBASE 7
 * driver names) into CodePage values, and gives names and kinds back for them. Everything rests on
 * constant tables. Numbers parsed from text pass through known(), which accepts only pages listed
 * in kPages, while the alias, driver-byte and language tables hand out their numbers directly and
 * so rely on kPages listing them too. The lookups keep no state, can be called in any order, and
 * report input they do not recognise through an empty result instead of throwing.
 */
#include "CodePageNames.h"

#include "Utf8.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace db {
namespace {

using Kind = KnownCodePage::Kind;

constexpr CodePage page(int number) {
    return CodePage(std::uint16_t(number));
}

// Sorted by number.
constexpr KnownCodePage kPages[] = {
    {page(437), "cp437", "CP437", Kind::SingleByte},
    {page(620), "cp620", nullptr, Kind::SingleByte}, // Mazovia (Polish MS-DOS)
    {page(737), "cp737", "CP737", Kind::SingleByte},
    {page(775), "cp775", "CP775", Kind::SingleByte},
    {page(850), "cp850", "CP850", Kind::SingleByte},
    {page(852), "cp852", "CP852", Kind::SingleByte},
    {page(855), "cp855", "CP855", Kind::SingleByte},
    {page(857), "cp857", "CP857", Kind::SingleByte},
    {page(858), "cp858", "CP858", Kind::SingleByte},
    {page(860), "cp860", "CP860", Kind::SingleByte},
    {page(861), "cp861", "CP861", Kind::SingleByte},
    {page(862), "cp862", "CP862", Kind::SingleByte},
    {page(863), "cp863", "CP863", Kind::SingleByte},
    {page(864), "cp864", "CP864", Kind::SingleByte},
    {page(865), "cp865", "CP865", Kind::SingleByte},
    {page(866), "cp866", "CP866", Kind::SingleByte},
    {page(869), "cp869", "CP869", Kind::SingleByte},
    {page(874), "cp874", "CP874", Kind::SingleByte},
    {page(895), "cp895", nullptr, Kind::SingleByte}, // Kamenický (Czech MS-DOS)
    {page(932), "cp932", "CP932", Kind::DoubleByte},
    {page(936), "cp936", "CP936", Kind::DoubleByte},
    {page(949), "cp949", "CP949", Kind::DoubleByte},
    {page(950), "cp950", "CP950", Kind::DoubleByte},
    {page(1250), "cp1250", "CP1250", Kind::SingleByte},
    {page(1251), "cp1251", "CP1251", Kind::SingleByte},
    {page(1252), "cp1252", "CP1252", Kind::SingleByte},
    {page(1253), "cp1253", "CP1253", Kind::SingleByte},
    {page(1254), "cp1254", "CP1254", Kind::SingleByte},
    {page(1255), "cp1255", "CP1255", Kind::SingleByte},
    {page(1256), "cp1256", "CP1256", Kind::SingleByte},
    {page(1257), "cp1257", "CP1257", Kind::SingleByte},
    {page(1258), "cp1258", "CP1258", Kind::SingleByte},
    {page(10000), "mac-roman", "MACINTOSH", Kind::SingleByte},
    {page(10006), "mac-greek", nullptr, Kind::SingleByte},
    {page(10007), "mac-cyrillic", "MAC-CYRILLIC", Kind::SingleByte},
    {page(10029), "mac-centraleurope", "MAC-CENTRALEUROPE", Kind::SingleByte},
    {page(20866), "koi8-r", "KOI8-R", Kind::SingleByte},
    {page(21866), "koi8-u", "KOI8-U", Kind::SingleByte},
    {page(28591), "iso-8859-1", "ISO-8859-1", Kind::SingleByte},
    {page(28592), "iso-8859-2", "ISO-8859-2", Kind::SingleByte},
    {page(28593), "iso-8859-3", "ISO-8859-3", Kind::SingleByte},
    {page(28594), "iso-8859-4", "ISO-8859-4", Kind::SingleByte},
    {page(28595), "iso-8859-5", "ISO-8859-5", Kind::SingleByte},
    {page(28596), "iso-8859-6", "ISO-8859-6", Kind::SingleByte},
    {page(28597), "iso-8859-7", "ISO-8859-7", Kind::SingleByte},
    {page(28598), "iso-8859-8", "ISO-8859-8", Kind::SingleByte},
    {page(28599), "iso-8859-9", "ISO-8859-9", Kind::SingleByte},
    {page(28603), "iso-8859-13", "ISO-8859-13", Kind::SingleByte},
    {page(28605), "iso-8859-15", "ISO-8859-15", Kind::SingleByte},
    {page(65001), "utf-8", "UTF-8", Kind::Utf8},
};

// The language-driver bytes of dBASE, FoxPro and Visual FoxPro and the code page of each.
struct Driver {
    std::uint8_t byte;
    std::uint16_t codePage;
};
// Must stay sorted by byte, since codePageFromLanguageDriver searches it by halving. A page number
// added here needs an entry in kPages as well, or codePageName will not know the page that is
// returned.
constexpr Driver kDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},   {0x09, 437},   {0x0A, 850},
    {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},   {0x11, 437},   {0x12, 850},
    {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},   {0x18, 437},   {0x19, 437},
    {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},   {0x22, 852},   {0x23, 852},
    {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x40, 852},   {0x4D, 936},   {0x4E, 949},
    {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},  {0x67, 861},  {0x68, 895},  {0x69, 620},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},
    {0x78, 950},  {0x79, 949},  {0x7A, 936},  {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250},
    {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
};

// Names that carry no number of their own.
struct Alias {
    const char* name; // lower case, without blanks, dashes and underscores
    std::uint16_t codePage;
};
// Compared with the whole squeezed text, so an entry containing a capital, blank, dash or
// underscore would never match. The names in kPages without a usable number, such as mac-roman,
// have their squeezed form here, which lets codePageFromName read back what codePageName gives.
constexpr Alias kAliases[] = {
    {"utf8", 65001},
    {"koi8r", 20866},
    {"koi8u", 21866},
    {"macgreek", 10006},
    {"maccentraleurope", 10029},
    {"shiftjis", 932},
    {"sjis", 932},
    {"mskanji", 932},
    {"gbk", 936},
    {"gb2312", 936},
    {"big5", 950},
    {"euckr", 949},
    {"uhc", 949},
    {"ksc56011987", 949},
    {"macintosh", 10000},
    {"macroman", 10000},
    {"mac", 10000},
    {"maccyrillic", 10007},
    {"xmaccyrillic", 10007},
    {"latin1", 28591},
    {"latin2", 28592},
    {"cyrillic", 28595},
};

// Independent of the locale; bytes from 0x80 up pass through unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Succeeds only when digits make up the entire text. from_chars stops quietly at the first other
// character, so without the check of end "1251x" would pass as 1251. A number too large for
// unsigned comes back in ec and is refused.
std::optional<unsigned> wholeNumber(std::string_view s) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return n;
}

std::optional<CodePage> known(unsigned number) {
    // The range is checked before narrowing to 16 bits; otherwise 66787 would wrap around to 1251
    // and be accepted.
    if (number > 0xFFFF || !knownCodePage(CodePage(std::uint16_t(number))))
        return std::nullopt;
    return CodePage(std::uint16_t(number));
}

// The ISO 8859 part's Windows number from what follows "8859": "1", "-5", "15".
std::optional<CodePage> iso8859(std::string_view part) {
    const auto n = wholeNumber(part);
    if (!n || *n == 0 || *n > 15)
        return std::nullopt;
    // Part 5 gives 28595. A part within the range but absent from kPages, such as 12 (28602), is
    // still refused by known().
    return known(28590 + *n);
}

} // namespace

std::span<const KnownCodePage> knownCodePages() {
    return kPages;
}

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const KnownCodePage* knownCodePage(CodePage cp) {
    const std::size_t i = knownCodePageIndex(cp);
    return i < std::size(kPages) ? &kPages[i] : nullptr;
}

std::size_t knownCodePageIndex(CodePage cp) {
    const auto* end = std::end(kPages);
    // lower_bound gives the first entry not below cp, which may be a neighbour: 1000 lands on
    // 1250. Hence the equality test afterwards.
    const auto* at = std::lower_bound(std::begin(kPages), end, cp,
                                      [](const KnownCodePage& p, CodePage c) { return p.cp < c; });
    return at != end && at->cp == cp ? std::size_t(at - std::begin(kPages)) : std::size(kPages);
}

// Squeezes the text to lower case without separators, then tries the forms from the most specific
// to the plainest: driver byte, alias, ISO 8859 part, number with an optional prefix. The order
// matters, because later steps cut off pieces that earlier ones need.
std::optional<CodePage> codePageFromName(std::string_view text) {
    std::string n;
    for (const char c : utf8::trimBlanks(text))
        if (c != ' ' && c != '-' && c != '_' && c != '\t')
            n += asciiLower(c);
    // The slash survives the squeezing. The number after it is decimal: "LDID/201" is byte 0xC9,
    // which stands for 1251.
    if (n.starts_with("ldid/")) {
        const auto byte = wholeNumber(std::string_view(n).substr(5));
        return byte && *byte <= 0xFF ? codePageFromLanguageDriver(std::uint8_t(*byte)) : std::nullopt;
    }
    // Has to run before prefixes are removed: "mskanji" would lose its "ms" and then fail as a
    // number.
    for (const Alias& a : kAliases)
        if (n == a.name)
            return CodePage(a.codePage);
    std::string_view rest(n);
    if (rest.starts_with("iso"))
        rest.remove_prefix(3);
    // Comes before the plain number, as "ISO 88591" leaves "88591", which is to be read as part 1
    // and not as page 88591.
    if (rest.starts_with("8859"))
        return iso8859(rest.substr(4));
    // "windows" must precede "win", or "windows1251" would be cut to "dows1251". At most one
    // prefix is removed, and a bare "1251" goes through untouched.
    for (const std::string_view prefix : {"windows", "win", "ansi", "oem", "cp", "ibm", "dos", "ms"})
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            break;
        }
    if (const auto number = wholeNumber(rest))
        return known(*number);
    return std::nullopt;
}

std::optional<CodePage> codePageFromLanguageDriver(std::uint8_t byte) {
    const auto* end = std::end(kDrivers);
    const auto* at = std::lower_bound(std::begin(kDrivers), end, byte,
                                      [](const Driver& d, std::uint8_t b) { return d.byte < b; });
    // The search may stop at the next higher byte, so a byte missing from the table, 0 included,
    // needs this test to come out empty.
    if (at == end || at->byte != byte)
        return std::nullopt;
    return CodePage(at->codePage);
}

// Reads names that begin with "db" in either case, followed by a page number or by "win" and a
// two-letter language. Unlike codePageFromName it keeps inner blanks and dashes.
std::optional<CodePage> codePageFromDriverName(std::string_view text) {
    std::string n;
    for (const char c : utf8::trimBlanks(text))
        n += asciiLower(c);
    if (!n.starts_with("db"))
        return std::nullopt;
    const std::string_view rest = std::string_view(n).substr(2);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    // Whatever follows the digits is ignored: "DB866RU0" gives 866. A number that is not in kPages
    // ends the search here.
    if (digits > 0) {
        const auto number = wholeNumber(rest.substr(0, digits));
        return number ? known(*number) : std::nullopt;
    }
    // Five characters are "win" and the two language letters compared below; "DBWINUS0" leaves
    // "winus0", whose "us" gives 1252.
    if (!rest.starts_with("win") || rest.size() < 5)
        return std::nullopt;
    struct Windows {
        const char* language;
        std::uint16_t codePage;
    };
    static constexpr Windows kWindows[] = {{"us", 1252}, {"we", 1252}, {"ru", 1251},
                                           {"ee", 1250}, {"cz", 1250}, {"pl", 1250},
                                           {"hu", 1250}, {"gr", 1253}, {"tr", 1254}};
    for (const Windows& w : kWindows)
        if (rest.substr(3, 2) == w.language)
            return CodePage(w.codePage);
    return std::nullopt;
}

std::string_view codePageName(CodePage cp) {
    const KnownCodePage* known = knownCodePage(cp);
    // The fallback is a phrase for messages, not a name codePageFromName could read back.
    return known ? known->name : "an unknown code page";
}

bool isSingleByte(CodePage cp) {
    const KnownCodePage* known = knownCodePage(cp);
    // Also false for a page missing from kPages, so false does not prove that characters take
    // several bytes.
    return known && known->kind == KnownCodePage::Kind::SingleByte;
}

} // namespace db
