// libFuzzer target for the aid cache's reader: any bytes, read as the cache file of a fixed table,
// give either sections that pass every check or nothing, and a number column or an index taken
// from them either passes its own checks or is refused; nothing else may happen. The first byte
// chooses what reads the rest: the whole file, or a number column's parser directly (past the
// checksum that a mutated file seldom passes). Searches read the column and its index in parts, as
// the engine searches them in the cache.
#include "AidCache.h"
#include "NumberColumn.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kRecords = 16;

const db::AidKey& fixedKey() {
    static const db::AidKey key{{{1, 2, 3, 4}, kRecords, 8, db::CodePage::Cp1251},
                                std::string("HEADER\r", 7)};
    return key;
}

// Searches a stored column and its index as the engine does without reading them whole.
void searchStored(std::uint64_t valuesLength, std::uint64_t indexLength,
                  const db::NumberColumn::PartReader& readValues,
                  const db::NumberColumn::PartReader& readIndex) {
    for (const double value : {0.0, 3.0, 7.0, -1.0})
        (void)db::NumberColumn::lookUpStored(valuesLength, indexLength, kRecords, value, readValues,
                                             readIndex);
}

db::NumberColumn::PartReader partsOf(std::string_view bytes) {
    return [bytes](std::uint64_t at, std::span<char> out) {
        if (at > bytes.size() || out.size() > bytes.size() - at)
            return false;
        std::memcpy(out.data(), bytes.data() + at, out.size());
        return true;
    };
}

void searchCached(const db::AidCache& cache, int column) {
    const auto valuesLength = cache.length(db::AidKind::NumberValues, column);
    const auto indexLength = cache.length(db::AidKind::NumberIndex, column);
    if (!valuesLength || !indexLength)
        return;
    const auto parts = [&](db::AidKind kind) -> db::NumberColumn::PartReader {
        return [&cache, kind, column](std::uint64_t at, std::span<char> out) {
            return cache.readPart(kind, column, at, out);
        };
    };
    searchStored(*valuesLength, *indexLength, parts(db::AidKind::NumberValues),
                 parts(db::AidKind::NumberIndex));
}

void readColumn(std::string_view values, const db::RecordList& index) {
    if (const auto column = db::NumberColumn::fromBytes(values, kRecords)) {
        if (column->adoptIndex(index) || column->holdsWholeValues())
            for (std::uint32_t r = 0; r < kRecords; ++r)
                (void)column->records(double(r));
        (void)column->value(kRecords - 1);
    }
}

void readFile(std::string_view bytes) {
    const int fd = ::memfd_create("aids", 0);
    if (fd < 0)
        return;
    if (::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())) {
        const db::AidCache cache(fd, fixedKey());
        for (int column = 0; column < 4; ++column) {
            const auto index = cache.readRecords(db::AidKind::NumberIndex, column);
            if (const auto values = cache.read(db::AidKind::NumberValues, column))
                readColumn({values->data(), values->size()}, index.value_or(db::RecordList{}));
            (void)cache.readRecords(db::AidKind::Order, column);
            searchCached(cache, column);
        }
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        readFile(rest);
    } else {
        // A column's bytes, then record numbers for its index.
        const std::size_t split = rest.size() / 2;
        db::RecordList index((rest.size() - split) / 4);
        std::memcpy(index.data(), rest.data() + split, index.size() * 4);
        readColumn(rest.substr(0, split), index);
        searchStored(split, rest.size() - split, partsOf(rest.substr(0, split)), partsOf(rest.substr(split)));
    }
    return 0;
}
