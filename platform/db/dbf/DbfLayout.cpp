#include "DbfLayout.h"

#include "ByteOrder.h"
#include "CodePageGuess.h"
#include "FieldRules.h"
#include "MemoFile.h"
#include "core/DbError.h"
#include "core/TextFill.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace db {
namespace {

using bytes::le16;
using bytes::le32;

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
// The same offsets as kDBase. The family alone differs: it changes the reading of a B field and
// admits a backlink after the descriptors.
constexpr Format kVisualFoxPro{Family::VisualFoxPro, 32, 32, 11, 11, 16, 17};
constexpr Format kDBase7{Family::DBase7, 68, 48, 32, 32, 33, 34};

constexpr int kMinimumHeader = 32;
constexpr unsigned char kDescriptorTerminator = 0x0D;
// Records the code page guess reads at most, and bytes of text from them.
constexpr std::uint32_t kGuessRecords = 2000;
constexpr std::size_t kGuessBytes = 64 * 1024;
// Visual FoxPro's descriptor flags.
constexpr std::uint8_t kNullableField = 0x02, kBinaryField = 0x04;

class LayoutReader {
public:
    LayoutReader(std::string_view file, const std::string& path, const MemoFile* memo)
        : bytes_(reinterpret_cast<const unsigned char*>(file.data())), size_(file.size()), path_(path),
          memo_(memo) {}

    DbfLayout read(std::optional<CodePage> declared) {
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
        layout_.recordCount = le32(chars(4));
        layout_.headerLength = le16(chars(8));
        layout_.recordLength = le16(chars(10));
        layout_.languageDriver = bytes_[29];

        if (std::size_t(layout_.headerLength) > size_)
            corrupt(platform::fill("header length %1 exceeds the file size of %2 bytes",
                                   {std::to_string(layout_.headerLength), std::to_string(size_)}));
        readDescriptors();
        checkRecordLayout();
        checkRecordCount();
        checkFirstRecord();
        layout_.codePage = chooseCodePage(declared);
        nameFields();
        return std::move(layout_);
    }

private:
    [[noreturn]] void corrupt(const std::string& fault) const {
        throw DbError(platform::fill("Table %1 is corrupt: %2", {path_, fault}));
    }
    [[noreturn]] void unsupported(const std::string& fault) const {
        throw DbError(platform::fill("Table %1 cannot be read: %2", {path_, fault}));
    }

    // The FoxPro bytes are matched whole, before the mask: 0x30, 0x31 and 0x32 have low bits 0, 1
    // and 2, which the second switch refuses. Under the mask 0x83 gives 3, read as dBASE, and 0x8C
    // gives 4, read as dBASE 7.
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

    // One field descriptor as the header holds it.
    struct Descriptor {
        std::string_view name; // its bytes, without the padding
        std::uint8_t type, length, decimals, flags;
    };

    // The descriptor array ends at the first descriptor that begins with 0x0D. It is looked for in
    // the whole file, not only the declared header, to tell a header length that is too small from
    // a terminator that is missing.
    std::optional<int> findTerminator() const {
        // Steps by whole descriptors, so a 0x0D inside one, such as the length byte of a 13-byte
        // field, is not taken for the end.
        for (std::size_t pos = std::size_t(format_->fixedHeader); pos < size_;
             pos += std::size_t(format_->descriptorSize))
            if (bytes_[pos] == kDescriptorTerminator)
                return int(pos);
        return std::nullopt;
    }

    Descriptor descriptorAt(int pos) const {
        const auto* d = bytes_ + pos;
        const auto* name = reinterpret_cast<const char*>(d);
        const void* nul = std::memchr(name, 0, std::size_t(format_->nameLength));
        std::size_t n =
            nul ? std::size_t(static_cast<const char*>(nul) - name) : std::size_t(format_->nameLength);
        while (n > 0 && name[n - 1] == ' ')
            --n;
        const std::uint8_t flags = format_->family == Family::DBase7 ? 0 : d[18];
        return {std::string_view(name, n), d[format_->typeAt], d[format_->lengthAt], d[format_->decimalsAt],
                flags};
    }

    std::vector<Descriptor> descriptorsBetween(int from, int end) const {
        std::vector<Descriptor> out;
        for (int pos = from; pos + format_->descriptorSize <= end; pos += format_->descriptorSize)
            out.push_back(descriptorAt(pos));
        return out;
    }

    // The widths of character fields: FoxPro and Clipper keep the high byte of a long one's width
    // in its decimals byte, where dBASE III writers (spreadsheets among them) leave a decimals
    // count. The record length tells which: the high bytes count where the fields fill the record
    // only with them.
    bool charDecimalsAreWidth(const std::vector<Descriptor>& ds) const {
        if (format_->family == Family::DBase7)
            return false;
        long plain = 1, wide = 1;
        for (const Descriptor& d : ds) {
            plain += d.length;
            wide += d.length + (d.type == 'C' ? d.decimals << 8 : 0);
        }
        return !(plain == layout_.recordLength && wide != layout_.recordLength);
    }

    // The length a descriptor list ends at, without a 0x0D, when the header length says so: where
    // the header ends after whole descriptors, or one byte later at a 0x0A or 0x00 some writers put
    // there. Taken only when the fields then fill the record exactly.
    std::optional<int> endWithoutTerminator() const {
        const int headerLength = layout_.headerLength;
        if (format_->family == Family::VisualFoxPro)
            return std::nullopt;
        const int descriptors = (headerLength - format_->fixedHeader) / format_->descriptorSize;
        const int end = format_->fixedHeader + descriptors * format_->descriptorSize;
        const bool closed =
            end == headerLength || (end + 1 == headerLength && (bytes_[end] == 0x0A || bytes_[end] == 0));
        if (descriptors == 0 || !closed)
            return std::nullopt;
        const auto ds = descriptorsBetween(format_->fixedHeader, end);
        const bool wide = charDecimalsAreWidth(ds);
        long used = 1;
        for (const Descriptor& d : ds)
            used += d.length + (wide && d.type == 'C' ? d.decimals << 8 : 0);
        return used == layout_.recordLength ? std::optional<int>(end) : std::nullopt;
    }

    void readDescriptors() {
        const int headerLength = layout_.headerLength;
        const int descriptor = format_->descriptorSize;
        if (headerLength < format_->fixedHeader + 1)
            corrupt(platform::fill("header length %1 is smaller than the %2 bytes a header needs",
                                   {std::to_string(headerLength), std::to_string(format_->fixedHeader + 1)}));
        const auto terminator = findTerminator();
        int end = 0;
        if (terminator && *terminator < headerLength) {
            end = *terminator;
        } else if (const auto bare = endWithoutTerminator()) {
            end = *bare;
        } else if (!terminator) {
            corrupt("the field descriptors have no 0x0D terminator");
        } else {
            corrupt(
                platform::fill("header length %1 is smaller than its %2 field descriptors need (%3 bytes)",
                               {std::to_string(headerLength),
                                std::to_string((*terminator - format_->fixedHeader) / descriptor),
                                std::to_string(*terminator + 1)}));
        }
        const auto ds = descriptorsBetween(format_->fixedHeader, end);
        if (ds.empty())
            unsupported("it has no fields");
        const bool wide = charDecimalsAreWidth(ds);
        int offset = 1; // byte 0 of every record is the deletion flag
        for (const Descriptor& d : ds) {
            addField(d, offset, wide);
            offset += layout_.fields.back().length;
        }
        assignFlagBits(ds);
        if (terminator && *terminator == end)
            checkHeaderTail(end + 1);
    }

    // What may follow the terminator inside the declared header, as real writers leave it:
    // Visual FoxPro's 263-byte backlink to its database container (a path, or zeros), dBASE 7's
    // field properties (defaults, ranges, constraints), and padding of zeros. Anything else means
    // the header length is wrong, and every value read with it would be shifted.
    void checkHeaderTail(int end) const {
        const int tail = layout_.headerLength - end;
        constexpr int kBacklink = 263;
        int from = end;
        if (format_->family == Family::DBase7)
            return; // the first record's deletion flag tells a wrong header length (checkFirstRecord)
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

    void addField(const Descriptor& d, int offset, bool charDecimalsAreWidth) {
        DbfField f;
        const int number = int(layout_.fields.size()) + 1;
        // Named for messages until the code page is known (nameFields).
        f.name = std::string(d.name);
        if (f.name.empty())
            corrupt(platform::fill("field %1 has no name", {std::to_string(number)}));
        if (d.type < 0x21 || d.type > 0x7E)
            corrupt(platform::fill("field %1 has an invalid type byte %2", {f.name, hexByte(d.type)}));
        f.type = char(d.type);
        f.length = d.length;
        f.decimals = d.decimals;
        if (f.type == 'C' && format_->family != Family::DBase7) {
            if (charDecimalsAreWidth)
                f.length |= f.decimals << 8;
            f.decimals = 0;
        }
        f.offset = offset;
        const FieldReading reading = readingOf(f, d.flags);
        layout_.readings.push_back(reading);
        layout_.memoText.push_back(isMemoReading(reading) && holdsText(f, d.flags));
        layout_.hasMemo = layout_.hasMemo || isMemoReading(reading);
        if (f.type == '0')
            layout_.nullFlagsField = int(layout_.fields.size());
        layout_.fields.push_back(std::move(f));
    }

    // Visual FoxPro gives each field bits of _NullFlags in the order of the fields: a V or Q field
    // one for its length, then a field that may be NULL one for that.
    void assignFlagBits(const std::vector<Descriptor>& ds) {
        layout_.varLengthBit.assign(ds.size(), -1);
        layout_.nullBit.assign(ds.size(), -1);
        if (layout_.nullFlagsField < 0)
            return;
        int bit = 0;
        for (std::size_t i = 0; i < ds.size(); ++i) {
            if (int(i) == layout_.nullFlagsField)
                continue;
            if (layout_.readings[i] == FieldReading::VarText || layout_.readings[i] == FieldReading::VarBytes)
                layout_.varLengthBit[i] = bit++;
            if (ds[i].flags & kNullableField)
                layout_.nullBit[i] = bit++;
        }
        const int flagBytes = layout_.fields[std::size_t(layout_.nullFlagsField)].length;
        if (bit > 8 * flagBytes)
            corrupt(platform::fill(
                "its _NullFlags field of %1 bytes is too short for the %2 flags its fields need",
                {std::to_string(flagBytes), std::to_string(bit)}));
    }

    // Memo text is decoded in the code page; pictures, OLE objects and binary memos are not.
    static bool holdsText(const DbfField& f, std::uint8_t flags) {
        return f.type == 'M' && !(flags & kBinaryField);
    }

    // DbfTable decodes the binary types with fixed-width loads that do not look at the length, so
    // a shorter field would be read past its end.
    void requireLength(const DbfField& f, int expected) const {
        if (f.length != expected)
            corrupt(platform::fill(
                "field %1 of type %2 has length %3, expected %4",
                {f.name, std::string_view(&f.type, 1), std::to_string(f.length), std::to_string(expected)}));
    }

    FieldReading readingOf(const DbfField& f, std::uint8_t flags) const {
        const bool dbase7 = format_->family == Family::DBase7;
        const bool visualFoxPro = format_->family == Family::VisualFoxPro;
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
            return dbase7 ? FieldReading::DoubleSorted : FieldReading::Double;
        case 'Y':
            requireLength(f, 8);
            return FieldReading::Currency;
        case 'T':
            requireLength(f, 8);
            return FieldReading::DateTime;
        case '@':
            requireLength(f, 8);
            return dbase7 ? FieldReading::TimestampDays : FieldReading::DateTime;
        case 'B':
            if (visualFoxPro) {
                requireLength(f, 8);
                return FieldReading::Double;
            }
            return memoReading(f);
        case 'M':
        case 'G':
        case 'P':
            return memoReading(f);
        case 'W':
            return visualFoxPro ? memoReading(f) : FieldReading::Bytes;
        case 'V':
            return visualFoxPro ? (flags & kBinaryField ? FieldReading::VarBytes : FieldReading::VarText)
                                : FieldReading::Bytes;
        case 'Q':
            return visualFoxPro ? FieldReading::VarBytes : FieldReading::Bytes;
        case 'C':
            return FieldReading::Text;
        default:
            return FieldReading::Bytes;
        }
    }

    static FieldReading memoReading(const DbfField& f) {
        return f.length == 4 ? FieldReading::BlockNumber : FieldReading::BlockDigits;
    }

    // Fields lie end to end, so the last one tells how much of a record is used. For fields of 20
    // and 8 bytes that is 21 + 8 = 29: a record length of 30 fails the first test, and 25 fails on
    // the second field.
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
        // Whole records count; the division relies on checkRecordLayout having refused a length of
        // 0. A 420-byte file with a 129-byte header and 29-byte records holds 291 / 29 = 10, and
        // the byte left over is accepted, as are more records than declared.
        const std::uint64_t held =
            (size_ - std::size_t(layout_.headerLength)) / std::uint64_t(layout_.recordLength);
        if (layout_.recordCount > held)
            corrupt(platform::fill("header declares %1 records of %2 bytes but the file holds only %3",
                                   {std::to_string(layout_.recordCount), std::to_string(layout_.recordLength),
                                    std::to_string(held)}));
    }

    static bool isFlag(std::uint8_t b) { return b == ' ' || b == '*'; }

    // Whether the records, from `shift` bytes after where the header says they start, end where
    // the file does (or one end-of-file mark before).
    bool recordsEndTheFileFrom(int shift) const {
        const std::uint64_t end = std::uint64_t(layout_.headerLength) + std::uint64_t(shift) +
                                  std::uint64_t(layout_.recordCount) * std::uint64_t(layout_.recordLength);
        return end <= size_ && size_ - end <= 1;
    }

    // Whether the records line up a few bytes after where the header says they start: every
    // record's first byte there is a deletion flag.
    bool recordsStartLater() const {
        constexpr int kFurthest = 16;
        const std::uint32_t checked = std::min<std::uint32_t>(layout_.recordCount, 64);
        for (int shift = 1; shift <= kFurthest; ++shift) {
            const std::size_t start = std::size_t(layout_.headerLength) + std::size_t(shift);
            bool lined = true;
            for (std::uint32_t r = 0; r < checked && lined; ++r) {
                const std::size_t at = start + std::size_t(r) * std::size_t(layout_.recordLength);
                lined = at < size_ && isFlag(bytes_[at]);
            }
            if (lined)
                return true;
        }
        return false;
    }

    // Every writer begins a record with a blank or the '*' of a deleted one. Anything else where
    // the header says the records start means that it says wrong when the records begin a little
    // later (and do not fill the file from where it says), else that the writer put another byte
    // into the flag.
    void checkFirstRecord() const {
        if (layout_.recordCount == 0)
            return;
        const std::uint8_t flag = bytes_[layout_.headerLength];
        if (isFlag(flag))
            return;
        if (!recordsEndTheFileFrom(0) && recordsStartLater())
            corrupt(
                platform::fill("the first record begins with byte %1, which is no deletion flag: the header "
                               "length %2 is wrong",
                               {hexByte(flag), std::to_string(layout_.headerLength)}));
        corrupt(platform::fill("the first record's deletion flag is byte %1, neither the blank of a record "
                               "nor the '*' of a deleted one",
                               {hexByte(flag)}));
    }

    // The sample of character fields the code page guess reads: the first records' that are not
    // deleted, and their text memos when the memo file is given, up to a bound.
    std::vector<std::string_view> guessSample() const {
        std::vector<std::string_view> sample;
        std::size_t bytes = 0;
        const std::uint32_t records = std::min(layout_.recordCount, kGuessRecords);
        for (std::uint32_t r = 0; r < records && bytes < kGuessBytes; ++r) {
            const char* record = reinterpret_cast<const char*>(bytes_) + layout_.headerLength +
                                 std::size_t(r) * std::size_t(layout_.recordLength);
            if (isDeletedRecord(record))
                continue;
            for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
                const DbfField& f = layout_.fields[i];
                const std::string_view text =
                    f.type == 'C' ? trimField(record + f.offset, std::size_t(f.length))
                    : memo_ && layout_.memoText[i]
                        ? memoText(layout_.readings[i],
                                   std::string_view(record + f.offset, std::size_t(f.length)))
                        : std::string_view();
                sample.push_back(text);
                bytes += text.size();
            }
        }
        return sample;
    }

    // A memo the guess reads; none where the field or the memo file is damaged, which fails only
    // the reads of that memo later.
    std::string_view memoText(FieldReading reading, std::string_view field) const {
        const auto block =
            memoBlockNumber(reading, reading == FieldReading::BlockDigits ? trimNumberField(field) : field);
        if (!block || *block == 0)
            return {};
        try {
            return memo_->memo(*block).value_or(std::string_view());
        } catch (const DbError&) {
            return {};
        }
    }

    // dBASE 7 names its language driver in the header too, in printable ASCII; empty elsewhere.
    std::string_view dBase7DriverName() const {
        if (format_->family != Family::DBase7)
            return {};
        std::string_view name(reinterpret_cast<const char*>(bytes_) + 32, 32);
        name = name.substr(0, name.find('\0'));
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        const bool printable =
            std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
        return printable ? name : std::string_view();
    }

    CodePage chooseCodePage(std::optional<CodePage> declared) {
        CodePage cp = CodePage::Cp1251;
        std::string source;
        if (declared) {
            cp = *declared;
        } else if (layout_.languageDriver == 0 && !dBase7DriverName().empty()) {
            const auto named = codePageFromDriverName(dBase7DriverName());
            if (!named)
                unsupported(
                    platform::fill("its language driver \"%1\" names no code page known here: name it "
                                   "in a .cpg file beside the table or in the alias's codepage setting",
                                   {std::string(dBase7DriverName())}));
            cp = *named;
            source = platform::fill(" (language driver %1)", {std::string(dBase7DriverName())});
        } else if (layout_.languageDriver == 0) {
            cp = guessCodePage(guessSample());
            layout_.codePageGuessed = true;
        } else if (const auto named = codePageFromLanguageDriver(layout_.languageDriver)) {
            cp = *named;
            source = platform::fill(" (language-driver byte %1)", {hexByte(layout_.languageDriver)});
        } else {
            unsupported(platform::fill("its language-driver byte %1 names no code page dBASE, FoxPro or "
                                       "Visual FoxPro define: name it in a .cpg file beside the table or in "
                                       "the alias's codepage setting",
                                       {hexByte(layout_.languageDriver)}));
        }
        if (!canDecode(cp))
            unsupported(platform::fill("its text is in the code page %1%2, which this system cannot decode",
                                       {std::string(codePageName(cp)), source}));
        return cp;
    }

    // The fields' names in the table's code page, upper case. A name that an earlier field has
    // already is given the first free suffix _2, _3, ...: GPS exports repeat names.
    void nameFields() {
        std::set<std::string> taken;
        for (DbfField& f : layout_.fields)
            f.name = upperText(decode(f.name, layout_.codePage));
        for (const DbfField& f : layout_.fields)
            taken.insert(f.name);
        std::set<std::string> seen;
        for (DbfField& f : layout_.fields) {
            if (seen.insert(f.name).second)
                continue;
            for (int n = 2;; ++n) {
                std::string renamed = f.name + '_' + std::to_string(n);
                if (!taken.contains(renamed)) {
                    f.name = renamed;
                    taken.insert(renamed);
                    seen.insert(renamed);
                    break;
                }
            }
        }
    }

    const char* chars(std::size_t at) const { return reinterpret_cast<const char*>(bytes_ + at); }

    const unsigned char* bytes_;
    std::size_t size_;
    const std::string& path_;
    const MemoFile* memo_;
    const Format* format_ = nullptr;
    DbfLayout layout_;
};

} // namespace

bool isMemoReading(FieldReading r) {
    return r == FieldReading::BlockDigits || r == FieldReading::BlockNumber;
}

std::optional<std::uint32_t> memoBlockNumber(FieldReading r, std::string_view bytes) {
    if (r == FieldReading::BlockNumber)
        return bytes.size() == 4 ? std::optional(le32(bytes.data())) : std::nullopt;
    std::uint64_t block = 0;
    for (const char c : bytes) {
        if (c < '0' || c > '9' || block > 0xFFFFFFFFull)
            return std::nullopt;
        block = block * 10 + std::uint64_t(c - '0');
    }
    if (block > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(block);
}

DbfLayout readDbfLayout(std::string_view file, const std::string& path, std::optional<CodePage> declared,
                        const MemoFile* memo) {
    return LayoutReader(file, path, memo).read(declared);
}

} // namespace db
