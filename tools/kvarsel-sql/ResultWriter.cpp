#include "ResultWriter.h"

#include "db/Query.h"
#include "db/dbf/Utf8.h"

#include <QString>
#include <cstdio>

namespace {

// Whether the text is UTF-8 as the engine writes it. Anything else (a blob read as text) is
// written with its malformed bytes replaced, as a reader of the output would decode them.
bool wellFormed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (const char32_t c = db::utf8::next(text, i); c >= 0xD800 && c <= 0xDFFF)
            return false;
    return true;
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

bool writeLine(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fputc('\n', stdout) != EOF;
}

} // namespace

std::string formatField(const db::CellValue& value) {
    switch (value.type) {
    case db::CellValue::Type::Null:
        return "\\N";
    case db::CellValue::Type::Integer:
        return std::to_string(value.integer);
    case db::CellValue::Type::Float:
        return QString::number(value.real, 'g', 15).toStdString();
    case db::CellValue::Type::Text:
        break;
    }
    if (wellFormed(value.text))
        return escaped(value.text);
    return escaped(QString::fromUtf8(value.text).toUtf8().toStdString());
}

bool writeResult(db::TQuery& query) {
    const QStringList names = query.columnNames();
    std::string line;
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (c)
            line += '\t';
        line += escaped(names[c].toStdString());
    }
    if (!writeLine(line))
        return false;
    for (qint64 row = 0;; ++row) {
        if (row >= query.fetchedRowCount())
            query.fetchMore(db::TQuery::kBatchRows);
        if (row >= query.fetchedRowCount())
            break;
        line.clear();
        for (int c = 0; c < int(names.size()); ++c) {
            if (c)
                line += '\t';
            line += formatField(query.columnCell(row, c));
        }
        if (!writeLine(line))
            return false;
    }
    return std::fflush(stdout) == 0;
}
