// The tables as files: replaced, added and removed while connected, and files that are not what
// they claim to be.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "core/DbError.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using kvtest::plainSubscribers;
using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

// The fixture gives a test its own temporary folder with the standard tables, so files can be
// replaced or deleted without touching another test.
class TableFilesTest : public ::testing::Test {
protected:
    TableFilesTest() : runner(dir.path()) { writeStandard(dir); }
    // The count comes back as text, hence the comparisons with "10" and the like. With no row at
    // all, value(0) yields an empty string instead of failing.
    QString count(const QString& table) { return runner.column("select count(*) from " + table).value(0); }
    // Must stay declared before runner: members are built in this order and runner takes the
    // folder's path. Destruction runs in reverse, so the runner goes before its folder is removed.
    TestDirectory dir;
    QueryRunner runner;
};

TEST_F(TableFilesTest, AReplacedTableIsReadAgainAtTheNextStatement) {
    EXPECT_EQ(count("tel"), "10");
    // The file is swapped by a rename while the runner stays connected. The row counts 10, 3 and 4
    // all differ, so an answer from a stale copy would show.
    replaceFile(dir.file("tel.DBF"), telBytes(plainSubscribers(3, "НОВИКОВ")));
    EXPECT_EQ(count("tel"), "3");
    EXPECT_EQ(runner.column("select distinct fm from tel"), QStringList({"НОВИКОВ"}));
    dir.writeTel(plainSubscribers(4, "СТАРОВ")); // rewritten in place
    EXPECT_EQ(count("tel"), "4");
}

TEST_F(TableFilesTest, AnOpenResultKeepsTheRowsOfTheFileItStartedOn) {
    dir.writeTel(plainSubscribers(1000, "ПЕРВЫЙ"));
    db::TQuery query(nullptr, QStringLiteral("Query1"));
    query.setDatabase(&runner.database());
    query.setSQL({"select fm from tel"});
    query.Open();
    // Guards the point of the test: had Open() already fetched all 1000 rows, the later rows would
    // not have to come from the replaced file.
    ASSERT_TRUE(query.canFetchMore());
    replaceFile(dir.file("tel.DBF"), telBytes(plainSubscribers(5, "ВТОРОЙ")));
    // A new statement sees the 5 new rows while the open query is still part way through the old
    // 1000.
    EXPECT_EQ(count("tel"), "5");
    query.Last();
    // RecNo() counts from zero, so the last of 1000 rows is 999.
    EXPECT_EQ(query.RecNo(), 999);
    EXPECT_EQ(query.FieldByName("FM")->AsString(), "ПЕРВЫЙ");
}

TEST_F(TableFilesTest, AReplacementWithOtherColumnsIsSeen) {
    dbfgen::DbfWriter w({{QStringLiteral("NOM"), 'N', 7}, {QStringLiteral("FAMILIYA"), 'C', 30}});
    w.addRecord({2250001, QStringLiteral("ДРУГОЙ")});
    replaceFile(dir.file("tel.DBF"), w.bytes());
    EXPECT_EQ(runner.column("select familiya from tel"), QStringList({"ДРУГОЙ"}));
    // The old column must be gone as well; a column list kept from the first file would still
    // accept fm.
    EXPECT_FALSE(errorOf([&] { runner.rows("select fm from tel"); }).isEmpty());
}

TEST_F(TableFilesTest, TablesComeAndGoWithTheirFiles) {
    QFile::remove(dir.file("tel.DBF"));
    // The message gives the table as the statement spelled it and the file name looked for.
    EXPECT_EQ(errorOf([&] { count("tel"); }),
              QStringLiteral("Table tel does not exist: no file tel.DBF in %1").arg(dir.path()));
    dir.writeTel(plainSubscribers(2, "ВЕРНУВШИЙСЯ"), QStringLiteral("TEL.dbf")); // any case of the name
    EXPECT_EQ(count("tel"), "2");
    EXPECT_EQ(count("TEL"), "2");
    // A table that did not exist when the runner was set up is found by its file name alone.
    dir.writeUlica({{1, QStringLiteral("НОВАЯ УЛ.")}}, QStringLiteral("ulica2.dbf"));
    EXPECT_EQ(count("ulica2"), "1");
}

TEST_F(TableFilesTest, AMissingFolderIsNamed) {
    db::TDatabase database(nullptr, QStringLiteral("Database1"));
    database.setDirectory(dir.path() + "/missing");
    // The missing folder is reported on opening, before any statement names a table.
    const QString message = errorOf([&] { database.Open(); });
    EXPECT_TRUE(message.contains(dir.path() + "/missing") && message.contains("does not exist"))
        << message.toStdString();
}

// The name becomes part of the test's name, so it must be unique and hold only letters and digits.
// The bytes are built when the test runs, and the fault is a piece of the expected message.
struct BadFile {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* fault;
};

QByteArray validTel() {
    return telBytes(plainSubscribers(3, "ИВАНОВ"));
}

// Stores a value of 0 to 65535 low byte first, in a copy: 20 at offset 10 writes 0x14 there and
// 0x00 at 11. Both offsets must lie inside the array.
QByteArray withLe16(QByteArray bytes, int at, int value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
    return bytes;
}

class BadTableFile : public TableFilesTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadTableFile, IsADatabaseErrorNamingTheFileAndTheFault) {
    dir.writeBytes(QStringLiteral("tel.DBF"), GetParam().bytes());
    const QString message = errorOf([&] { runner.rows("select * from tel"); });
    EXPECT_TRUE(message.contains(dir.file("tel.DBF"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().fault))) << message.toStdString();
    EXPECT_EQ(count("ulica"), "13"); // the other tables still answer
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadTableFile,
    ::testing::Values(BadFile{"Empty", [] { return QByteArray(); }, "empty"},
                      BadFile{"CutInTheHeader", [] { return validTel().left(20); }, "too short"},
                      BadFile{"CutInTheRecords", [] { return validTel().chopped(30); }, "holds only"},
                      BadFile{"MoreRecordsThanTheFileHolds",
                              [] {
                                  QByteArray b = validTel();
                                  // Offset 4 holds the low byte of the record count, so the header
                                  // now declares 64 records where 3 are stored.
                                  b[4] = char(0x40);
                                  return b;
                              },
                              "holds only"},
                      BadFile{"FieldWiderThanTheRecord", [] { return withLe16(validTel(), 10, 20); },
                              "extends beyond"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableFilesTest, AFieldOfATypeTheEngineCannotReadIsAnErrorWhenRead) {
    QByteArray b = validTel();
    // The header takes 32 bytes and each descriptor 32, with the type at its byte 11. The third
    // descriptor, IM, thus has its type at 32 + 64 + 11 = 107.
    b[32 + 32 * 2 + 11] = 'M'; // IM becomes a memo field
    dir.writeBytes(QStringLiteral("tel.DBF"), b);
    // Counting does not need the value of IM, so the table opens and answers; the error comes when
    // the column is selected.
    EXPECT_EQ(count("tel"), "3");
    const QString message = errorOf([&] { runner.rows("select im from tel"); });
    EXPECT_TRUE(message.contains("IM") && message.contains(dir.file("tel.DBF"))) << message.toStdString();
}

} // namespace
