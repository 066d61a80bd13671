// A table that declares no code page and holds its text beyond ASCII in memos alone (LibreOffice's
// own bibliography does: ASCII character fields, UTF-8 memos) is guessed from those memos too.

#include "DbfBytes.h"

#include "core/DbError.h"
#include "db/dbf/CodePage.h"
#include "db/dbf/DbfTable.h"

#include <gtest/gtest.h>

using db::CodePage;
using db::DbfTable;
using dbftest::RawTable;

namespace {

// dBASE III with memos, language-driver byte 0: an ASCII key, and a memo in block 1 of the memo
// file when `memo` is given, else block 99, which the file does not hold.
std::shared_ptr<const DbfTable> undeclaredWithMemo(const std::string& memo, bool damaged = false) {
    RawTable t;
    t.version = 0x83;
    t.languageDriver = 0;
    t.fields = {{"KEY", 'C', 5}, {"NOTE", 'M', 10}};
    t.records = {dbftest::record(t, {"DUD00", damaged ? "        99" : "         1"}),
                 dbftest::record(t, {"GAS00", ""})};
    return DbfTable::openBytes(t.bytes().toStdString(), "/srv/biblio.dbf", {},
                               std::string(512, '\0') + memo + "\x1A\x1A");
}

struct MemoGuessCase {
    const char* name;
    std::string memo; // UTF-8
    CodePage writtenIn;
};

class MemoOnlyText : public testing::TestWithParam<MemoGuessCase> {};

TEST_P(MemoOnlyText, DecidesTheGuessedCodePage) {
    const MemoGuessCase& c = GetParam();
    const auto table = undeclaredWithMemo(*db::encode(c.memo, c.writtenIn));
    EXPECT_TRUE(table->codePageGuessed());
    EXPECT_EQ(table->codePage(), c.writtenIn);
    std::string value;
    ASSERT_TRUE(table->wholeValueIn(table->record(0), 1, value));
    EXPECT_EQ(value, c.memo);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MemoOnlyText,
    testing::Values(MemoGuessCase{"Utf8", "Die Duden-Rechtschreibprüfung für OOo", CodePage::Utf8},
                    MemoGuessCase{"Cp866", "Памятка: второй подъезд", CodePage::Cp866},
                    MemoGuessCase{"Cp1251", "Памятка: второй подъезд", CodePage::Cp1251}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemoOnlyText, ADamagedMemoLeavesTheGuessToTheOtherTextAndFailsOnlyItsReads) {
    const auto table = undeclaredWithMemo(*db::encode("für", CodePage::Utf8), true);
    EXPECT_EQ(table->codePage(), CodePage::Cp1251);
    EXPECT_EQ(table->text(0, 0), "DUD00");
    std::string value;
    EXPECT_THROW(table->wholeValueIn(table->record(0), 1, value), db::DbError);
}

} // namespace
