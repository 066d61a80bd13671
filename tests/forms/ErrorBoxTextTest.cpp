/*
 * Checks how an exception becomes the text of the error box: a platform::Exception gives its
 * message, with a period added depending on the last character, and another exception or a null
 * pointer gives an empty text.
 */
#include "core/Exception.h"
#include "forms/ErrorBox.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Case {
    const char* message;  // UTF-8
    const char* expected; // UTF-8
};

// GoogleTest finds this by argument type and prints the message in place of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << '"' << c.message << '"';
}

class ErrorBoxText : public testing::TestWithParam<Case> {};

TEST_P(ErrorBoxText, AppendsAPeriodOnlyAfterACharacterThatSortsAfterIt) {
    const platform::Exception error(QString::fromUtf8(GetParam().message));
    EXPECT_EQ(forms::errorBoxText(&error).toStdString(), GetParam().expected);
}

// The last character is compared with "." (0x2E): "/" is 0x2F and gets a period, "-" is 0x2D and
// does not, nor does the period itself. Letters, digits and the emoji sort higher; an empty
// message stays empty.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxText,
                         testing::Values(Case{"", ""}, Case{"Table not found", "Table not found."},
                                         Case{"Нет таблицы", "Нет таблицы."}, Case{"Ошибка 42", "Ошибка 42."},
                                         Case{"file (tel.dbf)", "file (tel.dbf)"}, Case{"Done.", "Done."},
                                         Case{"Stop!", "Stop!"}, Case{"trailing blank ", "trailing blank "},
                                         Case{"a-", "a-"}, Case{"a,", "a,"}, Case{"path/", "path/."},
                                         Case{"ratio 1:2", "ratio 1:2."},
                                         Case{"quoted \"x\"", "quoted \"x\""}, Case{"tab\t", "tab\t"},
                                         Case{"ends in ё", "ends in ё."}, Case{"emoji 🙂", "emoji 🙂."}));

TEST(ErrorBoxTextOther, AnyOtherExceptionShowsTheEmptyText) {
    const std::runtime_error error("disk on fire");
    EXPECT_TRUE(forms::errorBoxText(&error).isEmpty());
    EXPECT_TRUE(forms::errorBoxText(nullptr).isEmpty());
}

} // namespace
