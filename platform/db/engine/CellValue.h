#pragma once

#include <cstdint>
#include <string_view>

namespace db {

// One value of a result row as the engine gives it. Text is UTF-8 and borrowed: it stays valid
// only until the next value is read from the same source.
struct CellValue {
    enum class Type : std::uint8_t { Null, Integer, Float, Text };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0; // also set for integers
    std::string_view text;

    static CellValue null() { return {}; }
    static CellValue ofInteger(std::int64_t v) { return {Type::Integer, v, double(v), {}}; }
    static CellValue ofFloat(double v) { return {Type::Float, 0, v, {}}; }
    static CellValue ofText(std::string_view t) { return {Type::Text, 0, 0, t}; }
};

} // namespace db
