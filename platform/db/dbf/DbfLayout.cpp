#include "DbfLayout.h"

#include "DbError.h"

#include <cstring>

namespace db {
namespace {

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

QString hexByte(std::uint8_t b) {
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

enum class Family { DBase, DBase7, VisualFoxPro };

// Where the parts of the header and of one field descriptor lie in each family.
struct Format {
    Family family;
    int fixedHeader;    // bytes before the first field descriptor
    int descriptorSize; // bytes of one field descriptor
    int nameLength;
    int typeAt, lengthAt, decimalsAt; // inside a descriptor
};

constexpr Format kDBase{Family::DBase, 32, 32, 11, 11, 16, 17};
constexpr Format kVisualFoxPro{Family::VisualFoxPro, 32, 32, 11, 11, 16, 17};
constexpr Format kDBase7{Family::DBase7, 68, 48, 32, 32, 33, 34};

constexpr int kMinimumHeader = 32;
constexpr unsigned char kDescriptorTerminator = 0x0D;

class LayoutReader {
public:
    LayoutReader(std::string_view file, const QString& path)
        : bytes_(reinterpret_cast<const unsigned char*>(file.data())), size_(file.size()), path_(path) {}

    DbfLayout read(std::optional<CodePage> codePage) {
        if (size_ == 0)
            corrupt(QStringLiteral("the file is empty"));
        if (size_ < std::size_t(kMinimumHeader))
            corrupt(QStringLiteral("the file is %1 bytes long, too short for a dBASE header").arg(size_));
        layout_.version = bytes_[0];
        format_ = &formatOf(layout_.version);
        if (size_ < std::size_t(format_->fixedHeader))
            corrupt(QStringLiteral("the file is %1 bytes long, too short for a dBASE 7 header").arg(size_));
        layout_.recordCount = le32(bytes_ + 4);
        layout_.headerLength = le16(bytes_ + 8);
        layout_.recordLength = le16(bytes_ + 10);
        layout_.languageDriver = bytes_[29];
        layout_.codePage =
            codePage ? *codePage
                     : codePageFromLanguageDriver(layout_.languageDriver).value_or(CodePage::Cp1251);

        if (std::size_t(layout_.headerLength) > size_)
            corrupt(QStringLiteral("header length %1 exceeds the file size of %2 bytes")
                        .arg(layout_.headerLength)
                        .arg(size_));
        readDescriptors();
        checkRecordLayout();
        checkRecordCount();
        checkFirstRecord();
        return std::move(layout_);
    }

private:
    [[noreturn]] void corrupt(const QString& fault) const {
        throw DbError(QStringLiteral("Table %1 is corrupt: %2").arg(path_, fault));
    }
    [[noreturn]] void unsupported(const QString& fault) const {
        throw DbError(QStringLiteral("Table %1 cannot be read: %2").arg(path_, fault));
    }

    const Format& formatOf(std::uint8_t version) const {
        switch (version) {
        case 0x30: // Visual FoxPro
        case 0x31: // Visual FoxPro with autoincrement
        case 0x32: // Visual FoxPro with varchar and varbinary
            return kVisualFoxPro;
        case 0x02:
            unsupported(QStringLiteral("dBASE II and FoxBASE tables (version byte 0x02) are not supported"));
        default:
            break;
        }
        // The low three bits give the dBASE level; the high bits flag memo files, SQL tables and
        // the like, which do not change the layout of the table itself.
        switch (version & 0x07) {
        case 3: // dBASE III, IV, V, FoxPro, Clipper
        case 5: // FoxPro 2 and Clipper tables with memo
            return kDBase;
        case 4:
            return kDBase7;
        default:
            unsupported(QStringLiteral("version byte %1 is not that of a dBASE table").arg(hexByte(version)));
        }
    }

    // The descriptor array ends at the first descriptor that begins with 0x0D. It is looked for in
    // the whole file, not only the declared header, to tell a header length that is too small from
    // a terminator that is missing.
    std::optional<int> findTerminator() const {
        for (std::size_t pos = std::size_t(format_->fixedHeader); pos < size_;
             pos += std::size_t(format_->descriptorSize))
            if (bytes_[pos] == kDescriptorTerminator)
                return int(pos);
        return std::nullopt;
    }

    void readDescriptors() {
        const int headerLength = layout_.headerLength;
        const int descriptor = format_->descriptorSize;
        if (headerLength < format_->fixedHeader + 1)
            corrupt(QStringLiteral("header length %1 is smaller than the %2 bytes a header needs")
                        .arg(headerLength)
                        .arg(format_->fixedHeader + 1));
        const auto terminator = findTerminator();
        if (!terminator)
            corrupt(QStringLiteral("the field descriptors have no 0x0D terminator"));
        if (*terminator >= headerLength)
            corrupt(
                QStringLiteral("header length %1 is smaller than its %2 field descriptors need (%3 bytes)")
                    .arg(headerLength)
                    .arg((*terminator - format_->fixedHeader) / descriptor)
                    .arg(*terminator + 1));
        int offset = 1; // byte 0 of every record is the deletion flag
        for (int pos = format_->fixedHeader; pos < *terminator; pos += descriptor) {
            addField(bytes_ + pos, offset);
            offset += layout_.fields.back().length;
        }
        if (layout_.fields.empty())
            corrupt(QStringLiteral("the header declares no fields"));
        checkHeaderTail(*terminator + 1);
    }

    // What may follow the terminator inside the declared header, as real writers leave it:
    // Visual FoxPro's 263-byte backlink to its database container (a path, or zeros), and
    // padding of zeros. Anything else means the header length is wrong, and every value read
    // with it would be shifted.
    void checkHeaderTail(int end) const {
        const int tail = layout_.headerLength - end;
        constexpr int kBacklink = 263;
        int from = end;
        if (format_->family == Family::VisualFoxPro && tail > 0) {
            if (tail < kBacklink)
                corrupt(
                    QStringLiteral("header length %1 leaves %2 bytes after the field descriptors, fewer than "
                                   "the %3 of the Visual FoxPro backlink")
                        .arg(layout_.headerLength)
                        .arg(tail)
                        .arg(kBacklink));
            from += kBacklink;
        }
        for (int pos = from; pos < layout_.headerLength; ++pos)
            if (bytes_[pos] != 0)
                corrupt(
                    QStringLiteral("header length %1 does not match its %2 field descriptors, which end at "
                                   "byte %3, and byte %4 after them is no padding")
                        .arg(layout_.headerLength)
                        .arg(layout_.fields.size())
                        .arg(end)
                        .arg(pos));
    }

    QString fieldName(const unsigned char* d) const {
        const auto* name = reinterpret_cast<const char*>(d);
        const void* nul = std::memchr(name, 0, std::size_t(format_->nameLength));
        std::size_t n =
            nul ? std::size_t(static_cast<const char*>(nul) - name) : std::size_t(format_->nameLength);
        while (n > 0 && name[n - 1] == ' ')
            --n;
        return decode(std::string_view(name, n), layout_.codePage).toUpper();
    }

    void addField(const unsigned char* d, int offset) {
        DbfField f;
        const int number = int(layout_.fields.size()) + 1;
        f.name = fieldName(d);
        if (f.name.isEmpty())
            corrupt(QStringLiteral("field %1 has no name").arg(number));
        const std::uint8_t type = d[format_->typeAt];
        if (type < 0x21 || type > 0x7E)
            corrupt(QStringLiteral("field %1 has an invalid type byte %2").arg(f.name, hexByte(type)));
        f.type = char(type);
        f.length = d[format_->lengthAt];
        f.decimals = d[format_->decimalsAt];
        if (f.type == 'C' && format_->family != Family::DBase7) {
            // FoxPro and Clipper keep the high byte of a long character field's width here.
            f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        f.offset = offset;
        if (f.length == 0)
            corrupt(QStringLiteral("field %1 has length 0").arg(f.name));
        layout_.readings.push_back(readingOf(f));
        layout_.fields.push_back(std::move(f));
    }

    void requireLength(const DbfField& f, int expected) const {
        if (f.length != expected)
            corrupt(QStringLiteral("field %1 of type %2 has length %3, expected %4")
                        .arg(f.name, QChar::fromLatin1(f.type))
                        .arg(f.length)
                        .arg(expected));
    }

    FieldReading readingOf(const DbfField& f) const {
        const bool dbase7 = format_->family == Family::DBase7;
        switch (f.type) {
        case 'N':
        case 'F':
            return FieldReading::Number;
        case 'L':
            requireLength(f, 1);
            return FieldReading::Logical;
        case 'D':
            requireLength(f, 8);
            return FieldReading::Date;
        case 'I':
        case '+':
            requireLength(f, 4);
            return dbase7 ? FieldReading::Int32Sorted : FieldReading::Int32LE;
        case 'O':
            requireLength(f, 8);
            return FieldReading::Double;
        case 'Y':
            requireLength(f, 8);
            return FieldReading::Currency;
        case 'T':
        case '@':
            requireLength(f, 8);
            return dbase7 ? FieldReading::Bytes : FieldReading::DateTime;
        case 'B':
            if (format_->family == Family::VisualFoxPro) {
                requireLength(f, 8);
                return FieldReading::Double;
            }
            return f.length == 4 ? FieldReading::BlockNumber : FieldReading::BlockDigits;
        case 'M':
        case 'G':
        case 'P':
            return f.length == 4 ? FieldReading::BlockNumber : FieldReading::BlockDigits;
        case '0':
            return FieldReading::Bytes;
        default:
            return FieldReading::Text;
        }
    }

    void checkRecordLayout() const {
        const int recordLength = layout_.recordLength;
        if (recordLength == 0)
            corrupt(QStringLiteral("the record length is 0"));
        const DbfField& last = layout_.fields.back();
        const int used = last.offset + last.length;
        if (used < recordLength)
            corrupt(
                QStringLiteral("the record length is %1, but the deletion flag and the fields take %2 bytes")
                    .arg(recordLength)
                    .arg(used));
        for (const DbfField& f : layout_.fields)
            if (f.offset + f.length > recordLength)
                corrupt(
                    QStringLiteral("field %1 (offset %2, %3 bytes) extends beyond the record length of %4")
                        .arg(f.name)
                        .arg(f.offset)
                        .arg(f.length)
                        .arg(recordLength));
    }

    void checkRecordCount() const {
        const std::uint64_t held =
            (size_ - std::size_t(layout_.headerLength)) / std::uint64_t(layout_.recordLength);
        if (layout_.recordCount > held)
            corrupt(QStringLiteral("header declares %1 records of %2 bytes but the file holds only %3")
                        .arg(layout_.recordCount)
                        .arg(layout_.recordLength)
                        .arg(held));
    }

    // Every writer begins a record with a blank or the '*' of a deleted one; anything else where
    // the header says the records start means that it says wrong.
    void checkFirstRecord() const {
        if (layout_.recordCount == 0)
            return;
        const std::uint8_t flag = bytes_[layout_.headerLength];
        if (flag != ' ' && !isDeletedRecord(reinterpret_cast<const char*>(bytes_ + layout_.headerLength)))
            corrupt(
                QStringLiteral("the first record begins with byte %1, which is no deletion flag: the header "
                               "length %2 is wrong")
                    .arg(hexByte(flag))
                    .arg(layout_.headerLength));
    }

    const unsigned char* bytes_;
    std::size_t size_;
    const QString& path_;
    const Format* format_ = nullptr;
    DbfLayout layout_;
};

} // namespace

DbfLayout readDbfLayout(std::string_view file, const QString& path, std::optional<CodePage> codePage) {
    return LayoutReader(file, path).read(codePage);
}

} // namespace db
