/*
 * Works from a plain struct of places: fromEnvironment() gathers the variables, the home folder
 * and the program's path, and findAliasTable() takes them as its argument. A named file ends the
 * search without a look at the disk. Otherwise the configured files are tried in order, and the
 * bundled sample folders only after all of those are absent. An exception from aliasTableExists()
 * leaves the search at once, so a later place can't stand in for one that could not be checked.
 */
#include "AliasTableSearch.h"

#include "AliasTableFiles.h"
#include "core/Paths.h"

#include <string_view>
#include <unistd.h>

namespace db {
namespace {

constexpr std::string_view tableInFolder = "/kvarsel/engine.ini";

// The program's own file, as the kernel knows it; empty when /proc is not mounted.
std::string runningProgram() {
    std::string target(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
        if (n < 0)
            return {};
        // readlink() neither adds a NUL nor reports a cut, so a result that fills the buffer may
        // be incomplete: exactly 4096 bytes in the first buffer means another try with 8192.
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            return platform::paths::clean(target);
        }
        target.resize(target.size() * 2);
    }
}

// The home folder as a shell would name it, the root when $HOME is not set.
std::string homeFolder() {
    const std::string home = platform::paths::environment("HOME");
    return platform::paths::clean(home.empty() ? "/" : home);
}

// The folders an XDG variable names, or its default when it names none; relative ones don't count.
std::vector<std::string> xdgFolders(std::string_view value, std::string_view fallback) {
    std::vector<std::string> folders;
    // The bound is inclusive so that text after the last colon gets its turn, and stepping past
    // the end stops the loop: "/a:/b" gives the pieces 0 to 2 and 3 to 5, then from is 6.
    for (std::size_t from = 0; from <= value.size();) {
        std::size_t to = value.find(':', from);
        if (to == std::string_view::npos)
            to = value.size();
        if (const std::string_view folder = value.substr(from, to - from);
            platform::paths::isAbsolute(folder))
            folders.emplace_back(folder);
        from = to + 1;
    }
    if (folders.empty())
        folders.emplace_back(fallback);
    return folders;
}

std::vector<std::string> configuredFiles(const AliasTablePlaces& places) {
    const std::string configHome =
        platform::paths::isAbsolute(places.configHome) ? places.configHome : places.home + "/.config";
    std::vector<std::string> files{platform::paths::clean(configHome + std::string(tableInFolder))};
    for (const std::string& folder : xdgFolders(places.configDirs, "/etc/xdg"))
        files.push_back(platform::paths::clean(folder + std::string(tableInFolder)));
    return files;
}

} // namespace

AliasTablePlaces AliasTablePlaces::fromEnvironment() {
    return {platform::paths::environment("KVARSEL_ENGINE_CONFIG"),
            platform::paths::environment("XDG_CONFIG_HOME"), homeFolder(),
            platform::paths::environment("XDG_CONFIG_DIRS"), runningProgram()};
}

AliasTableChoice findAliasTable(const AliasTablePlaces& places) {
    AliasTableChoice choice;
    if (!places.engineConfig.empty()) {
        choice.file = places.engineConfig;
        choice.looked = {places.engineConfig};
        return choice;
    }
    for (const std::string& file : configuredFiles(places)) {
        // Recorded before the check, so the list also holds the file that was found or whose check
        // threw.
        choice.looked.push_back(file);
        if (aliasTableExists(file)) {
            choice.file = file;
            return choice;
        }
    }
    for (const std::string& folder : bundledSampleFolders(places.executableFile))
        if (platform::paths::isFolder(folder)) {
            choice.sampleFolder = folder;
            break;
        }
    return choice;
}

std::vector<std::string> bundledSampleFolders(const std::string& executableFile) {
    // Without a known program there are no candidates, and findAliasTable() may return with both
    // file and sampleFolder empty.
    if (executableFile.empty())
        return {};
    std::string folder = platform::paths::folderOf(platform::paths::absolute(executableFile));
    std::vector<std::string> folders{platform::paths::join(folder, "../share/kvarsel/sample")};
    // Upwards while the folders are there: a build tree is never above a folder that is gone.
    for (;;) {
        // For /src/build/bin/app with the cache file in /src/build, bin is passed over and
        // /src/build/sample is added; nothing higher is looked at.
        if (platform::paths::exists(platform::paths::join(folder, "CMakeCache.txt"))) {
            folders.push_back(platform::paths::join(folder, "sample"));
            break;
        }
        if (folder == "/")
            break;
        std::string parent = platform::paths::folderOf(folder);
        if (!platform::paths::isFolder(parent))
            break;
        folder = std::move(parent);
    }
    return folders;
}

} // namespace db
