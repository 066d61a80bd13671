/*
 * Checks how DbfTable reads tables: headers of each family, text, numbers, dates, logicals and
 * binary types, refusals, and files that change on disk while open. A test fills a RawTable, turns
 * it into bytes and opens these through openRaw() or from a temporary directory, then compares
 * fields and values by record and field index. Fields have to be set before the records, because
 * record() takes the widths from them.
 */
#include "DbfBytes.h"

#include "core/DbError.h"
#include "db/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using db::DbfTable;
using dbftest::Family;
using dbftest::RawTable;

namespace {

// The path is only a label for a table held in memory; error messages quote it, and a test below
// looks for it there.
std::shared_ptr<const DbfTable> openRaw(const RawTable& t, std::optional<db::CodePage> cp = {}) {
    return DbfTable::openBytes(t.bytes().toStdString(), "/dir/t.DBF", cp);
}

// The sample used by several tests. A record takes 1 + 6 + 20 + 4 = 31 bytes, so the fields start
// at 1, 7 and 27. The second record is deleted and has a blank KB; the third has leading blanks in
// its number and its text. The letters are cp1251, matching RawTable's default language-driver
// byte.
RawTable subscribers(Family family, std::uint8_t version) {
    RawTable t;
    t.family = family;
    t.version = version;
    t.fields = {{"NOM", 'N', 6}, {"FM", 'C', 20}, {"KB", 'N', 4}};
    t.records = {dbftest::record(t, {"123456", "\xC8\xC2\xC0\xCD\xCE\xC2", "  12"}),
                 dbftest::record(t, {"234567", "\xCF\xE5\xF2\xF0\xEE\xE2", ""}, true),
                 dbftest::record(t, {"    17", "  O'NEIL  ", "   0"})};
    return t;
}

struct FamilyCase {
    const char* name;
    Family family;
    std::uint8_t version;
};

class EveryFamily : public testing::TestWithParam<FamilyCase> {};

// The same values must come out whatever the header layout. Deleted records are counted and stay
// readable. A blank number is nullopt while a written 0 is 0.0, so the two must not be merged.
// Leading blanks are dropped from a numeric field's raw bytes but kept in text, where they may be
// part of the value.
TEST_P(EveryFamily, ReadsFieldsRecordsAndDeletionFlags) {
    const auto table = openRaw(subscribers(GetParam().family, GetParam().version));
    ASSERT_EQ(table->fields().size(), 3u);
    EXPECT_EQ(table->fields()[1].name, "FM");
    EXPECT_EQ(table->fields()[1].offset, 7);
    EXPECT_EQ(table->fields()[2].offset, 27);
    EXPECT_EQ(table->recordLength(), 31);
    EXPECT_EQ(table->versionByte(), GetParam().version);
    ASSERT_EQ(table->recordCount(), 3u);
    EXPECT_FALSE(table->isDeleted(0));
    EXPECT_TRUE(table->isDeleted(1));
    EXPECT_EQ(table->number(0, 0), 123456.0);
    EXPECT_EQ(table->text(0, 1), "ИВАНОВ");
    EXPECT_EQ(table->number(0, 2), 12.0);
    EXPECT_EQ(table->number(1, 2), std::nullopt);
    EXPECT_EQ(table->number(2, 0), 17.0);
    EXPECT_EQ(table->raw(2, 0), "17");
    EXPECT_EQ(table->text(2, 1), "  O'NEIL");
    EXPECT_EQ(table->number(2, 2), 0.0);
}

// The family chooses the layout that is written, while the reader gets only the version byte to
// tell them apart. Several versions therefore share one layout. The memo versions open without a
// memo file here, as the sample has no memo field.
INSTANTIATE_TEST_SUITE_P(Headers, EveryFamily,
                         testing::Values(FamilyCase{"dBase3", Family::DBase3, 0x03},
                                         FamilyCase{"dBase3Memo", Family::DBase3, 0x83},
                                         FamilyCase{"dBase4Memo", Family::DBase3, 0x8B},
                                         FamilyCase{"FoxPro2Memo", Family::DBase3, 0xF5},
                                         FamilyCase{"VisualFoxPro", Family::VisualFoxPro, 0x30},
                                         FamilyCase{"VisualFoxProAutoinc", Family::VisualFoxPro, 0x31},
                                         FamilyCase{"dBase7", Family::DBase7, 0x04},
                                         FamilyCase{"dBase7Memo", Family::DBase7, 0x8C}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unknown name gives -1 and no exception, so callers have to check before using the index.
TEST(DbfTable, FindsFieldsByNameWithoutRegardToCase) {
    const auto table = openRaw(subscribers(Family::DBase3, 0x03));
    EXPECT_EQ(table->fieldIndex("fm"), 1);
    EXPECT_EQ(table->fieldIndex("Kb"), 2);
    EXPECT_EQ(table->fieldIndex("N_UL"), -1);
}

// The explicit length of 6 keeps the NULs, which would otherwise end the literal. Trimming has to
// take NULs and blanks together: after the three NULs there is still a blank to remove before " x"
// is left.
TEST(DbfTable, TrimsTrailingBlanksAndNulsButKeepsLeadingBlanksOfText) {
    RawTable t;
    t.fields = {{"A", 'C', 6}, {"B", 'C', 6}};
    t.records = {dbftest::record(t, {std::string(" x \0\0\0", 6), "      "})};
    const auto table = openRaw(t);
    EXPECT_EQ(table->raw(0, 0), " x");
    EXPECT_EQ(table->raw(0, 1), "");
    EXPECT_EQ(table->text(0, 1), "");
}

// The width is split as 300 = 1 * 256 + 44, with 44 in the length byte and 1 in the decimals byte.
// RawTable counts only the 44 and would store a record length of 45, so the header is patched to
// 301, the flag included. The record is put together by hand because record() would cut the value
// to 44 bytes. The final b shows that the last byte is reached.
TEST(DbfTable, ReadsLongCharacterFieldsWhoseWidthSpillsIntoTheDecimalsByte) {
    RawTable t;
    t.fields = {{"NOTE", 'C', 300 & 0xFF, 300 >> 8}};
    t.records = {" " + std::string(299, 'a') + "b"};
    QByteArray bytes = t.bytes();
    dbftest::putLe16(bytes, 10, 301);
    const auto table = DbfTable::openBytes(bytes.toStdString(), "long.DBF");
    EXPECT_EQ(table->fields()[0].length, 300);
    EXPECT_EQ(table->raw(0, 0).size(), 300u);
    EXPECT_EQ(table->raw(0, 0).back(), 'b');
}

struct NumberCase {
    const char* bytes;
    std::optional<double> value;
};

class NumericField : public testing::TestWithParam<NumberCase> {};

// The same bytes are read once as type N and once as type F, which must parse alike. Values are
// compared exactly, so the parser has to round to the same double as the compiler does for the
// literal.
TEST_P(NumericField, ParsesAsDBaseWritesIt) {
    RawTable t;
    t.fields = {{"V", 'N', 12, 3}, {"F", 'F', 12, 3}};
    t.records = {dbftest::record(t, {GetParam().bytes, GetParam().bytes})};
    const auto table = openRaw(t);
    EXPECT_EQ(table->number(0, 0), GetParam().value);
    EXPECT_EQ(table->number(0, 1), GetParam().value);
}

// Every sample is nullopt or a complete number; a valid beginning is not enough, so 12ab does not
// read as 12, nor 1E as 1. Asterisks are what dBASE writes when a value doesn't fit its field.
// 1e999 is well formed but too large for a double, and must give nullopt and not infinity.
INSTANTIATE_TEST_SUITE_P(
    Values, NumericField,
    testing::Values(NumberCase{"      12.500", 12.5}, NumberCase{"     -12.500", -12.5},
                    NumberCase{"          +7", 7.0}, NumberCase{"        .5", 0.5},
                    NumberCase{"         -.5", -0.5}, NumberCase{"          5.", 5.0},
                    // dBASE writes an optional sign, digits and one point, GIS writers an exponent;
                    // nothing else is a number
                    NumberCase{"       1,250", std::nullopt}, NumberCase{"     1.5E+03", 1500.0},
                    NumberCase{"1.3945052E+0", 1.3945052}, NumberCase{" 3.85141e+08", 385141000.0},
                    NumberCase{"  1.010e-001", 0.101}, NumberCase{"       -2E3", -2000.0},
                    NumberCase{"         1E", std::nullopt}, NumberCase{"       1E+-2", std::nullopt},
                    NumberCase{"        E+02", std::nullopt}, NumberCase{"      1.5E2.", std::nullopt},
                    NumberCase{"      1.5 E2", std::nullopt}, NumberCase{"         +-5", std::nullopt},
                    NumberCase{"         -+5", std::nullopt}, NumberCase{"       1.2.3", std::nullopt},
                    NumberCase{"         - 5", std::nullopt}, NumberCase{"           .", std::nullopt},
                    NumberCase{"          +.", std::nullopt}, NumberCase{"-00000000003", -3.0},
                    NumberCase{"999999999999", 999999999999.0}, NumberCase{"            ", std::nullopt},
                    NumberCase{"************", std::nullopt}, NumberCase{"         1 2", std::nullopt},
                    NumberCase{"         --5", std::nullopt}, NumberCase{"         inf", std::nullopt},
                    NumberCase{"         nan", std::nullopt}, NumberCase{"           -", std::nullopt},
                    NumberCase{"      1e999", std::nullopt}, NumberCase{"        12ab", std::nullopt}));

// The values are joined in the order of the fields, after the blank that serves as deletion flag;
// a changed width or order would shift all that follow. 3.25 and -0.5 are exact in binary, so they
// can be compared for equality.
TEST(DbfTable, ReadsBinaryTypesOfVisualFoxPro) {
    RawTable t;
    t.family = Family::VisualFoxPro;
    t.version = 0x30;
    t.fields = {{"I", 'I', 4}, {"B", 'B', 8}, {"O", 'O', 8},   {"Y", 'Y', 8},
                {"T", 'T', 8}, {"M", 'M', 4}, {"INC", '+', 4}, {"_NULLFLAGS", '0', 1}};
    const double pi = 3.25;
    std::uint64_t piBits;
    // le64() takes an integer, so the bits of the double are copied over; a cast would convert the
    // value instead.
    std::memcpy(&piBits, &pi, 8);
    const double minus = -0.5;
    std::uint64_t minusBits;
    std::memcpy(&minusBits, &minus, 8);
    // Currency counts ten-thousandths: 123456 is 12.3456. A datetime is a Julian day number and
    // the milliseconds since midnight: day 2460000 is 2023-02-24, and 3,661,000 ms are 1 hour, 1
    // minute and 1 second.
    t.records = {" " + dbftest::le32(std::uint32_t(-42)) + dbftest::le64(piBits) + dbftest::le64(minusBits) +
                 dbftest::le64(std::uint64_t(123456)) + dbftest::le32(2460000) +
                 dbftest::le32(3600000 + 61000) + dbftest::le32(77) + dbftest::le32(5) +
                 std::string(1, '\x01')};
    const auto table = openRaw(t);
    EXPECT_EQ(table->number(0, 0), -42.0);
    EXPECT_EQ(table->text(0, 0), "-42");
    EXPECT_EQ(table->number(0, 1), 3.25);
    EXPECT_EQ(table->number(0, 2), -0.5);
    EXPECT_EQ(table->number(0, 3), 12.3456);
    EXPECT_EQ(table->text(0, 4), "2023-02-24 01:01:01");
    EXPECT_THROW(table->text(0, 5), db::DbError) << "a memo, and no memo file";
    EXPECT_THROW(table->number(0, 5), db::DbError);
    EXPECT_EQ(table->number(0, 6), 5.0);
    EXPECT_EQ(table->text(0, 7), "01");
    // The trimming that suits text would damage such values: 5 is stored as 05 00 00 00 and would
    // lose three of its bytes.
    EXPECT_EQ(table->raw(0, 0).size(), 4u) << "binary fields come whole, blanks or not";
}

// These longs are big-endian with the top bit flipped, unlike the little-endian ones of Visual
// FoxPro under the same type letter I. 80 00 00 01 becomes 00 00 00 01, which is 1, and 7F FF FF
// FF becomes FF FF FF FF, which is -1. The first name has 32 characters and fills its slot, so no
// NUL marks its end.
TEST(DbfTable, ReadsDBase7LongsStoredWithTheSignBitInverted) {
    RawTable t;
    t.family = Family::DBase7;
    t.version = 0x04;
    t.fields = {{"A_VERY_LONG_FIELD_NAME_OF_DBASE7", 'I', 4}, {"B", '+', 4}};
    // The lengths are passed because the first literal contains NULs.
    t.records = {std::string(" \x80\x00\x00\x01", 5) + std::string("\x7F\xFF\xFF\xFF", 4)};
    const auto table = openRaw(t);
    EXPECT_EQ(table->fields()[0].name, "A_VERY_LONG_FIELD_NAME_OF_DBASE7");
    EXPECT_EQ(table->number(0, 0), 1.0);
    EXPECT_EQ(table->number(0, 1), -1.0);
}

// There is one record per letter, in the order of the expected list. A question mark or a blank
// means not set and reads as nullopt, which is different from false. A date's text is its eight
// digits as stored, and asking for the logical value of a date is an error, not nullopt.
TEST(DbfTable, ReadsLogicalAndDateFields) {
    RawTable t;
    t.fields = {{"L", 'L', 1}, {"D", 'D', 8}};
    for (const char* l : {"T", "t", "Y", "y", "F", "f", "N", "n", "?", " "})
        t.records.push_back(dbftest::record(t, {l, "20240131"}));
    const auto table = openRaw(t);
    const std::vector<std::optional<bool>> expected{true,  true,  true,  true, false,
                                                    false, false, false, {},   {}};
    for (std::uint32_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(table->logical(i, 0), expected[i]) << i;
    EXPECT_EQ(table->text(0, 1), "20240131");
    EXPECT_THROW(table->logical(0, 1), db::DbError);
}

// The type decides, not the content: the character field holds 1234 and is still refused. That
// keeps a wrong field choice apart from a blank numeric field, which gives nullopt.
TEST(DbfTable, RefusesNumericReadingsOfTypesThatHaveNoneNamingFieldAndTable) {
    RawTable t;
    t.fields = {{"FM", 'C', 4}, {"MEMO", 'M', 10}, {"D", 'D', 8}, {"L", 'L', 1}};
    t.records = {dbftest::record(t, {"1234", "         7", "20240101", "T"})};
    const auto table = openRaw(t);
    for (int field : {0, 1, 2, 3}) {
        EXPECT_FALSE(table->isNumeric(field));
        try {
            (void)table->number(0, field);
            // ADD_FAILURE goes on with the remaining fields, where FAIL would leave the test.
            ADD_FAILURE() << field;
        } catch (const db::DbError& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr(table->fields()[field].name));
            EXPECT_THAT(e.message(), testing::HasSubstr("/dir/t.DBF"));
        }
    }
    EXPECT_THROW(table->logical(0, 0), db::DbError);
}

// With three records and three fields, index 3 is the first one outside. Since -1 is what
// fieldIndex() returns for an unknown name, a result used without a check ends in an exception
// here.
TEST(DbfTable, RefusesRecordsAndFieldsOutOfRange) {
    const auto table = openRaw(subscribers(Family::DBase3, 0x03));
    EXPECT_THROW(table->record(3), db::DbError);
    EXPECT_THROW(table->raw(3, 0), db::DbError);
    EXPECT_THROW(table->raw(0, 3), db::DbError);
    EXPECT_THROW(table->raw(0, -1), db::DbError);
    EXPECT_THROW(table->isNumeric(7), db::DbError);
}

TEST(DbfTable, ReadsAnEmptyTable) {
    RawTable t;
    t.fields = {{"A", 'C', 3}};
    const auto table = openRaw(t);
    EXPECT_EQ(table->recordCount(), 0u);
}

TEST(DbfTable, OpensAFileOnDiskAndIdentifiesItsVersion) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("tel.DBF")).toStdString();
    // Each version is written beside the table and then moved into its place, so the file that an
    // open table has mapped is not overwritten. QFile::rename doesn't replace an existing file,
    // hence the removal first; on the first call there is nothing to remove, and its result is
    // ignored. A failed ASSERT in here leaves only the lambda, not the test.
    const auto write = [&](const RawTable& t) {
        QFile f(QString::fromStdString(path + ".new"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(t.bytes());
        f.close();
        QFile::remove(QString::fromStdString(path));
        ASSERT_TRUE(QFile::rename(f.fileName(), QString::fromStdString(path)));
    };
    RawTable t = subscribers(Family::DBase3, 0x03);
    write(t);
    const auto first = DbfTable::open(path);
    EXPECT_EQ(first->path(), path);
    EXPECT_EQ(first->identity(), db::fileIdentity(path));
    EXPECT_EQ(first->text(0, 1), "ИВАНОВ");

    // One record less changes the file's size as well as its content, and the path must now give
    // another identity than the open table's. The open table still counts three records, while a
    // new open sees two.
    t.records.pop_back();
    write(t);
    EXPECT_NE(first->identity(), db::fileIdentity(path));
    EXPECT_EQ(first->recordCount(), 3u) << "an open table keeps the version it mapped";
    EXPECT_EQ(DbfTable::open(path)->recordCount(), 2u);
    // A missing file has the default identity and raises no error.
    EXPECT_EQ(db::fileIdentity(dir.filePath(QStringLiteral("none.DBF")).toStdString()), db::FileIdentity{});
}

// Passes over a whole table copy its records instead of reading them through the mapping: the
// copy must be the bytes record() reads, and a file cut short under it must read as zeros and be
// told, as under the mapping.
TEST(DbfTable, CopiesRecordsAsTheyAreReadAndTellsAFileCutShortUnderTheCopy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("tel.DBF")).toStdString();
    const RawTable t = subscribers(Family::DBase3, 0x03);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(t.bytes());
    f.close();
    // The same checks run on a table opened from disk and on one held in memory.
    for (const auto& table : {DbfTable::open(path), openRaw(t)}) {
        const auto length = std::size_t(table->recordLength());
        std::string copy(3 * length, 'x');
        table->copyRecords(0, 3, copy.data());
        // Records lie one after another, so the pointer to record 0 can be read on across all
        // three.
        EXPECT_EQ(copy, std::string(table->record(0), 3 * length));
        table->copyRecords(2, 1, copy.data());
        EXPECT_EQ(copy.substr(0, length), std::string(table->record(2), length));
        // Starting at record 2, only one is left, so asking for two must be refused and not
        // shortened.
        EXPECT_THROW(table->copyRecords(2, 2, copy.data()), db::DbError);
        EXPECT_FALSE(table->cutShort());
    }

    // The table is opened while the file is still whole, so it expects three records; the file is
    // cut only afterwards.
    const auto table = DbfTable::open(path);
    const auto length = std::size_t(table->recordLength());
    // With 31-byte records length / 2 is 15, so record 1 keeps its first 15 bytes and record 2 is
    // gone entirely.
    const std::size_t keep = table->header().size() + length + length / 2; // half of record 1
    ASSERT_TRUE(f.resize(qint64(keep)));
    std::string copy(2 * length, 'x');
    table->copyRecords(1, 2, copy.data());
    EXPECT_TRUE(table->cutShort());
    // Of the 62 bytes copied, the 47 after the cut must be zeros. The buffer was filled with x
    // beforehand, so bytes left untouched would fail here.
    EXPECT_EQ(copy.substr(length / 2), std::string(copy.size() - length / 2, '\0'));
}

} // namespace
