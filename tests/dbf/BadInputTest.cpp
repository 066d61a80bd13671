/*
 * Checks how DbfTable treats damaged and unusual table files. The cases start from a small valid
 * table in memory and change a few bytes, cut it short or build a variant, then pass the result to
 * DbfTable::openBytes. Malformed input must raise a DbError naming the table and the exact fault,
 * while the accepted header endings must yield the same three records with no value shifted. The
 * last tests go through DbfTable::open with real paths in a temporary folder. Most expected
 * messages quote offsets and lengths of the valid table, so changing its fields means reworking
 * them.
 */
#include "DbfBytes.h"

#include "core/DbError.h"
#include "db/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using db::DbfTable;
using dbftest::Family;
using dbftest::RawTable;

namespace {

// Serves as the name in messages; the bytes come from memory, so no such file has to exist.
const std::string kName = "/srv/directory/tel.DBF";

// A record takes 1 + 6 + 20 + 4 = 31 bytes, the first being the deletion flag. The header takes 32
// + 3 * 32 + 1 = 129 bytes.
RawTable valid() {
    RawTable t;
    t.fields = {{"NOM", 'N', 6}, {"FM", 'C', 20}, {"KB", 'N', 4}};
    // The fields must be set before this loop, because record() is handed the table to lay out the
    // values. The three numbers differ so that a test can tell the records apart.
    for (const char* nom : {"111111", "222222", "333333"})
        t.records.push_back(dbftest::record(t, {nom, "PETROV", "1"}));
    return t;
}

QByteArray validBytes() {
    return valid().bytes();
}

// Overwrites a 16-bit header value in a new copy: offset 8 is the header length, offset 10 the
// record length.
QByteArray withLe16(int at, std::uint16_t value) {
    QByteArray b = validBytes();
    dbftest::putLe16(b, at, value);
    return b;
}

QByteArray withByte(int at, char value) {
    QByteArray b = validBytes();
    b[at] = value;
    return b;
}

// A table without records whose second field is the one under test, so that a wrong width is the
// fault to be reported. The version byte has to agree with the family: 0x30 for Visual FoxPro,
// 0x03 otherwise.
RawTable withField(dbftest::RawField field, Family family = Family::DBase3) {
    RawTable t;
    t.family = family;
    t.version = family == Family::VisualFoxPro ? 0x30 : 0x03;
    t.fields = {{"NOM", 'N', 6}, std::move(field)};
    return t;
}

// The function builds the image when its test runs. The fault is matched as a substring, so it can
// leave out the table's name and the start of the message.
struct BadInput {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* fault;
};

// Header offsets of the valid table: the three descriptors start at 32, 64 and 96, the terminator
// is at 128, records of 31 bytes start at 129.
const BadInput kBadInputs[] = {
    {"EmptyFile", [] { return QByteArray(); }, "is corrupt: the file is empty"},
    {"ShorterThanAHeader", [] { return validBytes().left(20); },
     "20 bytes long, too short for a dBASE header"},
    {"ShorterThanADBase7Header",
     [] {
         // 40 bytes are enough for the 32-byte start of an ordinary header, so it is version byte
         // 0x04 that makes this file too short.
         QByteArray b = validBytes().left(40);
         b[0] = 0x04;
         return b;
     },
     "too short for a dBASE 7 header"},
    {"UnknownVersionByte", [] { return withByte(0, 0x00); },
     "version byte 0x00 is not that of a dBASE table"},
    {"DBaseTwo", [] { return withByte(0, 0x02); }, "dBASE II and FoxBASE tables"},
    {"HeaderLongerThanFile", [] { return withLe16(8, 60000); }, "header length 60000 exceeds the file size"},
    {"HeaderShorterThanAnyHeader", [] { return withLe16(8, 20); },
     "header length 20 is smaller than the 33 bytes a header needs"},
    {"HeaderCutsTheDescriptors", [] { return withLe16(8, 100); },
     "header length 100 is smaller than its 3 field descriptors need (129 bytes)"},
    {"NoDescriptorTerminator",
     [] {
         // Keeps the header and the three descriptors, 32 + 96 = 128 bytes, and drops the
         // terminator.
         QByteArray b = validBytes().left(128);
         dbftest::putLe16(b, 8, 128);
         // With no records declared, the absent records cannot be the fault that is reported.
         dbftest::putLe32(b, 4, 0);
         dbftest::putLe16(b, 10, 40); // and the fields do not fill the record: no header ends there
         return b;
     },
     "the field descriptors have no 0x0D terminator"},
    {"NoFields",
     [] {
         RawTable t;
         t.fields = {};
         return t.bytes();
     },
     "cannot be read: it has no fields"},
    {"FieldWithoutName", [] { return withByte(32, '\0'); }, "field 1 has no name"},
    {"FieldOfLengthZero", [] { return withByte(32 + 32 + 16, '\0'); },
     "the record length is 31, but the deletion flag and the fields take 11 bytes"},
    {"InvalidTypeByte", [] { return withByte(32 + 11, '\x01'); }, "field NOM has an invalid type byte 0x01"},
    {"IntegerOfWrongWidth",
     [] {
         return withField({"I", 'I', 3}).bytes();
     },
     "field I of type I has length 3, expected 4"},
    {"LogicalOfWrongWidth",
     [] {
         return withField({"L", 'L', 2}).bytes();
     },
     "field L of type L has length 2, expected 1"},
    {"DateOfWrongWidth",
     [] {
         return withField({"D", 'D', 6}).bytes();
     },
     "field D of type D has length 6, expected 8"},
    {"FoxProDoubleOfWrongWidth",
     [] {
         // The family matters here: type B is an 8-byte double in Visual FoxPro, but not in dBASE.
         return withField({"B", 'B', 10}, Family::VisualFoxPro).bytes();
     },
     "field B of type B has length 10, expected 8"},
    {"CurrencyOfWrongWidth",
     [] {
         return withField({"Y", 'Y', 4}).bytes();
     },
     "field Y of type Y has length 4, expected 8"},
    {"FieldWiderThanTheRecord", [] { return withLe16(10, 20); },
     "field FM (offset 7, 20 bytes) extends beyond the record length of 20"},
    {"LastFieldPastTheRecord", [] { return withLe16(10, 30); },
     "field KB (offset 27, 4 bytes) extends beyond the record length of 30"},
    {"RecordLengthZero", [] { return withLe16(10, 0); }, "the record length is 0"},
    // Headers that disagree with themselves: read as they say, every value would be shifted.
    {"RecordLongerThanItsFields", [] { return withLe16(10, 32); },
     "the record length is 32, but the deletion flag and the fields take 31 bytes"},
    {"FieldShorterThanTheRecordNeeds", [] { return withByte(32 + 16, 1); },
     "the record length is 31, but the deletion flag and the fields take 26 bytes"},
    {"HeaderLengthOneTooLong", [] { return withLe16(8, 130); },
     "header length 130 does not match its 3 field descriptors, which end at byte 129, and byte 129 after "
     "them is no padding"},
    {"HeaderLengthPastPaddingIntoTheRecords",
     [] {
         QByteArray b = validBytes();
         b.insert(129, QByteArray(2, '\0'));
         // The padding fills bytes 129 and 130, yet a length of 133 claims 131 and 132 too. Byte
         // 131 is the deletion flag of the first record, a blank and not a zero.
         dbftest::putLe16(b, 8, 133);
         return b;
     },
     "byte 131 after them is no padding"},
    {"FoxProBacklinkCutShort",
     [] {
         RawTable t = valid();
         t.family = Family::VisualFoxPro;
         t.version = 0x30;
         QByteArray b = t.bytes();
         // The full header is 129 + 263 = 392 bytes; taking off the backlink and adding 10 gives
         // the 139 in the message.
         dbftest::putLe16(b, 8, std::uint16_t(t.headerLength() - 263 + 10));
         return b;
     },
     "header length 139 leaves 10 bytes after the field descriptors, fewer than the 263 of the Visual FoxPro "
     "backlink"},
    {"HeaderLengthShortOfItsPadding",
     [] {
         QByteArray b = validBytes();
         // The header length stays at 129 while the records move to 130, so the zero is read where
         // a deletion flag should be.
         b.insert(129, QByteArray(1, '\0'));
         return b;
     },
     "the first record begins with byte 0x00, which is no deletion flag: the header length 129 is wrong"},
    {"TruncatedInTheLastRecord", [] { return validBytes().left(129 + 31 * 2 + 10); },
     "header declares 3 records of 31 bytes but the file holds only 2"},
    {"TruncatedAfterTheHeader", [] { return validBytes().left(129); },
     "header declares 3 records of 31 bytes but the file holds only 0"},
    {"MoreRecordsThanTheFileHolds",
     [] {
         QByteArray b = validBytes();
         dbftest::putLe32(b, 4, 1000);
         return b;
     },
     "header declares 1000 records of 31 bytes but the file holds only 3"},
    {"RecordCountAtItsLimit",
     [] {
         QByteArray b = validBytes();
         // The largest count the field can hold. Times 31 bytes it is far beyond 32 bits, so a
         // size worked out in 32 bits would wrap round.
         dbftest::putLe32(b, 4, 0xFFFFFFFFu);
         return b;
     },
     "header declares 4294967295 records"},
};

class MalformedTable : public testing::TestWithParam<BadInput> {};

// An image that opens fails the test at FAIL(), and an exception of another type is not caught
// here, so the test framework reports it as a failure.
TEST_P(MalformedTable, RaisesADatabaseErrorNamingTheFileAndTheFault) {
    try {
        // The conversion keeps the array's full length, zero bytes included, so the binary header
        // arrives whole.
        const auto table = DbfTable::openBytes(GetParam().bytes().toStdString(), kName);
        FAIL() << "opened, " << table->recordCount() << " records";
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::StartsWith("Table " + kName));
        EXPECT_THAT(e.message(), testing::HasSubstr(GetParam().fault));
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, MalformedTable, testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// The forms real writers give the end of a header, each read without shifting a value.
struct HeaderForm {
    const char* name;
    std::function<QByteArray()> bytes;
};

const HeaderForm kHeaderForms[] = {
    {"TerminatorRightBeforeTheRecords", [] { return validBytes(); }},
    {"ZeroPaddingAfterTheTerminator",
     [] {
         QByteArray b = validBytes();
         b.insert(129, QByteArray(1, '\0'));
         // The length has to grow with the padding, from 129 to 130; without this line the first
         // record would seem to start at the zero byte.
         dbftest::putLe16(b, 8, 130);
         return b;
     }},
    // Descriptor lists some writers end otherwise, accepted where the header length is that of
    // the descriptors and the fields fill the record.
    {"EndedBy0x0A", [] { return withByte(128, '\x0A'); }},
    {"EndedBy0x00", [] { return withByte(128, '\0'); }},
    {"EndedByNothing",
     [] {
         QByteArray b = validBytes();
         b.remove(128, 1);
         // The records now start at 128, right after the last descriptor. This is accepted because
         // 128 is 32 + 3 * 32 and the fields still add up to the record length of 31.
         dbftest::putLe16(b, 8, 128);
         return b;
     }},
    {"FoxProBacklinkOfZeros",
     [] {
         RawTable t = valid();
         t.family = Family::VisualFoxPro;
         t.version = 0x30;
         return t.bytes();
     }},
    {"FoxProBacklinkToItsDatabase",
     [] {
         RawTable t = valid();
         t.family = Family::VisualFoxPro;
         t.version = 0x30;
         QByteArray b = t.bytes();
         const QByteArray path("..\\data\\directory.dbc");
         // The backlink starts at 129, just after the terminator. Replacing as many bytes as the
         // path has keeps the file's size, so the records stay in place.
         b.replace(129, path.size(), path);
         return b;
     }},
    {"FoxProBacklinkAndZeroPadding",
     [] {
         RawTable t = valid();
         t.family = Family::VisualFoxPro;
         t.version = 0x30;
         QByteArray b = t.bytes();
         // The zeros go in at 392, between the backlink and the first record, and the length
         // becomes 396 to cover them.
         b.insert(t.headerLength(), QByteArray(4, '\0'));
         dbftest::putLe16(b, 8, std::uint16_t(t.headerLength() + 4));
         return b;
     }},
};

class HeaderEnd : public testing::TestWithParam<HeaderForm> {};

// Reads the last record's first, middle and last columns, so a wrong start or record length would
// show in at least one of them. The text comes back without the blanks that fill its 20 bytes.
TEST_P(HeaderEnd, IsAcceptedAndReadWithoutShifting) {
    const auto table = DbfTable::openBytes(GetParam().bytes().toStdString(), kName);
    // Stops the test on a wrong count, before record 2 is read.
    ASSERT_EQ(table->recordCount(), 3u);
    EXPECT_EQ(table->number(2, 0), 333333.0);
    EXPECT_EQ(table->text(2, 1), "PETROV");
    EXPECT_EQ(table->number(2, 2), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Forms, HeaderEnd, testing::ValuesIn(kHeaderForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedTable, ExtraBytesAfterTheDeclaredRecordsAreIgnored) {
    QByteArray b = validBytes();
    // The declared count decides where the data ends: a file longer than it needs is accepted, a
    // shorter one is not.
    b += QByteArray(100, 'x');
    EXPECT_EQ(DbfTable::openBytes(b.toStdString(), kName)->recordCount(), 3u);
}

TEST(MalformedTable, AFileWithoutTheEndOfFileMarkIsWhole) {
    // Drops the single byte after the third record, which leaves all 3 * 31 record bytes in place.
    EXPECT_EQ(DbfTable::openBytes(validBytes().chopped(1).toStdString(), kName)->recordCount(), 3u);
}

class TableOnDisk : public testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
    // The file must be given as the message should show it, since its text is searched for there.
    // FAIL() returns from this helper, not from the calling test.
    void expectError(const std::string& file, const char* fault) {
        try {
            DbfTable::open(file);
            FAIL() << "opened " << file;
        } catch (const db::DbError& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr(file));
            EXPECT_THAT(e.message(), testing::HasSubstr(fault));
        }
    }
    QTemporaryDir dir;
};

TEST_F(TableOnDisk, MissingFile) {
    expectError(path("tel.DBF"), "does not exist");
}

TEST_F(TableOnDisk, MissingFolder) {
    expectError(path("nowhere/tel.DBF"), "does not exist");
}

TEST_F(TableOnDisk, Directory) {
    // A folder that bears a table's name exists as a path, so it needs a fault of its own instead
    // of "does not exist".
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tel.DBF")));
    expectError(path("tel.DBF"), "is a directory");
}

TEST_F(TableOnDisk, ZeroLengthFile) {
    QFile f(QString::fromStdString(path("tel.DBF")));
    // Opening for writing creates the file, and closing it with nothing written leaves it at zero
    // bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    expectError(path("tel.DBF"), "is corrupt: the file is empty");
}

TEST_F(TableOnDisk, ARelativePathIsNamedInFull) {
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    try {
        DbfTable::open("tel.DBF");
        // ADD_FAILURE() carries on where FAIL() would return and skip restoring the directory.
        ADD_FAILURE() << "opened a missing table";
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::HasSubstr(path("tel.DBF")));
    }
    QDir::setCurrent(previous);
}

TEST_F(TableOnDisk, TruncatedFile) {
    QFile f(QString::fromStdString(path("tel.DBF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 140 bytes are the 129 of the header and 11 of the first record's 31; a partial record does
    // not count, hence "only 0".
    f.write(validBytes().left(140));
    // Closing writes out what is buffered, so the table is opened with its 140 bytes on disk.
    f.close();
    expectError(path("tel.DBF"), "header declares 3 records of 31 bytes but the file holds only 0");
}

} // namespace
