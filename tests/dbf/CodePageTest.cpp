#include "DbfBytes.h"

#include "db/dbf/CodePage.h"
#include "db/dbf/DbfTable.h"

#include <gtest/gtest.h>

using db::CodePage;

namespace {

TEST(CodePage, EveryMappedByteSurvivesDecodeAndEncode) {
    for (CodePage cp : {CodePage::Cp1251, CodePage::Cp1252, CodePage::Cp866})
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, char(b));
            const QString text = db::decode(byte, cp);
            ASSERT_EQ(text.size(), 1);
            if (text[0] == QChar::ReplacementCharacter)
                continue;
            EXPECT_EQ(db::encode(text, cp), byte) << db::codePageName(cp).toStdString() << " byte " << b;
        }
}

struct Letters {
    CodePage cp;
    const char* text; // UTF-8
    const char* bytes;
};

class KnownLetters : public testing::TestWithParam<Letters> {};

TEST_P(KnownLetters, DecodeAndEncodeAsTheCodePageDefinesThem) {
    const QString text = QString::fromUtf8(GetParam().text);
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

TEST(CodePage, EncodingRefusesCharactersOutsideTheCodePage) {
    EXPECT_EQ(db::encode(QStringLiteral("І"), CodePage::Cp866), std::nullopt);
    EXPECT_EQ(db::encode(QStringLiteral("Ж"), CodePage::Cp1252), std::nullopt);
    EXPECT_EQ(db::encode(QStringLiteral("日"), CodePage::Cp1251), std::nullopt);
}

struct UpperCase {
    CodePage cp;
    std::uint8_t lower, upper;
};

class UpperBytes : public testing::TestWithParam<UpperCase> {};

TEST_P(UpperBytes, MapEachLetterToItsCapital) {
    EXPECT_EQ(db::upperByte(GetParam().lower, GetParam().cp), GetParam().upper);
    EXPECT_EQ(db::upperByte(GetParam().upper, GetParam().cp), GetParam().upper);
    EXPECT_EQ(db::upperTable(GetParam().cp)[GetParam().lower], GetParam().upper);
}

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

TEST(CodePage, UpperLeavesNonLettersAlone) {
    for (std::uint8_t b : {'0', '%', '_', ' '})
        EXPECT_EQ(db::upperByte(b, CodePage::Cp1251), b);
    EXPECT_EQ(db::upperByte(0xB5, CodePage::Cp1252), 0xB5) << "micro sign has no capital in cp1252";
}

TEST(CodePage, NamesAsAliasSettingsWriteThem) {
    EXPECT_EQ(db::codePageFromName(QStringLiteral("cp1251")), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName(QStringLiteral("Windows-1251")), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName(QStringLiteral(" 1251 ")), CodePage::Cp1251);
    EXPECT_EQ(db::codePageFromName(QStringLiteral("CP866")), CodePage::Cp866);
    EXPECT_EQ(db::codePageFromName(QStringLiteral("ibm866")), CodePage::Cp866);
    EXPECT_EQ(db::codePageFromName(QStringLiteral("windows-1252")), CodePage::Cp1252);
    EXPECT_EQ(db::codePageFromName(QStringLiteral("koi8-r")), std::nullopt);
    EXPECT_EQ(db::codePageFromName(QString()), std::nullopt);
}

struct DriverCase {
    std::uint8_t languageDriver;
    std::optional<CodePage> override;
    CodePage expected;
};

class TableCodePage : public testing::TestWithParam<DriverCase> {};

TEST_P(TableCodePage, ComesFromTheOverrideElseTheLanguageDriverElse1251) {
    dbftest::RawTable t;
    t.languageDriver = GetParam().languageDriver;
    t.fields = {{"NAME", 'C', 4}};
    t.records = {dbftest::record(t, {"\xC0\xE0\xB8"})};
    const auto table = db::DbfTable::openBytes(t.bytes(), QStringLiteral("t.DBF"), GetParam().override);
    EXPECT_EQ(table->codePage(), GetParam().expected);
    EXPECT_EQ(table->languageDriver(), GetParam().languageDriver);
    EXPECT_EQ(table->text(0, 0), db::decode("\xC0\xE0\xB8", GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, TableCodePage,
    testing::Values(DriverCase{0xC9, {}, CodePage::Cp1251}, DriverCase{0x57, {}, CodePage::Cp1252},
                    DriverCase{0x03, {}, CodePage::Cp1252}, DriverCase{0x26, {}, CodePage::Cp866},
                    DriverCase{0x65, {}, CodePage::Cp866}, DriverCase{0x00, {}, CodePage::Cp1251},
                    DriverCase{0x01, {}, CodePage::Cp1251},
                    DriverCase{0x65, CodePage::Cp1251, CodePage::Cp1251},
                    DriverCase{0xC9, CodePage::Cp866, CodePage::Cp866},
                    DriverCase{0x00, CodePage::Cp1252, CodePage::Cp1252}));

} // namespace
