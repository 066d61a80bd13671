/*
 * Reads INI text in one pass into a map of sections, each a map of keys to values, and answers
 * lookups from it. Each line loses its comment first and its outer blanks second, then counts as a
 * header, a pair or nothing. Names are folded the same way on storing and on lookup, which is what
 * makes them match without regard to case. Lines that fit no form are skipped without an error.
 */
#include "IniFile.h"

#include "db/dbf/CodePage.h"
#include "db/dbf/Utf8.h"

#include <algorithm>

namespace db {
namespace {

// The blanks of Unicode, the ones an editor may leave around a name or value: a table written on
// another system may hold a no-break space as well as a tab or a carriage return.
bool isBlank(char32_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view withoutComment(std::string_view line) {
    bool afterBlank = true; // the start of the line counts as one
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t start = i;
        const char32_t c = utf8::next(line, i);
        // A mark right after other text belongs to it: "a=b;c" stays whole, while "a=b ;c" is cut
        // to "a=b ".
        if ((c == ';' || c == '#') && afterBlank)
            return line.substr(0, start);
        afterBlank = isBlank(c);
    }
    return line;
}

std::string nameKey(std::string_view name) {
    return lowerText(IniFile::trimmed(name));
}

} // namespace

std::string_view IniFile::trimmed(std::string_view text) {
    // The start values are crossed on purpose: text of blanks alone never moves them, so begin
    // stays above or equal to end and the result is empty.
    std::size_t begin = text.size(), end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (isBlank(utf8::next(text, i)))
            continue;
        begin = std::min(begin, start);
        end = i;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    std::map<std::string, std::string>* current = nullptr;
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string_view::npos)
            to = text.size();
        const std::string_view line = trimmed(withoutComment(text.substr(from, to - from)));
        from = to + 1;
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // A repeated header continues the same section, where a later key replaces an earlier
            // one. The entry is made even if no key follows, so hasSection() finds it.
            current = &ini.sections_[nameKey(line.substr(1, line.size() - 2))];
            continue;
        }
        const std::size_t eq = line.find('=');
        // Skips pairs before the first header, lines without '=' and pairs without a name.
        if (current == nullptr || eq == 0 || eq == std::string_view::npos)
            continue;
        (*current)[nameKey(line.substr(0, eq))] = std::string(trimmed(line.substr(eq + 1)));
    }
    return ini;
}

bool IniFile::hasSection(std::string_view section) const {
    return sections_.count(nameKey(section)) != 0;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const auto s = sections_.find(nameKey(section));
    if (s == sections_.end())
        return std::nullopt;
    // Unlike the section, the key is not trimmed here, so it must come without blanks around it.
    const auto k = s->second.find(lowerText(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

} // namespace db
