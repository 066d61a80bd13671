/*
 * Turns result cells into tab-separated lines and puts them on standard output. Column names and
 * text cells pass through the same escaping, so a tab or line feed in the data cannot be taken for
 * a separator. Rows are built in one reused string and written one at a time, and a failed write
 * ends the loop. Output goes through stdio's buffer, so the caller must still flush it to learn of
 * a late error.
 */
#include "ResultWriter.h"

#include "db/dbf/Utf8.h"
#include "db/engine/Result.h"

#include <charconv>
#include <cstdio>

namespace {

// Text that is not well-formed UTF-8 (a blob read as text) has each byte of a malformed sequence,
// and of an encoded surrogate, written as U+FFFD, as a reader of the output would decode it.
std::string replacingMalformed(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        // A surrogate value marks a malformed sequence; next has moved i past it, so start to i
        // spans the bytes to replace. ED A0 80 becomes three U+FFFD.
        if (const char32_t c = db::utf8::next(text, i); c >= 0xD800 && c <= 0xDFFF) {
            for (std::size_t k = start; k < i; ++k)
                out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

// The cast matters where char is signed: bytes from 0x80 up would be negative, pass as below 0x20
// and break UTF-8 letters. Escaping the backslash keeps a text \N, written \\N, distinct from
// NULL.
bool needsEscape(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || c == '\\';
}

void appendEscaped(std::string& out, std::string_view utf8) {
    std::size_t plain = 0; // the start of the run of bytes written as they are
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (!needsEscape(c))
            continue;
        // For a, tab, b this appends a at i = 1 and sets plain to 2; the append after the loop
        // adds b.
        out.append(utf8.substr(plain, i - plain));
        plain = i + 1;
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
        default: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
        }
    }
    out.append(utf8.substr(plain));
}

void appendField(std::string& out, const db::CellValue& value) {
    char number[32];
    switch (value.type) {
    case db::CellValue::Type::Null:
        out += "\\N";
        return;
    case db::CellValue::Type::Integer:
        out.append(number, std::to_chars(number, number + sizeof number, value.integer).ptr);
        return;
    case db::CellValue::Type::Float:
        // snprintf returns the length, at most 22 characters here, so number is never cut short.
        // 2.0 gives 2.
        out.append(number, std::size_t(std::snprintf(number, sizeof number, "%.15g", value.real)));
        return;
    case db::CellValue::Type::Text:
        break;
    }
    if (db::utf8::isWellFormed(value.text))
        appendEscaped(out, value.text);
    else
        appendEscaped(out, replacingMalformed(value.text));
}

} // namespace

bool writeLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
}

std::string headerLine(const db::Result& result) {
    std::string line;
    for (int c = 0; c < result.columnCount(); ++c) {
        if (c)
            line += '\t';
        appendEscaped(line, result.columnName(c));
    }
    return line;
}

bool writeRows(const db::Result& result) {
    std::string line;
    const int columns = result.columnCount();
    for (std::int64_t row = result.firstKept(); row < result.fetched(); ++row) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += '\t';
            appendField(line, result.cell(row, c));
        }
        if (!writeLine(line))
            return false;
    }
    return true;
}
