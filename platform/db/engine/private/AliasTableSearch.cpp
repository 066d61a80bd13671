#include "AliasTableSearch.h"

#include "AliasTableFiles.h"

#include <QDir>
#include <QFileInfo>

namespace db {
namespace {

const QString tableInFolder = QStringLiteral("/kvarsel/engine.ini");

// The folders an XDG variable names, or its default when it names none; relative ones don't count.
QStringList xdgFolders(const QString& value, const QString& fallback) {
    QStringList folders;
    for (const QString& folder : value.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders.push_back(folder);
    return folders.isEmpty() ? QStringList{fallback} : folders;
}

QStringList configuredFiles(const AliasTablePlaces& places) {
    const QString configHome = QDir::isAbsolutePath(places.configHome)
                                   ? places.configHome
                                   : places.home + QStringLiteral("/.config");
    QStringList files{QDir::cleanPath(configHome + tableInFolder)};
    for (const QString& folder : xdgFolders(places.configDirs, QStringLiteral("/etc/xdg")))
        files.push_back(QDir::cleanPath(folder + tableInFolder));
    return files;
}

} // namespace

AliasTablePlaces AliasTablePlaces::fromEnvironment() {
    return {qEnvironmentVariable("KVARSEL_ENGINE_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"),
            QDir::homePath(), qEnvironmentVariable("XDG_CONFIG_DIRS"),
            QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()};
}

AliasTableChoice findAliasTable(const AliasTablePlaces& places) {
    AliasTableChoice choice;
    if (!places.engineConfig.isEmpty()) {
        choice.file = places.engineConfig;
        choice.looked = {places.engineConfig};
        return choice;
    }
    for (const QString& file : configuredFiles(places)) {
        choice.looked.push_back(file);
        if (aliasTableExists(file)) {
            choice.file = file;
            return choice;
        }
    }
    for (const QString& folder : bundledSampleFolders(places.executableFile))
        if (QFileInfo(folder).isDir()) {
            choice.sampleFolder = folder;
            break;
        }
    return choice;
}

QStringList bundledSampleFolders(const QString& executableFile) {
    if (executableFile.isEmpty())
        return {};
    QDir dir = QFileInfo(executableFile).absoluteDir();
    QStringList folders{QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../share/kvarsel/sample")))};
    do {
        if (dir.exists(QStringLiteral("CMakeCache.txt"))) {
            folders.push_back(dir.absoluteFilePath(QStringLiteral("sample")));
            break;
        }
    } while (dir.cdUp());
    return folders;
}

} // namespace db
