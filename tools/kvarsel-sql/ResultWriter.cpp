#include "ResultWriter.h"

#include "db/dbf/Utf8.h"
#include "db/engine/RowStore.h"
#include "db/engine/Statement.h"

#include <cstdio>

namespace {

// The text as UTF-8 as the engine writes it. Anything else (a blob read as text) has each byte of
// a malformed sequence, and of an encoded surrogate, written as U+FFFD, as a reader of the output
// would decode it.
std::string wellFormed(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        if (const char32_t c = db::utf8::next(text, i); c >= 0xD800 && c <= 0xDFFF) {
            for (std::size_t k = start; k < i; ++k)
                out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

std::string escaped(std::string_view utf8) {
    std::string out;
    out.reserve(std::size_t(utf8.size()));
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (const auto b = static_cast<unsigned char>(c); b < 0x20 || b == 0x7F) {
                static constexpr char kHex[] = "0123456789ABCDEF";
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace

bool writeLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
}

std::string formatField(const db::CellValue& value) {
    switch (value.type) {
    case db::CellValue::Type::Null:
        return "\\N";
    case db::CellValue::Type::Integer:
        return std::to_string(value.integer);
    case db::CellValue::Type::Float: {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", value.real);
        return text;
    }
    case db::CellValue::Type::Text:
        break;
    }
    return escaped(wellFormed(value.text));
}

std::string headerLine(const db::Statement& statement) {
    std::string line;
    for (int c = 0; c < statement.columnCount(); ++c) {
        if (c)
            line += '\t';
        line += escaped(statement.columnName(c));
    }
    return line;
}

bool writeRows(const db::ResultRows& rows, int columns) {
    std::string line;
    for (std::int64_t row = 0; row < rows.size(); ++row) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += '\t';
            line += formatField(rows.cell(row, c));
        }
        if (!writeLine(line))
            return false;
    }
    return true;
}
