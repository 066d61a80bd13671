/*
 * Answers character questions by binary search in the generated tables, which must stay sorted by
 * code point; nothing is computed or cached here.
 */
#include "Unicode.h"

#include "unicode/UnicodeData.h"

#include <algorithm>

namespace db::unicode {

namespace {

char32_t mapped(const CaseMapping* table, std::size_t size, char32_t c) {
    const CaseMapping* end = table + size;
    const CaseMapping* at =
        std::lower_bound(table, end, c, [](const CaseMapping& m, char32_t key) { return m.from < key; });
    // A code point without an entry maps to itself.
    return at != end && at->from == c ? at->to : c;
}

} // namespace

char32_t toUpper(char32_t c) {
    return mapped(kUpperCase, kUpperCaseSize, c);
}

char32_t toLower(char32_t c) {
    return mapped(kLowerCase, kLowerCaseSize, c);
}

bool isLetterOrNumber(char32_t c) {
    const CodeRange* end = kLettersAndDigits + kLettersAndDigitsSize;
    const CodeRange* at = std::lower_bound(kLettersAndDigits, end, c,
                                           [](const CodeRange& r, char32_t key) { return r.last < key; });
    // The search stops at the first range ending at or after c, so only its start is left to
    // check.
    return at != end && at->first <= c;
}

} // namespace db::unicode
