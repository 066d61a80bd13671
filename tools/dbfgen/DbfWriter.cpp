/*
 * Builds a dBASE table in memory from field descriptions and rows of QVariants, and hands it out
 * as bytes or as a file. The constructor settles the format family from the version byte and
 * checks the layout; addRecord() then encodes each row at once into a buffer of fixed-length
 * records. The header is made when bytes() or write() asks for it, so it carries the record count
 * of that moment. Layouts and values that do not fit are refused with db::DbError, not cut short.
 */
#include "DbfWriter.h"

#include "core/DbError.h"

#include <QSaveFile>
#include <bit>
#include <cmath>
#include <cstring>

namespace dbfgen {
namespace {

// Low byte first: 0x1234 in 2 bytes becomes 34 12. Bits above the given width are dropped.
void putLe(char* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

// High byte first, so that comparing the bytes in order compares the numbers.
void putBe(char* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

// 0 means that the type has no width of its own and the field's declared length counts.
int fixedLength(char type) {
    switch (type) {
    case 'L':
        return 1;
    case 'I':
    case '+':
        return 4;
    case 'D':
    case 'O':
    case 'Y':
    case 'B':
        return 8;
    default:
        return 0;
    }
}

} // namespace

DbfWriter::DbfWriter(std::vector<FieldSpec> fields, db::CodePage cp, std::uint8_t languageDriver,
                     std::uint8_t version)
    : fields_(std::move(fields)), codePage_(cp), languageDriver_(languageDriver), version_(version) {
    // The range 0x30 to 0x32 is tested first because its low three bits are 0 to 2 and would match
    // neither mask. The masks ignore the higher bits, so 0x83 counts as 3 and 0x8C as 4.
    if (version >= 0x30 && version <= 0x32)
        family_ = Family::VisualFoxPro;
    else if ((version & 0x07) == 4)
        family_ = Family::DBase7;
    else if ((version & 0x07) == 3)
        family_ = Family::DBase;
    else
        throw db::DbError(QStringLiteral("Version byte 0x%1 is not one the writer knows")
                              .arg(version, 2, 16)
                              .toStdString());
    if (fields_.empty())
        throw db::DbError("A table needs at least one field");
    // checkField() depends on family_, which is why the family is settled before the fields are
    // looked at.
    for (const FieldSpec& f : fields_) {
        checkField(f);
        recordLength_ += f.length;
    }
    // This must agree with what header() builds, including its closing 0x0D. Five fields take 32 +
    // 160 + 1 = 193 bytes in the plain family and 263 more in Visual FoxPro. The header stores its
    // length in two bytes, so in the plain family 2046 fields (65505 bytes) fit and 2047 (65537)
    // do not.
    const int headerLength =
        (family_ == Family::DBase7 ? 68 + 48 * int(fields_.size()) : 32 + 32 * int(fields_.size())) + 1 +
        (family_ == Family::VisualFoxPro ? 263 : 0);
    if (headerLength > 0xFFFF)
        throw db::DbError(
            QStringLiteral("%1 fields are more than a dBASE header holds").arg(fields_.size()).toStdString());
    if (recordLength_ > 0xFFFF)
        throw db::DbError(QStringLiteral("Records of %1 bytes are longer than a dBASE table allows")
                              .arg(recordLength_)
                              .toStdString());
}

void DbfWriter::refuse(const FieldSpec& f, const QString& why) const {
    throw db::DbError(QStringLiteral("Field %1: %2").arg(f.name, why).toStdString());
}

void DbfWriter::checkField(const FieldSpec& f) const {
    // The name is measured in encoded bytes. Its place in the descriptor is 32 or 11 bytes, so
    // these limits leave at least one zero byte after it.
    const int maxName = family_ == Family::DBase7 ? 31 : 10;
    const auto name = db::encode(f.name.toStdString(), codePage_);
    if (f.name.isEmpty() || !name || int(name->size()) > maxName)
        refuse(f, QStringLiteral("a field name has 1 to %1 characters of the code page").arg(maxName));
    const QString types =
        family_ == Family::VisualFoxPro ? QStringLiteral("CNFLDI+OYB") : QStringLiteral("CNFLDI+OY");
    if (!types.contains(QChar::fromLatin1(f.type)))
        refuse(f, QStringLiteral("type %1 cannot be written in this version").arg(QChar::fromLatin1(f.type)));
    const int fixed = fixedLength(f.type);
    if (fixed != 0 && f.length != fixed)
        refuse(f, QStringLiteral("type %1 has length %2").arg(QChar::fromLatin1(f.type)).arg(fixed));
    // A dBASE 7 descriptor has one byte for the width; the others give a character field two.
    const int maxLength = f.type == 'C' && family_ != Family::DBase7 ? 0xFFFF : 255;
    if (f.length < 1 || f.length > maxLength)
        refuse(f, QStringLiteral("length %1 is out of range").arg(f.length));
    // The point and at least one digit before it need room: a width of 5 takes 3 decimals, as in
    // 1.234, but not 4.
    if (f.decimals < 0 || f.decimals > 15 || (f.decimals > 0 && f.decimals >= f.length - 1))
        refuse(f, QStringLiteral("%1 decimals do not fit a width of %2").arg(f.decimals).arg(f.length));
}

// Saves reallocations when the number of rows is known; the record count does not change. The
// product is computed as qsizetype, since a large table can exceed an int.
void DbfWriter::reserve(std::size_t records) {
    records_.reserve(qsizetype(records) * recordLength_);
}

void DbfWriter::addRecord(const std::vector<QVariant>& values, bool deleted) {
    if (values.size() != fields_.size())
        throw db::DbError(QStringLiteral("A record of %1 values for a table of %2 fields")
                              .arg(values.size())
                              .arg(fields_.size())
                              .toStdString());
    const qsizetype start = records_.size();
    records_.resize(start + recordLength_);
    // The pointer is taken after the resize, which may move the buffer. The first byte of a record
    // is its deletion mark, and the fields follow without gaps.
    char* out = records_.data() + start;
    *out++ = deleted ? '*' : ' ';
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        put(out, fields_[i], values[i]);
        out += fields_[i].length;
    }
    ++recordCount_;
}

// The text is encoded straight into the blank-filled field. When that fails, encoding it again
// without a width limit tells the two causes apart: success means it was too wide, failure that
// the code page lacks a character.
void DbfWriter::putText(char* out, const FieldSpec& f, const QString& text, bool rightAligned) const {
    const auto length = std::size_t(f.length);
    std::memset(out, ' ', length);
    const std::string utf8 = text.toStdString();
    const auto written = db::encodeInto(utf8, codePage_, out, length);
    if (!written && db::encode(utf8, codePage_))
        refuse(f, QStringLiteral("\"%1\" is wider than %2").arg(text).arg(f.length));
    if (!written)
        refuse(f, QStringLiteral("\"%1\" has characters outside %2")
                      .arg(text, QString::fromUtf8(db::codePageName(codePage_))));
    // "42" in a width of 5 moves to offset 3 and the first three bytes are blanked again. The two
    // ranges can overlap, as with four characters in five, hence memmove.
    if (rightAligned && *written < length) {
        std::memmove(out + (length - *written), out, *written);
        std::memset(out, ' ', length - *written);
    }
}

// An invalid date is written as a blank field. 15 January 2024 becomes the number 20240115, whose
// digits are set from the right; all eight places are filled, so the year 987 gets its leading
// zero.
void DbfWriter::putDate(char* out, const FieldSpec& f, QDate date) const {
    if (!date.isValid()) {
        std::memset(out, ' ', 8);
        return;
    }
    if (date.year() < 1 || date.year() > 9999)
        refuse(f, QStringLiteral("the year %1 has no YYYYMMDD form").arg(date.year()));
    int yyyymmdd = date.year() * 10000 + date.month() * 100 + date.day();
    for (int i = 7; i >= 0; --i, yyyymmdd /= 10)
        out[i] = char('0' + yyyymmdd % 10);
}

void DbfWriter::put(char* out, const FieldSpec& f, const QVariant& value) const {
    const bool binary = f.type == 'I' || f.type == '+' || f.type == 'O' || f.type == 'Y' || f.type == 'B';
    // Null becomes zero bytes in binary types and spaces in text types. In dBASE 7 the integer 0
    // is stored as 80 00 00 00, so it stays distinct from null.
    if (value.isNull()) {
        std::memset(out, binary ? '\0' : ' ', std::size_t(f.length));
        return;
    }
    switch (f.type) {
    case 'C':
        putText(out, f, value.toString(), false);
        return;
    case 'N':
    case 'F': {
        // Text is written as it stands, so a caller can choose the exact digits. Numbers are
        // rounded to the field's decimals: 2.5 without decimals gives 3.
        const bool textual = value.typeId() == QMetaType::QString;
        putText(out, f,
                textual           ? value.toString()
                : f.decimals == 0 ? QString::number(std::llround(value.toDouble()))
                                  : QString::number(value.toDouble(), 'f', f.decimals),
                true);
        return;
    }
    case 'L':
        *out = value.toBool() ? 'T' : 'F';
        return;
    case 'D':
        putDate(out, f, value.toDate());
        return;
    case 'I':
    case '+': {
        // Flipping the sign bit puts negatives before positives in byte order: -1 becomes 7F FF FF
        // FF and 1 becomes 80 00 00 01.
        const auto v = std::uint32_t(std::int32_t(value.toLongLong()));
        if (family_ == Family::DBase7)
            putBe(out, v ^ 0x80000000u, 4);
        else
            putLe(out, v, 4);
        return;
    }
    case 'O':
    case 'B': {
        const double d = value.toDouble();
        // A positive value has its sign bit flipped and a negative one all its bits: 1.0 turns
        // from 3FF0... into BFF0..., -1.0 from BFF0... into 400F..., which sorts before it.
        const auto bits = std::bit_cast<std::uint64_t>(d);
        // dBASE 7 keeps a double so that its bytes sort as the numbers do.
        if (family_ == Family::DBase7 && f.type == 'O')
            putBe(out, d < 0 ? ~bits : bits ^ 0x8000000000000000ull, 8);
        else
            putLe(out, bits, 8);
        return;
    }
    case 'Y':
        // Currency is a whole number of ten-thousandths: 12.34 is stored as 123400. Rounding
        // absorbs the inexact product.
        putLe(out, std::uint64_t(std::llround(value.toDouble() * 10000.0)), 8);
        return;
    default:
        refuse(f, QStringLiteral("type %1 cannot be written").arg(QChar::fromLatin1(f.type)));
    }
}

QByteArray DbfWriter::descriptor(const FieldSpec& f, int offset) const {
    const bool dbase7 = family_ == Family::DBase7;
    QByteArray d(dbase7 ? 48 : 32, '\0');
    const std::string name = *db::encode(f.name.toUpper().toStdString(), codePage_);
    std::memcpy(d.data(), name.data(), name.size());
    const int typeAt = dbase7 ? 32 : 11;
    d[typeAt] = f.type;
    if (dbase7) {
        d[33] = char(f.length);
        d[34] = char(f.decimals);
        return d;
    }
    // The offset of the field within the record is stored for Visual FoxPro; in the plain family
    // these bytes stay zero.
    if (family_ == Family::VisualFoxPro)
        putLe(d.data() + 12, std::uint64_t(offset), 4);
    // A character field of 300 bytes (0x12C) has 2C here and 01 in the next byte.
    d[16] = char(f.length & 0xFF);
    // Character fields wider than 255 keep the high byte of their width in the decimals byte.
    d[17] = char(f.type == 'C' ? f.length >> 8 : f.decimals);
    return d;
}

QByteArray DbfWriter::header() const {
    const int fixed = family_ == Family::DBase7 ? 68 : 32;
    QByteArray h(fixed, '\0');
    h[0] = char(version_);
    h[1] = char(lastUpdate_.year() - 1900);
    h[2] = char(lastUpdate_.month());
    h[3] = char(lastUpdate_.day());
    putLe(h.data() + 4, recordCount_, 4);
    putLe(h.data() + 10, std::uint64_t(recordLength_), 2);
    h[29] = char(languageDriver_);
    // Field offsets start at 1 because byte 0 of a record is the deletion mark.
    int offset = 1;
    for (const FieldSpec& f : fields_) {
        h += descriptor(f, offset);
        offset += f.length;
    }
    h += '\r';
    if (family_ == Family::VisualFoxPro)
        h += QByteArray(263, '\0'); // the backlink to a database container, empty for a free table
    // The header's own length goes in last, when the descriptors, the end mark and any backlink
    // have been added.
    putLe(h.data() + 8, std::uint64_t(h.size()), 2);
    return h;
}

QByteArray DbfWriter::bytes() const {
    return header() + records_ + '\x1A';
}

// QSaveFile writes to a temporary file and puts it in place of the target at commit(), so a
// failure leaves an existing table as it was. An error in one of the writes makes commit() fail,
// so checking that call covers them.
void DbfWriter::write(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw db::DbError(
            QStringLiteral("Cannot write table %1: %2").arg(path, file.errorString()).toStdString());
    file.write(header());
    file.write(records_);
    file.write("\x1A", 1);
    if (!file.commit())
        throw db::DbError(
            QStringLiteral("Cannot write table %1: %2").arg(path, file.errorString()).toStdString());
}

} // namespace dbfgen
