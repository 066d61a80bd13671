#pragma once

#include "db/engine/CellValue.h"

#include <string>

namespace db {
class TQuery;
}

// One field of the console's output: NULL as \N, numbers in the general format (a whole number
// without a decimal point), text in UTF-8 with backslash, tab, line feed and carriage return
// escaped as \\, \t, \n and \r, NUL as \0 and every other control character as \xHH, so that
// every row stays one line of tab-separated printable fields.
std::string formatField(const db::CellValue& value);

// Writes the open query's header line and every row to standard output, fetching as it goes.
// Returns false when standard output could not be written.
bool writeResult(db::TQuery& query);
