#pragma once

#include "db/engine/CellValue.h"

#include <cstdint>
#include <string>

namespace db {

class TableVersion;

// The value of one column of one record, exactly as the engine hands it to statements: text
// decoded to UTF-8 without trailing blanks, numbers as integers when the column is declared
// INTEGER and the value is whole, logical fields as 1, 0 or NULL, dates as YYYY-MM-DD, fields the
// reader reads whole as it reads them (the bytes of a Blob column as text). Text is
// written into `buffer`, which the value borrows. Throws DbError for a field the engine cannot read.
// The value is read from bytes, the record's bytes in the mapping or a copy of them; a number,
// with fromColumnValues, from the table's column of values (TableVersion::numbers), which holds
// the same value without reading the record (bytes are not read then, and may be null).
CellValue readRecordValue(const TableVersion& version, std::uint32_t record, const char* bytes, int column,
                          std::string& buffer, bool fromColumnValues = false);

} // namespace db
