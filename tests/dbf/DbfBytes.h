#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace dbftest {

// Tables written byte by byte, for cases where the bytes themselves are the point: headers of
// each family, and damaged ones.
struct RawField {
    std::string name;
    char type = 'C';
    int length = 1;
    int decimals = 0;
    std::uint8_t flags = 0; // Visual FoxPro's descriptor flags (0x02 nullable, 0x04 binary)
};

enum class Family { DBase3, VisualFoxPro, DBase7 };

struct RawTable {
    Family family = Family::DBase3;
    std::uint8_t version = 0x03;
    std::uint8_t languageDriver = 0xC9;
    std::vector<RawField> fields;
    std::vector<std::string> records; // whole records, the deletion flag included

    int headerLength() const;
    int recordLength() const;
    QByteArray bytes() const;
};

// A record from its deletion flag and the field bytes, each padded with blanks to its width.
std::string record(const RawTable& table, const std::vector<std::string>& values, bool deleted = false);

void putLe16(QByteArray& bytes, int at, std::uint16_t value);
void putLe32(QByteArray& bytes, int at, std::uint32_t value);
std::string le32(std::uint32_t value);
std::string be32(std::uint32_t value); // as FoxPro's memo files hold them
std::string le64(std::uint64_t value);

} // namespace dbftest
