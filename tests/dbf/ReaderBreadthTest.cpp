// What real writers other than the directory's own make: every code page a language-driver byte or
// a .cpg name gives, tables that declare none, the debatable header forms, and the column types of
// FoxPro, Visual FoxPro and dBASE 7 with their memo files. Written byte by byte: the bytes are the point.

#include "DbfBytes.h"

#include "core/DbError.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/CodePageNames.h"
#include "db/dbf/DbfTable.h"

#include <bit>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using db::CodePage;
using db::DbfTable;
using dbftest::be32;
using dbftest::Family;
using dbftest::RawTable;

namespace {

// No file of this name is needed, since the bytes are passed in. The name shows up in error
// messages, and the memo file's name is derived from it: /srv/gis/t.dbt.
const std::string kName = "/srv/gis/t.DBF";

// Without cp nothing outside the table declares its code page; without memo the table opens as if
// its memo file were missing.
std::shared_ptr<const DbfTable> openRaw(const RawTable& t, std::optional<CodePage> cp = {},
                                        std::optional<std::string> memo = {}) {
    return DbfTable::openBytes(t.bytes().toStdString(), kName, cp, std::move(memo));
}

// Returns the message of the refusal, or "opened" if there was none. That word contains none of
// the expected phrases, so a table accepted by mistake fails the caller's check.
std::string errorOpening(const QByteArray& bytes) {
    try {
        DbfTable::openBytes(bytes.toStdString(), kName);
    } catch (const db::DbError& e) {
        return e.message();
    }
    return "opened";
}

// Builds one record per value, in a single text field 20 bytes wide. The values are raw bytes
// already in the page under test, and the width counts bytes, not characters.
RawTable oneText(std::uint8_t languageDriver, const std::vector<std::string>& values) {
    RawTable t;
    t.languageDriver = languageDriver;
    t.fields = {{"NAME", 'C', 20}};
    for (const std::string& v : values)
        t.records.push_back(dbftest::record(t, {v}));
    return t;
}

// A language-driver byte, the bytes stored in the field, and the UTF-8 text they have to read as.
struct DriverCase {
    std::uint8_t byte;
    const char* bytes;
    const char* text;
};

class LanguageDriver : public testing::TestWithParam<DriverCase> {};

TEST_P(LanguageDriver, DecodesTheTextInItsCodePage) {
    const auto table = openRaw(oneText(GetParam().byte, {GetParam().bytes}));
    EXPECT_EQ(table->text(0, 0), GetParam().text);
    EXPECT_FALSE(table->codePageGuessed());
}

// The same byte means different letters in different pages, which is what tells the pages apart:
// 0x80 is a Cyrillic А under driver 0x96 but a Greek Α under 0x6A, and 0xE0 is р under 0x65, א
// under 0x7D and ą under 0xCC.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LanguageDriver,
    testing::Values(
        DriverCase{0x01, "\x81\x9A", "üÜ"}, DriverCase{0x1B, "\x81", "ü"}, DriverCase{0x02, "\x87", "ç"},
        DriverCase{0x03, "\xE9", "é"}, DriverCase{0x57, "\xE9", "é"}, DriverCase{0x64, "\x8A", "Ő"},
        DriverCase{0xC8, "\x8A\xB9", "Šą"}, DriverCase{0x26, "\x80\xAF", "Ап"}, DriverCase{0x65, "\xE0", "р"},
        DriverCase{0xC9, "\xC0\xFF", "Ая"}, DriverCase{0x96, "\x80", "А"}, DriverCase{0xCB, "\xE1", "α"},
        DriverCase{0xCA, "\xF0", "ğ"}, DriverCase{0x7D, "\xE0", "א"}, DriverCase{0x7E, "\xC7", "ا"},
        DriverCase{0x7C, "\xA1", "ก"}, DriverCase{0xCC, "\xE0", "ą"}, DriverCase{0x6A, "\x80", "Α"},
        DriverCase{0x6B, "\xA7", "ğ"},
        // the double-byte pages of Chinese, Japanese and Korean
        DriverCase{0x4D, "\xD6\xD0\xCE\xC4", "中文"}, DriverCase{0x7A, "A\xD6\xD0", "A中"},
        DriverCase{0x7B, "\x93\xFA\x96\x7B", "日本"}, DriverCase{0x13, "\x83\x41", "ア"},
        DriverCase{0x78, "\xA4\xA4\xA4\xE5", "中文"}, DriverCase{0x79, "\xC7\xD1", "한"}),
    [](const auto& info) { return "Byte" + std::to_string(info.param.byte); });

TEST(LanguageDriver, NamesTheFieldsInItsCodePageToo) {
    RawTable t = oneText(0x4D, {"x"});
    // The name is given as stored bytes: D6 D0 is 中 in the page that driver byte 0x4D declares.
    t.fields[0].name = "\xD6\xD0";
    const auto table = openRaw(t);
    EXPECT_EQ(table->fields()[0].name, "中");
}

// Two different refusals: 0x7F stands for no page at all, while 0x68 stands for a known page that
// cannot be decoded. Both messages start with the table's name, and the second also names the
// page.
TEST(LanguageDriver, AByteNoFormatDefinesOrAPageTheSystemCannotDecodeIsRefusedByName) {
    const std::string unknown = errorOpening(oneText(0x7F, {"x"}).bytes());
    EXPECT_THAT(unknown, testing::StartsWith("Table " + kName));
    EXPECT_THAT(unknown, testing::HasSubstr("language-driver byte 0x7F names no code page"));
    const std::string kamenicky = errorOpening(oneText(0x68, {"x"}).bytes());
    EXPECT_THAT(kamenicky, testing::StartsWith("Table " + kName));
    EXPECT_THAT(kamenicky,
                testing::HasSubstr("code page cp895 (language-driver byte 0x68), which this system "
                                   "cannot decode"));
}

TEST(LanguageDriver, OfDBase7IsAlsoItsNameWhereTheByteIsZero) {
    const auto withDriver = [](const char* name) {
        RawTable t;
        t.family = Family::DBase7;
        t.version = 0x04;
        t.languageDriver = 0;
        t.fields = {{"NAME", 'C', 6}};
        t.records = {dbftest::record(t, {"\x80"})};
        QByteArray b = t.bytes();
        // The driver name sits at offset 32 of a dBASE 7 header. It replaces as many bytes as it
        // has, so nothing after it moves.
        b.replace(32, int(std::strlen(name)), name);
        return b;
    };
    // The one stored byte, 0x80, is А in cp866, so the decoded text proves that the name chose the
    // page.
    EXPECT_EQ(DbfTable::openBytes(withDriver("DB866RU0").toStdString(), kName)->text(0, 0), "А");
    EXPECT_EQ(DbfTable::openBytes(withDriver("DBWINRU0").toStdString(), kName)->codePage(), CodePage::Cp1251);
    EXPECT_EQ(DbfTable::openBytes(withDriver("DBWINUS0").toStdString(), kName)->codePage(), CodePage::Cp1252);
    EXPECT_THAT(errorOpening(withDriver("ACME")),
                testing::HasSubstr("its language driver \"ACME\" names no code page"));
}

// An empty codePage means that the name must not be recognised.
struct NameCase {
    const char* name;
    std::optional<int> codePage;
};

class CodePageName : public testing::TestWithParam<NameCase> {};

TEST_P(CodePageName, IsReadAsGisProgramsAndAliasSettingsWriteIt) {
    const auto cp = db::codePageFromName(GetParam().name);
    // Compares presence first, as a fatal check: past it, a page that was found also has an
    // expected number to dereference.
    ASSERT_EQ(cp.has_value(), GetParam().codePage.has_value());
    if (cp) {
        EXPECT_EQ(int(*cp), *GetParam().codePage);
    }
}

// ISO 8859 parts are numbered from 28590, so part 15 is 28605. The number after "LDID/" is a
// language-driver byte in decimal: 201 is 0xC9 and gives 1251, 87 is 0x57 and gives 1252, and 127
// is 0x7F, which names no page.
INSTANTIATE_TEST_SUITE_P(
    Names, CodePageName,
    testing::Values(NameCase{"CP1251", 1251}, NameCase{"1251", 1251}, NameCase{"ANSI 1251", 1251},
                    NameCase{"ANSI 1250", 1250}, NameCase{"windows-1251", 1251}, NameCase{"OEM 866", 866},
                    NameCase{"ISO-8859-1", 28591}, NameCase{"ISO 88591", 28591}, NameCase{"iso8859-5", 28595},
                    NameCase{"8859-15", 28605}, NameCase{"UTF-8", 65001}, NameCase{"65001", 65001},
                    NameCase{"KOI8-R", 20866}, NameCase{"Big5", 950}, NameCase{"GBK", 936},
                    NameCase{"Shift_JIS", 932}, NameCase{"cp437", 437}, NameCase{"LDID/201", 1251},
                    NameCase{"LDID/87", 1252}, NameCase{"cp9999", {}}, NameCase{"ANSI", {}},
                    NameCase{"LDID/127", {}}, NameCase{"ISO-8859-99", {}}, NameCase{"", {}}),
    [](const testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

TEST(CodePageName, OfEveryPageNamesItAgain) {
    // Whatever codePageName writes, codePageFromName has to read back as the same page; a page
    // added to the list is covered without a change here.
    for (const db::KnownCodePage& page : db::knownCodePages())
        EXPECT_EQ(db::codePageFromName(db::codePageName(page.cp)), page.cp) << page.name;
}

// Every byte of every single-byte page the system has survives decoding and encoding, as the
// directory's own pages do.
TEST(CodePageTables, OfEveryDecodablePageKeepEveryByte) {
    for (const db::KnownCodePage& page : db::knownCodePages()) {
        // The list and the decoder have to agree: a page without an iconv name is known by number
        // but cannot be decoded.
        EXPECT_EQ(db::canDecode(page.cp), page.iconvName != nullptr) << page.name;
        if (!db::canDecode(page.cp) || !db::isSingleByte(page.cp))
            continue;
        std::string all;
        // Bytes 1 to 255; the zero byte is left out.
        for (int b = 1; b < 256; ++b)
            all.push_back(char(b));
        // Bytes to which a page assigns no character must survive too, so decoding may neither
        // drop them nor merge two into one. encode gives an optional, and an empty one fails the
        // comparison.
        EXPECT_EQ(db::encode(db::decode(all, page.cp), page.cp), all) << page.name;
    }
}

TEST(DoubleBytePage, KeepsEveryByteAndFindsWhereACharacterStarts) {
    const CodePage gbk = *db::codePageFromName("cp936");
    EXPECT_FALSE(db::isSingleByte(gbk));
    EXPECT_EQ(db::encode("A中文", gbk), std::string("A\xD6\xD0\xCE\xC4"));
    // A first byte cut off by the end of the field stands for itself, and is written back.
    const std::string cut = db::decode("\xD6\xD0\xD6", gbk);
    // D6 D0 is 中, and the last D6 has no second byte to go with it. Dropping it, or putting a
    // replacement character there, would change the field when it is written back.
    EXPECT_EQ(db::encode(cut, gbk), std::string("\xD6\xD0\xD6"));
    const db::CharacterReader reader(gbk);
    // Offset 3 is the second half of 文, which starts at 2. In the next line the ASCII letter
    // shifts the pairs by one, so offset 2 belongs to the character at 1. The byte alone does not
    // tell: D0 can be a first byte as well as a second.
    EXPECT_EQ(reader.characterStart("\xD6\xD0\xCE\xC4", 3), 2u);
    EXPECT_EQ(reader.characterStart("A\xD6\xD0", 2), 1u);
    // Shift-JIS: the second byte of ア is the letter A's; the case of bytes leaves it alone.
    const CodePage sjis = *db::codePageFromName("cp932");
    // ア is stored as 83 41, and 41 alone is the letter A. Changing case byte by byte could turn
    // one character into another, so in such a page a byte keeps its case and upperText works on
    // decoded text.
    EXPECT_EQ(db::upperByte('a', sjis), 'a');
    EXPECT_EQ(db::upperText(db::decode("\x83\x41", sjis)), "ア");
}

// writtenIn is the page the values are really encoded in, readAs the one the reader has to settle
// on. They differ where a declared page is wrong, because a declaration wins over the text.
struct GuessCase {
    const char* name;
    std::uint8_t languageDriver;
    std::vector<std::string> values; // UTF-8
    CodePage writtenIn;
    CodePage readAs;
};

class UndeclaredCodePage : public testing::TestWithParam<GuessCase> {};

TEST_P(UndeclaredCodePage, IsGuessedFromTheTextOnlyWhenNothingDeclaresIt) {
    const GuessCase& c = GetParam();
    std::vector<std::string> bytes;
    for (const std::string& v : c.values)
        bytes.push_back(*db::encode(v, c.writtenIn));
    const auto table = openRaw(oneText(c.languageDriver, bytes));
    EXPECT_EQ(table->codePage(), c.readAs);
    EXPECT_EQ(table->codePageGuessed(), c.languageDriver == 0);
    // With a wrong declaration the text reads as other letters, so it is compared just where the
    // two pages agree.
    if (c.readAs == c.writtenIn) {
        EXPECT_EQ(table->text(0, 0), c.values[0]);
    }
}

// Upper and lower case are tried apart because they lie in different byte ranges, which leaves the
// guess different evidence. Plain ASCII gives none, and the guess falls back to cp1251. The last
// two cases declare a page that contradicts the text, and the declared page is used.
INSTANTIATE_TEST_SUITE_P(
    Tables, UndeclaredCodePage,
    testing::Values(
        GuessCase{"Cp1251UpperCase", 0, {"ИВАНОВ", "ПЕТРЕНКО", "ЁЛКИН"}, CodePage::Cp1251, CodePage::Cp1251},
        GuessCase{"Cp1251LowerCase", 0, {"улица", "шоссе", "ярмарка"}, CodePage::Cp1251, CodePage::Cp1251},
        GuessCase{"Cp866UpperCase", 0, {"ИВАНОВ", "ПЕТРЕНКО", "ЁЛКИН"}, CodePage::Cp866, CodePage::Cp866},
        GuessCase{"Cp866LowerCase", 0, {"улица", "шоссе", "ярмарка"}, CodePage::Cp866, CodePage::Cp866},
        GuessCase{"Cp866Ukrainian", 0, {"Їжакевич", "Євген"}, CodePage::Cp866, CodePage::Cp866},
        GuessCase{"Utf8", 0, {"Иванов", "PETROV"}, CodePage::Utf8, CodePage::Utf8},
        GuessCase{"Ascii", 0, {"PETROV", "12"}, CodePage::Cp1251, CodePage::Cp1251},
        GuessCase{"Cp866MarkedAsWindows", 0xC9, {"ИВАНОВ"}, CodePage::Cp866, CodePage::Cp1251},
        GuessCase{"Utf8MarkedAsDos", 0x65, {"Иванов"}, CodePage::Utf8, CodePage::Cp866}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UndeclaredCodePage, IsNotGuessedWhereTheAliasOrACpgFileDeclaresIt) {
    // The text is cp866 and the driver byte is 0, so a guess would be free to choose cp866; the
    // page passed in has to prevent that.
    const auto table = openRaw(oneText(0, {*db::encode("ИВАНОВ", CodePage::Cp866)}), CodePage::Cp1251);
    EXPECT_EQ(table->codePage(), CodePage::Cp1251);
    EXPECT_FALSE(table->codePageGuessed());
}

// The second NAME cannot become NAME_2, because a later column really has that name, so it becomes
// NAME_3. All the stored names therefore have to be known before a suffix is given out. Lookup by
// the new name ignores case.
TEST(FieldNames, ARepeatedNameReadsWithTheFirstFreeSuffix) {
    RawTable t;
    t.fields = {
        {"POINT_ID", 'N', 4}, {"POINT_ID", 'N', 4}, {"NAME", 'C', 4}, {"NAME", 'C', 4}, {"NAME_2", 'C', 4}};
    t.records = {dbftest::record(t, {"1", "2", "a", "b", "c"})};
    const auto table = openRaw(t);
    std::vector<std::string> names;
    for (const auto& f : table->fields())
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"POINT_ID", "POINT_ID_2", "NAME", "NAME_3", "NAME_2"}));
    EXPECT_EQ(table->number(0, table->fieldIndex("point_id_2")), 2.0);
    EXPECT_EQ(table->text(0, table->fieldIndex("NAME_3")), "b");
}

TEST(HeaderForms, ADBase7FieldPropertiesBlockIsAccepted) {
    RawTable t;
    t.family = Family::DBase7;
    t.version = 0x04;
    t.fields = {{"NAME", 'C', 6}, {"KB", 'N', 3}};
    t.records = {dbftest::record(t, {"PETROV", "12"})};
    QByteArray b = t.bytes();
    // Two standard properties (a default and a maximum) with their data, after the terminator.
    QByteArray properties(16, '\0');
    // The block is 50 bytes long: a 16-byte head, two descriptors of 15 bytes, and 4 bytes of
    // data. The head holds the count 2, the start of the descriptors at 16, the start of the data
    // at 46 and the end at 50.
    dbftest::putLe16(properties, 0, 2);
    dbftest::putLe16(properties, 2, 16);
    dbftest::putLe16(properties, 12, 16 + 2 * 15);
    dbftest::putLe16(properties, 14, 16 + 2 * 15 + 4);
    properties += QByteArray(30, '\x07') + QByteArray("99\0\0", 4);
    // The block goes between the field descriptors and the first record. The header length at
    // offset 8 has to grow by the same 50 bytes, or the records would be looked for inside the
    // block.
    b.insert(t.headerLength(), properties);
    dbftest::putLe16(b, 8, std::uint16_t(t.headerLength() + properties.size()));
    const auto table = DbfTable::openBytes(b.toStdString(), kName);
    EXPECT_EQ(table->text(0, 0), "PETROV");
    EXPECT_EQ(table->number(0, 1), 12.0);
}

// The record length settles it. The spreadsheet's 8 with decimals 2 could mean 8 + 2 * 256 = 520,
// but its records are 1 + 8 + 2 = 11 bytes, so the width is 8. For FoxPro, 260 is 4 + 1 * 256, and
// records of 1 + 260 + 2 = 263 bytes confirm it. KB follows the text in both tables, so it reads 7
// only if the width was taken rightly.
TEST(HeaderForms, ACharacterFieldsDecimalsByteCountsTowardItsWidthOnlyWhereTheRecordSaysSo) {
    RawTable spreadsheet; // dBASE III written by a spreadsheet: a decimals count on a text field
    spreadsheet.fields = {{"NAME", 'C', 8, 2}, {"KB", 'N', 2}};
    spreadsheet.records = {dbftest::record(spreadsheet, {"ABCDEFGH", "7"})};
    const auto read = openRaw(spreadsheet);
    EXPECT_EQ(read->fields()[0].length, 8);
    EXPECT_EQ(read->text(0, 0), "ABCDEFGH");
    EXPECT_EQ(read->number(0, 1), 7.0);

    RawTable foxPro; // FoxPro's long text field: the width's high byte in the decimals byte
    foxPro.fields = {{"NOTE", 'C', 260, 1}, {"KB", 'N', 2}};
    foxPro.records = {dbftest::record(foxPro, {std::string(259, 'x') + "y", "7"})};
    const auto wide = openRaw(foxPro);
    EXPECT_EQ(wide->fields()[0].length, 260);
    EXPECT_EQ(wide->text(0, 0).back(), 'y');
    EXPECT_EQ(wide->number(0, 1), 7.0);
}

TEST(HeaderForms, AFieldOfWidthZeroReadsEmptyWhereTheRecordLengthAgrees) {
    RawTable t;
    // NAME stands between two fields without width, so it reads right only if they take no room in
    // the record. An empty number is nullopt, not 0.
    t.fields = {{"NOTHING", 'C', 0}, {"NAME", 'C', 3}, {"NUM", 'N', 0}};
    t.records = {dbftest::record(t, {"", "abc", ""})};
    const auto table = openRaw(t);
    EXPECT_EQ(table->text(0, 0), "");
    EXPECT_EQ(table->text(0, 1), "abc");
    EXPECT_EQ(table->number(0, 2), std::nullopt);
}

TEST(HeaderForms, ADeletionFlagOfAnotherByteIsNamedAsSuch) {
    // The header is left intact and just the flag byte of the records is spoiled, so the message
    // must blame the flag and not the header length.
    RawTable t = oneText(0xC9, {"PETROV", "IVANOV"});
    for (std::string& r : t.records)
        r[0] = '\0';
    const std::string message = errorOpening(t.bytes());
    EXPECT_THAT(message, testing::HasSubstr("the first record's deletion flag is byte 0x00"));
    EXPECT_THAT(message, testing::Not(testing::HasSubstr("header length")));
}

// A dBASE 7 double: big-endian, the sign bit inverted for a positive number, every bit for a negative.
std::string sortedDouble(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // This makes plain byte order the same as numeric order. -0.5 is BFE0000000000000 and becomes
    // 401FFFFFFFFFFFFF; 3.25 is 400A000000000000 and becomes C00A000000000000, which sorts after
    // it.
    bits = value < 0 ? ~bits : bits ^ 0x8000000000000000ull;
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = char(bits >> (56 - 8 * i));
    return out;
}

TEST(ColumnTypes, OfDBase7ReadDoublesAndTimestampsInTheirSortedForm) {
    RawTable t;
    t.family = Family::DBase7;
    t.version = 0x04;
    t.fields = {{"O", 'O', 8}, {"TS", '@', 8}};
    // 2023-02-24 (Julian day 2460000) 01:01:01
    const double moment = 2460000.0 * 86400000.0 + 3661000.0;
    // The timestamp counts milliseconds: 2460000 days of 86400000, and 3661000 more, which is 1
    // hour, 1 minute and 1 second. The second record has eight zero bytes there, which stand for
    // no timestamp. The leading space is the flag of a record that is not deleted.
    t.records = {" " + sortedDouble(-0.5) + sortedDouble(moment),
                 " " + sortedDouble(3.25) + std::string(8, '\0')};
    const auto table = openRaw(t);
    EXPECT_EQ(table->number(0, 0), -0.5);
    EXPECT_EQ(table->number(1, 0), 3.25);
    ASSERT_EQ(table->wholeValue(1), DbfTable::WholeValue::Text);
    std::string value;
    EXPECT_TRUE(table->wholeValueIn(table->record(0), 1, value));
    EXPECT_EQ(value, "2023-02-24 01:01:01");
    EXPECT_FALSE(table->wholeValueIn(table->record(1), 1, value)) << "no timestamp";
}

TEST(ColumnTypes, VarcharAndVarbinaryOfVisualFoxProEndWhereTheirLengthByteSays) {
    RawTable t;
    t.family = Family::VisualFoxPro;
    t.version = 0x32;
    // Flag 0x02 makes V nullable, so V takes two bits of _NULLFLAGS and pushes Q's length bit to
    // bit 2. The first record's 0x05 sets bits 0 and 2: the last byte of both fields is then a
    // length, 2, and the bytes between are filler. With the bits clear, as in the second record,
    // the value fills the field and its last byte is data.
    t.fields = {{"V", 'V', 6, 0, 0x02}, {"Q", 'Q', 4}, {"_NULLFLAGS", '0', 1}};
    // V's length bit is bit 0, its null bit bit 1, Q's length bit bit 2.
    t.records = {" " + std::string("ab\0\0\0\x02", 6) + std::string("\x01\x02\0\x02", 4) + "\x05",
                 " " + std::string("abcdef") + std::string("\x01\x02\x03\x04", 4) + std::string(1, '\0')};
    const auto table = openRaw(t);
    std::string value;
    ASSERT_TRUE(table->wholeValueIn(table->record(0), 0, value));
    EXPECT_EQ(value, "ab");
    ASSERT_TRUE(table->wholeValueIn(table->record(0), 1, value));
    EXPECT_EQ(value, std::string("\x01\x02", 2));
    ASSERT_TRUE(table->wholeValueIn(table->record(1), 0, value));
    EXPECT_EQ(value, "abcdef");
    ASSERT_TRUE(table->wholeValueIn(table->record(1), 1, value));
    EXPECT_EQ(value, "\x01\x02\x03\x04");
    EXPECT_EQ(table->wholeValue(1), DbfTable::WholeValue::Bytes);
}

TEST(ColumnTypes, AVisualFoxProFieldItsNullFlagsMarkReadsAsNull) {
    RawTable t;
    t.family = Family::VisualFoxPro;
    t.version = 0x32;
    // The first record's 0x0B sets bits 0, 1 and 3, which marks all three fields null, and leaves
    // V's length bit clear. Its stored bytes are a valid 0 and F, so a reader that skipped the
    // flags would give 0 and false instead of null.
    t.fields = {
        {"I", 'I', 4, 0, 0x02}, {"L", 'L', 1, 0, 0x02}, {"V", 'V', 4, 0, 0x02}, {"_NULLFLAGS", '0', 1}};
    // I's null bit is bit 0, L's bit 1, V's length bit 2 and its null bit 3.
    t.records = {" " + dbftest::le32(0) + "F" + std::string(4, '\0') + "\x0B",
                 " " + dbftest::le32(7) + "T" + "abcd" + std::string(1, '\0')};
    const auto table = openRaw(t);
    std::string value;
    EXPECT_EQ(table->number(0, 0), std::nullopt);
    EXPECT_EQ(table->logical(0, 1), std::nullopt);
    EXPECT_FALSE(table->wholeValueIn(table->record(0), 2, value));
    EXPECT_EQ(table->number(1, 0), 7.0);
    EXPECT_EQ(table->logical(1, 1), true);
    ASSERT_TRUE(table->wholeValueIn(table->record(1), 2, value));
    EXPECT_EQ(value, "abcd");
}

struct MemoCase {
    const char* name;
    Family family;
    std::uint8_t version;
    int blockWidth; // 10 digits or a 4-byte number
    std::string memo;
};

// Width 4 gives a little-endian binary number; otherwise the digits are aligned right, so block 1
// in width 10 is nine spaces and "1". Block 0, meaning no memo, is written as blanks in the digit
// form. The digits must not be longer than the width, or the subtraction wraps round.
std::string blockField(int width, std::uint32_t block) {
    if (width == 4)
        return dbftest::le32(block);
    std::string digits = block ? std::to_string(block) : std::string();
    return std::string(std::size_t(width) - digits.size(), ' ') + digits;
}

// Memo files of three block formats, each with "Hello, мир" (cp1251) in the block the record
// points to, and a second record without a memo.
const std::string kHello = "Hello, \xEC\xE8\xF0";
// The three formats mark the end of a text differently. dBASE III ends it with 1A 1A. dBASE IV
// opens the block with FF FF 08 00 and a little-endian length that counts its own 8-byte head: 8 +
// 10 = 18. FoxPro stores a type, 1 for text, and the length 10 without the head, both big-endian.
// The 512 zero bytes in front are the file's header.
const MemoCase kMemos[] = {
    {"DBase3", Family::DBase3, 0x83, 10, std::string(512, '\0') + kHello + "\x1A\x1A"},
    {"DBase4", Family::DBase3, 0x8B, 10,
     std::string(512, '\0') + std::string("\xFF\xFF\x08\x00", 4) + dbftest::le32(8 + 10) + kHello},
    {"FoxPro", Family::VisualFoxPro, 0x30, 4,
     [] {
         std::string m(512, '\0');
         m[7] = 64; // blocks of 64 bytes: block 8 starts at 512
         return m + be32(1) + be32(10) + kHello;
     }()},
};

class MemoField : public testing::TestWithParam<MemoCase> {};

TEST_P(MemoField, ReadsItsTextFromTheMemoFile) {
    const MemoCase& c = GetParam();
    RawTable t;
    t.family = c.family;
    t.version = c.version;
    t.fields = {{"ID", 'N', 2}, {"NOTE", 'M', c.blockWidth}};
    // Both numbers point at offset 512: 8 blocks of 64 bytes, or 1 block of 512.
    const std::uint32_t block = c.family == Family::VisualFoxPro ? 8 : 1;
    t.records = {"  1" + blockField(c.blockWidth, block), "  2" + blockField(c.blockWidth, 0)};
    const auto table = openRaw(t, {}, c.memo);
    EXPECT_EQ(table->wholeValue(1), DbfTable::WholeValue::Text);
    std::string value;
    ASSERT_TRUE(table->wholeValueIn(table->record(0), 1, value));
    EXPECT_EQ(value, "Hello, мир");
    EXPECT_FALSE(table->wholeValueIn(table->record(1), 1, value)) << "block 0: no memo";
}

INSTANTIATE_TEST_SUITE_P(Formats, MemoField, testing::ValuesIn(kMemos),
                         [](const auto& info) { return std::string(info.param.name); });

// A table whose memos cannot be read still opens, and its other columns still read; the error
// waits until the memo itself is asked for. It has to name the memo file, because that is what has
// to be found or restored.
TEST(MemoField, AMissingOrDamagedMemoFileFailsOnlyTheMemoFieldAndIsNamed) {
    RawTable t;
    t.version = 0x8B;
    t.fields = {{"ID", 'N', 2}, {"NOTE", 'M', 10}};
    t.records = {"  1" + blockField(10, 1), "  2" + blockField(10, 99)};
    std::string value;
    const auto missing = openRaw(t);
    EXPECT_EQ(missing->number(0, 0), 1.0);
    try {
        missing->wholeValueIn(missing->record(0), 1, value);
        ADD_FAILURE() << "read a memo without its file";
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::HasSubstr("Field NOTE of table " + kName));
        EXPECT_THAT(e.message(), testing::HasSubstr("memo file /srv/gis/t.dbt is missing"));
    }
    RawTable letters = t;
    // "12ab" begins with digits, so a lenient conversion would take it for block 12; the whole
    // field has to be a number.
    letters.records = {"  1" + std::string("      12ab")};
    const auto notANumber = openRaw(letters, {}, std::string(512, '\0'));
    EXPECT_THROW(notANumber->wholeValueIn(notANumber->record(0), 1, value), db::DbError);
    const auto damaged = openRaw(t, {}, std::string(512, '\0') + "not a block");
    EXPECT_EQ(damaged->number(1, 0), 2.0);
    // Record 0 points at block 1, which exists but does not begin with a dBASE IV head. Record 1
    // points at block 99, far past the end of the file. Both count as damage, and the failure
    // inside the loop is not fatal, so the second is tried even if the first is wrongly read.
    for (std::uint32_t rec : {0u, 1u}) {
        try {
            damaged->wholeValueIn(damaged->record(rec), 1, value);
            ADD_FAILURE() << "read a damaged memo";
        } catch (const db::DbError& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr("Memo file /srv/gis/t.dbt is damaged: block"));
        }
    }
}

TEST(MemoField, OfPicturesAndObjectsIsBinary) {
    RawTable t;
    t.family = Family::VisualFoxPro;
    t.version = 0x30;
    // Two ways to be binary: type G is so by itself, while a memo becomes so through flag 0x04.
    // Both fields point at block 8, so they share the same stored bytes.
    t.fields = {{"PIC", 'G', 4}, {"RAW", 'M', 4, 0, 0x04}};
    t.records = {" " + dbftest::le32(8) + dbftest::le32(8)};
    std::string memo(512, '\0');
    memo[7] = 64;
    // Type 0 instead of 1, then the length 3. The value holds a zero byte and 1A, which end text
    // elsewhere, so just the stored length may decide where it stops.
    memo += be32(0) + be32(3) + std::string("\x00\xFF\x1A", 3);
    const auto table = openRaw(t, {}, memo);
    EXPECT_EQ(table->wholeValue(0), DbfTable::WholeValue::Bytes);
    EXPECT_EQ(table->wholeValue(1), DbfTable::WholeValue::Bytes);
    std::string value;
    ASSERT_TRUE(table->wholeValueIn(table->record(0), 0, value));
    EXPECT_EQ(value, std::string("\x00\xFF\x1A", 3));
    // text shows binary contents as lower-case hex, two digits per byte.
    EXPECT_EQ(table->text(0, 0), "00ff1a");
}

} // namespace
