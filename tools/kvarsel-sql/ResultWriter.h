#pragma once

#include <string>

namespace db {
class ResultRows;
class Statement;
} // namespace db

// The names of the statement's result columns as one line (taken before it runs: a finished
// statement has no columns left to name).
std::string headerLine(const db::Statement& statement);

// Write a line, or rows of the result, to standard output. False when standard output could not
// be written. A field of a row is written as NULL as \N, numbers in the general format (a whole
// number without a decimal point), text in UTF-8 with backslash, tab, line feed and carriage return
// escaped as \\, \t, \n and \r, NUL as \0 and every other control character as \xHH, so that
// every row stays one line of tab-separated printable fields.
bool writeLine(const std::string& line);
bool writeRows(const db::ResultRows& rows, int columns);
