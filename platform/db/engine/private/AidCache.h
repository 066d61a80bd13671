#pragma once

#include "CacheEntry.h"
#include "LargeMemory.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/DbfTable.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace db {

// What a cache of search aids belongs to: one version of one table file, read in one code page.
// An entry is served only when its key equals, byte for byte and as a whole, what the file on disk
// is now: a field added to Fields is written and compared with the rest, with no other edit.
struct AidKey {
    struct Fields {
        FileIdentity identity;
        std::uint32_t recordCount = 0;
        std::uint32_t recordLength = 0;
        CodePage codePage = CodePage::Cp1251;
        // Fill the struct to a multiple of 8 bytes after the two bytes of the code page: it has no
        // padding.
        std::uint16_t zero16 = 0;
        std::uint32_t zero32 = 0;
        // A checksum of a few pages of records spread over the file, the first and the last among
        // them: bytes rewritten under an unchanged identity make another key.
        std::uint64_t fingerprint = 0;
    };
    static_assert(std::has_unique_object_representations_v<Fields>,
                  "the key is compared as bytes: padding would make equal keys differ");

    Fields fields;
    std::string header; // the table's header bytes, field descriptors included

    // The key of the table's file as it was opened, its fingerprint read now. Throws DbError when
    // the records cannot be read.
    static AidKey of(const DbfTable& table);
    // The key as the cache file holds it: the fields' bytes, then the header's.
    std::string bytes() const;
};

// The kinds of search aid a cache holds, one of each kind per column at most.
enum class AidKind : std::uint32_t {
    NumberValues = 1, // a NumberColumn's values (NumberColumn::toBytes)
    NumberIndex = 2,  // its records with a value, in the order of the values
    Order = 3,        // every record not deleted, in ORDER BY's ascending order
    Sample = 4,       // the planner's figures of a numeric column (NumberSample)
};

// The engine's own cache of the search aids it builds over a table, kept between processes
// in a file of the user's cache folder (never in the directory's folder). The file names the table's
// identity and header; one that is missing, stale, cut short, of another format or corrupt is
// ignored as a whole, and a section whose checksum fails is ignored on its own, so a bad cache only
// costs the time to build the aids again. Every block of 4 KiB of a section has a checksum of its
// own, so that a search that reads a few blocks checks what it reads and no more. Sections are read
// with pread() into memory of huge pages (LargeMemory): a file changed under the reader gives a
// short read, never a fault.
//
// The file is written anew (a temporary file renamed over it) at a flush after aids were added; a cache
// folder that cannot be written only means the aids are built again by the next process. The folder
// and the file are used only when they are the user's own (CacheFolder), and are kept bounded
// (CacheCleanup).
class AidCache {
public:
    // The cache of the table file at tablePath in the user's cache folder: $XDG_CACHE_HOME/kvarsel,
    // else ~/.cache/kvarsel. Reads its table of sections now.
    AidCache(const std::string& tablePath, AidKey key);
    // The same over an open file (a test, the fuzzer); nothing is ever written to it.
    AidCache(int fd, AidKey key);
    ~AidCache();
    AidCache(const AidCache&) = delete;
    AidCache& operator=(const AidCache&) = delete;

    // The cache folder, or an empty string when there is no home to put it in.
    static std::string folder();
    // The file that holds the aids of that table read in that code page.
    static std::string fileFor(const std::string& tablePath, CodePage codePage);

    // Whether the file lists such a section (its bytes are not read, so they may yet fail).
    bool lists(AidKind kind, int column) const;
    // A section's length in bytes, when the file lists it.
    std::optional<std::uint64_t> length(AidKind kind, int column) const;
    // Reads a section into pieces of the caller's memory, one after the other, so that its parts
    // land where they are kept: false when the pieces are not as long as the section, the file does
    // not hold it whole or a checksum fails (the pieces then hold anything).
    bool readInto(AidKind kind, int column, std::initializer_list<std::span<char>> pieces) const;
    // Bytes [at, at + out.size()) of a section, read with the blocks around them alone: false when the
    // section does not hold them or a block's checksum fails (out then holds anything).
    bool readPart(AidKind kind, int column, std::uint64_t at, std::span<char> out) const;
    // A section's bytes when the file holds it whole and its checksum holds.
    std::optional<LargeVector<char>> read(AidKind kind, int column) const;
    // How many 32-bit record numbers a section holds, when it can be a section of them.
    std::optional<std::uint32_t> recordsIn(AidKind kind, int column) const;
    // Numbers [from, from + count) of a section of 32-bit record numbers (all of them by default;
    // fewer at its end), each below the key's record count: nothing when a read or a check fails.
    std::optional<RecordList> readRecords(AidKind kind, int column, std::uint32_t from = 0,
                                          std::uint32_t count = UINT32_MAX) const;

    // Adds a section, written by the next flush() with every section the file holds: head, then
    // body. The body is not copied: the caller keeps those bytes, unchanged, until flush().
    void add(AidKind kind, int column, std::string head, std::string_view body = {});
    void addRecords(AidKind kind, int column, std::span<const std::uint32_t> records);
    // Writes the file anew when sections were added since the last flush. Failures are quiet.
    void flush();

    // A checksum of bytes, the same in every process.
    static std::uint64_t checksum(std::string_view bytes);

private:
    struct Section {
        std::uint64_t offset = 0, length = 0;
        std::uint64_t checksum = 0;           // of blockSums
        std::vector<std::uint64_t> blockSums; // of each block of its bytes, once read and checked
        // The block a part was last read from, checked: a search reads within one block again and
        // again as it narrows down.
        std::uint64_t heldBlock = UINT64_MAX;
        std::string held;
    };
    using SectionKey = std::pair<std::uint32_t, std::uint32_t>; // kind, column
    struct Added {
        std::string head;
        std::string_view body; // the caller's
    };

    void openFile(int fd);
    bool readIndex();
    bool readAt(std::uint64_t offset, char* out, std::uint64_t length) const;
    bool readChecked(const Section& section, std::uint64_t from, std::uint64_t to, char* out) const;
    // The section with its block checksums read and checked; nullptr when it is not listed, or
    // its block checksums fail (it is then forgotten).
    Section* verified(AidKind kind, int column) const;
    bool write(int fd) const;

    CacheEntry entry_; // empty: read-only
    AidKey key_;
    std::string keyBytes_; // key_.bytes()
    int fd_ = -1;
    mutable std::map<SectionKey, Section> sections_; // those of the file read
    std::map<SectionKey, Added> added_;              // built by this process, not yet in that file
};

} // namespace db
