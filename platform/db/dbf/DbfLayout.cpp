#include "DbfLayout.h"

#include "core/DbError.h"
#include "core/TextFill.h"

#include <cstring>
#include <string>

namespace db {
namespace {

std::uint16_t le16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::string hexByte(std::uint8_t b) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[b >> 4], kDigits[b & 0x0F]};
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
    LayoutReader(std::string_view file, const std::string& path)
        : bytes_(reinterpret_cast<const unsigned char*>(file.data())), size_(file.size()), path_(path) {}

    DbfLayout read(std::optional<CodePage> codePage) {
        if (size_ == 0)
            corrupt("the file is empty");
        if (size_ < std::size_t(kMinimumHeader))
            corrupt(platform::fill("the file is %1 bytes long, too short for a dBASE header",
                                   {std::to_string(size_)}));
        layout_.version = bytes_[0];
        format_ = &formatOf(layout_.version);
        if (size_ < std::size_t(format_->fixedHeader))
            corrupt(platform::fill("the file is %1 bytes long, too short for a dBASE 7 header",
                                   {std::to_string(size_)}));
        layout_.recordCount = le32(bytes_ + 4);
        layout_.headerLength = le16(bytes_ + 8);
        layout_.recordLength = le16(bytes_ + 10);
        layout_.languageDriver = bytes_[29];
        layout_.codePage =
            codePage ? *codePage
                     : codePageFromLanguageDriver(layout_.languageDriver).value_or(CodePage::Cp1251);

        if (std::size_t(layout_.headerLength) > size_)
            corrupt(platform::fill("header length %1 exceeds the file size of %2 bytes",
                                   {std::to_string(layout_.headerLength), std::to_string(size_)}));
        readDescriptors();
        checkRecordLayout();
        checkRecordCount();
        checkFirstRecord();
        return std::move(layout_);
    }

private:
    [[noreturn]] void corrupt(const std::string& fault) const {
        throw DbError(platform::fill("Table %1 is corrupt: %2", {path_, fault}));
    }
    [[noreturn]] void unsupported(const std::string& fault) const {
        throw DbError(platform::fill("Table %1 cannot be read: %2", {path_, fault}));
    }

    const Format& formatOf(std::uint8_t version) const {
        switch (version) {
        case 0x30: // Visual FoxPro
        case 0x31: // Visual FoxPro with autoincrement
        case 0x32: // Visual FoxPro with varchar and varbinary
            return kVisualFoxPro;
        case 0x02:
            unsupported("dBASE II and FoxBASE tables (version byte 0x02) are not supported");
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
            unsupported(platform::fill("version byte %1 is not that of a dBASE table", {hexByte(version)}));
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
            corrupt(platform::fill("header length %1 is smaller than the %2 bytes a header needs",
                                   {std::to_string(headerLength), std::to_string(format_->fixedHeader + 1)}));
        const auto terminator = findTerminator();
        if (!terminator)
            corrupt("the field descriptors have no 0x0D terminator");
        if (*terminator >= headerLength)
            corrupt(
                platform::fill("header length %1 is smaller than its %2 field descriptors need (%3 bytes)",
                               {std::to_string(headerLength),
                                std::to_string((*terminator - format_->fixedHeader) / descriptor),
                                std::to_string(*terminator + 1)}));
        int offset = 1; // byte 0 of every record is the deletion flag
        for (int pos = format_->fixedHeader; pos < *terminator; pos += descriptor) {
            addField(bytes_ + pos, offset);
            offset += layout_.fields.back().length;
        }
        if (layout_.fields.empty())
            corrupt("the header declares no fields");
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
                corrupt(platform::fill(
                    "header length %1 leaves %2 bytes after the field descriptors, fewer than "
                    "the %3 of the Visual FoxPro backlink",
                    {std::to_string(layout_.headerLength), std::to_string(tail), std::to_string(kBacklink)}));
            from += kBacklink;
        }
        for (int pos = from; pos < layout_.headerLength; ++pos)
            if (bytes_[pos] != 0)
                corrupt(platform::fill(
                    "header length %1 does not match its %2 field descriptors, which end at "
                    "byte %3, and byte %4 after them is no padding",
                    {std::to_string(layout_.headerLength), std::to_string(layout_.fields.size()),
                     std::to_string(end), std::to_string(pos)}));
    }

    std::string fieldName(const unsigned char* d) const {
        const auto* name = reinterpret_cast<const char*>(d);
        const void* nul = std::memchr(name, 0, std::size_t(format_->nameLength));
        std::size_t n =
            nul ? std::size_t(static_cast<const char*>(nul) - name) : std::size_t(format_->nameLength);
        while (n > 0 && name[n - 1] == ' ')
            --n;
        return upperText(decode(std::string_view(name, n), layout_.codePage));
    }

    void addField(const unsigned char* d, int offset) {
        DbfField f;
        const int number = int(layout_.fields.size()) + 1;
        f.name = fieldName(d);
        if (f.name.empty())
            corrupt(platform::fill("field %1 has no name", {std::to_string(number)}));
        const std::uint8_t type = d[format_->typeAt];
        if (type < 0x21 || type > 0x7E)
            corrupt(platform::fill("field %1 has an invalid type byte %2", {f.name, hexByte(type)}));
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
            corrupt(platform::fill("field %1 has length 0", {f.name}));
        layout_.readings.push_back(readingOf(f));
        layout_.fields.push_back(std::move(f));
    }

    void requireLength(const DbfField& f, int expected) const {
        if (f.length != expected)
            corrupt(platform::fill(
                "field %1 of type %2 has length %3, expected %4",
                {f.name, std::string_view(&f.type, 1), std::to_string(f.length), std::to_string(expected)}));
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
            corrupt("the record length is 0");
        const DbfField& last = layout_.fields.back();
        const int used = last.offset + last.length;
        if (used < recordLength)
            corrupt(
                platform::fill("the record length is %1, but the deletion flag and the fields take %2 bytes",
                               {std::to_string(recordLength), std::to_string(used)}));
        for (const DbfField& f : layout_.fields)
            if (f.offset + f.length > recordLength)
                corrupt(
                    platform::fill("field %1 (offset %2, %3 bytes) extends beyond the record length of %4",
                                   {f.name, std::to_string(f.offset), std::to_string(f.length),
                                    std::to_string(recordLength)}));
    }

    void checkRecordCount() const {
        const std::uint64_t held =
            (size_ - std::size_t(layout_.headerLength)) / std::uint64_t(layout_.recordLength);
        if (layout_.recordCount > held)
            corrupt(platform::fill("header declares %1 records of %2 bytes but the file holds only %3",
                                   {std::to_string(layout_.recordCount), std::to_string(layout_.recordLength),
                                    std::to_string(held)}));
    }

    // Every writer begins a record with a blank or the '*' of a deleted one; anything else where
    // the header says the records start means that it says wrong.
    void checkFirstRecord() const {
        if (layout_.recordCount == 0)
            return;
        const std::uint8_t flag = bytes_[layout_.headerLength];
        if (flag != ' ' && !isDeletedRecord(reinterpret_cast<const char*>(bytes_ + layout_.headerLength)))
            corrupt(
                platform::fill("the first record begins with byte %1, which is no deletion flag: the header "
                               "length %2 is wrong",
                               {hexByte(flag), std::to_string(layout_.headerLength)}));
    }

    const unsigned char* bytes_;
    std::size_t size_;
    const std::string& path_;
    const Format* format_ = nullptr;
    DbfLayout layout_;
};

} // namespace

DbfLayout readDbfLayout(std::string_view file, const std::string& path, std::optional<CodePage> codePage) {
    return LayoutReader(file, path).read(codePage);
}

} // namespace db
