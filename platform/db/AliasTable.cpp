/*
 * Turns an alias into a folder and an optional code page. The table text comes from an INI file or
 * from a built-in default; resolve parses it anew on each call, so edits to the file take effect
 * without a restart, and then checks the entry step by step, throwing at the first thing that does
 * not hold.
 */
#include "AliasTable.h"

#include "DbError.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace db {
namespace {

QString builtInTable() {
    return QStringLiteral("[STANDARD1]\npath=%1\n").arg(QStringLiteral(KVARSEL_DEFAULT_SAMPLE_DIR));
}

QString readTable(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the alias table %1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString AliasTable::configFile() {
    // An explicitly named file is returned without testing that it exists, so a wrong path ends in
    // an error from readTable instead of a silent fall back to another table.
    const QString explicitFile = qEnvironmentVariable("KVARSEL_ENGINE_CONFIG");
    if (!explicitFile.isEmpty())
        return explicitFile;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QString userFile = configHome + QStringLiteral("/kvarsel/engine.ini");
    return QFileInfo::exists(userFile) ? userFile : QString();
}

AliasTarget AliasTable::resolve(const QString& alias) {
    const QString file = configFile();
    const IniFile ini = IniFile::parse(file.isEmpty() ? builtInTable() : readTable(file));
    const QString where = file.isEmpty() ? QStringLiteral("the built-in alias table") : file;
    if (!ini.hasSection(alias))
        throw DbError(QStringLiteral("Unknown alias %1: it is not defined in %2").arg(alias, where));

    // A missing path key and an empty one are treated alike.
    const QString path = ini.value(alias, QStringLiteral("path")).value_or(QString());
    if (path.isEmpty())
        throw DbError(QStringLiteral("Alias %1 has no path in %2").arg(alias, where));
    // A relative path is taken from the alias table's own folder, so a table can travel with its data.
    const QString folder =
        file.isEmpty() ? path
                       : QFileInfo(file).absoluteDir().absoluteFilePath(QDir::fromNativeSeparators(path));
    // isDir also rejects a path that leads to a plain file.
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("The folder %1 of alias %2 does not exist").arg(folder, alias));

    AliasTarget target{QDir::cleanPath(folder), std::nullopt};
    // A missing or empty codepage leaves the optional unset, while an unknown name is an error, so
    // a misspelling cannot pass as no override.
    if (const auto name = ini.value(alias, QStringLiteral("codepage")); name && !name->isEmpty()) {
        target.codePage = codePageFromName(*name);
        if (!target.codePage)
            throw DbError(
                QStringLiteral("Alias %1 names the unknown code page %2 in %3").arg(alias, *name, where));
    }
    return target;
}

} // namespace db
