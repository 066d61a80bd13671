#pragma once

#include "ScanPlan.h"
#include "TableVersion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3_value;

namespace db {

class RawLikePattern;

// The records of one table version that a plan's filters accept, in the plan's order or else in
// record order; deleted records never. The filters run over the raw record bytes and over the
// version's column caches, so records that are turned down never become values.
class TableScan {
public:
    TableScan();
    ~TableScan();

    // Starts over with the filters' values, in plan order. Throws DbError for a table that cannot
    // be read.
    void start(std::shared_ptr<const TableVersion> version, const char* planText, sqlite3_value** values);
    bool atEnd() const { return position_ >= end_; }
    void next();
    std::uint32_t record() const { return recordAt(position_); }
    // The bytes of the current record: in the mapping, or a copy of them (see gatheredEnd_).
    const char* recordBytes() { return bytesAt(position_); }
    const TableVersion& version() const { return *version_; }
    // Writes the aids built since the scan's table was last saved (TableVersion::saveAids), if it started.
    void saveAids() const {
        if (version_)
            version_->saveAids();
    }

private:
    class Predicate;
    // What narrows the scan before record bytes are read: a column cache that the first filter
    // is tested against, 4 bytes a record instead of the record.
    struct Driver {
        enum class Kind { None, Number, Prefix } kind = Kind::None;
        const NumberColumn* values = nullptr;
        double wanted = 0;
        const std::uint32_t* prefixes = nullptr;
        std::uint32_t mask = 0, want = 0;
    };

    bool prepareFilters(sqlite3_value** values);
    void addLike(const Column& column, int columnIndex, sqlite3_value* value);
    bool addPrefixRange(const RawLikePattern& pattern, int columnIndex);
    bool addTextEquality(const Column& column, int columnIndex, sqlite3_value* value);
    bool addNumberEquality(int columnIndex, sqlite3_value* value);
    void sortAccepted(int column, bool descending);
    // Takes the first records of a column's cached order as the candidates, the rest as the scan
    // reaches them (readMoreOrder): false when the cache does not hold the order.
    bool streamOrder(int column);
    void readMoreOrder();
    // Keeps the accepted records (sorted_) as they come in order, a column's order of the table's records.
    void pickInOrder(std::span<const std::uint32_t> order, std::size_t records);
    bool accepts(std::uint32_t record, const char* bytes) const;
    void settle(); // moves to the first accepted record at or after the position
    std::uint32_t recordAt(std::size_t position) const {
        return candidates_ ? (*candidates_)[position] : static_cast<std::uint32_t>(position);
    }
    const char* bytesAt(std::size_t position);
    // Copies the records of positions [0, positions) as they are read, none yet.
    void gatherFirst(std::size_t positions);
    void gatherFrom(std::size_t position);
    void sortGathered(int column, bool descending);

    std::shared_ptr<const TableVersion> version_;
    const char* planText_ = nullptr; // the text plan_ was decoded from
    std::vector<ScanStep> plan_;
    std::vector<Predicate> predicates_;
    Driver driver_;
    std::optional<std::span<const std::uint32_t>> candidates_; // from an index or sorted; else every record
    bool exactCandidates_ = false; // the candidates are exactly the records the first filter accepts
    bool prefiltered_ = false;     // every candidate is accepted
    int orderedBy_ = -1;           // the column whose ascending order the candidates are in
    RecordList range_;             // the records of a LIKE's literal start, or of one number
    RecordList sorted_;            // the accepted records in the plan's order, when sorted here
    RecordList streamed_;          // the part of a cached order read so far, when streamed
    int streamedColumn_ = -1;      // the column whose order is streamed
    std::size_t position_ = 0;     // into candidates_, or a record number
    std::size_t end_ = 0;
    // The candidates' positions below this one have their records copied out of the file rather
    // than read in the mapping: where they are a scattered few of a large table, a read of each
    // costs a few microseconds, and a page fault that maps the pages around one costs some thirty.
    std::size_t gatheredEnd_ = 0;
    LargeVector<char> gathered_;    // the record at each gathered position, once copied
    std::vector<bool> gatheredYet_; // by position
};

} // namespace db
