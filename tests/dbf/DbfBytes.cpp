/*
 * Assembles DBF files in memory from a RawTable: header, one descriptor per field, the terminator,
 * the records as given and an end mark. The family decides the sizes and positions in the header,
 * and the length functions use the same sizes as bytes(), so the stored lengths match what is
 * written. Records are not checked against the fields, which lets tests write damaged tables.
 */
#include "DbfBytes.h"

namespace dbftest {
namespace {

int fixedHeader(Family f) {
    return f == Family::DBase7 ? 68 : 32;
}
int descriptorSize(Family f) {
    return f == Family::DBase7 ? 48 : 32;
}
int backlink(Family f) {
    return f == Family::VisualFoxPro ? 263 : 0;
}

// Length and decimals follow the type directly in dBASE 7, at 33 and 34. The other families have
// four bytes in between, which puts them at 16 and 17.
QByteArray descriptor(Family family, const RawField& f) {
    QByteArray d(descriptorSize(family), '\0');
    const int nameLength = family == Family::DBase7 ? 32 : 11;
    d.replace(0, int(std::min<std::size_t>(f.name.size(), std::size_t(nameLength))), f.name.data());
    const int typeAt = family == Family::DBase7 ? 32 : 11;
    d[typeAt] = f.type;
    // Only the low byte fits. A character field of 300 is given as length 44 and decimals 1, since
    // 1 * 256 + 44 = 300.
    d[typeAt + 1 + (family == Family::DBase7 ? 0 : 4)] = char(f.length & 0xFF);
    d[typeAt + 2 + (family == Family::DBase7 ? 0 : 4)] = char(f.decimals);
    if (family != Family::DBase7)
        d[18] = char(f.flags);
    return d;
}

} // namespace

int RawTable::headerLength() const {
    // Three fields give 32 + 3 * 32 + 1 = 129 bytes for dBASE III, 392 with Visual FoxPro's
    // backlink and 68 + 3 * 48 + 1 = 213 for dBASE 7.
    return fixedHeader(family) + descriptorSize(family) * int(fields.size()) + 1 + backlink(family);
}

int RawTable::recordLength() const {
    // Starts at 1 for the deletion flag.
    int n = 1;
    for (const auto& f : fields)
        n += f.length;
    return n;
}

QByteArray RawTable::bytes() const {
    QByteArray out(fixedHeader(family), '\0');
    out[0] = char(version);
    out[1] = char(124);
    out[2] = char(5);
    out[3] = char(17);
    putLe32(out, 4, std::uint32_t(records.size()));
    putLe16(out, 8, std::uint16_t(headerLength()));
    putLe16(out, 10, std::uint16_t(recordLength()));
    out[29] = char(languageDriver);
    for (const auto& f : fields)
        out += descriptor(family, f);
    out += '\r';
    out += QByteArray(backlink(family), '\0');
    for (const auto& r : records)
        out += QByteArray(r.data(), qsizetype(r.size()));
    out += '\x1A';
    return out;
}

// The table's fields must be set before this is called, as they give the widths. Values that are
// too long are cut, missing ones become blanks.
std::string record(const RawTable& table, const std::vector<std::string>& values, bool deleted) {
    std::string r(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < table.fields.size(); ++i) {
        std::string v = i < values.size() ? values[i] : std::string();
        v.resize(std::size_t(table.fields[i].length), ' ');
        r += v;
    }
    return r;
}

void putLe16(QByteArray& bytes, int at, std::uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void putLe32(QByteArray& bytes, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

std::string le32(std::uint32_t value) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return s;
}

std::string be32(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string le64(std::uint64_t value) {
    // Low half first, so all eight bytes run from lowest to highest.
    return le32(std::uint32_t(value)) + le32(std::uint32_t(value >> 32));
}

} // namespace dbftest
