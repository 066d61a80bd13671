// The number cache of a column: its storage follows the values, its groups find records by value.

#include "NumberColumn.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint32_t> recordsOf(const db::NumberColumn& column, double value) {
    const auto records = column.records(value);
    return {records.begin(), records.end()};
}

TEST(NumberColumn, KeepsWholeValuesNullsAndWhatDoesNotFit) {
    // A two-digit field holds one byte a record, until a value needs more.
    db::NumberColumn column(6, 2);
    column.setWhole(0, 99);
    column.setWhole(1, -9);
    column.set(2, std::nullopt);
    column.setWhole(3, 5);
    EXPECT_EQ(column.value(0), 99);
    EXPECT_EQ(column.value(1), -9);
    EXPECT_EQ(column.value(2), std::nullopt);
    EXPECT_EQ(column.value(5), std::nullopt); // never set: NULL, as for a deleted record
    EXPECT_TRUE(column.equals(3, 5));
    EXPECT_FALSE(column.equals(3, 5.5));
    EXPECT_FALSE(column.equals(2, 0));
    column.setWhole(4, 300); // too wide for a byte
    EXPECT_EQ(column.value(4), 300);
    EXPECT_EQ(column.value(0), 99);
    column.set(5, 2.5); // not whole: doubles from now on
    EXPECT_EQ(column.value(5), 2.5);
    EXPECT_EQ(column.value(1), -9);
    EXPECT_EQ(column.value(2), std::nullopt);
    EXPECT_EQ(column.find(0, 6, 2.5), 5u);
    EXPECT_EQ(column.find(0, 6, 7), 6u);
    EXPECT_FALSE(column.indexes());
}

// A column read in two parts at once and joined keeps what one set record by record keeps, down to
// the bytes the aid cache stores: width, values, range and count.
TEST(NumberColumn, TwoPartsJoinedAreTheColumnSetRecordByRecord) {
    using Values = std::vector<std::optional<double>>;
    const auto none = std::nullopt;
    struct Case {
        const char* what;
        int digits;
        Values values;
        std::uint32_t firstPart;
    };
    const Case cases[] = {
        {"whole values in both", 5, {3, 1, none, 7, 1, 2}, 3},
        {"a first part that is not whole", 5, {2.5, 1, 3, 4}, 2},
        {"a second part that is not whole", 5, {1, 2, none, 4.5}, 2},
        {"a second part too wide for a byte", 2, {1, -9, 300, 4}, 2},
        {"a first part too wide for a byte", 2, {300, -9, 1, 4}, 2},
        {"negative values after a first part of NULLs", 3, {none, none, -5, -7}, 2},
        {"a second part of NULLs", 3, {-5, 4, none}, 2},
        {"an empty second part", 4, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = std::uint32_t(c.values.size());
        db::NumberColumn whole(n, c.digits), joined(c.firstPart, c.digits), second(n - c.firstPart, c.digits);
        for (std::uint32_t r = 0; r < n; ++r) {
            whole.set(r, c.values[r]);
            if (r < c.firstPart)
                joined.set(r, c.values[r]);
            else
                second.set(r - c.firstPart, c.values[r]);
        }
        joined.append(second);
        for (std::uint32_t r = 0; r < n; ++r)
            EXPECT_EQ(joined.value(r), c.values[r]) << r;
        const auto expected = whole.toBytes(), got = joined.toBytes();
        EXPECT_EQ(got.head, expected.head);
        EXPECT_EQ(got.values, expected.values);
    }
}

TEST(NumberColumn, GroupsRecordsByValueWhenTheRangeIsNarrow) {
    constexpr std::uint32_t kRecords = 1000;
    db::NumberColumn column(kRecords, 5);
    const int values[] = {7, 3, 7, 0, -2, 7, 3};
    for (std::uint32_t r = 0; r < 7; ++r)
        column.setWhole(r, values[r]);
    for (std::uint32_t r = 8; r < kRecords; ++r) // record 7 stays NULL
        column.setWhole(r, int(1000 + r));
    ASSERT_TRUE(column.indexes());
    EXPECT_EQ(recordsOf(column, 7), (std::vector<std::uint32_t>{0, 2, 5}));
    EXPECT_EQ(recordsOf(column, 3), (std::vector<std::uint32_t>{1, 6}));
    EXPECT_EQ(recordsOf(column, -2), (std::vector<std::uint32_t>{4}));
    EXPECT_EQ(recordsOf(column, 1999), (std::vector<std::uint32_t>{999}));
    EXPECT_TRUE(recordsOf(column, 1).empty());
    EXPECT_TRUE(recordsOf(column, 2000).empty());
    EXPECT_TRUE(recordsOf(column, 7.5).empty());
    EXPECT_TRUE(recordsOf(column, -1e12).empty());
    EXPECT_EQ(column.find(1, kRecords, 7), 2u);
}

TEST(NumberColumn, DoesNotGroupValuesThatHoldMuchOfTheTable) {
    db::NumberColumn column(100, 1);
    for (std::uint32_t r = 0; r < 100; ++r)
        column.setWhole(r, int(r % 2));
    EXPECT_FALSE(column.indexes());
    EXPECT_EQ(column.find(0, 100, 1), 1u);
}

TEST(NumberColumn, SortsAWideRange) {
    db::NumberColumn column(5, 9);
    column.setWhole(0, 1);
    column.setWhole(1, 900000000);
    column.setWhole(2, 1);
    column.setWhole(3, -70000); // record 4 stays NULL
    ASSERT_TRUE(column.indexes());
    EXPECT_EQ(recordsOf(column, 900000000), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(recordsOf(column, 1), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(recordsOf(column, -70000), (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(recordsOf(column, 2).empty());
    EXPECT_EQ(column.find(0, 5, 900000000), 1u);
}

// The index against a plain stable sort, for ranges of values sorted in one, two and three passes:
// every record with a value, by value and then by record.
TEST(NumberColumn, IndexesInTheOrderOfValuesThenRecordsWhateverTheRange) {
    for (const std::int32_t spread : {3000, 2000000, 900000000}) {
        SCOPED_TRACE(spread);
        constexpr std::uint32_t kRecords = 600;
        std::mt19937 random(spread);
        std::vector<std::optional<std::int32_t>> values(kRecords);
        db::NumberColumn column(kRecords, 9);
        for (std::uint32_t r = 0; r < kRecords; ++r) {
            if (random() % 10 == 0)
                continue; // NULL
            // A few values repeat, so that ties show whether record order is kept.
            const std::int32_t v =
                random() % 4 == 0 ? 77 : std::int32_t(random() % std::uint32_t(spread)) - 1000;
            values[r] = v;
            column.setWhole(r, v);
        }
        column.setWhole(0, spread - 1000); // the whole spread is used
        values[0] = spread - 1000;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t r = 0; r < kRecords; ++r)
            if (values[r])
                expected.push_back(r);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return *values[a] < *values[b]; });
        const db::RecordList& order = column.recordsInOrder();
        EXPECT_EQ(std::vector<std::uint32_t>(order.begin(), order.end()), expected);
    }
}

// What a search in a stored column and index finds, with the bytes it read of each.
struct StoredSearch {
    std::optional<db::RecordList> found;
    std::uint64_t valueBytesRead = 0, indexBytesRead = 0;
};

StoredSearch searchStored(std::string_view values, std::string_view index, std::uint32_t records,
                          double value) {
    StoredSearch search;
    const auto reader = [](std::string_view bytes, std::uint64_t& read) {
        return [bytes, &read](std::uint64_t at, std::span<char> out) {
            if (at > bytes.size() || out.size() > bytes.size() - at)
                return false;
            std::memcpy(out.data(), bytes.data() + at, out.size());
            read += out.size();
            return true;
        };
    };
    search.found = db::NumberColumn::lookUpStored(values.size(), index.size(), records, value,
                                                  reader(values, search.valueBytesRead),
                                                  reader(index, search.indexBytesRead));
    return search;
}

std::string storedValues(const db::NumberColumn& column) {
    const auto bytes = column.toBytes();
    return bytes.head + std::string(bytes.values);
}

std::string_view storedIndex(const db::NumberColumn& column) {
    const db::RecordList& order = column.recordsInOrder();
    return {reinterpret_cast<const char*>(order.data()), order.size() * sizeof(std::uint32_t)};
}

// A search in the stored column finds what the column in memory finds, for values of one, two and
// four bytes, grouped and sorted, with ties and NULLs, and reads a few entries of each rather than
// the whole.
TEST(NumberColumn, AStoredColumnAnswersASearchAsTheColumnDoesReadingAFewEntries) {
    constexpr std::uint32_t kRecords = 20000;
    for (const auto& [digits, spread] : {std::pair{2, 90}, {4, 9000}, {9, 30000}, {9, 900000000}}) {
        SCOPED_TRACE(spread);
        std::mt19937 random{std::uint32_t(spread)};
        db::NumberColumn column(kRecords, digits);
        for (std::uint32_t r = 0; r < kRecords; ++r)
            if (random() % 7 != 0) // else NULL
                column.setWhole(r, std::int32_t(random() % std::uint32_t(spread)) - spread / 3);
        if (!column.indexes()) {
            EXPECT_FALSE(searchStored(storedValues(column), storedIndex(column), kRecords, 1).found);
            continue;
        }
        const std::string values = storedValues(column);
        const std::string_view index = storedIndex(column);
        std::vector<double> wanted = {-1e12, 0.5, double(spread), double(-spread / 3 - 1)};
        for (std::uint32_t r = 0; r < kRecords; r += 97)
            if (const auto v = column.value(r))
                wanted.push_back(*v);
        for (const double v : wanted) {
            const StoredSearch search = searchStored(values, index, kRecords, v);
            ASSERT_TRUE(search.found) << v;
            EXPECT_EQ(std::vector<std::uint32_t>(search.found->begin(), search.found->end()),
                      recordsOf(column, v))
                << v;
            EXPECT_LT(search.valueBytesRead + search.indexBytesRead, (values.size() + index.size()) / 20)
                << v;
        }
    }
}

// What cannot be a stored column and its index gives nothing, so that the column is read whole
// (and its own checks refuse it) rather than searched.
TEST(NumberColumn, AStoredSearchRefusesWhatCannotBeAColumnAndItsIndex) {
    constexpr std::uint32_t kRecords = 1000;
    db::NumberColumn column(kRecords, 9);
    for (std::uint32_t r = 0; r < kRecords; ++r)
        column.setWhole(r, std::int32_t(r * 7));
    const std::string values = storedValues(column);
    const std::string index(storedIndex(column));
    const auto withRecord = [&](std::size_t position, std::uint32_t record) {
        std::string changed = index;
        std::memcpy(changed.data() + position * 4, &record, 4);
        return changed;
    };
    db::NumberColumn fractions(kRecords, 9);
    fractions.set(0, 2.5);
    const struct {
        const char* name;
        std::string values, index;
        std::uint32_t records;
    } cases[] = {
        {"an index entry past the table", values, withRecord(kRecords / 2, kRecords), kRecords},
        {"an index of another length", values, index.substr(4), kRecords},
        {"values of another table", values, index, kRecords + 1},
        {"values cut short", values.substr(0, values.size() - 1), index, kRecords},
        {"values that are not whole", storedValues(fractions), {}, kRecords},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(searchStored(c.values, c.index, c.records, 7 * 500).found) << c.name;
    EXPECT_TRUE(searchStored(values, index, kRecords, 7 * 500).found);
}

} // namespace
