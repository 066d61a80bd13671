#pragma once

#include "LargeMemory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

// The numeric value of one column in every record of a table, for scans that compare numbers
// without reading the records. Whole numbers are kept in as few bytes as the field's digits need
// (1, 2 or 4 a record), other columns in 8. NULL and deleted records equal nothing.
//
// A column of whole numbers whose values each hold a small share of the records is also indexed,
// so that an equality finds its records without a scan: grouped by value (a counting sort) when
// the range of values is not much wider than the table, else sorted by value (a radix sort).
class NumberColumn {
public:
    // digits: the field's width, which bounds its whole values.
    NumberColumn(std::uint32_t records, int digits);
    void set(std::uint32_t record, std::optional<double> value);
    void setWhole(std::uint32_t record, std::int32_t value);
    // Adds the records of more after this column's, as though their values were set one by one:
    // for a column whose parts were read at once.
    void append(const NumberColumn& more);

    bool equals(std::uint32_t record, double value) const;
    std::optional<double> value(std::uint32_t record) const;
    // The first record in [from, end) whose value equals value; end when there is none.
    std::uint32_t find(std::uint32_t from, std::uint32_t end, double value) const;

    bool holdsWholeValues() const; // every value whole: kept in 1, 2 or 4 bytes, and can be indexed
    bool indexes() const;          // whether records() answers
    // Whether an index pays on a column of that many records where a value holds that many.
    static bool isSelective(double recordsPerValue, double records);
    // How many records a value has on average, for the planner.
    double recordsPerValue() const;
    // The records whose value equals value, in record order (needs indexes()).
    std::span<const std::uint32_t> records(double value) const;
    // Builds the index now rather than at the first lookup (needs whole values).
    void prepareIndex() const;
    // The records with a value, in the order of the values and then of the records (whole values;
    // builds the index).
    const RecordList& recordsInOrder() const;

    // The values as bytes for the aid cache, and back: a header, then the values as this column
    // holds them (a view, valid while the column lives unchanged). fromBytes gives nothing when the
    // bytes are not those of a column of that many records (a corrupt or foreign cache).
    struct Bytes {
        std::string head;
        std::string_view values;
    };
    Bytes toBytes() const;
    static std::optional<NumberColumn> fromBytes(std::string_view bytes, std::uint32_t records);
    // The same read straight into the column's memory: read(head, values) fills the two pieces of
    // the stored form, whose length in bytes gives the width of a value; false from it gives nothing.
    using PieceReader = std::function<bool(std::span<char> head, std::span<char> values)>;
    static std::optional<NumberColumn> readStored(std::uint64_t length, std::uint32_t records,
                                                  const PieceReader& read);
    // The records whose value equals value, found in a stored column and its stored index without
    // reading either whole: a binary search that reads a value and an index entry at each step.
    // readValues(at, out) and readIndex(at, out) read bytes of the two; nothing when a read fails,
    // the column does not index (indexes()) or what is read cannot be such a column and index.
    using PartReader = std::function<bool(std::uint64_t at, std::span<char> out)>;
    static std::optional<RecordList> lookUpStored(std::uint64_t valuesLength, std::uint64_t indexLength,
                                                  std::uint32_t records, double value,
                                                  const PartReader& readValues, const PartReader& readIndex);
    // The index as recordsInOrder() gives it, taken from the aid cache: false (and nothing
    // changed) when it cannot be one, of another length or naming records the column does not
    // have. That it is the order of these values is the cache's checksum's to vouch for: checking
    // it would read a million values at random, and an index out of order only misleads searches,
    // which never read outside the column.
    bool adoptIndex(RecordList order) const;

private:
    template <class T> struct Whole { LargeVector<T> values; };
    using Storage =
        std::variant<Whole<std::int8_t>, Whole<std::int16_t>, Whole<std::int32_t>, LargeVector<double>>;

    NumberColumn() = default;
    void widen();
    std::size_t size() const;
    bool groupsByValue() const; // a narrow range: grouped, not sorted

    Storage storage_;
    std::int32_t min_ = 0, max_ = -1; // of the whole values set so far
    std::uint32_t wholeCount_ = 0;    // records holding a whole value
    mutable bool indexed_ = false;
    mutable RecordList groupStart_; // when grouped here: by value - min_, one past the end last
    mutable RecordList order_;      // record numbers grouped or sorted by value
};

} // namespace db
