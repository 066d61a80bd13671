/*
 * Settles on a code page by elimination: a strict UTF-8 test comes first, then the same high bytes
 * are read under cp866 and under Windows-1251, and the misreadings are counted. The second step is
 * reached only when the first fails, and neither keeps any state between calls.
 */
#include "CodePageGuess.h"

#include "Unicode.h"
#include "Utf8.h"

#include <cstddef>

namespace db {
namespace {

bool isCyrillicLetter(char32_t c) {
    switch (c) {
    case U'Ё':
    case U'ё':
    case U'Є':
    case U'є':
    case U'І':
    case U'і':
    case U'Ї':
    case U'ї':
    case U'Ґ':
    case U'ґ':
    case U'Ў':
    case U'ў':
        return true;
    default:
        return c >= U'А' && c <= U'я';
    }
}

// The bytes from 0x80 up that read as no Cyrillic letter in the code page.
std::size_t nonLetters(const std::vector<std::string_view>& fields, CodePage cp) {
    const CharacterReader reader(cp);
    std::size_t count = 0;
    for (const std::string_view field : fields)
        for (std::size_t i = 0; i < field.size();) {
            // Taken before next() moves i past the character.
            const bool high = static_cast<unsigned char>(field[i]) >= 0x80;
            const char32_t c = reader.next(field, i);
            count += high && !isCyrillicLetter(c);
        }
    return count;
}

bool isUtf8WithLetters(const std::vector<std::string_view>& fields) {
    bool letters = false;
    for (const std::string_view field : fields) {
        if (!utf8::isWellFormed(field))
            return false;
        // Stops decoding at the first letter found, while the outer loop still checks that the
        // remaining fields are well formed.
        for (std::size_t i = 0; i < field.size() && !letters;) {
            const char32_t c = utf8::next(field, i);
            letters = c >= 0x80 && unicode::isLetterOrNumber(c);
        }
    }
    return letters;
}

} // namespace

CodePage guessCodePage(const std::vector<std::string_view>& fields) {
    if (isUtf8WithLetters(fields))
        return CodePage::Utf8;
    const std::size_t asCp866 = nonLetters(fields, CodePage::Cp866);
    const std::size_t asCp1251 = nonLetters(fields, CodePage::Cp1251);
    // Strictly less: 10 misreadings against 41 give cp866, 10 against 40 give Windows-1251, as
    // does 0 against 0.
    return asCp866 * 4 < asCp1251 ? CodePage::Cp866 : CodePage::Cp1251;
}

} // namespace db
