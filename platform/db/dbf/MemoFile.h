#pragma once

#include "db/files/FileMapping.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace db {

// The memo file beside a table (.DBT of dBASE, .FPT of FoxPro), whose blocks hold the values of
// its memo fields (M, G, P, B, W), mapped read-only. Three block formats:
// - dBASE III: a memo runs from its block to the first 0x1A, in blocks of 512 bytes;
// - dBASE IV, 5 and 7: a block begins FF FF 08 00 and the memo's length with these 8 bytes
//   (little-endian), in blocks of the size at bytes 20-21 of the file (512 when 0);
// - FoxPro and Visual FoxPro: a block begins with the memo's type and length (big-endian), in
//   blocks of the size at bytes 6-7 of the file.
class MemoFile {
public:
    enum class Format { DBase3, DBase4, FoxPro };

    // The memo file of the table at tablePath: the .fpt or .dbt beside it, in any case of the
    // suffix; empty when there is none. dBASE III's format for a table of version byte 0x83.
    // Throws DbError naming the file when it cannot be read.
    static std::unique_ptr<MemoFile> openBeside(const std::string& tablePath, std::uint8_t tableVersion);
    // Where openBeside looks first: the name messages give for a memo file that is missing.
    static std::string expectedBeside(const std::string& tablePath, std::uint8_t tableVersion);
    // The same over bytes in memory (tests, fuzzing), in the format a table of that version byte
    // writes; `name` stands for the path in messages.
    static std::unique_ptr<MemoFile> fromBytes(std::string bytes, std::string name,
                                               std::uint8_t tableVersion);
    ~MemoFile();

    const std::string& path() const { return path_; }
    // The memo of a block number; empty for block 0, which means no memo. A view into the
    // mapping. Throws DbError naming the file and the block when the file holds no memo there.
    std::optional<std::string_view> memo(std::uint32_t block) const;
    // The file was cut short under a read (see FileMapping::cutShort).
    bool cutShort() const;

private:
    MemoFile(std::string path, std::unique_ptr<FileMapping> mapping, std::string bytes, Format format);
    [[noreturn]] void damaged(std::uint32_t block, const std::string& fault) const;

    std::string path_;
    std::unique_ptr<FileMapping> mapping_;
    std::string bytes_; // fromBytes
    std::string_view file_;
    Format format_;
    std::size_t blockSize_ = 512;
};

} // namespace db
