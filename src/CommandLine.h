#pragma once

#include <QString>
#include <optional>

// The program's own command-line options, answered before anything starts (no display is needed
// and no window opens): --help (-h) and --version. Every other argument is left to Qt.
// Returns the text for standard output when an option was asked for, nothing otherwise.
std::optional<QString> commandLineAnswer(int argc, char** argv);
