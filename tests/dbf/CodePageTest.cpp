/*
 * Checks that field bytes survive decoding to UTF-8 and encoding back, that upper-casing and key
 * folding agree with the code page, and that a table settles on the right page. In the
 * parameterised tests a struct holds one case, the TEST_P body checks it and the instantiation
 * after it lists the cases. The codec tests call the conversion functions directly. The table
 * tests build a DBF with RawTable, in memory or in a temporary directory, and read the page and
 * the text back through DbfTable.
 */
#include "DbfBytes.h"

#include "core/DbError.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/DbfTable.h"
#include "db/dbf/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using db::CodePage;

namespace {

// The round-trip tests run over these four. Other pages appear further down only as numbers cast
// to CodePage, such as CodePage(437).
constexpr CodePage kCodePages[] = {CodePage::Cp1251, CodePage::Cp1252, CodePage::Cp866, CodePage::Utf8};

// put() fills the buffer and returns the length used, which bounds the string, so no terminator is
// needed. Four bytes hold the longest UTF-8 sequence.
std::string utf8Of(char32_t c) {
    char bytes[4];
    return std::string(bytes, db::utf8::put(c, bytes));
}

class EveryByte : public testing::TestWithParam<CodePage> {};

// One byte must become exactly one character, and decode(), appendUtf8() and CharacterReader must
// agree on which. Under UTF-8 a lone byte from 0x80 up is no character by itself; it passes
// because it is read as a private one.
TEST_P(EveryByte, SurvivesDecodingAndEncoding) {
    const CodePage cp = GetParam();
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        const std::string text = db::decode(byte, cp);
        std::size_t end = 0;
        const char32_t character = db::utf8::next(text, end);
        // Text left over after the first character would make the comparison with CharacterReader
        // below meaningless, hence ASSERT and not EXPECT.
        ASSERT_EQ(end, text.size()) << "byte " << b;
        EXPECT_EQ(db::encode(text, cp), byte) << "byte " << b;
        std::string utf8;
        db::appendUtf8(byte, cp, utf8);
        EXPECT_EQ(utf8, text) << "byte " << b;
        std::size_t i = 0;
        EXPECT_EQ(db::CharacterReader(cp).next(byte, i), character) << "byte " << b;
        EXPECT_EQ(i, 1u);
    }
}

// Pairs matter for UTF-8, where two bytes may join into one character: 0xD0 0x93 is the single
// letter Г, while 0xD0 0x07 is a stray byte and a control character. The second byte takes each
// seventh value, 37 of them, which keeps the run to 9,472 pairs for a page.
TEST_P(EveryByte, SurvivesInEveryPairOfBytes) {
    const CodePage cp = GetParam();
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; b += 7) {
            const std::string bytes{char(a), char(b)};
            ASSERT_EQ(db::encode(db::decode(bytes, cp), cp), bytes) << a << " " << b;
        }
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryByte, testing::ValuesIn(kCodePages), [](const auto& info) {
    std::string name(db::codePageName(info.param));
    // GoogleTest accepts only letters, digits and underscores in the name of a parameter, so
    // hyphens have to go.
    std::erase(name, '-');
    return name;
});

// An undefined byte b reads as U+F700 + b, so 0x98 gives U+F798 and can be written back unchanged.
// Encoding takes such a character only for a page that leaves the byte undefined. In cp866 0x98 is
// a real letter, and accepting U+F798 as well would let two different texts end up as the same
// byte.
TEST(CodePage, AByteTheCodePageLeavesUndefinedReadsAsAPrivateCharacter) {
    EXPECT_EQ(db::decode("\x98", CodePage::Cp1251), utf8Of(0xF798));
    EXPECT_EQ(db::decode("\x81", CodePage::Cp1252), utf8Of(0xF781));
    EXPECT_EQ(db::decode("\xC0", CodePage::Utf8), utf8Of(0xF7C0));
    EXPECT_EQ(db::encode(utf8Of(0xF798), CodePage::Cp1251), std::string("\x98"));
    EXPECT_EQ(db::encode(utf8Of(0xF798), CodePage::Cp866), std::nullopt) << "cp866 defines 0x98";
}

// Both members are C strings, so a sample ends at its first NUL byte and can't contain one.
struct Utf8Field {
    const char* bytes;
    const char* text; // UTF-8 of the characters read
};

class Utf8Fields : public testing::TestWithParam<Utf8Field> {};

TEST_P(Utf8Fields, DecodeCharacterByCharacterAndEncodeBack) {
    const std::string text = db::decode(GetParam().bytes, CodePage::Utf8);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(db::encode(text, CodePage::Utf8), std::string(GetParam().bytes));
}

// The expected escapes are the private characters in UTF-8: the stray 0xD0 becomes U+F7D0, written
// EF 9F 90. In the last sample 0xC0 can't start a valid sequence, so 0xAF after it is stray too
// and each byte gets its own character. The plain samples mix sequences of one, two and four
// bytes, and count on the compiler storing narrow literals as UTF-8.
INSTANTIATE_TEST_SUITE_P(Samples, Utf8Fields,
                         testing::Values(Utf8Field{"ПЕТРОВ", "ПЕТРОВ"}, Utf8Field{"Ґанок 😀", "Ґанок 😀"},
                                         // a field cut inside its last character
                                         Utf8Field{"ИВАН\xD0", "ИВАН\xEF\x9F\x90"},
                                         // an encoded surrogate is three stray bytes
                                         Utf8Field{"\xED\xB2\x80", "\xEF\x9F\xAD\xEF\x9E\xB2\xEF\x9E\x80"},
                                         Utf8Field{"\xC0\xAF", "\xEF\x9F\x80\xEF\x9E\xAF"}));

struct Letters {
    CodePage cp;
    const char* text; // UTF-8
    const char* bytes;
};

class KnownLetters : public testing::TestWithParam<Letters> {};

// A round trip alone would still pass if two letters were swapped in a page's table, since
// decoding and encoding would swap them alike. Fixed bytes for known letters pin the table itself.
TEST_P(KnownLetters, DecodeAndEncodeAsTheCodePageDefinesThem) {
    const std::string text = GetParam().text;
    EXPECT_EQ(db::decode(GetParam().bytes, GetParam().cp), text);
    EXPECT_EQ(db::encode(text, GetParam().cp), std::string(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, KnownLetters,
    testing::Values(Letters{CodePage::Cp1251, "АЯаяЁёІіЇїЄєҐґЎў№",
                            "\xC0\xDF\xE0\xFF\xA8\xB8\xB2\xB3\xAF\xBF\xAA\xBA\xA5\xB4\xA1\xA2\xB9"},
                    Letters{CodePage::Cp866, "АЯаяЁёЄєЇїЎў",
                            "\x80\x9F\xA0\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7"},
                    Letters{CodePage::Cp1252, "Aéü€Ÿ", "A\xE9\xFC\x80\x9F"}));

// One character without a place in the page makes the whole result nullopt; nothing is replaced by
// a question mark or a lookalike. The first sample is the Cyrillic І, which cp866 lacks although
// it has Є and Ї.
TEST(CodePage, EncodingRefusesCharactersOutsideTheCodePage) {
    EXPECT_EQ(db::encode("І", CodePage::Cp866), std::nullopt);
    EXPECT_EQ(db::encode("Ж", CodePage::Cp1252), std::nullopt);
    EXPECT_EQ(db::encode("日", CodePage::Cp1251), std::nullopt);
}

struct UpperCase {
    CodePage cp;
    std::uint8_t lower, upper;
};

class UpperBytes : public testing::TestWithParam<UpperCase> {};

// A capital must map to itself, so upper-casing twice changes nothing, and the table must give the
// same answer for the lower-case byte as the function does.
TEST_P(UpperBytes, MapEachLetterToItsCapital) {
    EXPECT_EQ(db::upperByte(GetParam().lower, GetParam().cp), GetParam().upper);
    EXPECT_EQ(db::upperByte(GetParam().upper, GetParam().cp), GetParam().upper);
    EXPECT_EQ(db::upperTable(GetParam().cp)[GetParam().lower], GetParam().upper);
}

// The samples cover the places where no single distance between cases works. In cp1251 0xE0 to
// 0xC0 is 0x20 apart, 0xB8 to 0xA8 is 0x10 and 0xB3 to 0xB2 is 1. In cp866 the lower-case alphabet
// is split: 0xA0 goes down by 0x20 to 0x80, but 0xEF goes down by 0x50 to 0x9F.
INSTANTIATE_TEST_SUITE_P(
    Letters, UpperBytes,
    testing::Values(UpperCase{CodePage::Cp1251, 'a', 'A'}, UpperCase{CodePage::Cp1251, 0xE0, 0xC0},
                    UpperCase{CodePage::Cp1251, 0xFF, 0xDF}, UpperCase{CodePage::Cp1251, 0xB8, 0xA8},
                    UpperCase{CodePage::Cp1251, 0xBA, 0xAA}, UpperCase{CodePage::Cp1251, 0xB3, 0xB2},
                    UpperCase{CodePage::Cp1251, 0xBF, 0xAF}, UpperCase{CodePage::Cp1251, 0xB4, 0xA5},
                    UpperCase{CodePage::Cp1251, 0xA2, 0xA1}, UpperCase{CodePage::Cp866, 0xA0, 0x80},
                    UpperCase{CodePage::Cp866, 0xEF, 0x9F}, UpperCase{CodePage::Cp866, 0xF1, 0xF0},
                    UpperCase{CodePage::Cp866, 0xF5, 0xF4}, UpperCase{CodePage::Cp1252, 0xE9, 0xC9},
                    UpperCase{CodePage::Cp1252, 0xFF, 0x9F}));

// A byte is left as it is when its capital does not exist in the same page. In UTF-8 a byte such
// as 0xE0 is part of a longer sequence, and changing it alone would turn the text into other
// characters.
TEST(CodePage, UpperLeavesNonLettersAlone) {
    for (std::uint8_t b : {'0', '%', '_', ' '})
        EXPECT_EQ(db::upperByte(b, CodePage::Cp1251), b);
    EXPECT_EQ(db::upperByte(0xB5, CodePage::Cp1252), 0xB5) << "micro sign has no capital in cp1252";
    EXPECT_EQ(db::upperByte(0xE0, CodePage::Utf8), 0xE0) << "UTF-8 bytes above ASCII are no letters";
}

struct LikeKey {
    char32_t character, key;
};

class LikeKeys : public testing::TestWithParam<LikeKey> {};

TEST_P(LikeKeys, AreTheUpperCaseWithTheLatinAndCyrillicIAsOneLetter) {
    EXPECT_EQ(db::likeKey(GetParam().character), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Letters, LikeKeys,
                         testing::Values(LikeKey{U'I', U'I'}, LikeKey{U'i', U'I'}, LikeKey{U'І', U'I'},
                                         LikeKey{U'і', U'I'}, LikeKey{U'ї', U'Ї'}, LikeKey{U'и', U'И'},
                                         LikeKey{U'ё', U'Ё'}, LikeKey{U'%', U'%'}));

TEST(CodePage, LikeKeyTablesFoldBothIsInEveryCodePage) {
    const std::uint8_t* cp1251 = db::likeKeyTable(CodePage::Cp1251);
    for (const std::uint8_t b : {0x49, 0x69, 0xB2, 0xB3})
        EXPECT_EQ(cp1251[b], 'I') << int(b);
    EXPECT_EQ(cp1251[0xE8], 0xC8) << "и is И";
    EXPECT_EQ(db::likeKeyTable(CodePage::Cp866)['i'], 'I');
    EXPECT_EQ(db::likeKeyTable(CodePage::Utf8)['i'], 'I');
}

// Case, surrounding blanks and the usual prefixes make no difference, and a bare number is enough.
// An unknown or empty name gives nullopt, which leaves the decision to the caller.
TEST(CodePage, NamesAsAliasSettingsWriteThem) {
    EXPECT_EQ(db::codePageFromName("cp1251"), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName("Windows-1251"), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName(" 1251 "), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName("CP866"), CodePage::Cp866);
    EXPECT_EQ(db::codePageFromName("ibm866"), CodePage::Cp866);
    EXPECT_EQ(db::codePageFromName("windows-1252"), CodePage::Cp1252);
    for (const char* utf8 : {"UTF-8", "utf8", "65001", "cp65001"})
        EXPECT_EQ(db::codePageFromName(utf8), CodePage::Utf8) << utf8;
    EXPECT_EQ(db::codePageFromName("koi8-z"), std::nullopt);
    EXPECT_EQ(db::codePageFromName(""), std::nullopt);
}

struct DriverCase {
    std::uint8_t languageDriver;
    std::optional<CodePage> override;
    CodePage expected;
};

class TableCodePage : public testing::TestWithParam<DriverCase> {};

// The three value bytes are padded to the field's four, and the blank is trimmed again on reading,
// so the text equals the decoded value. languageDriver() must report the byte stored in the header
// even when the override decided the page.
TEST_P(TableCodePage, ComesFromTheOverrideElseTheLanguageDriverElseTheText) {
    dbftest::RawTable t;
    t.languageDriver = GetParam().languageDriver;
    t.fields = {{"NAME", 'C', 4}};
    t.records = {dbftest::record(t, {"\xC0\xE0\xB8"})};
    const auto table = db::DbfTable::openBytes(t.bytes().toStdString(), "t.DBF", GetParam().override);
    EXPECT_EQ(table->codePage(), GetParam().expected);
    EXPECT_EQ(table->languageDriver(), GetParam().languageDriver);
    EXPECT_EQ(table->text(0, 0), db::decode("\xC0\xE0\xB8", GetParam().expected));
}

// Byte 0x00 names no page, so the cases that have it fall to the text, or to the override if there
// is one. With these bytes the text settles on cp1251.
INSTANTIATE_TEST_SUITE_P(
    Drivers, TableCodePage,
    testing::Values(DriverCase{0xC9, {}, CodePage::Cp1251}, DriverCase{0x57, {}, CodePage::Cp1252},
                    DriverCase{0x03, {}, CodePage::Cp1252}, DriverCase{0x26, {}, CodePage::Cp866},
                    DriverCase{0x65, {}, CodePage::Cp866}, DriverCase{0x00, {}, CodePage::Cp1251},
                    DriverCase{0x01, {}, CodePage(437)}, DriverCase{0x65, CodePage::Cp1251, CodePage::Cp1251},
                    DriverCase{0xC9, CodePage::Cp866, CodePage::Cp866},
                    DriverCase{0x00, CodePage::Cp1252, CodePage::Cp1252}));

// GDAL writes language-driver byte 0 and names the code page in a .cpg file beside the table.
struct CpgCase {
    const char* fileName;        // beside t.DBF
    const char* content;         // of the .cpg file; nullptr: no file
    std::uint8_t languageDriver; // of the table
    std::optional<CodePage> alias;
    CodePage expected;
};

class CodePageFile : public testing::TestWithParam<CpgCase> {};

// The word is stored in the page the case expects, so a wrong choice shows up twice: in codePage()
// and as garbled text. The width of 12 is what ПЕТРОВ needs in UTF-8, at two bytes a letter; the
// single-byte pages use 6 and the rest is blanks.
TEST_P(CodePageFile, DecidesAfterTheAliasAndBeforeTheLanguageDriver) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CpgCase& c = GetParam();
    const std::string word = "ПЕТРОВ";
    dbftest::RawTable t;
    t.languageDriver = c.languageDriver;
    t.fields = {{"FM", 'C', 12}};
    // The optional is dereferenced unchecked, so a new case may only expect a page that has these
    // Cyrillic letters.
    t.records = {dbftest::record(t, {*db::encode(word, c.expected)})};
    QFile table(dir.filePath(QStringLiteral("t.DBF")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(t.bytes());
    table.close();
    if (c.content) {
        QFile cpg(dir.filePath(QString::fromLatin1(c.fileName)));
        ASSERT_TRUE(cpg.open(QIODevice::WriteOnly));
        cpg.write(c.content);
    }
    const auto opened = db::DbfTable::open(table.fileName().toStdString(), c.alias);
    EXPECT_EQ(opened->codePage(), c.expected);
    EXPECT_EQ(opened->text(0, 0), word);
}

// The first group varies how a name is spelled: line ends, a bare number, an upper-case extension
// and a leading UTF-8 byte order mark. In that last literal the hex escape ends only because U is
// no hex digit; a name starting with A to F would be swallowed by it.
INSTANTIATE_TEST_SUITE_P(
    Files, CodePageFile,
    testing::Values(CpgCase{"t.cpg", "CP1251", 0x00, {}, CodePage::Cp1251},
                    CpgCase{"t.cpg", "CP866\r\n", 0x00, {}, CodePage::Cp866},
                    CpgCase{"t.cpg", "UTF-8", 0x00, {}, CodePage::Utf8},
                    CpgCase{"t.cpg", "utf-8\n", 0x00, {}, CodePage::Utf8},
                    CpgCase{"t.cpg", "1251", 0x00, {}, CodePage::Cp1251},
                    CpgCase{"t.cpg", "866", 0x00, {}, CodePage::Cp866},
                    CpgCase{"t.cpg", "65001", 0x00, {}, CodePage::Utf8},
                    CpgCase{"t.CPG", "cp866", 0x00, {}, CodePage::Cp866},
                    CpgCase{"t.cpg", "\xEF\xBB\xBFUTF-8", 0x00, {}, CodePage::Utf8},
                    // as ESRI programs write them, and other pages than the directory's
                    CpgCase{"t.cpg", "OEM 866", 0xC9, {}, CodePage::Cp866},
                    CpgCase{"t.cpg", "ANSI 1251", 0x65, {}, CodePage::Cp1251},
                    CpgCase{"t.cpg", "KOI8-R", 0x00, {}, CodePage(20866)},
                    CpgCase{"t.cpg", "ISO 88595", 0x00, {}, CodePage(28595)},
                    // the .cpg file goes before the language-driver byte, the alias before both
                    CpgCase{"t.cpg", "866", 0xC9, {}, CodePage::Cp866},
                    CpgCase{"t.cpg", "866", 0x00, CodePage::Cp1251, CodePage::Cp1251},
                    CpgCase{"t.cpg", "KOI8-R", 0x00, CodePage::Utf8, CodePage::Utf8},
                    // without one the language-driver byte decides, else the text (here Windows-1251)
                    CpgCase{"other.cpg", "866", 0x00, {}, CodePage::Cp1251},
                    CpgCase{"t.cpg", nullptr, 0x65, {}, CodePage::Cp866}));

// RawTable's default language-driver byte, 0xC9, would settle on cp1251 here, yet opening must
// fail: a .cpg file that can't be understood is not skipped in favour of the next source.
TEST(CodePageFile, NamingAnUnknownCodePageIsAnErrorNamingTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dbftest::RawTable t;
    t.fields = {{"FM", 'C', 12}};
    for (const auto& [name, bytes] :
         {std::pair{"t.DBF", t.bytes()}, std::pair{"t.cpg", QByteArray("KOI8-Z\n")}}) {
        // The file object lives for one turn of the loop, and its destructor flushes and closes
        // the file before the table is opened.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A try block instead of EXPECT_THROW, because the message is checked as well: it has to carry
    // the path of the .cpg file, not the table's, and the name without its line end.
    try {
        db::DbfTable::open(dir.filePath(QStringLiteral("t.DBF")).toStdString());
        FAIL() << "opened a table whose code page is unknown";
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::HasSubstr(dir.filePath(QStringLiteral("t.cpg")).toStdString()));
        EXPECT_THAT(e.message(), testing::HasSubstr("\"KOI8-Z\", which is not known"));
    }
}

} // namespace
