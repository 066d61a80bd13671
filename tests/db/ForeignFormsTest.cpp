// Statements over tables other writers make: memo files beside them, FoxPro date-times and
// varchar, repeated field names, double-byte and guessed code pages. The reader's own tests show
// each form read; these show the engine hands every column over and searches them right.

#include "../dbf/DbfBytes.h"
#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "TestDirectory.h"

#include "db/dbf/CodePage.h"

#include <gtest/gtest.h>

using kvtest::TestDirectory;

namespace {

using dbftest::be32;
using dbftest::Family;
using dbftest::RawTable;

// A Visual FoxPro table of every kind of column the reader reads whole, with its .fpt.
RawTable foxProTable() {
    RawTable t;
    t.family = Family::VisualFoxPro;
    t.version = 0x32;
    t.languageDriver = 0xC9;
    // The widths add up to 39 bytes, which with the deletion flag makes records of 40. The lambda
    // below must write exactly that many, in this order.
    t.fields = {{"ID", 'I', 4}, {"NOTE", 'M', 4}, {"PIC", 'G', 4},    {"STAMP", 'T', 8},
                {"V", 'V', 6},  {"INC", '+', 4},  {"AMOUNT", 'O', 8}, {"_NULLFLAGS", '0', 1}};
    // STAMP is two four-byte numbers: a day number and the milliseconds since midnight. 3661000 ms
    // are 1 h, 1 min and 1 s, read back as 01:01:01. The 64-bit constant is the double 3.125, and
    // INC is the id plus 100.
    const auto record = [](std::uint32_t id, std::uint32_t note, std::uint32_t pic, std::uint32_t day,
                           const std::string& v, char flags) {
        return " " + dbftest::le32(id) + dbftest::le32(note) + dbftest::le32(pic) + dbftest::le32(day) +
               dbftest::le32(3661000) + v + dbftest::le32(id + 100) + dbftest::le64(0x4009000000000000ull) +
               std::string(1, flags);
    };
    // "ab" does not fill V, so its last byte holds the length 2 and the flags byte is 1; "abcdef"
    // fills all six bytes and has flag 0. The explicit length 6 keeps the zero bytes in the
    // string. The second record's zeros mean no memo, no picture and no date.
    t.records = {record(1, 8, 9, 2460000, std::string("ab\0\0\0\x02", 6), 1),
                 record(2, 0, 0, 0, "abcdef", 0)};
    return t;
}

QByteArray foxProMemo() {
    // The header takes 512 bytes, so the first block that can follow it is number 8.
    std::string m(512, '\0');
    m[7] = 64;                                           // blocks of 64 bytes: block 8 starts at 512
    // Each entry is a kind, a length and then the bytes, with both numbers big-endian. Kind 1 is
    // text; here 6 bytes follow.
    m += be32(1) + be32(6) + "\xEF\xF0\xE8\xEC\xE5\xF0"; // "пример" in cp1251
    // Fills up to byte 576, where block 9 starts, the one the PIC field of record 1 points to.
    m.resize(9 * 64, '\0');
    // Kind 0 is a picture. The length is given to the string because its first byte is zero and
    // would otherwise end it.
    m += be32(0) + be32(3) + std::string("\x00\xFF\x01", 3);
    return QByteArray(m.data(), qsizetype(m.size()));
}

class ForeignForms : public ::testing::Test {
protected:
    // The folder is still empty here; each test writes its own tables before it runs a statement.
    ForeignForms() : runner(dir.path()) {}
    void write(const QString& name, const QByteArray& bytes) { dir.writeBytes(name, bytes); }
    TestDirectory dir;
    QueryRunner runner;
};

TEST_F(ForeignForms, SelectStarHandsOverEveryColumnOfAFoxProTableWithItsMemoFile) {
    // Both extensions are in capitals, so the memo file has to be found whatever the case of its
    // name.
    write(QStringLiteral("t.DBF"), foxProTable().bytes());
    write(QStringLiteral("t.FPT"), foxProMemo());
    EXPECT_EQ(runner.rows("select * from t").size(), 2u);
    // The picture is a blob, so hex() turns it into text that can be compared.
    const auto rows = runner.rows("select id, note, hex(pic), stamp, v, inc, amount from t order by id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"1", "пример", "00FF01", "2023-02-24 01:01:01", "ab", "101", "3.125"}));
    // Block number 0 gives NULL for the note. The picture shows as empty text because hex() of
    // NULL is an empty string. Day 0 makes the stamp NULL although its time part is set.
    EXPECT_EQ(rows[1], (QStringList{"2", "\\N", "", "\\N", "abcdef", "102", "3.125"}));
    EXPECT_EQ(runner.column("select typeof(pic) || typeof(note) || typeof(stamp) from t where id = 1"),
              QStringList{"blobtexttext"});
    // Memo text follows the same LIKE as a field, without regard to case: the stored word is in
    // small letters.
    EXPECT_EQ(runner.column("select id from t where note like 'ПРИМ%'"), QStringList{"1"});
    EXPECT_EQ(runner.column("select id from t where v = 'abcdef'"), QStringList{"2"});
    // NULL sorts below every value, so in descending order the record without a stamp comes last.
    EXPECT_EQ(runner.column("select id from t order by stamp desc"), (QStringList{"1", "2"}));
}

TEST_F(ForeignForms, AMissingMemoFileFailsOnlyTheStatementsThatReadAMemo) {
    write(QStringLiteral("t.DBF"), foxProTable().bytes());
    writeStandard(dir);
    // The statement names no memo column, so it succeeds although the table has such columns.
    EXPECT_EQ(runner.column("select stamp from t where id = 1"), QStringList{"2023-02-24 01:01:01"});
    // The star takes in the memo columns, which makes the absent file matter.
    const QString message = errorOf([&] { runner.rows("select * from t"); });
    EXPECT_TRUE(message.contains(dir.file(QStringLiteral("t.fpt"))) && message.contains("missing"))
        << message.toStdString();
    // The other tables of the same folder still answer after the error.
    EXPECT_NE(runner.column("select count(*) from tel").value(0), "0");
}

TEST_F(ForeignForms, ADamagedMemoFileIsNamed) {
    write(QStringLiteral("t.DBF"), foxProTable().bytes());
    // 520 bytes are the header and the first 8 bytes of block 8: its length says 6, but no text
    // follows.
    write(QStringLiteral("t.fpt"), foxProMemo().left(520));
    const QString message = errorOf([&] { runner.rows("select note from t"); });
    EXPECT_TRUE(message.contains(dir.file(QStringLiteral("t.fpt"))) && message.contains("damaged"))
        << message.toStdString();
}

TEST_F(ForeignForms, RepeatedFieldNamesAreColumnsOfTheirOwn) {
    RawTable t;
    t.fields = {{"POINT_ID", 'N', 4}, {"POINT_ID", 'N', 4}};
    t.records = {dbftest::record(t, {"1", "2"})};
    write(QStringLiteral("gps.DBF"), t.bytes());
    EXPECT_EQ(runner.rows("select * from gps"), (std::vector<QStringList>{{"1", "2"}}));
    // The second field of the same name gets the suffix _2, so a statement can tell the two apart.
    EXPECT_EQ(runner.column("select point_id_2 from gps where point_id = 1"), QStringList{"2"});
}

TEST_F(ForeignForms, ADoubleByteTableIsSearchedAndOrderedByItsCharacters) {
    const db::CodePage gbk = *db::codePageFromName("GBK");
    RawTable t;
    // The driver byte has to agree with the code page used to encode the names below, since the
    // table is decoded by it.
    t.languageDriver = 0x7A;
    t.fields = {{"NAME", 'C', 8}};
    for (const char* name : {"中文", "中", "A中", "文A", "abc"})
        t.records.push_back(dbftest::record(t, {*db::encode(name, gbk)}));
    write(QStringLiteral("cn.DBF"), t.bytes());
    EXPECT_EQ(runner.column("select name from cn where name = ?", {QStringLiteral("中")}), QStringList{"中"});
    // The pattern also matches the bare character, which sorts before the longer name.
    EXPECT_EQ(runner.column("select name from cn where name like ? order by name", {QStringLiteral("中%")}),
              (QStringList{"中", "中文"}));
    // '_' takes one whole character, two bytes in this code page. Counted in bytes, 文A would have
    // three and would not match.
    EXPECT_EQ(runner.column("select name from cn where name like ?", {QStringLiteral("_A")}),
              QStringList{"文A"});
    EXPECT_EQ(runner.column("select name from cn where name like ?", {QStringLiteral("ABC")}),
              QStringList{"abc"});
    // Counts A中, 文A and abc, the last because Latin letters also match in either case.
    EXPECT_EQ(runner.column("select count(*) from cn where name like '%A%'"), QStringList{"3"});
}

TEST_F(ForeignForms, AnUndeclaredDosTableIsSearchedInTheCodePageItsTextReadsAs) {
    RawTable t;
    // A driver of 0 declares no code page, so the engine has to work it out from the bytes of the
    // text.
    t.languageDriver = 0;
    t.fields = {{"FM", 'C', 12}};
    for (const char* name : {"ИВАНОВ", "ИВАНЕНКО", "ПЕТРОВ"})
        t.records.push_back(dbftest::record(t, {*db::encode(name, db::CodePage::Cp866)}));
    write(QStringLiteral("dos.DBF"), t.bytes());
    // The small letters of the pattern match only if the bytes were decoded as the Cyrillic
    // letters they were written as.
    EXPECT_EQ(runner.column("select fm from dos where fm like ? order by fm", {QStringLiteral("иван%")}),
              (QStringList{"ИВАНЕНКО", "ИВАНОВ"}));
    EXPECT_EQ(runner.column("select fm from dos where fm = ?", {QStringLiteral("ПЕТРОВ")}),
              QStringList{"ПЕТРОВ"});
}

} // namespace
