#include "SearchAids.h"

#include <array>
#include <cstring>

namespace db {
namespace {

// Tables from this many records keep their aids in the cache: below it they cost less to build than
// to read (a street list of sixty thousand names takes some 20 ms to sort at every start).
constexpr std::uint32_t kCachedTable = 10'000;

} // namespace

std::optional<NumberColumn> NumberValuesAid::read(const AidCache& cache, int column, std::uint32_t records) {
    const auto length = cache.length(kSection, column);
    if (!length)
        return std::nullopt;
    return NumberColumn::readStored(*length, records, [&](std::span<char> head, std::span<char> values) {
        return cache.readInto(kSection, column, {head, values});
    });
}

void NumberValuesAid::write(AidCache& cache, int column, const NumberColumn& values) {
    NumberColumn::Bytes bytes = values.toBytes();
    cache.add(kSection, column, std::move(bytes.head), bytes.values);
}

std::optional<NumberIndexAid::Value> NumberIndexAid::read(const AidCache& cache, int column,
                                                          const NumberColumn& values) {
    auto order = cache.readRecords(kSection, column);
    if (!order || !values.adoptIndex(std::move(*order)))
        return std::nullopt;
    return Value{&values};
}

void NumberIndexAid::write(AidCache& cache, int column, const Value& index) {
    cache.addRecords(kSection, column, index.values->recordsInOrder());
}

std::optional<RecordList> OrderAid::read(const AidCache& cache, int column) {
    return cache.readRecords(kSection, column);
}

void OrderAid::write(AidCache& cache, int column, const RecordList& order) {
    cache.addRecords(kSection, column, order);
}

// Stored as two numbers: selective as 0 or 1, and the records per value.
std::optional<NumberSample> SampleAid::read(const AidCache& cache, int column) {
    std::array<double, 2> stored{};
    const auto bytes = cache.read(kSection, column);
    if (!bytes || bytes->size() != sizeof stored)
        return std::nullopt;
    std::memcpy(stored.data(), bytes->data(), sizeof stored);
    return NumberSample{stored[0] != 0, stored[1]};
}

void SampleAid::write(AidCache& cache, int column, const NumberSample& sample) {
    const std::array<double, 2> stored = {sample.selective ? 1.0 : 0.0, sample.recordsPerValue};
    cache.add(kSection, column, std::string(reinterpret_cast<const char*>(stored.data()), sizeof stored));
}

AidCache* SearchAids::cache() const {
    if (!cacheOpened_) {
        cacheOpened_ = true;
        // The key's fingerprint is read from the file: it is the opened file's only if the file
        // held still since it was opened. Else no cache serves, and what is built is refused.
        if (table_.recordCount() >= kCachedTable) {
            try {
                if (AidKey key = AidKey::of(table_); !table_.changedInPlace())
                    cache_ = std::make_unique<AidCache>(table_.path(), std::move(key));
            } catch (const DbError&) {
                // records that cannot be read: the scan will say so
            }
        }
    }
    return cache_.get();
}

void SearchAids::save() const {
    if (cache_)
        cache_->flush();
}

} // namespace db
