#include "IniFile.h"

#include <QStringList>

namespace db {
namespace {

QString withoutComment(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if ((c == u';' || c == u'#') && (i == 0 || line.at(i - 1).isSpace()))
            return line.left(i);
    }
    return line;
}

} // namespace

IniFile IniFile::parse(const QString& text) {
    IniFile ini;
    std::map<QString, QString>* current = nullptr;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = withoutComment(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &ini.sections_[line.mid(1, line.size() - 2).trimmed().toLower()];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (current == nullptr || eq <= 0)
            continue;
        (*current)[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    return ini;
}

bool IniFile::hasSection(const QString& section) const {
    return sections_.count(section.trimmed().toLower()) != 0;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const auto s = sections_.find(section.trimmed().toLower());
    if (s == sections_.end())
        return std::nullopt;
    const auto k = s->second.find(key.toLower());
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

} // namespace db
