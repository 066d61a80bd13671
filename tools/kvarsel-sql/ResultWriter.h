#pragma once

#include <string>

namespace db {
class Result;
} // namespace db

// The names of the result's columns as one line.
std::string headerLine(const db::Result& result);

// Write a line, or the kept rows of a result, to standard output. False when standard output could not
// be written. A field of a row is written as NULL as \N, numbers in the general format (a whole
// number without a decimal point), text in UTF-8 with backslash, tab, line feed and carriage return
// escaped as \\, \t, \n and \r, NUL as \0 and every other control character as \xHH, so that
// every row stays one line of tab-separated printable fields.
bool writeLine(const std::string& line);
bool writeRows(const db::Result& result); // the rows it keeps
