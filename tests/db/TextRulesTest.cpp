// The order of text and the LIKE rules, on their own.

#include "LikePattern.h"
#include "SearchStatement.h"
#include "TextCollation.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::string u8(const char* s) {
    return s;
}

struct Ordered {
    const char* lower;
    const char* higher;
};

class TextOrder : public ::testing::TestWithParam<Ordered> {};

TEST_P(TextOrder, SortsTheFirstBeforeTheSecond) {
    const std::string a = u8(GetParam().lower), b = u8(GetParam().higher);
    EXPECT_LT(db::compareText(a, b), 0) << a << " < " << b;
    EXPECT_GT(db::compareText(b, a), 0) << b << " > " << a;
}

INSTANTIATE_TEST_SUITE_P(
    Alphabet, TextOrder,
    ::testing::Values(Ordered{"Г", "Ґ"}, Ordered{"Ґ", "Д"}, Ordered{"ҐАНОК", "ДАЛЬ"}, Ordered{"Е", "Є"},
                      Ordered{"Ё", "Є"}, Ordered{"Є", "Ж"}, Ordered{"И", "І"}, Ordered{"І", "Ї"},
                      Ordered{"Ї", "Й"}, Ordered{"ІГОР", "ЙОРДАН"}, Ordered{"ИЯ", "ІА"},
                      // Ё sorts with Е: only where all else is equal does Е come first.
                      Ordered{"ЁЛОЧНАЯ", "ЕЛЬЦОВСКАЯ"}, Ordered{"ЕЛКА", "ЁЛКА"}, Ordered{"ЁЛКА", "ЕЛКИ"},
                      // Case is weighed only after the letters: "иванов" sits among the ИВАНОВs.
                      Ordered{"иванов", "ИВАНОВ"}, Ordered{"ИВАНОВ", "иванова"}, Ordered{"ИВАН", "ИВАНОВ"},
                      Ordered{"ИВАН ПЕТРОВ", "ИВАНОВ"}, Ordered{"", "А"}, Ordered{"9", "A"},
                      Ordered{"Z", "А"}, Ordered{"A", "b"}, Ordered{"1-Я", "1А"}));

TEST(TextOrder, FollowsTheAlphabetWhereCodePointsDiffer) {
    // Code points put Ґ (U+0490) after Я (U+042F), and Ё (U+0401) and І (U+0406) before А.
    EXPECT_LT(db::compareText("Ґ", "Я"), 0);
    EXPECT_GT(db::compareText("Ё", "Д"), 0);
    EXPECT_GT(db::compareText("І", "Б"), 0);
}

TEST(TextOrder, OnlyIdenticalTextsAreEqualApartFromTrailingBlanks) {
    EXPECT_EQ(db::compareText("ИВАНОВ", "ИВАНОВ"), 0);
    EXPECT_EQ(db::compareText("ИВАНОВ   ", "ИВАНОВ"), 0);
    EXPECT_EQ(db::compareText("", "   "), 0);
    EXPECT_NE(db::compareText(" ИВАНОВ", "ИВАНОВ"), 0);
    EXPECT_NE(db::compareText("ЕЛКА", "ЁЛКА"), 0);
    EXPECT_NE(db::compareText("иванов", "ИВАНОВ"), 0);
    EXPECT_NE(db::compareText("\xD0", "\xD1"), 0); // malformed bytes stay distinct
    EXPECT_NE(db::compareText("A", "\xF0\x9F\x98\x80"), 0);
}

struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

class LikeRules : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeRules, RawBytesAndUtf8Agree) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(db::likeMatchesUtf8(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    const auto raw = db::encode(c.text, db::CodePage::Cp1251);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(db::RawLikePattern(c.pattern, db::CodePage::Cp1251).matches(*raw), c.matches)
        << c.pattern << " / " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, LikeRules,
    ::testing::Values(LikeCase{"ИВАН%", "ИВАНОВ", true}, LikeCase{"ИВАН%", "ИВАН", true},
                      LikeCase{"ИВАН%", "ИВА", false}, LikeCase{"иван%", "ИВАНОВ", true},
                      LikeCase{"ІВАН%", "іваненко", true}, LikeCase{"ї%", "ЇЖАК", true},
                      LikeCase{"є_", "ЄВ", true}, LikeCase{"ґ%", "Ґанок", true}, LikeCase{"ё%", "ЁЛКА", true},
                      LikeCase{"Ё%", "ЕЛКА", false}, LikeCase{"И%", "ІВАН", false},
                      LikeCase{"ПЕТР_К%", "ПЕТРИК", true}, LikeCase{"ПЕТР_К%", "ПЕТРУКОВ", true},
                      LikeCase{"ПЕТР_К%", "ПЕТРЕНКО", false}, LikeCase{"_", "Я", true},
                      LikeCase{"__", "Я", false}, LikeCase{"%", "", true}, LikeCase{"_%", "", false},
                      LikeCase{"%%", "ЛЮБОЙ", true}, LikeCase{"%НКО%", "ПЕТРЕНКО", true},
                      LikeCase{"%Н%О", "ПЕТРЕНКО", true}, LikeCase{"%Н%О", "ПЕТРЕНКОВ", false},
                      LikeCase{"A%b", "axxB", true}, LikeCase{"ПЕТРОВ", "ПЕТРОВА", false},
                      LikeCase{"%ИВАН%ИВАН%", "ИВАНИВА", false}, LikeCase{"%ИВАН%ИВАН%", "ИВАНИВАН", true}));

TEST(LikeRules, EscapeMakesTheNextCharacterLiteral) {
    EXPECT_TRUE(db::likeMatchesUtf8("100!%", "100%", U'!'));
    EXPECT_FALSE(db::likeMatchesUtf8("100!%", "1000", U'!'));
    EXPECT_TRUE(db::likeMatchesUtf8("А!_Б", "А_Б", U'!'));
    EXPECT_FALSE(db::likeMatchesUtf8("А!_Б", "АВБ", U'!'));
    EXPECT_TRUE(db::RawLikePattern("А!_%", db::CodePage::Cp1251, U'!')
                    .matches(*db::encode("А_Я", db::CodePage::Cp1251)));
    EXPECT_FALSE(db::likeMatchesUtf8("АБ!", "АБ", U'!')); // a trailing escape matches nothing
}

TEST(LikeRules, ACharacterTheCodePageCannotHoldMatchesNothing) {
    EXPECT_FALSE(db::RawLikePattern("ИВАН😀%", db::CodePage::Cp1251)
                     .matches(*db::encode("ИВАН", db::CodePage::Cp1251)));
    EXPECT_TRUE(db::RawLikePattern("%", db::CodePage::Cp1251).matches(""));
}

// The surname criterion: the window's pattern of a typed name (namePattern), and its key filter
// types the Ukrainian І as the Latin I; directories hold either letter, in either case.
struct SurnameCase {
    const char* typed;
    const char* stored;
    bool matches;
};

class SurnameI : public ::testing::TestWithParam<SurnameCase> {};

TEST_P(SurnameI, LatinAndCyrillicIAreOneLetterInEveryCodePage) {
    const SurnameCase& c = GetParam();
    const std::string pattern = namePattern(QString::fromUtf8(c.typed)).toStdString();
    const std::string stored = c.stored;
    EXPECT_EQ(db::likeMatchesUtf8(pattern, c.stored), c.matches) << "UTF-8 text";
    for (const db::CodePage cp : {db::CodePage::Cp1251, db::CodePage::Cp866, db::CodePage::Utf8}) {
        const auto raw = db::encode(stored, cp);
        if (!raw)
            continue; // cp866 has no Ukrainian І
        const db::RawLikePattern compiled(pattern, cp);
        EXPECT_EQ(compiled.matches(*raw), c.matches) << db::codePageName(cp);
        // The prefix key a large table's scan is driven by never turns down a record that matches.
        const auto [mask, want] = compiled.prefixKey();
        std::uint32_t prefix = 0;
        for (std::size_t k = 0; k < std::min<std::size_t>(raw->size(), 4); ++k)
            prefix |= std::uint32_t(db::likeKeyTable(cp)[static_cast<std::uint8_t>((*raw)[k])]) << (8 * k);
        if (c.matches) {
            EXPECT_EQ(prefix & mask, want) << db::codePageName(cp);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurnameI,
    ::testing::Values(SurnameCase{"ІЩЕНКО", "ІЩЕНКО", true},  // Cyrillic in both
                      SurnameCase{"IЩЕНКО", "ІЩЕНКО", true},  // Latin typed, Cyrillic stored
                      SurnameCase{"ІЩЕНКО", "IЩЕНКО", true},  // Cyrillic typed, Latin stored
                      SurnameCase{"IЩЕНКО", "IЩЕНКО", true},  // Latin in both
                      SurnameCase{"іщенко", "ІЩЕНКО", true},  // lower case Cyrillic typed
                      SurnameCase{"iщенко", "ІЩЕНКО", true},  // lower case Latin typed
                      SurnameCase{"IЩЕНКО", "іщенко", true},  // lower case Cyrillic stored
                      SurnameCase{"ІЩЕНКО", "iщенко", true},  // lower case Latin stored
                      SurnameCase{"ДАНI", "ДАНІЛОВ", true},   // inside the text
                      SurnameCase{"*ЛIЙ", "ПАВЛІЙЧУК", true}, // after a *
                      SurnameCase{"?ЩЕНКО", "ІЩЕНКО", true},  // ? is any one letter
                      SurnameCase{"I?ЕНКО", "ІЩЕНКО", true},  // and the I around it
                      SurnameCase{"I*КО", "ІЩЕНКО", true},
                      SurnameCase{"ДАНИЛ", "ДАНІЛОВ", false}, // И is another letter
                      SurnameCase{"ЇЖАК", "IЖАК", false},     // so is Ї
                      SurnameCase{"IЩЕНКО", "ЙЩЕНКО", false}, SurnameCase{"ІЩЕНКО", "ЩЕНКО", false}));

} // namespace
