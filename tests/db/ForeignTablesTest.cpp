// Tables the engine did not expect: one it cannot declare beside good ones, bytes its code page
// leaves undefined, numbers and dates no dBASE program writes, tables in UTF-8 or named in a .cpg
// file, and statements that ask too much of it.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "core/DbError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using kvtest::TestDirectory;

namespace {

using dbfgen::DbfWriter;

// A table whose only field is Visual FoxPro's _NullFlags, which the engine does not show.
QByteArray onlySystemFields() {
    // A file header of 32 bytes, all zero at first, so the record count stays 0.
    QByteArray b(32, '\0');
    b[0] = 0x30;
    // The header length is 32 + 32 + 1 + 263 = 328 bytes, stored low byte first: 0x48 here and
    // 0x01 in the next byte.
    b[8] = char(32 + 32 + 1 + 263);
    b[9] = char((32 + 32 + 1 + 263) >> 8);
    // A record is the deletion flag and one byte of field.
    b[10] = 2;
    QByteArray field(32, '\0');
    // The name is exactly ten characters, so the replacement leaves the descriptor at 32 bytes.
    field.replace(0, 10, "_NullFlags");
    field[11] = '0';
    field[16] = 1;
    // The end mark and the 263 filler bytes bring the file to the 328 bytes its header announces.
    return b + field + '\r' + QByteArray(263, '\0');
}

// Fields are called F0, F1 and so on, one byte wide each, and no record is added: the field count
// alone has to cause the error.
QByteArray manyFields(int count) {
    std::vector<dbfgen::FieldSpec> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back({QStringLiteral("F%1").arg(i), 'C', 1});
    return DbfWriter(fields).bytes();
}

struct BadTable {
    const char* name;
    // A function, so the bytes are made when the test runs and not while the static table is set
    // up.
    std::function<QByteArray()> bytes;
    // A part of the expected message; the file's path is checked separately.
    const char* fault;
};

const BadTable kBadTables[] = {
    {"MoreFieldsThanTheEngineHolds", [] { return manyFields(2010); },
     "cannot be read: 2,010 fields: at most 2,000"},
    {"OnlySystemFields", onlySystemFields, "cannot be read: it has no fields but system fields"},
    {"InconsistentHeader",
     [] {
         // The writer's record length is 1 + 7 + 40 = 48. Narrowing NOM to one byte leaves 1 + 1 +
         // 40 = 42, while the header still says 48.
         QByteArray b = DbfWriter({{"NOM", 'N', 7}, {"NAIM", 'C', 40}}).bytes();
         // The first descriptor starts after the 32-byte file header and keeps its width at offset
         // 16.
         b[32 + 16] = 1; // NOM one byte wide: NAIM would start six bytes early
         return b;
     },
     "is corrupt: the record length is 48, but the deletion flag and the fields take 42 bytes"},
};

class OneBadTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(OneBadTable, FailsOnlyTheStatementsThatUseItAndSaysWhy) {
    TestDirectory dir;
    writeStandard(dir);
    // The bad table lies beside the standard ones from the start, so the statements on those run
    // with it present.
    dir.writeBytes(QStringLiteral("pred_tel.DBF"), GetParam().bytes());
    QueryRunner runner(dir.path());
    for (const char* table : {"tel", "ulica", "kod_vrm"})
        EXPECT_NE(runner.column(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).value(0),
                  "0")
            << table;
    // A join needs two tables at once, and the bad one must not disturb that either.
    EXPECT_FALSE(runner.rows("select t.fm, u.name from tel t, ulica u where t.n_ul = u.n_ul").empty());
    const QString message = errorOf([&] { runner.rows("select * from pred_tel"); });
    EXPECT_TRUE(message.contains(dir.file(QStringLiteral("pred_tel.DBF")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().fault))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral(" x"))) << "no engine internals: " << message.toStdString();
}

// Names each test after its table. GoogleTest accepts only unique names of letters, digits and
// underscores here.
INSTANTIATE_TEST_SUITE_P(Tables, OneBadTable, ::testing::ValuesIn(kBadTables),
                         [](const auto& info) { return std::string(info.param.name); });

class TableBytes : public ::testing::Test {
protected:
    TableBytes() : runner(dir.path()) {}
    // Writes t.DBF, then puts `replacement` over the first occurrence of `written` in its bytes.
    void writePatched(DbfWriter& writer, const QByteArray& written, const QByteArray& replacement) {
        // Works on the finished bytes, as the writer takes values and would not produce the
        // malformed text the tests need.
        QByteArray bytes = writer.bytes();
        // The search begins after the 32-byte file header. `written` must not occur in the field
        // descriptors, or those would be patched instead.
        const qsizetype at = bytes.indexOf(written, 32);
        // Ends only this helper when the text is not found; the calling test goes on.
        ASSERT_GE(at, 0);
        // Removes as many bytes as it inserts, so the record widths and the file length stay the
        // same.
        bytes.replace(at, replacement.size(), replacement);
        dir.writeBytes(QStringLiteral("t.DBF"), bytes);
    }
    TestDirectory dir;
    QueryRunner runner;
};

TEST_F(TableBytes, AByteTheCodePageLeavesUndefinedCanBeSearchedForAsPrinted) {
    // An undefined byte is read as U+F700 plus its value: 0x98 becomes U+F798.
    const QString stored = QStringLiteral("АБ") + QChar(0xF798) + QStringLiteral("В"); // 0x98 in the file
    DbfWriter w({{"ID", 'N', 2}, {"FM", 'C', 10}});
    w.addRecord({1, stored});
    w.addRecord({2, QStringLiteral("АБВ")});
    dir.writeBytes(QStringLiteral("t.DBF"), w.bytes());
    // Makes sure the writer stored the single byte 0x98, without which the searches below would
    // prove nothing.
    ASSERT_TRUE(w.bytes().contains("\xC0\xC1\x98\xC2"));
    const QString printed = runner.column("select fm from t where id = 1").value(0);
    EXPECT_EQ(printed, stored);
    // The printed value goes back in as a parameter, by equality and then by LIKE. Both must find
    // the record it came from.
    EXPECT_EQ(runner.column("select id from t where fm = ?", {printed}), QStringList{"1"});
    EXPECT_EQ(runner.column("select id from t where fm like ?", {printed}), QStringList{"1"});
    EXPECT_EQ(
        runner.column("select id from t where fm like ?", {QStringLiteral("аб") + QChar(0xF798) + u'%'}),
        QStringList{"1"});
    // The concatenation makes the comparison work on a computed text instead of the column itself.
    EXPECT_EQ(runner.column("select id from t where fm || '' = ?", {printed}), QStringList{"1"});
}

struct OddValue {
    char type;
    // Must have the same length as `stored` and fill the field: five bytes for a number, eight for
    // a date.
    const char* written; // what a valid value looks like in the file
    const char* stored;  // what is put in its place
    const char* read;    // as the engine gives it
};

class OddValues : public TableBytes, public ::testing::WithParamInterface<OddValue> {};

TEST_P(OddValues, ReadAsDBaseWritesThemElseNull) {
    const OddValue& v = GetParam();
    DbfWriter w(
        {{"ID", 'N', 2}, v.type == 'D' ? dbfgen::FieldSpec{"V", 'D', 8} : dbfgen::FieldSpec{"V", 'N', 5}});
    // A valid value goes in first, to give the patch a text to find.
    w.addRecord({1, v.type == 'D' ? QVariant(QDate(2024, 2, 28)) : QVariant(12345)});
    // Records 2 to 4 are blank and read as NULL, which gives the count below a base of three.
    for (int i = 2; i < 5; ++i)
        w.addRecord({i, QVariant()});
    writePatched(w, v.type == 'D' ? "20240228" : "12345", v.stored);
    EXPECT_EQ(runner.column("select v from t where id = 1"), QStringList{QString::fromUtf8(v.read)});
    // The same through the search by value, which reads the column on its own.
    const bool isNull = std::string_view(v.read) == "\\N";
    // Three blanks, plus record 1 when its odd value reads as NULL: 4 or 3.
    EXPECT_EQ(runner.column("select count(*) from t where v is null"), QStringList{isNull ? "4" : "3"});
}

// Blanks around a number, one sign and an exponent are accepted; a second sign, a comma or a
// second point makes it NULL. A date must exist: 29 February 2024 does, 30 February and month 13
// do not.
INSTANTIATE_TEST_SUITE_P(
    Values, OddValues,
    ::testing::Values(OddValue{'N', "12345", "  +-5", "\\N"}, OddValue{'N', "12345", "  --5", "\\N"},
                      OddValue{'N', "12345", "  1,5", "\\N"}, OddValue{'N', "12345", "  1e2", "100"},
                      OddValue{'N', "12345", "1.2.3", "\\N"}, OddValue{'N', "12345", "   +5", "5"},
                      OddValue{'N', "12345", "  -5 ", "-5"}, OddValue{'N', "12345", " -0.5", "-0.5"},
                      OddValue{'D', "20240228", "20240230", "\\N"},
                      OddValue{'D', "20240228", "20231301", "\\N"},
                      OddValue{'D', "20240228", "2024022x", "\\N"},
                      OddValue{'D', "20240228", "20240229", "2024-02-29"},
                      OddValue{'D', "20240228", "00000000", "\\N"}));

TEST_F(TableBytes, AUtf8TableNamedInACpgFileDecodesPerFieldWithWidthsInBytes) {
    // Widths are bytes: the six Cyrillic letters of ПЕТРОВ take 12 and fill FM. Counted in
    // characters, the field would run on into IM.
    DbfWriter w({{"FM", 'C', 12}, {"IM", 'C', 5}}, db::CodePage::Utf8, 0x00);
    for (const char* name : {"ПЕТРОВ", "петрик", "Ґанок", "ЁЛКИН", "ЕЛКИН", "ІЩЕНКО"})
        w.addRecord({QString::fromUtf8(name), QStringLiteral("ab")});
    dir.writeBytes(QStringLiteral("t.DBF"), w.bytes());
    dir.writeBytes(QStringLiteral("t.cpg"), "UTF-8");
    // Ґ comes first, Е stands before Ё where the names are otherwise equal, and case does not
    // count: петрик precedes ПЕТРОВ because И precedes О.
    EXPECT_EQ(runner.column("select fm from t order by fm"),
              QStringList({"Ґанок", "ЕЛКИН", "ЁЛКИН", "ІЩЕНКО", "петрик", "ПЕТРОВ"}));
    EXPECT_EQ(runner.column("select fm from t where fm like ? order by fm", {"пет%"}),
              QStringList({"петрик", "ПЕТРОВ"}));
    // The same pattern over a computed text, which must give the same names.
    EXPECT_EQ(runner.column("select fm from t where fm || '' like ? order by fm", {"пет%"}),
              QStringList({"петрик", "ПЕТРОВ"}));
    EXPECT_EQ(runner.column("select fm from t where fm like ?", {"ПЕТР_В"}), QStringList{"ПЕТРОВ"});
    EXPECT_EQ(runner.column("select fm from t where fm like ?", {"IЩ%"}), QStringList{"ІЩЕНКО"});
    EXPECT_EQ(runner.column("select fm from t where fm = ?", {"ПЕТРОВ"}), QStringList{"ПЕТРОВ"});
    // The length is in characters, 6, not the 12 bytes stored.
    EXPECT_EQ(runner.column("select length(fm) from t where fm = ?", {"ПЕТРОВ"}), QStringList{"6"});
}

TEST_F(TableBytes, AUtf8FieldCutInsideACharacterKeepsItsBytes) {
    DbfWriter w({{"FM", 'C', 7}}, db::CodePage::Utf8, 0x00);
    // Seven Latin letters fill the field with one byte each, which leaves room for a seven-byte
    // patch.
    w.addRecord({QStringLiteral("ABCDEFG")});
    writePatched(w, "ABCDEFG", QByteArray("\xD0\x98\xD0\x92\xD0\x90\xD0", 7)); // ИВА and half of Н
    // The code page may be given as a number as well as by name; the letters read below show it is
    // taken as UTF-8.
    dir.writeBytes(QStringLiteral("t.cpg"), "65001");
    const QString read = runner.column("select fm from t").value(0);
    // The lone byte 0xD0 is kept as U+F7D0 instead of being dropped, so the value can be searched
    // for exactly.
    EXPECT_EQ(read, QStringLiteral("ИВА") + QChar(0xF7D0));
    EXPECT_EQ(runner.column("select count(*) from t where fm = ?", {read}), QStringList{"1"});
    // The kept byte counts as one character for '_'.
    EXPECT_EQ(runner.column("select count(*) from t where fm like ?", {QStringLiteral("ива_")}),
              QStringList{"1"});
}

TEST_F(TableBytes, AnUnknownCodePageInACpgFileIsAnErrorNamingIt) {
    writeStandard(dir);
    // Only the street table gets this file, so only statements that use that table may fail.
    dir.writeBytes(QStringLiteral("ulica.cpg"), "KOI8-Z");
    const QString message = errorOf([&] { runner.rows("select * from ulica"); });
    // The message has to point at the .cpg file, where the wrong name stands, and not at the
    // table.
    EXPECT_TRUE(message.contains(dir.file(QStringLiteral("ulica.cpg")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("not known"))) << message.toStdString();
    EXPECT_NE(runner.column("select count(*) from tel").value(0), "0");
}

TEST_F(TableBytes, LikeRefusesAPatternLongerThanTheEngineAllows) {
    writeStandard(dir);
    const QString longest = QString(49'999, u'И').prepend(u'%'); // 99,999 bytes: too long
    // The letter takes two bytes, so 24,999 of them and two percent signs make exactly 50,000
    // bytes, the longest pattern allowed.
    const QString allowed = QString(24'999, u'И').prepend(u'%') + u'%';
    // The first statement compares the column itself, the second a computed text; the limit must
    // hold with the same message for both.
    for (const char* sql :
         {"select count(*) from tel where fm like ?", "select count(*) from tel where fm || '' like ?"}) {
        const QString message = errorOf([&] { runner.rows(QString::fromUtf8(sql), {longest}); });
        EXPECT_TRUE(message.contains(
            QStringLiteral("The LIKE pattern is 99999 bytes long: at most 50000 are allowed")))
            << sql << ": " << message.toStdString();
        // A pattern at the limit runs and simply finds nobody.
        EXPECT_EQ(runner.column(QString::fromUtf8(sql), {allowed}), QStringList{"0"}) << sql;
    }
}

TEST_F(TableBytes, FunctionsTheDirectoryHasNoUseForAreRefused) {
    writeStandard(dir);
    // The large sizes would cost much memory if the calls ran, so a refusal has to come before the
    // function is carried out.
    for (const char* sql : {"select fts3_tokenizer('simple')", "select fts3_tokenizer('x', x'00')",
                            "select load_extension('/tmp/x')", "select randomblob(1000000000)",
                            "select zeroblob(1000000000)", "select sqlite_compileoption_get(0)"})
        EXPECT_TRUE(errorOf([&] {
                        runner.rows(QString::fromUtf8(sql));
                    }).endsWith(QStringLiteral("cannot be used on the directory")))
            << sql;
    // Ordinary text functions and aggregates still work: the first two letters of ЗАЙЦЕВ joined to
    // a count of 1.
    EXPECT_EQ(runner.column("select upper(substr(fm, 1, 2)) || count(*) from tel where fm like ? group by fm",
                            {"ЗАЙ%"}),
              QStringList{"ЗА1"});
}

// A folder that cannot be listed (execute permission only) is named as the cause, not the file.
TEST(UnlistableFolder, IsNamedAsTheCause) {
    // Permissions do not stop root from listing, so the error could not arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "root lists every folder";
    TestDirectory dir;
    writeStandard(dir);
    QueryRunner runner(dir.path());
    // With execute permission alone, a file can still be opened by its full name, but the folder's
    // contents cannot be read.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ExeOwner));
    const QString message = errorOf([&] { runner.rows("select count(*) from tel"); });
    // Restored before the check, so the folder can be listed and cleaned up whatever the message
    // was.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be listed"))) << message.toStdString();
}

// Tables written by GDAL's ogr2ogr, which names the code page in a .cpg file and writes language
// driver 0, made here when gdal-bin is installed.
struct OgrCase {
    // Passed to ogr2ogr as its ENCODING option, and also used to name the test.
    const char* encoding;
    QStringList surnames; // as written, in the directory's order
};

class OgrTables : public ::testing::TestWithParam<OgrCase> {};

TEST_P(OgrTables, ReadAsWritten) {
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    TestDirectory dir;
    QFile csv(dir.file(QStringLiteral("people.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The first line gives the field names that the statements below select.
    csv.write("FM,KB\n");
    int kb = 0;
    for (const QString& surname : GetParam().surnames)
        csv.write((surname + u',' + QString::number(++kb) + u'\n').toUtf8());
    csv.close();
    // The output goes to a folder of its own, apart from the CSV source.
    const QString folder = dir.file(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess p;
    p.start(ogr2ogr, {"-f", "ESRI Shapefile", folder + "/people.dbf", csv.fileName(), "-lco",
                      QStringLiteral("ENCODING=") + QString::fromLatin1(GetParam().encoding)});
    // Waits up to a minute; the exit code below means something only once the process has ended.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The test is about this file: without it a correct reading would have to come from somewhere
    // else.
    ASSERT_TRUE(QFile::exists(folder + "/people.cpg"));
    QueryRunner runner(folder);
    QStringList sorted = runner.column("select fm from people order by fm");
    // The surnames were written already sorted, so the same list serves as input and as expected
    // result.
    EXPECT_EQ(sorted, GetParam().surnames);
    EXPECT_EQ(runner.column("select fm from people where fm like ?", {"пет%"}), QStringList{"ПЕТРОВ"});
    EXPECT_EQ(runner.column("select kb from people where fm = ?", {"ЁЛКИН"}).size(), 1);
}

// CP866 has no Ґ or І, so its list leaves out the two surnames that need them. The last argument
// drops the hyphen, as in UTF8, because a test name may not contain one.
INSTANTIATE_TEST_SUITE_P(
    Encodings, OgrTables,
    ::testing::Values(OgrCase{"CP1251", {"Ґанок", "ЁЛКИН", "ІЩЕНКО", "ПЕТРОВ", "ЯКОВЛЕВ"}},
                      OgrCase{"CP866", {"ЁЛКИН", "ПЕТРОВ", "ЯКОВЛЕВ"}},
                      OgrCase{"UTF-8", {"Ґанок", "ЁЛКИН", "ІЩЕНКО", "ПЕТРОВ", "ЯКОВЛЕВ"}}),
    [](const auto& info) { return QString::fromLatin1(info.param.encoding).remove(u'-').toStdString(); });

} // namespace
