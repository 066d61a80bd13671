#include "AidCache.h"

#include "core/Paths.h"
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

// Raised whenever the layout of the file or the meaning of a section changes: files of another
// version are ignored and written anew.
constexpr std::uint32_t kFormatVersion = 4;
constexpr char kMagic[8] = {'K', 'V', 'A', 'I', 'D', 'S', '\n', '\0'};
constexpr std::uint32_t kByteOrder = 0x01020304;
constexpr std::uint32_t kMaxSections = 4096;
constexpr std::size_t kMaxKey = 1 << 20;

// The file: this header, the key (AidKey::bytes) padded to 8 bytes, the section entries, then the
// sections. The checksum covers all of it up to the sections, this header included (its own field
// read as zero): the key's identity fields as much as the entries.
struct FileHeader {
    char magic[8];
    std::uint32_t byteOrder;
    std::uint32_t format;
    std::uint32_t keyLength;
    std::uint32_t sectionCount;
    std::uint64_t checksum;
};
static_assert(sizeof(FileHeader) == 32);

// A section's bytes are followed (past their padding) by the checksum of each of their blocks; the
// entry's checksum is that of this table of block checksums. A search reads the few blocks it needs.
struct SectionEntry {
    std::uint32_t kind, column;
    // The offset counts from the start of the file and is a multiple of 8; the length leaves out
    // the padding and the block checksums.
    std::uint64_t offset, length, checksum;
};
static_assert(sizeof(SectionEntry) == 32);

// The unit in which sections are checked. Inside Checksum the same name is hidden by a constant of
// 128 bytes.
constexpr std::uint64_t kBlock = 4096;
// Long reads go a stretch at a time, each checked as soon as it is read, so that the checksums find
// the bytes still in the processor's cache.
constexpr std::uint64_t kStretch = 64 * kBlock;

// 13 becomes 20 with its low three bits cleared, 16; 16 becomes 23 and then 16 again.
constexpr std::uint64_t roundUp8(std::uint64_t n) {
    return (n + 7) & ~std::uint64_t(7);
}

// 4096 bytes make one block, 4097 two, and an empty section none.
constexpr std::uint64_t blocksOf(std::uint64_t length) {
    return (length + kBlock - 1) / kBlock;
}

// Where a section's block checksums lie, and how many bytes the section takes in the file.
constexpr std::uint64_t blockSumsAt(std::uint64_t offset, std::uint64_t length) {
    return offset + roundUp8(length);
}
// A section of 5001 bytes takes 5008 with padding and 16 for its two block checksums, 5024 in all.
// The result is a multiple of 8, which keeps the next section aligned.
constexpr std::uint64_t storedLength(std::uint64_t length) {
    return roundUp8(length) + blocksOf(length) * sizeof(std::uint64_t);
}

FileHeader headerFor(std::size_t keyLength, std::uint32_t sections) {
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.byteOrder = kByteOrder;
    h.format = kFormatVersion;
    h.keyLength = std::uint32_t(keyLength);
    h.sectionCount = sections;
    return h;
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. A return of
// zero counts as failure, or the loop might never end.
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= std::size_t(n);
    }
    return true;
}

// Writes none to seven zero bytes: three after 13 bytes, none after 16.
bool writePadding(int fd, std::uint64_t length) {
    static const char zeros[8] = {};
    return writeAll(fd, zeros, std::size_t(roundUp8(length) - length));
}

// The mixing step of the checksum: a multiplication and a shift, so every input bit reaches every
// output bit within a few words.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    // A multiplication carries bits upwards only, so the shift then brings the high half down into
    // the low one.
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

// The checksum of bytes given in pieces, the same as of the pieces joined: sixteen independent
// lanes over 128-byte blocks, so that the multiplications overlap and a long section costs well under
// a tenth of a millisecond a megabyte.
class Checksum {
public:
    void add(std::string_view bytes) {
        if (bytes.empty())
            return; // an empty view may have no address at all
        total_ += bytes.size();
        // An unfinished block is filled first, so that blocks start at multiples of 128 of the
        // joined bytes however they were cut. After a piece of 100 bytes, one of 60 gives 28 to
        // finish the block and leaves 32 pending.
        if (pendingSize_ > 0) {
            const std::size_t take = std::min(bytes.size(), kBlock - pendingSize_);
            std::memcpy(pending_.data() + pendingSize_, bytes.data(), take);
            pendingSize_ += take;
            bytes.remove_prefix(take);
            if (pendingSize_ < kBlock)
                return;
            block(pending_.data());
            pendingSize_ = 0;
        }
        for (; bytes.size() >= kBlock; bytes.remove_prefix(kBlock))
            block(bytes.data());
        if (!bytes.empty())
            std::memcpy(pending_.data(), bytes.data(), bytes.size());
        // Fewer than 128 bytes are left here, and the pending block was empty or has just been
        // used up, so the rest may start at its beginning.
        pendingSize_ = bytes.size();
    }

    // Changes nothing, so more bytes could still be added afterwards.
    std::uint64_t value() const {
        // The total length goes in because the last word is filled up with zeros: without it, a
        // tail and the same tail with a zero byte appended could give the same value.
        std::uint64_t h = mix(lane_[0], total_);
        for (std::size_t k = 1; k < kLanes; ++k)
            h = mix(h, lane_[k]);
        // The tail goes in a word at a time: 20 pending bytes make words of 8, 8 and 4 bytes.
        for (std::size_t at = 0; at < pendingSize_; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, pending_.data() + at, std::min<std::size_t>(pendingSize_ - at, 8));
            h = mix(h, word);
        }
        return mix(h, 0);
    }

private:
    static constexpr std::size_t kLanes = 16;
    static constexpr std::size_t kBlock = 8 * kLanes;

    void block(const char* p) {
        for (std::size_t k = 0; k < kLanes; ++k) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since the caller's bytes may lie at
            // any address.
            std::memcpy(&word, p + 8 * k, 8);
            lane_[k] = mix(lane_[k], word);
        }
    }

    static constexpr std::array<std::uint64_t, kLanes> startingLanes() {
        std::array<std::uint64_t, kLanes> lanes{};
        // The odd multiples 1, 3, 5 up to 31 of one odd constant, so no two lanes start alike.
        for (std::size_t k = 0; k < kLanes; ++k)
            lanes[k] = 0x9E3779B97F4A7C15ull * (2 * k + 1);
        return lanes;
    }

    std::array<std::uint64_t, kLanes> lane_ = startingLanes();
    std::array<char, kBlock> pending_{};
    // Below 128 between calls of add().
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

// The checksums of a section's blocks, from its bytes given in pieces of any length.
class BlockSums {
public:
    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            // Cuts at the section's block borders, not at those of the pieces: pieces of 3000 and
            // 6000 bytes give blocks of 4096 and 4096 bytes and a last one of 808.
            const std::size_t take = std::min(bytes.size(), std::size_t(kBlock - inBlock_));
            block_.add(bytes.substr(0, take));
            inBlock_ += take;
            bytes.remove_prefix(take);
            if (inBlock_ == kBlock)
                endBlock();
        }
    }
    // Every block's checksum, the last one's however short.
    const std::vector<std::uint64_t>& finish() {
        // An empty section ends with no checksums at all. The reference returned lives no longer
        // than this object.
        if (inBlock_ > 0)
            endBlock();
        return sums_;
    }

private:
    void endBlock() {
        sums_.push_back(block_.value());
        // Each block starts afresh, so that readChecked() can check one block without those before
        // it.
        block_ = Checksum();
        inBlock_ = 0;
    }

    Checksum block_;
    std::uint64_t inBlock_ = 0;
    std::vector<std::uint64_t> sums_;
};

// The checksum of the file's header (its checksum field as zero) and of what follows it up to the
// sections.
std::uint64_t indexChecksum(FileHeader header, std::string_view index) {
    header.checksum = 0;
    Checksum sum;
    sum.add({reinterpret_cast<const char*>(&header), sizeof header});
    sum.add(index);
    return sum.value();
}

// A view into the vector: it must not outlive it or a change of its size.
std::string_view bytesOf(const std::vector<std::uint64_t>& sums) {
    return {reinterpret_cast<const char*>(sums.data()), sums.size() * sizeof(std::uint64_t)};
}

} // namespace

namespace {

// The checksum of seventeen runs of records of about a page each, spread evenly from the first
// record to the last: seventeen reads of 4 KiB, some fifty microseconds at every start. The count is
// odd, so that one run lies in the middle of the file.
std::uint64_t fingerprintOf(const DbfTable& table) {
    constexpr std::uint64_t kRuns = 17;
    constexpr std::size_t kRunBytes = 4096;
    const std::uint32_t records = table.recordCount();
    const auto length = std::size_t(std::max(1, table.recordLength()));
    if (records == 0)
        return 0;
    const auto perRun = std::uint32_t(std::clamp<std::size_t>(kRunBytes / length, 1, records));
    std::string run(std::size_t(perRun) * length, '\0');
    Checksum sum;
    for (std::uint64_t k = 0; k < kRuns; ++k) {
        table.copyRecords(std::uint32_t(std::uint64_t(records - perRun) * k / (kRuns - 1)), perRun,
                          run.data());
        sum.add(run);
    }
    return sum.value();
}

} // namespace

AidKey AidKey::of(const DbfTable& table) {
    return {{.identity = table.identity(),
             .recordCount = table.recordCount(),
             .recordLength = std::uint32_t(table.recordLength()),
             .codePage = table.codePage(),
             .fingerprint = fingerprintOf(table)},
            std::string(table.header())};
}

std::string AidKey::bytes() const {
    std::string out(reinterpret_cast<const char*>(&fields), sizeof fields);
    return out + header;
}

std::uint64_t AidCache::checksum(std::string_view bytes) {
    Checksum sum;
    sum.add(bytes);
    return sum.value();
}

std::string AidCache::folder() {
    namespace paths = platform::paths;
    // A relative XDG_CACHE_HOME is to be ignored.
    const std::string xdg = paths::environment("XDG_CACHE_HOME");
    if (paths::isAbsolute(xdg))
        return paths::join(xdg, "kvarsel");
    const std::string home = paths::environment("HOME");
    // With an empty folder, fileFor() returns an empty path as well, and the cache then neither
    // opens nor writes a file.
    if (!paths::isAbsolute(home))
        return {};
    return paths::join(home, ".cache/kvarsel");
}

std::string AidCache::fileFor(const std::string& tablePath, CodePage codePage) {
    const std::string root = folder();
    if (root.empty())
        return {};
    // One file a table path: a replaced table takes the place of its old aids.
    const std::uint64_t id = checksum(platform::paths::absolute(tablePath));
    // Sixteen hexadecimal digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
    return root + '/' + hex + '-' + std::string(codePageName(codePage)) + ".aids";
}

AidCache::AidCache(const std::string& tablePath, AidKey key) : key_(std::move(key)), keyBytes_(key_.bytes()) {
    if (const std::string path = fileFor(tablePath, key_.fields.codePage); !path.empty())
        entry_ = CacheEntry(path, tablePath);
    openFile(entry_.open());
}

AidCache::AidCache(int fd, AidKey key) : key_(std::move(key)), keyBytes_(key_.bytes()) {
    openFile(::dup(fd));
}

AidCache::~AidCache() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Takes over the descriptor; a negative one, from a failed open, leaves a cache with no sections.
void AidCache::openFile(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    sections_.clear();
    // readIndex() may have listed some sections before it met a bad entry, so they are dropped
    // here.
    if (fd_ >= 0 && !readIndex())
        sections_.clear();
}

// Goes on after short reads. pread() leaves the descriptor's position alone, so callers may read
// in any order.
bool AidCache::readAt(std::uint64_t offset, char* out, std::uint64_t length) const {
    while (length > 0) {
        const ssize_t n = ::pread(fd_, out, std::size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // an error, or the file ends early
        out += n;
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    return true;
}

bool AidCache::readIndex() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(sizeof(FileHeader)))
        return false;
    const auto fileSize = std::uint64_t(st.st_size);
    FileHeader h{};
    if (!readAt(0, reinterpret_cast<char*>(&h), sizeof h))
        return false;
    const FileHeader expected = headerFor(keyBytes_.size(), h.sectionCount);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.byteOrder != expected.byteOrder ||
        h.format != expected.format || h.keyLength != expected.keyLength || keyBytes_.size() > kMaxKey ||
        h.sectionCount > kMaxSections)
        return false;
    const std::uint64_t entriesAt = sizeof(FileHeader) + roundUp8(h.keyLength);
    const std::uint64_t dataAt = entriesAt + std::uint64_t(h.sectionCount) * sizeof(SectionEntry);
    if (dataAt > fileSize)
        return false;
    std::string index(std::size_t(dataAt - sizeof(FileHeader)), '\0');
    if (!readAt(sizeof(FileHeader), index.data(), index.size()) || indexChecksum(h, index) != h.checksum ||
        std::string_view(index).substr(0, keyBytes_.size()) != keyBytes_)
        return false;
    for (std::uint32_t i = 0; i < h.sectionCount; ++i) {
        SectionEntry e{};
        std::memcpy(&e, index.data() + (entriesAt - sizeof(FileHeader)) + i * sizeof(SectionEntry), sizeof e);
        if (e.offset % 8 != 0 || e.offset < dataAt || e.offset > fileSize || e.length > fileSize ||
            storedLength(e.length) > fileSize - e.offset)
            return false;
        sections_.try_emplace({e.kind, e.column},
                              Section{e.offset, e.length, e.checksum, {}, UINT64_MAX, {}});
    }
    return true;
}

bool AidCache::lists(AidKind kind, int column) const {
    return sections_.contains({std::uint32_t(kind), std::uint32_t(column)});
}

std::optional<std::uint64_t> AidCache::length(AidKind kind, int column) const {
    const auto it = sections_.find({std::uint32_t(kind), std::uint32_t(column)});
    if (it == sections_.end())
        return std::nullopt;
    return it->second.length;
}

// Although const, this fills in or erases entries of the mutable map, so two threads must not use
// one cache without a lock. The pointer lasts until the section is erased or another file is
// opened.
AidCache::Section* AidCache::verified(AidKind kind, int column) const {
    const auto it = sections_.find({std::uint32_t(kind), std::uint32_t(column)});
    if (it == sections_.end())
        return nullptr;
    Section& section = it->second;
    if (section.blockSums.empty() && section.length > 0) {
        // readIndex() has made sure that the blocks and their checksums fit in the file, which
        // bounds this allocation.
        std::vector<std::uint64_t> sums(std::size_t(blocksOf(section.length)));
        if (!readAt(blockSumsAt(section.offset, section.length), reinterpret_cast<char*>(sums.data()),
                    sums.size() * sizeof(std::uint64_t)) ||
            checksum(bytesOf(sums)) != section.checksum) {
            sections_.erase(it); // bad as a whole: built again, and written anew
            return nullptr;
        }
        section.blockSums = std::move(sums);
    }
    return &section;
}

bool AidCache::readInto(AidKind kind, int column, std::initializer_list<std::span<char>> pieces) const {
    const Section* section = verified(kind, column);
    std::uint64_t total = 0;
    for (const std::span<char> piece : pieces)
        total += piece.size();
    // Compared before anything is read, so a mismatch leaves the pieces untouched.
    if (!section || total != section->length)
        return false;
    // One running sum across the pieces, because a block may begin in one piece and end in the
    // next.
    BlockSums sums;
    std::uint64_t offset = section->offset;
    for (const std::span<char> piece : pieces) {
        for (std::size_t at = 0; at < piece.size(); at += kStretch) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(kStretch, piece.size() - at));
            if (!readAt(offset, piece.data() + at, n))
                return false;
            sums.add({piece.data() + at, n});
            offset += n;
        }
    }
    return sums.finish() == section->blockSums;
}

bool AidCache::readPart(AidKind kind, int column, std::uint64_t at, std::span<char> out) const {
    Section* section = verified(kind, column);
    // The start is tested first; otherwise the subtraction could wrap around and let a range past
    // the end through.
    if (!section || at > section->length || out.size() > section->length - at)
        return false;
    // An empty range has no last byte: at zero, the subtraction below would wrap around.
    if (out.empty())
        return true;
    // For 200 bytes at 4000 the blocks are 0 and 1, as the last byte is 4199, so bytes 0 to 8192
    // are read, or up to the section's end if that comes first.
    const std::uint64_t first = at / kBlock, last = (at + out.size() - 1) / kBlock;
    const std::uint64_t from = first * kBlock, to = std::min(section->length, (last + 1) * kBlock);
    if (first == last) {
        if (section->heldBlock != first) {
            section->held.resize(std::size_t(to - from));
            // Marked as empty before the read, so that a failed one does not leave bad bytes that
            // a later call takes for a checked block.
            section->heldBlock = UINT64_MAX;
            if (!readChecked(*section, from, to, section->held.data()))
                return false;
            section->heldBlock = first;
        }
        std::memcpy(out.data(), section->held.data() + (at - from), out.size());
        return true;
    }
    // Whole blocks are read where they are wanted; a part of a block, through a copy of the blocks.
    if (from == at && to == at + out.size())
        return readChecked(*section, from, to, out.data());
    std::string copy(std::size_t(to - from), '\0');
    if (!readChecked(*section, from, to, copy.data()))
        return false;
    std::memcpy(out.data(), copy.data() + (at - from), out.size());
    return true;
}

// Reads the section's whole blocks [from, to) into out and checks each.
bool AidCache::readChecked(const Section& section, std::uint64_t from, std::uint64_t to, char* out) const {
    // from is a block border and a stretch is 64 whole blocks, so each stretch begins on a border
    // too and the division below finds the matching checksum.
    for (std::uint64_t done = from; done < to; done += kStretch) {
        const std::uint64_t n = std::min(kStretch, to - done);
        char* stretch = out + (done - from);
        if (!readAt(section.offset + done, stretch, n))
            return false;
        for (std::uint64_t begin = 0; begin < n; begin += kBlock)
            if (checksum({stretch + begin, std::size_t(std::min(kBlock, n - begin))}) !=
                section.blockSums[std::size_t((done + begin) / kBlock)])
                return false;
    }
    return true;
}

std::optional<LargeVector<char>> AidCache::read(AidKind kind, int column) const {
    const auto size = length(kind, column);
    if (!size)
        return std::nullopt;
    LargeVector<char> bytes(static_cast<std::size_t>(*size));
    if (!readInto(kind, column, {std::span<char>(bytes)}))
        return std::nullopt;
    return bytes;
}

std::optional<std::uint32_t> AidCache::recordsIn(AidKind kind, int column) const {
    const auto size = length(kind, column);
    if (!size || *size % sizeof(std::uint32_t) != 0 ||
        *size / sizeof(std::uint32_t) > key_.fields.recordCount)
        return std::nullopt;
    return std::uint32_t(*size / sizeof(std::uint32_t));
}

std::optional<RecordList> AidCache::readRecords(AidKind kind, int column, std::uint32_t from,
                                                std::uint32_t count) const {
    const auto total = recordsIn(kind, column);
    if (!total || from > *total)
        return std::nullopt;
    RecordList records(std::min(count, *total - from));
    if (!readPart(kind, column, std::uint64_t(from) * sizeof(std::uint32_t),
                  {reinterpret_cast<char*>(records.data()), records.size() * sizeof(std::uint32_t)}))
        return std::nullopt;
    if (std::any_of(records.begin(), records.end(),
                    [&](std::uint32_t r) { return r >= key_.fields.recordCount; }))
        return std::nullopt;
    return records;
}

void AidCache::add(AidKind kind, int column, std::string head, std::string_view body) {
    // A second add of the same kind and column replaces the first. Reads do not see it until a
    // flush has succeeded; until then they use the file's section, if there is one.
    added_[{std::uint32_t(kind), std::uint32_t(column)}] = Added{std::move(head), body};
}

void AidCache::addRecords(AidKind kind, int column, std::span<const std::uint32_t> records) {
    add(kind, column, {},
        {reinterpret_cast<const char*>(records.data()), records.size() * sizeof(std::uint32_t)});
}

void AidCache::flush() {
    if (added_.empty())
        return;
    if (entry_.replace([this](int fd) { return write(fd); }))
        openFile(entry_.open());
    added_.clear();
}

bool AidCache::write(int fd) const {
    // Every section of the file read, unless this process built it again, and every one added.
    struct Planned {
        SectionKey key;
        const Added* added; // else copied from the file read
        Section section;
    };
    std::vector<Planned> planned;
    for (const auto& [key, bytes] : added_) {
        BlockSums sums;
        sums.add(bytes.head);
        sums.add(bytes.body);
        const std::vector<std::uint64_t>& blockSums = sums.finish();
        planned.push_back({key,
                           &bytes,
                           {0,
                            bytes.head.size() + bytes.body.size(),
                            checksum(bytesOf(blockSums)),
                            blockSums,
                            UINT64_MAX,
                            {}}});
    }
    for (const auto& [key, section] : sections_)
        if (!added_.count(key))
            planned.push_back({key, nullptr, section});

    FileHeader h = headerFor(keyBytes_.size(), std::uint32_t(planned.size()));
    std::string index = keyBytes_;
    index.resize(std::size_t(roundUp8(index.size())), '\0');
    std::uint64_t offset = sizeof(FileHeader) + index.size() + planned.size() * sizeof(SectionEntry);
    for (const Planned& p : planned) {
        const SectionEntry e{p.key.first, p.key.second, offset, p.section.length, p.section.checksum};
        index.append(reinterpret_cast<const char*>(&e), sizeof e);
        offset += storedLength(p.section.length);
    }
    h.checksum = indexChecksum(h, index);
    if (!writeAll(fd, reinterpret_cast<const char*>(&h), sizeof h) ||
        !writeAll(fd, index.data(), index.size()))
        return false;
    std::string buffer;
    for (const Planned& p : planned) {
        if (p.added) {
            const std::string_view sums = bytesOf(p.section.blockSums);
            if (!writeAll(fd, p.added->head.data(), p.added->head.size()) ||
                !writeAll(fd, p.added->body.data(), p.added->body.size()) ||
                !writePadding(fd, p.section.length) || !writeAll(fd, sums.data(), sums.size()))
                return false;
        } else {
            // Bytes, padding and block checksums as they are: their checksum is in the entry.
            const std::uint64_t length = storedLength(p.section.length);
            constexpr std::uint64_t kChunk = 1 << 20;
            for (std::uint64_t done = 0; done < length; done += kChunk) {
                buffer.resize(std::size_t(std::min(kChunk, length - done)));
                if (!readAt(p.section.offset + done, buffer.data(), buffer.size()) ||
                    !writeAll(fd, buffer.data(), buffer.size()))
                    return false;
            }
        }
    }
    return true;
}

} // namespace db
