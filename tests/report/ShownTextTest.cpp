/*
 * Checks which part of a text ShownText keeps for a memo of a given size. The table of cases runs
 * against a memo with room for one line and expects either an exact text or, where the cut depends
 * on font metrics, only the properties of a right cut. Two separate tests vary that memo: a taller
 * one keeps its second line, and one without word wrap keeps text wider than itself.
 */
#include "report/Fonts.h"
#include "report/MemoLines.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A field memo of the phone list: Arial 10 pt, 85 mm wide and 5 mm high, room for one line.
report::TfrxMemoView streetMemo() {
    report::TfrxMemoView memo;
    memo.name = QStringLiteral("Memo7");
    // Sizes are in pixels at 96 to the inch: 85 mm is 85 * 96 / 25.4 = 321.26 and 5 mm is 18.90.
    memo.bounds = QRectF(341.24428, 3.77953, 321.26005, 18.89765);
    return memo;
}

double innerWidth(const report::TfrxMemoView& memo) {
    return memo.bounds.width() - memo.gaps.left - memo.gaps.right;
}

struct ShownCase {
    const char* name;
    QString text;
    std::optional<QString> shown; // none: a part that starts the text, fits the memo and is not all of it
};

class ShownTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, ShowsWhatThePreviewDraws) {
    const report::TfrxMemoView memo = streetMemo();
    const report::ShownText shownText(memo, memo.bounds.size());
    const QString shown = shownText(GetParam().text).toString();
    if (GetParam().shown) {
        EXPECT_EQ(shown, *GetParam().shown);
        return;
    }
    EXPECT_TRUE(GetParam().text.startsWith(shown)) << shown.toStdString();
    EXPECT_LT(shown.size(), GetParam().text.size());
    // The empty string starts every text and fits every width, so the other three checks would
    // pass on it.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_LE(report::lineWidth(memo.font, shown), innerWidth(memo));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    ::testing::Values(ShownCase{"empty", QString(), QString()},
                      ShownCase{"short", QStringLiteral("МИРА ПР-Т"), QStringLiteral("МИРА ПР-Т")},
                      ShownCase{"longWordCutAnywhere", QString(40, QChar(u'Щ')), std::nullopt},
                      ShownCase{"wrapsAtABlank",
                                QStringLiteral("ВЕЛИКА ОКРУЖНА ДОРОГА ГЕРОЇВ ТАРВИНСЬКА ОБЛАСТІ"),
                                QStringLiteral("ВЕЛИКА ОКРУЖНА ДОРОГА ГЕРОЇВ ТАРВИНСЬКА")},
                      ShownCase{"secondLineCut", QStringLiteral("МИРА\nПР-Т"), QStringLiteral("МИРА")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShownText, KeepsEveryLineOfATallMemo) {
    report::TfrxMemoView title = streetMemo();
    // 16 mm instead of 5, which leaves room for both lines below.
    title.bounds.setHeight(60.47248);
    const report::ShownText shownText(title, title.bounds.size());
    const QString text = QStringLiteral("СПИСОК\nномеров телефонов (г. Тарвинск)");
    EXPECT_EQ(shownText(text).toString(), text);
}

TEST(ShownText, LeavesTextThatDoesNotWrapWhole) {
    report::TfrxMemoView memo = streetMemo();
    memo.wordWrap = false;
    const report::ShownText shownText(memo, memo.bounds.size());
    const QString text(60, QChar(u'Щ'));
    EXPECT_EQ(shownText(text).toString(), text);
}

} // namespace
