#include "DbfTable.h"

#include "ByteOrder.h"
#include "CodePageFile.h"
#include "DbfLayout.h"
#include "MemoFile.h"
#include "core/DbError.h"
#include "core/Paths.h"
#include "core/TextFill.h"
#include "db/files/FileMapping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace db {
namespace {

using bytes::be32;
using bytes::be64;
using bytes::le32;
using bytes::le64;

bool isBinary(FieldReading r) {
    switch (r) {
    case FieldReading::Text:
    case FieldReading::VarText:
    case FieldReading::Number:
    case FieldReading::BlockDigits:
    case FieldReading::Logical:
    case FieldReading::Date:
        return false;
    default:
        return true;
    }
}

// dBASE 7 keeps doubles so that their bytes sort as the numbers do: big-endian, the sign bit
// inverted for a positive number and every bit for a negative one.
double sortedDouble(const char* p) {
    std::uint64_t bits = be64(p);
    bits = bits & 0x8000000000000000ull ? bits ^ 0x8000000000000000ull : ~bits;
    return std::bit_cast<double>(bits);
}

std::optional<double> binaryNumber(FieldReading r, const char* p) {
    switch (r) {
    case FieldReading::Int32LE:
        return double(std::int32_t(le32(p)));
    case FieldReading::Int32Sorted:
        return double(std::int32_t(be32(p) ^ 0x80000000u));
    case FieldReading::Double: {
        const double value = std::bit_cast<double>(le64(p));
        return std::isnan(value) ? std::nullopt : std::optional(value);
    }
    case FieldReading::DoubleSorted: {
        const double value = sortedDouble(p);
        return std::isnan(value) ? std::nullopt : std::optional(value);
    }
    case FieldReading::Currency:
        return double(std::int64_t(le64(p))) / 10000.0;
    default:
        return std::nullopt;
    }
}

struct CivilDate {
    std::int64_t year; // no year 0: 1 BC is -1
    int month, day;
};

// The date of a Julian day number in the Gregorian calendar, before 1582 too, with floor division
// so that the days before the calendar's epoch come out right as well.
CivilDate civilFromJulianDay(std::int64_t jd) {
    const auto floorDiv = [](std::int64_t a, std::int64_t b) {
        return a / b - (a % b != 0 && (a < 0) != (b < 0));
    };
    // Years are counted from March here, so that the leap day is the last of its year. Day 2451545
    // gives a = 2483589, b = 67 (centuries), c = 36465, d = 99 (years), e = 306 (day of the year),
    // m = 10 (months after March) and y = 2000.
    const std::int64_t a = jd + 32044;
    const std::int64_t b = floorDiv(4 * a + 3, 146097);
    const std::int64_t c = a - floorDiv(146097 * b, 4);
    const std::int64_t d = floorDiv(4 * c + 3, 1461);
    const std::int64_t e = c - floorDiv(1461 * d, 4);
    const std::int64_t m = floorDiv(5 * e + 2, 153);
    const std::int64_t y = 100 * b + d - 4800 + floorDiv(m, 10);
    // Months 10 and 11 are January and February of the next calendar year, which y already
    // includes. In the example m = 10 gives month 1 and e gives day 1: 2000-01-01. Year 0 becomes
    // -1.
    return {y > 0 ? y : y - 1, int(m + 3 - 12 * floorDiv(m, 10)), int(e - floorDiv(153 * m + 2, 5) + 1)};
}

// A Julian day number and milliseconds since midnight as YYYY-MM-DD HH:MM:SS: four digits for
// the year at least, five with the sign of a year before Christ.
std::string julianDateTimeText(std::int64_t day, std::uint64_t milliseconds) {
    const std::uint64_t seconds = milliseconds % 86400000u / 1000u;
    const CivilDate date = civilFromJulianDay(day);
    char text[64];
    const int n =
        std::snprintf(text, sizeof text, "%0*lld-%02d-%02d %02u:%02u:%02u", date.year < 0 ? 5 : 4,
                      static_cast<long long>(date.year), date.month, date.day, unsigned(seconds / 3600),
                      unsigned(seconds / 60 % 60), unsigned(seconds % 60));
    return std::string(text, std::size_t(n));
}

// FoxPro date-times: a Julian day number and milliseconds since midnight; day 0 is an empty value.
// The time is the wall-clock time written, whatever the zone the program runs in.
std::string dateTimeText(const char* p) {
    const std::uint32_t day = le32(p);
    if (day == 0)
        return {};
    return julianDateTimeText(day, le32(p + 4));
}

// dBASE 7 timestamps: milliseconds since the start of Julian day 0 as a sorted double; all zeros
// (and anything not a moment from that day on) is an empty value.
std::string timestampText(const char* p) {
    constexpr double kLatest =
        1e17; // some three million years: past it the days overflow nothing, but mean nothing
    if (be64(p) == 0)
        return {};
    const double ms = sortedDouble(p);
    if (!(ms >= 0 && ms < kLatest))
        return {};
    const auto whole = static_cast<std::uint64_t>(ms);
    return julianDateTimeText(std::int64_t(whole / 86400000u), whole % 86400000u);
}

// The bytes in lower-case hexadecimal, two digits a byte.
std::string hexText(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // As a signed char, a byte of 0x80 or more would give a negative index.
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

} // namespace

struct DbfTable::Impl {
    std::string path;
    FileIdentity identity;
    std::unique_ptr<FileMapping> mapping; // the file on disk, or
    std::string bytes;                    // bytes handed over by openBytes()
    DbfLayout layout;
    const char* records = nullptr;
    std::unique_ptr<MemoFile> memo; // when the table has memo fields and the file is there, or
    std::string memoFault;          // why it cannot be read, or empty when it is missing

    // What a scan needs of each field, packed together.
    struct Slot {
        std::uint32_t offset, length;
        FieldReading reading;
    };
    std::vector<Slot> fieldSlots;

    // A guessed code page is guessed again with the text memos, once the memo file is open.
    void regardMemosInGuess(std::string_view file) {
        if (layout.codePageGuessed && memo)
            layout = readDbfLayout(file, path, std::nullopt, memo.get());
    }

    void finishOpen(std::string_view file) {
        records = file.data() + layout.headerLength;
        for (std::size_t i = 0; i < layout.fields.size(); ++i)
            fieldSlots.push_back({std::uint32_t(layout.fields[i].offset),
                                  std::uint32_t(layout.fields[i].length), layout.readings[i]});
    }

    // The checks are inline; the throwing is not, so that they cost a compare in a scan.
    void checkRecord(std::uint32_t rec) const {
        if (rec >= layout.recordCount) [[unlikely]]
            noSuchRecord(rec);
    }
    void checkField(int field) const {
        if (std::size_t(unsigned(field)) >= fieldSlots.size()) [[unlikely]]
            noSuchField(field);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void noSuchRecord(std::uint32_t rec) const {
        throw DbError(platform::fill("Table %1 has no record %2: it holds %3",
                                     {path, std::to_string(rec), std::to_string(layout.recordCount)}));
    }
    [[noreturn, gnu::noinline, gnu::cold]] void noSuchField(int field) const {
        throw DbError(platform::fill("Table %1 has no field number %2", {path, std::to_string(field)}));
    }
    const MemoFile& memoFile(int field) const {
        if (!memo)
            throw DbError(
                memoFault.empty()
                    ? platform::fill("Field %1 of table %2 is a memo, but its memo file %3 is missing",
                                     {layout.fields[std::size_t(field)].name, path,
                                      MemoFile::expectedBeside(path, layout.version)})
                    : memoFault);
        return *memo;
    }
    // Whether a bit of the record's _NullFlags is set; false for bit -1.
    bool flagSet(const char* record, int bit) const {
        if (bit < 0)
            return false;
        const DbfField& flags = layout.fields[std::size_t(layout.nullFlagsField)];
        return static_cast<unsigned char>(record[flags.offset + bit / 8]) >> (bit % 8) & 1;
    }
    // A field that may be NULL (Visual FoxPro) is, in this record.
    bool isNull(const char* record, int field) const {
        return !layout.nullBit.empty() && flagSet(record, layout.nullBit[std::size_t(field)]);
    }
    // A V or Q field's bytes: up to the length in its last byte where its bit of _NullFlags says
    // the value is shorter than the field, else all of them.
    std::string_view varLengthBytes(const char* record, int field, std::string_view bytes) const {
        const int bit = layout.varLengthBit.empty() ? -1 : layout.varLengthBit[std::size_t(field)];
        if (bit < 0)
            return layout.readings[std::size_t(field)] == FieldReading::VarText ? trimField(bytes) : bytes;
        if (!flagSet(record, bit) || bytes.empty())
            return bytes;
        const std::size_t length = static_cast<unsigned char>(bytes.back());
        return bytes.substr(0, std::min(length, bytes.size() - 1));
    }
    // The block a memo field points to; 0 for none.
    std::uint32_t memoBlock(int field, std::string_view bytes) const {
        const auto block = memoBlockNumber(layout.readings[std::size_t(field)], bytes);
        if (!block)
            throw DbError(platform::fill("Field %1 of table %2 holds no memo block number: \"%3\"",
                                         {layout.fields[std::size_t(field)].name, path, std::string(bytes)}));
        return *block;
    }
    [[noreturn]] void refuse(int field, const char* reading) const {
        const DbfField& f = layout.fields[field];
        throw DbError(platform::fill("Field %1 of table %2 has type %3, which has no %4 value",
                                     {f.name, path, std::string_view(&f.type, 1), reading}));
    }
};

DbfTable::DbfTable(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
DbfTable::~DbfTable() = default;

std::shared_ptr<const DbfTable> DbfTable::open(const std::string& path, std::optional<CodePage> codePage) {
    auto impl = std::make_unique<Impl>();
    // Messages name the file in full, whatever the caller's working folder.
    impl->path = platform::paths::absolute(path);
    impl->mapping = FileMapping::open(impl->path);
    impl->identity = impl->mapping->identity();
    const std::string_view file = impl->mapping->bytes();
    impl->layout = readDbfLayout(file, impl->path, codePage ? codePage : codePageFileBeside(impl->path));
    if (impl->mapping->cutShort())
        throw DbError(platform::fill("Table %1 was cut short while being opened", {impl->path}));
    if (impl->layout.hasMemo) {
        // A memo file that cannot be read fails the statements that read a memo field, not the table.
        try {
            impl->memo = MemoFile::openBeside(impl->path, impl->layout.version);
        } catch (const DbError& e) {
            impl->memoFault = e.message();
        }
    }
    impl->regardMemosInGuess(file);
    impl->finishOpen(file);
    return std::shared_ptr<const DbfTable>(new DbfTable(std::move(impl)));
}

std::shared_ptr<const DbfTable> DbfTable::openBytes(std::string bytes, const std::string& name,
                                                    std::optional<CodePage> codePage,
                                                    std::optional<std::string> memo) {
    auto impl = std::make_unique<Impl>();
    impl->path = name;
    impl->bytes = std::move(bytes);
    const std::string_view file(impl->bytes);
    impl->layout = readDbfLayout(file, name, codePage);
    if (memo)
        impl->memo = MemoFile::fromBytes(
            std::move(*memo), MemoFile::expectedBeside(name, impl->layout.version), impl->layout.version);
    impl->regardMemosInGuess(file);
    impl->finishOpen(file);
    return std::shared_ptr<const DbfTable>(new DbfTable(std::move(impl)));
}

const std::string& DbfTable::path() const {
    return d->path;
}
FileIdentity DbfTable::identity() const {
    return d->identity;
}
bool DbfTable::cutShort() const {
    return (d->mapping && d->mapping->cutShort()) || (d->memo && d->memo->cutShort());
}
bool DbfTable::changedInPlace() const {
    return d->mapping && d->mapping->changedInPlace();
}
bool DbfTable::writtenSinceOpen() const {
    return d->mapping && d->mapping->writtenSinceOpen();
}
CodePage DbfTable::codePage() const {
    return d->layout.codePage;
}
bool DbfTable::codePageGuessed() const {
    return d->layout.codePageGuessed;
}
std::uint8_t DbfTable::versionByte() const {
    return d->layout.version;
}
std::uint8_t DbfTable::languageDriver() const {
    return d->layout.languageDriver;
}
const std::vector<DbfField>& DbfTable::fields() const {
    return d->layout.fields;
}

// The first of two fields with the same name wins. The -1 for an unknown name is refused by
// checkField if passed on.
int DbfTable::fieldIndex(std::string_view name) const {
    // The names are read in upper case already.
    const std::string wanted = upperText(name);
    const auto& fields = d->layout.fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == wanted)
            return int(i);
    return -1;
}

std::string_view DbfTable::header() const {
    return {d->records - d->layout.headerLength, std::size_t(d->layout.headerLength)};
}

std::uint32_t DbfTable::recordCount() const {
    return d->layout.recordCount;
}
int DbfTable::recordLength() const {
    return d->layout.recordLength;
}

// The number is widened before multiplying, as a 32-bit product would wrap in a table of more than
// 4 GB. Deleted records are returned too. The pointer leads into the table's own bytes and must
// not outlive it.
const char* DbfTable::record(std::uint32_t i) const {
    d->checkRecord(i);
    return d->records + std::size_t(i) * std::size_t(d->layout.recordLength);
}

void DbfTable::copyRecords(std::uint32_t first, std::uint32_t count, char* out) const {
    if (count == 0)
        return;
    // Added in 64 bits, because first + count could wrap past 2^32 and pass the test.
    if (std::uint64_t(first) + count > d->layout.recordCount)
        d->noSuchRecord(first + count - 1);
    const std::size_t length = std::size_t(count) * std::size_t(d->layout.recordLength);
    if (d->mapping)
        d->mapping->copy(std::size_t(record(first) - d->mapping->bytes().data()), length, out);
    else
        std::memcpy(out, record(first), length);
}

bool DbfTable::isDeleted(std::uint32_t i) const {
    return isDeletedRecord(record(i));
}

std::string_view DbfTable::raw(std::uint32_t rec, int field) const {
    return rawIn(record(rec), field);
}

std::string_view DbfTable::rawIn(const char* record, int field) const {
    d->checkField(field);
    const Impl::Slot& slot = d->fieldSlots[std::size_t(field)];
    const std::string_view bytes(record + slot.offset, slot.length);
    if (slot.reading == FieldReading::VarText || slot.reading == FieldReading::VarBytes)
        return d->varLengthBytes(record, field, bytes);
    if (isBinary(slot.reading))
        return bytes;
    if (slot.reading == FieldReading::Number || slot.reading == FieldReading::BlockDigits)
        return trimNumberField(bytes);
    return trimField(bytes);
}

std::optional<DbfTable::WholeValue> DbfTable::wholeValue(int field) const {
    d->checkField(field);
    switch (d->layout.readings[std::size_t(field)]) {
    case FieldReading::BlockDigits:
    case FieldReading::BlockNumber:
        return d->layout.memoText[std::size_t(field)] ? WholeValue::Text : WholeValue::Bytes;
    case FieldReading::DateTime:
    case FieldReading::TimestampDays:
    case FieldReading::VarText:
        return WholeValue::Text;
    case FieldReading::VarBytes:
    case FieldReading::Bytes:
        return WholeValue::Bytes;
    default:
        return std::nullopt;
    }
}

bool DbfTable::wholeValueIn(const char* record, int field, std::string& out) const {
    const std::string_view bytes = rawIn(record, field);
    out.clear();
    if (d->isNull(record, field))
        return false;
    switch (d->layout.readings[std::size_t(field)]) {
    case FieldReading::DateTime:
        out = dateTimeText(bytes.data());
        return !out.empty();
    case FieldReading::TimestampDays:
        out = timestampText(bytes.data());
        return !out.empty();
    case FieldReading::VarText:
        appendUtf8(bytes, d->layout.codePage, out);
        return true;
    case FieldReading::VarBytes:
    case FieldReading::Bytes:
        out.assign(bytes);
        return true;
    case FieldReading::BlockDigits:
    case FieldReading::BlockNumber: {
        const std::optional<std::string_view> memo = d->memoFile(field).memo(d->memoBlock(field, bytes));
        if (!memo)
            return false;
        if (d->layout.memoText[std::size_t(field)])
            appendUtf8(*memo, d->layout.codePage, out);
        else
            out.assign(*memo);
        return true;
    }
    default:
        d->refuse(field, "whole");
    }
}

std::string DbfTable::text(std::uint32_t rec, int field) const {
    const std::string_view bytes = raw(rec, field);
    switch (d->layout.readings[field]) {
    case FieldReading::Int32LE:
    case FieldReading::Int32Sorted:
    case FieldReading::Double:
    case FieldReading::DoubleSorted:
    case FieldReading::Currency: {
        const auto value = binaryNumber(d->layout.readings[field], bytes.data());
        return value ? platform::numberText(*value) : std::string();
    }
    case FieldReading::Bytes:
        return hexText(bytes);
    default:
        break;
    }
    if (const auto whole = wholeValue(field)) {
        std::string value;
        wholeValueIn(record(rec), field, value);
        return *whole == WholeValue::Bytes ? hexText(value) : value;
    }
    return decode(bytes, d->layout.codePage);
}

std::optional<double> DbfTable::number(std::uint32_t rec, int field) const {
    return numberIn(record(rec), field);
}

std::optional<double> DbfTable::numberIn(const char* record, int field) const {
    const std::string_view bytes = rawIn(record, field);
    const FieldReading reading = d->layout.readings[field];
    if (reading == FieldReading::Number)
        return parseDbfNumber(bytes);
    if (!isNumeric(field))
        d->refuse(field, "numeric");
    if (d->isNull(record, field))
        return std::nullopt;
    return binaryNumber(reading, bytes.data());
}

std::optional<bool> DbfTable::logical(std::uint32_t rec, int field) const {
    return logicalIn(record(rec), field);
}

std::optional<bool> DbfTable::logicalIn(const char* record, int field) const {
    const std::string_view bytes = rawIn(record, field);
    if (d->layout.readings[field] != FieldReading::Logical)
        d->refuse(field, "logical");
    if (bytes.empty() || d->isNull(record, field))
        return std::nullopt;
    switch (bytes[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return false;
    default:
        return std::nullopt;
    }
}

bool DbfTable::isNumeric(int field) const {
    d->checkField(field);
    switch (d->layout.readings[field]) {
    case FieldReading::Number:
    case FieldReading::Int32LE:
    case FieldReading::Int32Sorted:
    case FieldReading::Double:
    case FieldReading::DoubleSorted:
    case FieldReading::Currency:
        return true;
    default:
        return false;
    }
}

} // namespace db
