#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace db {

// A small INI reader for the engine's alias table: "[section]" headers, "key=value" lines, comments
// after ';' or '#' (at the start of a line, or after a blank inside a value). Section and key names
// are compared without case; values keep their case. Text, names and values are UTF-8.
class IniFile {
public:
    static IniFile parse(std::string_view text);

    bool hasSection(std::string_view section) const;
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // The text without the blanks around it (Unicode's, not only ASCII's), as names and values are read.
    static std::string_view trimmed(std::string_view text);

private:
    std::map<std::string, std::map<std::string, std::string>> sections_; // lower-case names
};

} // namespace db
