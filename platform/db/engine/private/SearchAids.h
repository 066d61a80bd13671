#pragma once

#include "AidCache.h"
#include "NumberColumn.h"
#include "TableChanged.h"
#include "db/dbf/DbfTable.h"

#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace db {

// What the planner knows of a numeric column before it is read: figures from a sample of records
// spread over the table. Planning reads next to nothing this way, and plans the same whatever search
// aids are built or cached.
struct NumberSample {
    bool selective = false;     // whether an index on the column pays (see NumberColumn::indexes)
    double recordsPerValue = 0; // records that hold one value, on average
};

// The kinds of search aid a table's aid cache keeps, one per column. Each says which section of the
// cache holds it (AidKind), what it is in memory (Value), and how it is read from its section and
// written to it; how it is built is the table version's (TableVersion), which gives the build to
// SearchAids::get. A read gives nothing when the section is missing or fails a check.
struct NumberValuesAid {
    static constexpr AidKind kSection = AidKind::NumberValues;
    using Value = NumberColumn;
    static std::optional<Value> read(const AidCache& cache, int column, std::uint32_t records);
    // The column's bytes stay the caller's, unchanged, until the cache is flushed.
    static void write(AidCache& cache, int column, const Value& values);
};

// A number column's index, which lives in the column itself (NumberColumn::recordsInOrder): its
// value only names the column that holds it.
struct NumberIndexAid {
    static constexpr AidKind kSection = AidKind::NumberIndex;
    struct Value {
        const NumberColumn* values;
    };
    static std::optional<Value> read(const AidCache& cache, int column, const NumberColumn& values);
    static void write(AidCache& cache, int column, const Value& index);
};

// Every record not deleted, in ORDER BY's ascending order of the column.
struct OrderAid {
    static constexpr AidKind kSection = AidKind::Order;
    using Value = RecordList;
    static std::optional<Value> read(const AidCache& cache, int column);
    static void write(AidCache& cache, int column, const Value& order);
};

// The planner's figures of a numeric column.
struct SampleAid {
    static constexpr AidKind kSection = AidKind::Sample;
    using Value = NumberSample;
    static std::optional<Value> read(const AidCache& cache, int column);
    static void write(AidCache& cache, int column, const Value& sample);
};

// The search aids of one version of a table file, and the one way to get one: the aid already in
// memory; else the aid cache's copy, when the cache holds one for exactly this file; else the aid
// built, kept and added to the cache (written at the next save()). Either way the aid is the same,
// so a result never depends on the cache. A table of few records has no cache: its aids cost less
// to build than to read.
//
// An aid is kept only when the table held still while it was built: the file's identity and write
// count as it was opened, before its first byte was read, are those it has after the build's last
// (DbfTable::changedInPlace). An aid whose build saw a change may mix two files: it is neither kept
// nor saved, and the build throws TableChanged.
class SearchAids {
public:
    explicit SearchAids(const DbfTable& table) : table_(table) {}

    // What build() gives, when the table held still while it ran; else throws TableChanged. For
    // the aids kept in memory alone, as for those get() keeps.
    template <class Build> auto checked(const Build& build) const;

    // The aid of kind Kind for a column: `build()` makes it when neither memory nor the cache has
    // it. `inputs` are what the kind's read needs besides the cache.
    template <class Kind, class Build, class... Inputs>
    const typename Kind::Value& get(int column, const Build& build, const Inputs&... inputs);
    // The aid when it is in memory, else nullptr.
    template <class Kind> const typename Kind::Value* held(int column) const;
    // Whether the aid costs little: in memory, or listed by the cache.
    template <class Kind> bool atHand(int column) const;

    // The aid cache of a table of some size, opened at the first call; nullptr for a small table.
    AidCache* cache() const;
    // Writes the aids built since the last call to the aid cache, for the next process.
    void save() const;

private:
    template <class Kind> struct Held { std::unordered_map<int, typename Kind::Value> byColumn; };
    template <class Kind> auto& heldOf() const { return std::get<Held<Kind>>(held_).byColumn; }

    const DbfTable& table_;
    mutable std::tuple<Held<NumberValuesAid>, Held<NumberIndexAid>, Held<OrderAid>, Held<SampleAid>> held_;
    mutable std::unique_ptr<AidCache> cache_;
    mutable bool cacheOpened_ = false;
};

template <class Kind, class Build, class... Inputs>
const typename Kind::Value& SearchAids::get(int column, const Build& build, const Inputs&... inputs) {
    auto& held = heldOf<Kind>();
    if (const auto it = held.find(column); it != held.end())
        return it->second;
    AidCache* aids = cache();
    if (aids)
        if (auto cached = Kind::read(*aids, column, inputs...))
            return held.emplace(column, std::move(*cached)).first->second;
    const typename Kind::Value& built = held.emplace(column, checked(build)).first->second;
    if (aids)
        Kind::write(*aids, column, built);
    return built;
}

template <class Build> auto SearchAids::checked(const Build& build) const {
    auto built = build();
    if (table_.changedInPlace())
        throw TableChanged(table_.path());
    return built;
}

template <class Kind> const typename Kind::Value* SearchAids::held(int column) const {
    const auto& held = heldOf<Kind>();
    const auto it = held.find(column);
    return it == held.end() ? nullptr : &it->second;
}

template <class Kind> bool SearchAids::atHand(int column) const {
    const AidCache* aids = cache();
    return held<Kind>(column) || (aids && aids->lists(Kind::kSection, column));
}

} // namespace db
