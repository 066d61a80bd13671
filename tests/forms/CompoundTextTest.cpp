/*
 * Decodes X compound text, where escape sequences switch the character set in mid-string, and
 * expects nullopt for the whole input when a sequence is unknown or cut short.
 */
#include "forms/CompoundText.h"

#include <gtest/gtest.h>

namespace {

TEST(CompoundText, DecodesAsciiLatin1CyrillicAndUtf8Segments) {
    EXPECT_EQ(forms::decodeCompoundText("TForm1"), QString("TForm1"));
    EXPECT_EQ(forms::decodeCompoundText("caf\xe9"), QString("café"));
    // "Ведара" in ISO 8859-5 after the designation of the Cyrillic right half.
    EXPECT_EQ(forms::decodeCompoundText("\x1b-L\xb2\xd5\xd4\xd0\xe0\xd0"), QString("Ведара"));
    // 0xA1 and 0xF1 are Ё and ё, 0xF0 is №; ESC -A then returns to Latin-1.
    EXPECT_EQ(forms::decodeCompoundText("\x1b-L\xa1\xf1\xf0\x1b-A\xe9"), QString("Ёё№é"));
    EXPECT_EQ(forms::decodeCompoundText("a\x1b%G\xd0\x92\xd0\xb5\x1b%@b"), QString("aВеb"));
    // A UTF-8 segment may end with the string, without its closing escape.
    EXPECT_EQ(forms::decodeCompoundText("\x1b%G\xd0\x92"), QString("В"));
}

TEST(CompoundText, RefusesCharacterSetsItDoesNotKnow) {
    EXPECT_EQ(forms::decodeCompoundText("\x1b$)A\xc4\xe3"), std::nullopt);
    EXPECT_EQ(forms::decodeCompoundText("\x1b"), std::nullopt);
}

} // namespace
