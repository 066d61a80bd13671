#pragma once

#include "FileIdentity.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace db {

// A whole file mapped read-only. The mapping keeps the version of the file that was opened even
// when another one is renamed over it; a file changed in place (rewritten, cut short, grown) shows
// through it, which changedInPlace() and cutShort() tell.
class FileMapping {
public:
    // Throws DbError for a missing file, a directory or a file that cannot be read.
    static std::unique_ptr<FileMapping> open(const std::string& path);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    // Copies bytes() [offset, offset + length) by read() instead of through the mapping: a pass
    // over much of the file then costs no page fault a page and leaves none of it in the process's
    // memory. What the file no longer holds (cut short) reads as zeros and sets cutShort(), as a
    // read through the mapping would. The range must lie within bytes().
    void copy(std::size_t offset, std::size_t length, char* out) const;
    const FileIdentity& identity() const { return identity_; }

    // A read of the bytes ran past the end of the file, which was cut short after it was mapped:
    // what was read since it happened is zeros, not the file (see MappedFaults).
    bool cutShort() const;
    // The file opened is no longer as it was: written to, of another size, modification time or
    // change time, other header bytes, or cut short under a read.
    bool changedInPlace() const;
    // The part of changedInPlace() cheap enough to ask before each value read: written to or cut
    // short under a read. Where the kernel reports the file's writes (a file written so shortly
    // before it was opened that its modification time may not move again) it costs no system call
    // while nothing happened; elsewhere it looks at the file's times again at most every 100 us.
    bool writtenSinceOpen() const;

private:
    static constexpr std::size_t kHeaderBytes = 32;
    FileMapping(int fd, void* data, std::size_t size, FileIdentity identity, std::uint64_t links,
                bool watchWrites);
    bool reportedWrites() const; // the kernel reported writes since the open (watched files only)
    bool lookChanged() const;
    int fd_;
    void* data_;
    std::size_t size_;
    FileIdentity identity_;
    std::uint64_t links_; // hard links to the file when opened
    int watchSlot_;
    int changesWatch_; // see FileChanges; -1 where the modification time tells every write
    std::uint64_t writesAtOpen_;
    mutable std::atomic<bool> cutShortUnderCopy_{false};
    mutable std::atomic<std::int64_t> lastLookNs_{0}; // steady clock at the last changedInPlace()
    mutable std::atomic<bool> changeSeen_{false};
    std::array<char, kHeaderBytes> header_{}; // the first bytes as opened
};

} // namespace db
