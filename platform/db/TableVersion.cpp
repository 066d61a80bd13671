#include "TableVersion.h"

#include "TextCollation.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

namespace db {
namespace {

constexpr std::uint32_t kSmallTable = 100'000;
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

ColumnKind kindOf(char type) {
    switch (type) {
    case 'C':
        return ColumnKind::Text;
    case 'N':
    case 'F':
        return ColumnKind::Number;
    case 'I':
    case '+':
    case 'O':
    case 'Y':
    case 'B':
        return ColumnKind::Binary;
    case 'L':
        return ColumnKind::Logical;
    case 'D':
        return ColumnKind::Date;
    default:
        return ColumnKind::Unsupported;
    }
}

QString declaredTypeOf(const DbfField& field, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("VARCHAR(%1) COLLATE %2").arg(field.length).arg(QLatin1String(kTextCollation));
    case ColumnKind::Number:
        return field.decimals == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case ColumnKind::Binary:
        return field.type == 'I' || field.type == '+' ? QStringLiteral("INTEGER") : QStringLiteral("REAL");
    case ColumnKind::Logical:
        return QStringLiteral("BOOLEAN");
    case ColumnKind::Date:
        return QStringLiteral("DATE");
    case ColumnKind::Unsupported:
        break;
    }
    return QStringLiteral("BLOB");
}

QString quoted(const QString& identifier) {
    QString q = identifier;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

bool isSystemField(const DbfField& field) {
    return field.type == '0' || field.name.compare(QLatin1String("_NULLFLAGS"), Qt::CaseInsensitive) == 0;
}

} // namespace

const ByteDecoder& ByteDecoder::of(CodePage cp) {
    static const ByteDecoder cp1251(CodePage::Cp1251), cp1252(CodePage::Cp1252), cp866(CodePage::Cp866);
    switch (cp) {
    case CodePage::Cp1252:
        return cp1252;
    case CodePage::Cp866:
        return cp866;
    case CodePage::Cp1251:
        break;
    }
    return cp1251;
}

ByteDecoder::ByteDecoder(CodePage cp) {
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QByteArray utf8 = decode(std::string_view(&byte, 1), cp).toUtf8();
        length_[b] = std::uint8_t(std::min<qsizetype>(utf8.size(), 4));
        std::copy_n(utf8.constData(), length_[b], utf8_[b].begin());
    }
}

void ByteDecoder::appendUtf8(std::string_view raw, std::string& out) const {
    for (const char c : raw) {
        const auto b = static_cast<std::uint8_t>(c);
        out.append(utf8_[b].data(), length_[b]);
    }
}

bool ByteDecoder::isAscii(std::string_view raw) const {
    for (const char c : raw)
        if (static_cast<std::uint8_t>(c) >= 0x80 || c == 0)
            return false;
    return true;
}

std::optional<double> parseNumber(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    // Whole numbers, the common case, without the general parser.
    std::size_t i = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    if (i < digits.size() && digits.size() - i <= 15) {
        std::int64_t v = 0;
        std::size_t k = i;
        for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k)
            v = v * 10 + (digits[k] - '0');
        if (k == digits.size())
            return digits[0] == '-' ? -double(v) : double(v);
    }
    if (digits[0] == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TableVersion::TableVersion(std::shared_ptr<const DbfTable> table)
    : table_(std::move(table)), decoder_(ByteDecoder::of(table_->codePage())) {
    const auto& fields = table_->fields();
    for (int i = 0; i < int(fields.size()); ++i) {
        if (isSystemField(fields[i]))
            continue;
        const ColumnKind kind = kindOf(fields[i].type);
        const QString name = fields[i].name.isEmpty() ? QStringLiteral("FIELD%1").arg(i + 1) : fields[i].name;
        const QString type = declaredTypeOf(fields[i], kind);
        columns_.push_back({i, kind, name, type, type == QLatin1String("INTEGER")});
    }
}

QString TableVersion::schema() const {
    QStringList parts;
    for (const Column& c : columns_)
        parts << quoted(c.name) + u' ' + c.declaredType;
    return QStringLiteral("CREATE TABLE x(%1)").arg(parts.join(QStringLiteral(", ")));
}

bool TableVersion::isSmall() const {
    return table_->recordCount() <= kSmallTable;
}

std::optional<double> TableVersion::number(std::uint32_t record, int column) const {
    const Column& c = columns_[column];
    if (c.kind == ColumnKind::Number) {
        const std::string_view raw = table_->raw(record, c.field);
        if (auto v = parseNumber(raw))
            return v;
        return raw.empty() ? std::nullopt : table_->number(record, c.field);
    }
    return table_->number(record, c.field);
}

const std::vector<double>& TableVersion::numbers(int column) const {
    auto [it, added] = numbers_.try_emplace(column);
    if (added) {
        const std::uint32_t n = table_->recordCount();
        it->second.resize(n, kNull);
        for (std::uint32_t r = 0; r < n; ++r)
            if (!table_->isDeleted(r))
                it->second[r] = number(r, column).value_or(kNull);
    }
    return it->second;
}

const std::vector<std::uint32_t>& TableVersion::recordsWithText(int column, std::string_view raw) const {
    static const std::vector<std::uint32_t> none;
    auto [it, added] = textIndexes_.try_emplace(column);
    if (added) {
        const int field = columns_[column].field;
        for (std::uint32_t r = 0, n = table_->recordCount(); r < n; ++r)
            if (!table_->isDeleted(r))
                it->second[std::string(table_->raw(r, field))].push_back(r);
    }
    const auto hit = it->second.find(std::string(raw));
    return hit == it->second.end() ? none : hit->second;
}

const std::vector<std::uint32_t>& TableVersion::recordsWithNumber(int column, double value) const {
    static const std::vector<std::uint32_t> none;
    auto [it, added] = numberIndexes_.try_emplace(column);
    if (added) {
        const std::vector<double>& values = numbers(column);
        for (std::uint32_t r = 0; r < values.size(); ++r)
            if (!std::isnan(values[r]))
                it->second[values[r] + 0.0].push_back(r); // + 0.0 folds -0 into 0
    }
    const auto hit = it->second.find(value + 0.0);
    return hit == it->second.end() ? none : hit->second;
}

} // namespace db
