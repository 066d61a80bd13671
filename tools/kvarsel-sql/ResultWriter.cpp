#include "ResultWriter.h"

#include "db/Query.h"

#include <cstdio>

namespace {

std::string escaped(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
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

std::string formatField(const QVariant& value) {
    if (!value.isValid())
        return "\\N";
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return std::to_string(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15).toStdString();
    default:
        return escaped(value.toString());
    }
}

bool writeResult(db::TQuery& query) {
    const QStringList names = query.columnNames();
    std::string line;
    for (qsizetype c = 0; c < names.size(); ++c) {
        if (c)
            line += '\t';
        line += escaped(names[c]);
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
            line += formatField(query.columnValue(row, c));
        }
        if (!writeLine(line))
            return false;
    }
    return std::fflush(stdout) == 0;
}
