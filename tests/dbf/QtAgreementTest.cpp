// The reader needs no Qt, but the windows built on Qt show what it reads: its character properties
// and its path rules must give what Qt's give.

#include "core/Paths.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/Unicode.h"

#include <QChar>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(QtAgreement, CharacterPropertiesOfEveryCodePoint) {
    int disagreements = 0;
    for (char32_t c = 0; c <= 0x10FFFF && disagreements < 10; ++c) {
        const bool same = db::unicode::toUpper(c) == QChar::toUpper(c) &&
                          db::unicode::toLower(c) == QChar::toLower(c) &&
                          db::unicode::isLetterOrNumber(c) == QChar::isLetterOrNumber(c);
        if (!same) {
            ++disagreements;
            ADD_FAILURE() << "U+" << std::hex << unsigned(c);
        }
    }
}

// Character by character: a letter whose upper case is two (ß, ŉ) keeps its one.
TEST(QtAgreement, UpperAndLowerCaseOfText) {
    for (const char* text : {"иванов-Petrenko", "ЇЖАК ґанок", "Ǆemal ǅ ǆ", "ſ ı i İ", "ℌ 𐐨𐐀"}) {
        const QString q = QString::fromUtf8(text);
        EXPECT_EQ(db::upperText(text), q.toUpper().toStdString()) << text;
        if (!q.contains(QChar(0x130))) { // Qt lowers İ to i and a combining dot, two characters of one
            EXPECT_EQ(db::lowerText(text), q.toLower().toStdString()) << text;
        }
    }
}

TEST(QtAgreement, CleanPaths) {
    for (const char* path : {"/a/b/../c", "/a//b/./c/", "a/../../b", "./a", "a/.", "/", "//", "a/b/..",
                             "relative/./path//", "..", "../..", "/a/b/c/../../d/"}) {
        EXPECT_EQ(platform::paths::clean(path), QDir::cleanPath(QString::fromUtf8(path)).toStdString())
            << path;
    }
    // Above the root is the root, as the system reads it; Qt keeps "/..".
    EXPECT_EQ(platform::paths::clean("/tmp/x/../../.."), "/");
    EXPECT_EQ(platform::paths::clean("/../a"), "/a");
}

} // namespace
