#pragma once

#include <QString>
#include <map>
#include <optional>

namespace db {

// A small INI reader for the engine's alias table: "[section]" headers, "key=value" lines, comments
// after ';' or '#' (at the start of a line, or after a blank inside a value). Section and key names
// are compared without case; values keep their case.
class IniFile {
public:
    static IniFile parse(const QString& text);

    bool hasSection(const QString& section) const;
    std::optional<QString> value(const QString& section, const QString& key) const;

private:
    std::map<QString, std::map<QString, QString>> sections_; // lower-case names
};

} // namespace db
