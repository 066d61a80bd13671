#include "TableScan.h"

#include "LikePattern.h"
#include "RecordSet.h"
#include "db/dbf/Utf8.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sqlite3.h>

namespace db {
namespace {

std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {p ? p : "", std::size_t(sqlite3_value_bytes(v))};
}

// The value a numeric column is compared with, as the engine's numeric affinity makes it.
std::optional<double> numericValue(sqlite3_value* v) {
    sqlite3_value* copy = sqlite3_value_dup(v);
    const int type = copy ? sqlite3_value_numeric_type(copy) : SQLITE_NULL;
    const double number = sqlite3_value_double(copy);
    sqlite3_value_free(copy);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return number;
    return std::nullopt;
}

// Candidates are gathered while they are at most this share of a large table's records and their
// records this many bytes: denser, the mapping's page faults serve several of them each.
constexpr std::size_t kGatheredShare = 64;
constexpr std::size_t kGatheredBytes = std::size_t(16) << 20;
constexpr std::size_t kGatheredAtOnce = 64; // positions copied at a time, as rows are read

} // namespace

// One filter, tested against the raw bytes of a record.
class TableScan::Predicate {
public:
    enum class Kind { Number, Text, Like };

    static Predicate number(const NumberColumn& values, double v) {
        Predicate p(Kind::Number, Column{});
        p.values_ = &values;
        p.number_ = v;
        return p;
    }
    static Predicate text(const Column& column, std::string bytes) {
        Predicate p(Kind::Text, column);
        bytes.resize(trimField(bytes).size());
        p.bytes_ = std::move(bytes);
        return p;
    }
    static Predicate like(const Column& column, std::string_view pattern, CodePage cp) {
        Predicate p(Kind::Like, column);
        p.like_ = std::make_shared<RawLikePattern>(pattern, cp);
        return p;
    }

    const RawLikePattern& pattern() const { return *like_; }

    bool test(const char* record, std::uint32_t index) const {
        switch (kind_) {
        case Kind::Number:
            return values_->equals(index, number_);
        case Kind::Text:
            return equalsText(record + offset_);
        case Kind::Like:
            return like_->matchesField(record + offset_, length_);
        }
        return false;
    }

private:
    Predicate(Kind kind, const Column& column)
        : kind_(kind), offset_(std::size_t(column.offset)), length_(std::size_t(column.length)) {}

    // The field without its trailing blanks and NULs equals the key.
    bool equalsText(const char* field) const {
        const std::size_t n = bytes_.size();
        if (n > length_ || std::memcmp(field, bytes_.data(), n) != 0)
            return false;
        return trimField(field, length_).size() == n;
    }

    Kind kind_;
    std::size_t offset_, length_;
    const NumberColumn* values_ = nullptr;
    double number_ = 0;
    std::string bytes_;
    std::shared_ptr<const RawLikePattern> like_;
};

TableScan::TableScan() = default;
TableScan::~TableScan() = default;

void TableScan::start(std::shared_ptr<const TableVersion> version, const char* planText,
                      sqlite3_value** values) {
    if (version_ != version)
        version_ = std::move(version);
    if (planText_ != planText) {
        plan_ = decodeScanPlan(planText);
        planText_ = planText;
    }
    predicates_.clear();
    driver_ = {};
    candidates_.reset();
    streamedColumn_ = -1;
    orderedBy_ = -1;
    prefiltered_ = false;
    exactCandidates_ = false;
    position_ = 0;
    if (!prepareFilters(values)) {
        end_ = 0;
        return;
    }
    prefiltered_ = exactCandidates_ && predicates_.empty();
    end_ = candidates_ ? candidates_->size() : version_->table().recordCount();
    const std::size_t length = version_->recordLength();
    const bool gathersAll = candidates_ && !version_->isSmall() &&
                            end_ * kGatheredShare <= version_->table().recordCount() &&
                            end_ * length <= kGatheredBytes;
    gatherFirst(gathersAll ? end_ : 0);
    if (!plan_.empty() && plan_.back().isOrder())
        sortAccepted(plan_.back().column, plan_.back().op == ScanOp::Descending);
    // Of a longer list, the first positions all the same: the rows that a statement stopping early,
    // or a grid's first pages, read before a join's keys come from the column of values (see the
    // cursor in DbfModule.cpp).
    if (gathersAll)
        gatheredEnd_ = end_; // the sort kept the copies at their records' new places
    else
        gatherFirst(candidates_ && !version_->isSmall()
                        ? std::min<std::size_t>(end_, TableVersion::kCopiedRecords)
                        : 0);
    settle();
}

void TableScan::gatherFirst(std::size_t positions) {
    gatheredEnd_ = positions;
    gathered_.assign(positions * version_->recordLength(), '\0');
    gatheredYet_.assign(positions, false);
}

void TableScan::next() {
    ++position_;
    if (streamedColumn_ >= 0 && position_ < end_ && position_ >= candidates_->size())
        readMoreOrder();
    settle();
}

// False when some value can match no record.
bool TableScan::prepareFilters(sqlite3_value** values) {
    std::size_t next = 0;
    for (const ScanStep& step : plan_) {
        if (step.isOrder())
            continue;
        const Column& column = version_->columns()[step.column];
        sqlite3_value* value = values[next++];
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return false;
        if (step.op == ScanOp::Like)
            addLike(column, step.column, value);
        else if (column.kind == ColumnKind::Text ? !addTextEquality(column, step.column, value)
                                                 : !addNumberEquality(step.column, value))
            return false;
    }
    return true;
}

void TableScan::addLike(const Column& column, int columnIndex, sqlite3_value* value) {
    const CodePage cp = version_->table().codePage();
    Predicate like = Predicate::like(column, textOf(value), cp);
    // "Every surname": no filter at all, so that an order the table keeps serves as it is.
    if (like.pattern().matchesAnyText())
        return;
    if (!version_->isSmall() && !candidates_ && driver_.kind == Driver::Kind::None &&
        addPrefixRange(like.pattern(), columnIndex))
        return;
    const auto [mask, want] = like.pattern().prefixKey();
    if (!version_->isSmall() && !candidates_ && mask != 0 && driver_.kind == Driver::Kind::None)
        driver_ = {Driver::Kind::Prefix, nullptr, 0, version_->prefixes(columnIndex).data(), mask, want};
    predicates_.push_back(std::move(like));
}

// The records whose text starts as the pattern's literal start requires, found in the column's
// sorted order: in that order when the plan orders by the column, else in record order as a scan
// would give them. True when they are exactly the records the pattern matches: then no record is
// read to test them, which spares a page fault a record on a table that was just opened.
bool TableScan::addPrefixRange(const RawLikePattern& pattern, int columnIndex) {
    const LikePrefix prefix = likePrefixWeights(pattern, version_->table().codePage());
    if (prefix.weights.empty())
        return false;
    // The sorted order holds no deleted record.
    const auto range = recordsStartingWith(version_->sortedRecords(columnIndex, false),
                                           version_->textField(columnIndex), prefix.weights);
    range_.assign(range.begin(), range.end());
    const bool ordered =
        !plan_.empty() && plan_.back().op == ScanOp::Ascending && plan_.back().column == columnIndex;
    if (ordered)
        orderedBy_ = columnIndex;
    else
        std::sort(range_.begin(), range_.end());
    candidates_ = range_;
    exactCandidates_ = prefix.exact;
    return prefix.exact;
}

bool TableScan::addTextEquality(const Column& column, int columnIndex, sqlite3_value* value) {
    const auto bytes = encode(utf8::trimTrailingBlanks(textOf(value)), version_->table().codePage());
    if (!bytes)
        return false; // a character the table cannot hold equals nothing in it
    if (version_->isSmall() && !candidates_)
        candidates_ = version_->recordsWithText(columnIndex, *bytes);
    predicates_.push_back(Predicate::text(column, *bytes));
    return true;
}

bool TableScan::addNumberEquality(int columnIndex, sqlite3_value* value) {
    const auto number = numericValue(value);
    if (!number)
        return false;
    if (!candidates_)
        if (auto found = version_->cachedRecordsWith(columnIndex, *number)) {
            range_ = std::move(*found);
            candidates_ = range_;
            return true;
        }
    const NumberColumn& values = version_->numbers(columnIndex);
    if (values.indexes() && !candidates_) {
        candidates_ =
            version_->indexedNumbers(columnIndex).records(*number); // exactly the records that hold it
        return true;
    }
    if (driver_.kind == Driver::Kind::None && !candidates_)
        driver_ = {Driver::Kind::Number, &values, *number, nullptr, 0, 0};
    predicates_.push_back(Predicate::number(values, *number));
    return true;
}

// Replaces the candidates with every accepted record in the order of a column. Without filters
// the table's cached order serves; otherwise the records found are sorted here, or, when they are
// a large share of the table, picked out of that order: a pass over it rather than a sort, and a
// bit a record rather than a sort's keys.
void TableScan::sortAccepted(int column, bool descending) {
    constexpr std::size_t kPickedShare = 8; // of the table's records, at least
    if (predicates_.empty() && !candidates_) {
        if (descending || !streamOrder(column))
            candidates_ = version_->sortedRecords(column, descending);
    } else if (gatheredEnd_ > 0) { // every candidate is gathered
        sortGathered(column, descending);
        candidates_ = sorted_;
    } else {
        sorted_.clear();
        for (settle(); position_ < end_; ++position_, settle())
            sorted_.push_back(record());
        const std::size_t records = version_->table().recordCount();
        if (orderedBy_ != column || descending) {
            if (!version_->isSmall() && sorted_.size() * kPickedShare >= records)
                pickInOrder(version_->sortedRecords(column, descending), records);
            else
                version_->sortRecords(sorted_, column, descending);
        }
        candidates_ = sorted_;
    }
    prefiltered_ = true;
    position_ = 0;
    if (streamedColumn_ < 0)
        end_ = candidates_->size();
}

// A statement that stops after a few rows then reads a few blocks of the order, not all of it.
bool TableScan::streamOrder(int column) {
    constexpr std::uint32_t kFirstPart = 1024; // records: one block of the cache
    auto part = version_->cachedOrderPart(column, 0, kFirstPart);
    if (!part)
        return false;
    streamed_ = std::move(part->records);
    candidates_ = streamed_;
    streamedColumn_ = column;
    end_ = part->total;
    return true;
}

// Reads as much of the order again as was read so far. Past an eighth of it, or where the cache
// cannot give a part (a damaged block), the order is read whole instead (built again if need be),
// and kept for the statements that follow: the same order, whose records before the position are
// those already given.
void TableScan::readMoreOrder() {
    constexpr std::size_t kStreamedShare = 8; // of the order, at most
    const auto read = std::uint32_t(streamed_.size());
    std::optional<TableVersion::OrderPart> part;
    if (std::size_t(read) * 2 * kStreamedShare <= end_)
        part = version_->cachedOrderPart(streamedColumn_, read, read);
    if (part) {
        streamed_.insert(streamed_.end(), part->records.begin(), part->records.end());
        candidates_ = streamed_;
    } else {
        candidates_ = version_->sortedRecords(streamedColumn_, false);
        end_ = candidates_->size();
        streamedColumn_ = -1;
        streamed_ = RecordList();
    }
}

// Sorts the accepted records, reading their copies where the sort needs their bytes, and keeps the
// copies taken so far at the records' new places; the others are still copied when first read.
void TableScan::sortGathered(int column, bool descending) {
    const std::size_t length = version_->recordLength();
    std::vector<std::pair<std::uint32_t, std::size_t>> held; // record, position: the accepted ones
    for (settle(); position_ < end_; ++position_, settle())
        held.emplace_back(record(), position_);
    std::vector<std::size_t> sourceOf(held.size()); // the position each place of the order comes from
    for (std::size_t i = 0; i < held.size(); ++i)
        sourceOf[i] = held[i].second;
    if (orderedBy_ != column || descending) {
        std::sort(held.begin(), held.end()); // record order, which the sorts' ties keep
        RecordList order(held.size());       // places in held
        std::iota(order.begin(), order.end(), 0);
        const Column& c = version_->columns()[column];
        if (c.kind == ColumnKind::Text) {
            LargeVector<char> copies(held.size() * length);
            for (std::size_t i = 0; i < held.size(); ++i)
                std::memcpy(copies.data() + i * length, bytesAt(held[i].second), length);
            sortRecordsByText(order,
                              {copies.data(), length, std::size_t(c.offset), std::size_t(c.length),
                               version_->table().codePage()},
                              descending);
        } else {
            // From the records' bytes: loading the column would read a value of every record.
            TableVersion::sortByNumber(
                order, [&](std::uint32_t i) { return version_->numberIn(bytesAt(held[i].second), column); },
                descending);
        }
        for (std::size_t i = 0; i < order.size(); ++i)
            sourceOf[i] = held[order[i]].second;
    }
    sorted_.clear();
    LargeVector<char> moved(sourceOf.size() * length);
    std::vector<bool> movedYet(sourceOf.size(), false);
    for (std::size_t i = 0; i < sourceOf.size(); ++i) {
        sorted_.push_back((*candidates_)[sourceOf[i]]);
        if (gatheredYet_[sourceOf[i]]) {
            std::memcpy(moved.data() + i * length, gathered_.data() + sourceOf[i] * length, length);
            movedYet[i] = true;
        }
    }
    gathered_.swap(moved);
    gatheredYet_.swap(movedYet);
}

void TableScan::pickInOrder(std::span<const std::uint32_t> order, std::size_t records) {
    RecordSet accepted(records);
    for (const std::uint32_t r : sorted_)
        accepted.add(r);
    sorted_.clear();
    for (const std::uint32_t r : order)
        if (accepted.holds(r))
            sorted_.push_back(r);
}

const char* TableScan::bytesAt(std::size_t position) {
    if (position >= end_)
        return nullptr; // past the last record: nothing is read there
    if (position >= gatheredEnd_)
        return version_->records() + std::size_t(recordAt(position)) * version_->recordLength();
    if (!gatheredYet_[position])
        gatherFrom(position);
    return gathered_.data() + position * version_->recordLength();
}

// Copies the records of the next positions not yet copied, a run of consecutive records at a time.
void TableScan::gatherFrom(std::size_t position) {
    const std::size_t length = version_->recordLength();
    const std::size_t last = std::min({gatheredEnd_, candidates_->size(), position + kGatheredAtOnce});
    for (std::size_t p = position; p < last;) {
        if (gatheredYet_[p]) {
            ++p;
            continue;
        }
        std::size_t run = 1;
        while (p + run < last && !gatheredYet_[p + run] && (*candidates_)[p + run] == (*candidates_)[p] + run)
            ++run;
        version_->table().copyRecords((*candidates_)[p], std::uint32_t(run), gathered_.data() + p * length);
        for (std::size_t k = p; k < p + run; ++k)
            gatheredYet_[k] = true;
        p += run;
    }
}

bool TableScan::accepts(std::uint32_t index, const char* record) const {
    if (TableVersion::isDeleted(record))
        return false;
    for (const Predicate& p : predicates_)
        if (!p.test(record, index))
            return false;
    return true;
}

void TableScan::settle() {
    if (prefiltered_)
        return;
    if (candidates_) {
        while (position_ < end_ && !accepts((*candidates_)[position_], bytesAt(position_)))
            ++position_;
        return;
    }
    switch (driver_.kind) {
    case Driver::Kind::Number:
        // The tight loop of a search by number; deleted records equal nothing.
        for (;; ++position_) {
            position_ = driver_.values->find(std::uint32_t(position_), std::uint32_t(end_), driver_.wanted);
            if (position_ >= end_ || accepts(std::uint32_t(position_), bytesAt(position_)))
                return;
        }
    case Driver::Kind::Prefix:
        for (;; ++position_) {
            while (position_ < end_ && (driver_.prefixes[position_] & driver_.mask) != driver_.want)
                ++position_;
            if (position_ >= end_ || accepts(std::uint32_t(position_), bytesAt(position_)))
                return;
        }
    case Driver::Kind::None:
        break;
    }
    while (position_ < end_ && !accepts(std::uint32_t(position_), bytesAt(position_)))
        ++position_;
}

} // namespace db
