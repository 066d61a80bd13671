/*
 * Turns the raw bytes of one field into a CellValue, choosing the conversion by the column's kind.
 * Text, dates and fields read whole are built in the caller's buffer and the value points into it,
 * so reusing the buffer for another value invalidates the earlier one. Numbers and logical values
 * do not touch the buffer.
 */
#include "RecordValue.h"

#include "TableVersion.h"
#include "core/DbError.h"
#include "core/TextFill.h"

#include <cmath>

namespace db {
namespace {

// appendUtf8() adds to what the buffer holds, so it is emptied first.
CellValue textValue(const TableVersion& version, std::string_view raw, std::string& buffer) {
    buffer.clear();
    appendUtf8(raw, version.table().codePage(), buffer);
    return CellValue::ofText(buffer);
}

CellValue numberValue(const Column& column, std::optional<double> v) {
    // Below this bound a double holds every whole number exactly. In an integer column 12.0
    // becomes the integer 12, while 12.5 or a larger magnitude stays a float.
    constexpr double kExactInteger = 9007199254740992.0; // 2^53
    if (!v)
        return CellValue::null();
    if (column.integerType && std::trunc(*v) == *v && std::fabs(*v) < kExactInteger)
        return CellValue::ofInteger(static_cast<std::int64_t>(*v));
    return CellValue::ofFloat(*v);
}

// A date that is no day of the calendar (20240230, letters) reads as NULL, as a blank one does.
CellValue dateValue(std::string_view raw, std::string& buffer) {
    if (!isDbfDate(raw))
        return CellValue::null();
    // The pieces are year, month and day: 20240131 becomes 2024-01-31.
    buffer.assign(raw.substr(0, 4)).append("-").append(raw.substr(4, 2)).append("-").append(raw.substr(6, 2));
    return CellValue::ofText(buffer);
}

} // namespace

CellValue readRecordValue(const TableVersion& version, std::uint32_t record, const char* bytes, int column,
                          std::string& buffer, bool fromColumnValues) {
    const Column& c = version.columns()[std::size_t(column)];
    switch (c.kind) {
    case ColumnKind::Text:
        return textValue(version, version.table().rawIn(bytes, c.field), buffer);
    case ColumnKind::Number:
    case ColumnKind::Binary:
        // The column of values is indexed by record number; the other path decodes the number from
        // bytes.
        return numberValue(c, fromColumnValues ? version.numbers(column).value(record)
                                               : version.numberIn(bytes, column));
    case ColumnKind::Logical:
        // The test is whether a value is present, not whether it is true: false gives 0, and only
        // an absent one gives NULL.
        if (const auto b = version.table().logicalIn(bytes, c.field))
            return CellValue::ofInteger(*b ? 1 : 0);
        return CellValue::null();
    case ColumnKind::Date:
        return dateValue(version.table().rawIn(bytes, c.field), buffer);
    case ColumnKind::Whole:
    case ColumnKind::Blob:
        return version.table().wholeValueIn(bytes, c.field, buffer) ? CellValue::ofText(buffer)
                                                                    : CellValue::null();
    case ColumnKind::Unsupported:
        // Leaves the switch for the throw below, which names the field, the table's path and the
        // type.
        break;
    }
    const DbfField& field = version.table().fields()[std::size_t(c.field)];
    throw DbError(platform::fill("Field %1 of %2 has the type %3, which cannot be read",
                                 {field.name, version.table().path(), std::string(1, field.type)}));
}

} // namespace db
