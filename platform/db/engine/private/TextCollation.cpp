#include "TextCollation.h"

#include "db/dbf/Utf8.h"

#include "db/dbf/Unicode.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace db {
namespace {

struct Weight {
    std::uint32_t primary = 0;
    std::uint8_t secondary = 0; // Ё against Е
    std::uint8_t tertiary = 0;  // upper case against lower case
};

constexpr char32_t kTableEnd = 0x0500; // Basic Latin to Cyrillic; beyond it code points order themselves

// The Cyrillic alphabet in reading order, upper case; a letter followed by '+' shares the primary
// weight of the one before it and differs only at the second level.
constexpr char16_t kCyrillicOrder[] = {
    u'А', u'Б', u'В', u'Г', u'Ґ', u'Ѓ', u'Д', u'Ђ', u'Е', u'Ё', u'+', u'Є', u'Ж', u'З', u'Ѕ', u'И',
    u'І', u'Ї', u'Й', u'Ј', u'К', u'Ќ', u'Л', u'Љ', u'М', u'Н', u'Њ', u'О', u'П', u'Р', u'С', u'Т',
    u'Ћ', u'У', u'Ў', u'Ф', u'Х', u'Ц', u'Ч', u'Џ', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
};

class WeightTable {
public:
    WeightTable() {
        std::uint32_t next = 1;
        // Blanks, controls and signs first, in code point order.
        for (char32_t c = 0; c < kTableEnd; ++c)
            if (!unicode::isLetterOrNumber(c))
                table_[c] = {next++, 0, 0};
        for (char32_t c = U'0'; c <= U'9'; ++c)
            table_[c] = {next++, 0, 0};
        for (char32_t c = U'A'; c <= U'Z'; ++c)
            assignLetter(c, next++, 0);
        // Other letters and digits below the Cyrillic block, by their upper-case form.
        for (char32_t c = 0x80; c < 0x0400; ++c)
            if (unicode::isLetterOrNumber(c) && unicode::toUpper(c) == c && table_[c].primary == 0)
                assignLetter(c, next++, 0);
        std::uint8_t secondary = 0;
        for (std::size_t i = 0; i < std::size(kCyrillicOrder); ++i) {
            if (kCyrillicOrder[i] == u'+')
                continue;
            const bool sharesPrimary = i + 1 < std::size(kCyrillicOrder) && kCyrillicOrder[i + 1] == u'+';
            if (sharesPrimary) {
                assignLetter(kCyrillicOrder[i], next - 1, ++secondary);
            } else {
                secondary = 0;
                assignLetter(kCyrillicOrder[i], next++, 0);
            }
        }
        // Whatever is left (historic letters, signs of the Cyrillic block) after the alphabet.
        for (char32_t c = 0; c < kTableEnd; ++c)
            if (table_[c].primary == 0)
                table_[c] = {next++, 0, 0};
    }

    Weight of(char32_t c) const { return c < kTableEnd ? table_[c] : Weight{0x10000 + c, 0, 0}; }

private:
    // Gives an upper-case letter its weight and its lower-case form the same one, one level lower.
    void assignLetter(char32_t upper, std::uint32_t primary, std::uint8_t secondary) {
        table_[upper] = {primary, secondary, 1};
        const char32_t lower = unicode::toLower(upper);
        if (lower != upper && lower < kTableEnd)
            table_[lower] = {primary, secondary, 0};
    }

    std::array<Weight, kTableEnd> table_{};
};

const WeightTable& weights() {
    static const WeightTable table;
    return table;
}

int sign(long long v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int collate(void*, int lengthA, const void* a, int lengthB, const void* b) {
    return compareText({static_cast<const char*>(a), std::size_t(lengthA)},
                       {static_cast<const char*>(b), std::size_t(lengthB)});
}

} // namespace

namespace {

// Reads characters of UTF-8 text.
struct Utf8Characters {
    char32_t next(std::string_view s, std::size_t& i) const { return utf8::next(s, i); }
    // The start of the character that holds byte i.
    std::size_t characterStart(std::string_view s, std::size_t i) const {
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            --i;
        return i;
    }
};

template <class Characters>
int compareCharacters(std::string_view a, std::string_view b, const Characters& chars) {
    a = utf8::trimTrailingBlanks(a);
    b = utf8::trimTrailingBlanks(b);
    // Identical leading characters weigh nothing at any level: start at the first difference.
    const std::size_t common = std::size_t(
        std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
    if (common == a.size() && common == b.size())
        return 0;
    const WeightTable& table = weights();
    int secondary = 0, tertiary = 0, codePoint = 0;
    std::size_t i = chars.characterStart(common < a.size() ? a : b, common), j = i;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = chars.next(a, i);
        const char32_t cb = chars.next(b, j);
        if (ca == cb)
            continue;
        const Weight wa = table.of(ca), wb = table.of(cb);
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (secondary == 0)
            secondary = sign(int(wa.secondary) - int(wb.secondary));
        if (tertiary == 0)
            tertiary = sign(int(wa.tertiary) - int(wb.tertiary));
        if (codePoint == 0)
            codePoint = sign(static_cast<long long>(ca) - static_cast<long long>(cb));
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    if (secondary != 0)
        return secondary;
    return tertiary != 0 ? tertiary : codePoint;
}

} // namespace

int compareText(std::string_view a, std::string_view b) {
    return compareCharacters(a, b, Utf8Characters{});
}

int compareRawText(std::string_view a, std::string_view b, CodePage cp) {
    return compareCharacters(a, b, CharacterReader(cp));
}

const std::array<std::uint32_t, 256>& primaryWeights(CodePage cp) {
    // Built once a code page, the first time a statement asks; kept for the process.
    static std::mutex mutex;
    static std::map<CodePage, std::array<std::uint32_t, 256>> tables;
    const std::lock_guard lock(mutex);
    const auto [at, added] = tables.try_emplace(cp);
    if (added) {
        const CharacterReader reader(cp);
        for (std::size_t b = 0; b < 256; ++b) {
            const char byte = char(b);
            std::size_t i = 0;
            at->second[b] = weights().of(reader.next(std::string_view(&byte, 1), i)).primary;
        }
    }
    return at->second;
}

int registerTextCollation(sqlite3* db) {
    return sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

} // namespace db
