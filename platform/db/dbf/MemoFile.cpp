#include "MemoFile.h"

#include "ByteOrder.h"
#include "core/DbError.h"
#include "core/Paths.h"
#include "core/TextFill.h"

#include <cstring>
#include <sys/stat.h>

namespace db {
namespace {

using bytes::be32;
using bytes::le32;

constexpr std::uint32_t kDBase4Signature = 0x0008FFFF; // FF FF 08 00, little-endian
constexpr std::size_t kHeaderBlock = 512;
constexpr char kDBase3End = 0x1A;

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct Candidate {
    const char* suffix;
    bool foxPro;
};
constexpr Candidate kCandidates[] = {{".fpt", true},  {".FPT", true},  {".Fpt", true},
                                     {".dbt", false}, {".DBT", false}, {".Dbt", false}};

std::string base(const std::string& tablePath) {
    return platform::paths::join(platform::paths::folderOf(tablePath),
                                 platform::paths::completeBaseName(tablePath));
}

// FoxPro tables mark themselves: version 0x30 to 0x32 (Visual FoxPro) and 0xF5 (FoxPro 2).
bool isFoxProVersion(std::uint8_t version) {
    return (version >= 0x30 && version <= 0x32) || version == 0xF5;
}

MemoFile::Format formatOf(bool foxPro, std::uint8_t tableVersion) {
    return foxPro                 ? MemoFile::Format::FoxPro
           : tableVersion == 0x83 ? MemoFile::Format::DBase3
                                  : MemoFile::Format::DBase4;
}

} // namespace

std::string MemoFile::expectedBeside(const std::string& tablePath, std::uint8_t tableVersion) {
    return base(tablePath) + (isFoxProVersion(tableVersion) ? ".fpt" : ".dbt");
}

std::unique_ptr<MemoFile> MemoFile::openBeside(const std::string& tablePath, std::uint8_t tableVersion) {
    const std::string stem = base(tablePath);
    for (const Candidate& c : kCandidates) {
        const std::string path = stem + c.suffix;
        if (!isFile(path))
            continue;
        auto mapping = FileMapping::open(path);
        return std::unique_ptr<MemoFile>(
            new MemoFile(path, std::move(mapping), {}, formatOf(c.foxPro, tableVersion)));
    }
    return nullptr;
}

std::unique_ptr<MemoFile> MemoFile::fromBytes(std::string bytes, std::string name,
                                              std::uint8_t tableVersion) {
    return std::unique_ptr<MemoFile>(new MemoFile(std::move(name), nullptr, std::move(bytes),
                                                  formatOf(isFoxProVersion(tableVersion), tableVersion)));
}

MemoFile::MemoFile(std::string path, std::unique_ptr<FileMapping> mapping, std::string bytes, Format format)
    : path_(std::move(path)), mapping_(std::move(mapping)), bytes_(std::move(bytes)), format_(format) {
    file_ = mapping_ ? mapping_->bytes() : std::string_view(bytes_);
    if (file_.size() < kHeaderBlock && format_ != Format::DBase3)
        return; // every block read names the fault
    if (format_ == Format::FoxPro) {
        blockSize_ = bytes::be16(file_.data() + 6);
    } else if (format_ == Format::DBase4) {
        const std::size_t declared = bytes::le16(file_.data() + 20);
        blockSize_ = declared == 0 ? kHeaderBlock : declared;
    }
}

MemoFile::~MemoFile() = default;

bool MemoFile::cutShort() const {
    return mapping_ && mapping_->cutShort();
}

void MemoFile::damaged(std::uint32_t block, const std::string& fault) const {
    throw DbError(
        platform::fill("Memo file %1 is damaged: block %2 %3", {path_, std::to_string(block), fault}));
}

std::optional<std::string_view> MemoFile::memo(std::uint32_t block) const {
    if (block == 0)
        return std::nullopt;
    if (file_.size() < kHeaderBlock)
        throw DbError(platform::fill("Memo file %1 is damaged: it is %2 bytes long, too short for its header",
                                     {path_, std::to_string(file_.size())}));
    if (blockSize_ == 0)
        throw DbError(platform::fill("Memo file %1 is damaged: its header gives the block size 0", {path_}));
    const std::uint64_t at = std::uint64_t(block) * blockSize_;
    if (at >= file_.size())
        damaged(block, platform::fill("lies beyond the end of the file, which is %1 bytes long",
                                      {std::to_string(file_.size())}));
    const std::string_view rest = file_.substr(std::size_t(at));
    switch (format_) {
    case Format::DBase3: {
        const std::size_t end = rest.find(kDBase3End);
        return end == std::string_view::npos ? rest : rest.substr(0, end);
    }
    case Format::DBase4: {
        if (rest.size() < 8 || le32(rest.data()) != kDBase4Signature)
            damaged(block, "does not begin a dBASE memo (FF FF 08 00)");
        const std::uint32_t length = le32(rest.data() + 4);
        if (length < 8 || length > rest.size())
            damaged(block, platform::fill("declares a memo of %1 bytes, which the file does not hold",
                                          {std::to_string(length)}));
        return rest.substr(8, length - 8);
    }
    case Format::FoxPro:
        break;
    }
    if (rest.size() < 8)
        damaged(block, "is cut off by the end of the file");
    const std::uint32_t length = be32(rest.data() + 4);
    if (length > rest.size() - 8)
        damaged(block, platform::fill("declares a memo of %1 bytes, which the file does not hold",
                                      {std::to_string(length)}));
    return rest.substr(8, length);
}

} // namespace db
