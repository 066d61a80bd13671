#pragma once

#include <string>
#include <vector>

namespace db {

// What the search for the alias table depends on, taken from the environment by fromEnvironment()
// and given by hand in tests.
struct AliasTablePlaces {
    std::string engineConfig;   // $KVARSEL_ENGINE_CONFIG
    std::string configHome;     // $XDG_CONFIG_HOME
    std::string home;           // the user's home folder
    std::string configDirs;     // $XDG_CONFIG_DIRS
    std::string executableFile; // the running program

    static AliasTablePlaces fromEnvironment();
};

// Where the alias table was found.
struct AliasTableChoice {
    std::string file;                // the INI file; empty when none is configured
    std::string sampleFolder;        // with no file: the bundled sample directory, empty when there is none
    std::vector<std::string> looked; // the files looked for, in order, for a message that names them
};

// Finds the alias table: the file at $KVARSEL_ENGINE_CONFIG when that is set (whether or not it
// exists, so that a mistyped name is an error and not a silent fallback), else the first of
// $XDG_CONFIG_HOME/kvarsel/engine.ini (~/.config when unset) and kvarsel/engine.ini in each folder
// of $XDG_CONFIG_DIRS (/etc/xdg when unset) that exists; relative folders in those variables are
// ignored, as XDG says. Without any, the bundled sample directory (see bundledSampleFolders).
// Throws DbError when a place can't be searched (permission denied on the way).
AliasTableChoice findAliasTable(const AliasTablePlaces& places);

// Where the bundled sample may be, in order, for the program at `executableFile`: the installed
// share/kvarsel/sample beside the program's bin folder (/usr/bin -> /usr/share/kvarsel/sample), and
// the build tree's sample/ (the nearest folder above the program holding CMakeCache.txt).
std::vector<std::string> bundledSampleFolders(const std::string& executableFile);

} // namespace db
