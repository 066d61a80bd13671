#include "AliasTable.h"

#include "AliasTableFiles.h"
#include "AliasTableSearch.h"
#include "IniFile.h"
#include "core/DbError.h"
#include "core/Paths.h"
#include "core/TextFill.h"

#include <cstdio>
#include <mutex>

namespace db {
namespace {

// Compared with upper-cased input, so it has to be in upper case itself.
constexpr std::string_view sampleAlias = "STANDARD1";

std::string lookedFor(const AliasTableChoice& choice) {
    std::string files;
    for (const std::string& file : choice.looked) {
        if (!files.empty())
            files += ", ";
        files += file;
    }
    return platform::fill("$KVARSEL_ENGINE_CONFIG is not set; looked for %1", {files});
}

// Said once a run, at the first alias the program opens, so that an operator or an admin can tell
// which directory it reads: a table in /etc/xdg takes over from the sample silently otherwise.
void noteWhereFrom(const std::string& programFile, const std::string& whereFrom, const std::string& alias,
                   const std::string& folder) {
    static std::once_flag once;
    std::call_once(once, [&] {
        const std::string note =
            platform::fill("%1: %2; alias %3 names %4\n", {platform::paths::fileName(programFile), whereFrom,
                                                           IniFile::trimmed(alias), folder});
        std::fwrite(note.data(), 1, note.size(), stderr);
        std::fflush(stderr);
    });
}

AliasTarget resolveBundled(const std::string& alias, const AliasTableChoice& choice) {
    if (choice.sampleFolder.empty())
        throw DbError(platform::fill("Alias %1 is not defined: no alias table is configured (%2), and there "
                                     "is no bundled sample directory beside the program",
                                     {alias, lookedFor(choice)}));
    // In upper case, not lower: that folds the long s (U+017F) into S, as Unicode's case folding does.
    if (upperText(IniFile::trimmed(alias)) != sampleAlias)
        throw DbError(platform::fill("Unknown alias %1: no alias table is configured (%2), and the bundled "
                                     "sample defines only %3",
                                     {alias, lookedFor(choice), sampleAlias}));
    return {platform::paths::clean(choice.sampleFolder), std::nullopt};
}

AliasTarget resolveConfigured(const std::string& alias, const std::string& file) {
    const IniFile ini = IniFile::parse(readAliasTable(file));
    // Tested apart from the path, so that an unknown alias and a known one without a path get
    // different messages.
    if (!ini.hasSection(alias))
        throw DbError(platform::fill("Unknown alias %1: it is not defined in %2", {alias, file}));

    const std::string path = ini.value(alias, "path").value_or(std::string());
    if (path.empty())
        throw DbError(platform::fill("Alias %1 has no path in %2", {alias, file}));
    // A relative path is taken from the alias table's own folder, so a table can travel with its data.
    const std::string folder =
        platform::paths::join(platform::paths::folderOf(platform::paths::absolute(file)), path);
    // The fault is a phrase that completes the message after the alias name; empty means none was
    // found.
    if (const std::string fault = aliasFolderFault(folder); !fault.empty())
        throw DbError(platform::fill("The folder %1 of alias %2 %3", {folder, alias, fault}));

    AliasTarget target{folder, std::nullopt};
    // An absent or empty codepage leaves the override unset; a name that isn't recognised is an
    // error rather than being ignored.
    if (const auto name = ini.value(alias, "codepage"); name && !name->empty()) {
        target.codePage = codePageFromName(*name);
        if (!target.codePage)
            throw DbError(
                platform::fill("Alias %1 names the unknown code page %2 in %3", {alias, *name, file}));
    }
    return target;
}

} // namespace

AliasTarget AliasTable::resolve(const std::string& alias) {
    const AliasTablePlaces places = AliasTablePlaces::fromEnvironment();
    const AliasTableChoice choice = findAliasTable(places);
    if (choice.file.empty()) {
        const AliasTarget target = resolveBundled(alias, choice);
        noteWhereFrom(places.executableFile,
                      platform::fill("no alias table is configured (%1)", {lookedFor(choice)}), alias,
                      "the bundled sample directory " + target.folder);
        return target;
    }
    const AliasTarget target = resolveConfigured(alias, choice.file);
    noteWhereFrom(places.executableFile, "alias table " + choice.file, alias, "the folder " + target.folder);
    return target;
}

} // namespace db
