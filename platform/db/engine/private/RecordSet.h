#pragma once

#include "LargeMemory.h"

#include <cstddef>
#include <cstdint>

namespace db {

// A set of a table's records, one bit a record: 125 KB for a million, where a hash set would
// take tens of megabytes and a cache miss a lookup.
class RecordSet {
public:
    explicit RecordSet(std::size_t records) : words_((records + 63) / 64) {}

    void add(std::uint32_t record) { words_[record / 64] |= std::uint64_t(1) << (record % 64); }
    bool holds(std::uint32_t record) const { return (words_[record / 64] >> (record % 64) & 1) != 0; }

private:
    LargeVector<std::uint64_t> words_;
};

} // namespace db
