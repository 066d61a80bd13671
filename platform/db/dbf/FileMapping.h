#pragma once

#include "DbfTable.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>

namespace db {

// A whole file mapped read-only. The descriptor is closed at once; the mapping keeps the version
// of the file that was opened even when another one is renamed over it.
class FileMapping {
public:
    // Throws DbError for a missing file, a directory or a file that cannot be read.
    static std::unique_ptr<FileMapping> open(const QString& path);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    const FileIdentity& identity() const { return identity_; }

private:
    FileMapping(void* data, std::size_t size, FileIdentity identity)
        : data_(data), size_(size), identity_(identity) {}
    void* data_;
    std::size_t size_;
    FileIdentity identity_;
};

} // namespace db
