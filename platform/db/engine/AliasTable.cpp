#include "AliasTable.h"

#include "AliasTableFiles.h"
#include "AliasTableSearch.h"
#include "IniFile.h"
#include "db/dbf/DbError.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <mutex>

namespace db {
namespace {

const QString sampleAlias = QStringLiteral("STANDARD1");

QString lookedFor(const AliasTableChoice& choice) {
    return QStringLiteral("$KVARSEL_ENGINE_CONFIG is not set; looked for %1")
        .arg(choice.looked.join(QStringLiteral(", ")));
}

// Said once a run, so that an admin who meant to configure the directory sees why the program
// shows the sample, without a line for every statement.
void noteBundledSample(const AliasTableChoice& choice, const QString& programFile) {
    static std::once_flag once;
    std::call_once(once, [&] {
        const QString note =
            QStringLiteral("%1: no alias table is configured (%2); alias %3 opens the "
                           "bundled sample directory %4\n")
                .arg(QFileInfo(programFile).fileName(), lookedFor(choice), sampleAlias, choice.sampleFolder);
        const QByteArray bytes = note.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    });
}

AliasTarget resolveBundled(const QString& alias, const AliasTableChoice& choice, const QString& programFile) {
    if (choice.sampleFolder.isEmpty())
        throw DbError(QStringLiteral("Alias %1 is not defined: no alias table is configured (%2), and there "
                                     "is no bundled sample directory beside the program")
                          .arg(alias, lookedFor(choice)));
    if (alias.trimmed().compare(sampleAlias, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Unknown alias %1: no alias table is configured (%2), and the bundled "
                                     "sample defines only %3")
                          .arg(alias, lookedFor(choice), sampleAlias));
    noteBundledSample(choice, programFile);
    return {QDir::cleanPath(choice.sampleFolder), std::nullopt};
}

AliasTarget resolveConfigured(const QString& alias, const QString& file) {
    const IniFile ini = IniFile::parse(readAliasTable(file));
    if (!ini.hasSection(alias))
        throw DbError(QStringLiteral("Unknown alias %1: it is not defined in %2").arg(alias, file));

    const QString path = ini.value(alias, QStringLiteral("path")).value_or(QString());
    if (path.isEmpty())
        throw DbError(QStringLiteral("Alias %1 has no path in %2").arg(alias, file));
    // A relative path is taken from the alias table's own folder, so a table can travel with its data.
    const QString folder =
        QDir::cleanPath(QFileInfo(file).absoluteDir().absoluteFilePath(QDir::fromNativeSeparators(path)));
    if (const QString fault = aliasFolderFault(folder); !fault.isEmpty())
        throw DbError(QStringLiteral("The folder %1 of alias %2 %3").arg(folder, alias, fault));

    AliasTarget target{folder, std::nullopt};
    if (const auto name = ini.value(alias, QStringLiteral("codepage")); name && !name->isEmpty()) {
        target.codePage = codePageFromName(*name);
        if (!target.codePage)
            throw DbError(
                QStringLiteral("Alias %1 names the unknown code page %2 in %3").arg(alias, *name, file));
    }
    return target;
}

} // namespace

AliasTarget AliasTable::resolve(const QString& alias) {
    const AliasTablePlaces places = AliasTablePlaces::fromEnvironment();
    const AliasTableChoice choice = findAliasTable(places);
    return choice.file.isEmpty() ? resolveBundled(alias, choice, places.executableFile)
                                 : resolveConfigured(alias, choice.file);
}

} // namespace db
