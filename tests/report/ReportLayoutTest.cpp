/*
 * Checks how the phone list is divided into pages and where its memos stand, before anything is
 * printed or exported. The fixture holds a dataset of made-up rows and the report; layout() turns
 * them into pages, and memoTexts and memoItems pick out what one memo placed on one page. Tests
 * that need another row, state or design set it before the layout that should see it. Positions
 * are measured from the top or left edge of the printable area.
 */
#include "PhoneListFixture.h"
#include "report/ReportError.h"
#include "report/Units.h"

#include <gtest/gtest.h>

using report::mm;

namespace {

struct PageCountCase {
    int rows;
    int pages;
    int rowsOnLastPage;
};

class PageCountTest : public ::testing::TestWithParam<PageCountCase> {};

// Page 1 holds 25 rows under the title and later pages 28: the floating-point space left after
// 25 rows is a hair below one row height.
TEST_P(PageCountTest, FillsTwentyFiveRowsOnTheFirstPageAndTwentyEightOnLaterOnes) {
    const PageCountCase c = GetParam();
    PhoneListFixture fixture(c.rows);
    const report::PreparedPages& pages = fixture.layout();

    ASSERT_EQ(pages.count(), c.pages);
    for (int p = 0; p < pages.count(); ++p) {
        // The last page is tested for first, because page 1 can be the last as well: with 1 row it
        // must hold 1, not 25.
        const int expected = p + 1 == pages.count() ? c.rowsOnLastPage : (p == 0 ? 25 : 28);
        EXPECT_EQ(memoTexts(pages, p, "Memo2").size(), expected) << "page " << p + 1;
    }
}

// The small cases sit on both sides of the first two page breaks. On paper, 26 rows of 6 mm would
// just fill the 156 mm from 25 mm to the footer at 181 mm, yet row 26 goes to page 2. For 3000
// rows, 25 + 106 * 28 = 2993 leaves 7 for page 108.
INSTANTIATE_TEST_SUITE_P(Rows, PageCountTest,
                         ::testing::Values(PageCountCase{1, 1, 1}, PageCountCase{25, 1, 25},
                                           PageCountCase{26, 2, 1}, PageCountCase{53, 2, 28},
                                           PageCountCase{54, 3, 1},
                                           PageCountCase{3000, 108, 3000 - 25 - 106 * 28}),
                         [](const auto& info) { return "rows" + std::to_string(info.param.rows); });

TEST(ReportLayout, PlacesTitleOnceAndHeadingsAndFooterOnEveryPage) {
    // The last of the three pages has only 7 rows, so the footer's fixed position is also checked
    // on a page with room to spare.
    PhoneListFixture fixture(60);
    const report::PreparedPages& pages = fixture.layout();
    ASSERT_EQ(pages.count(), 3);

    const double top = pages.page().printableTop();
    for (int p = 0; p < pages.count(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(memoTexts(pages, p, "Memo4").size(), p == 0 ? 1 : 0);
        EXPECT_EQ(memoTexts(pages, p, "Memo3"), QStringList{"Номер"});
        EXPECT_EQ(memoTexts(pages, p, "Memo15"), QStringList{"Кв."});
        EXPECT_EQ(memoTexts(pages, p, "Memo1"), QStringList{QString::number(p + 1)});
        // The text is compared whole, with its line break and version, so a new version in the
        // design has to be entered here too.
        EXPECT_EQ(memoTexts(pages, p, "Memo5"), QStringList{"Разработка: команда Кварсель\nv. 0.3.000"});

        // The footer's top stands 181 mm below the top margin on every page, the last included.
        const auto footer = memoItems(pages, p, "Memo5");
        ASSERT_EQ(footer.size(), 1u);
        EXPECT_NEAR(footer[0].rect.top() - top, 684.09493, 1e-4);

        // Headings 1 mm into their band: at 17 mm on page 1 (under the title), at 1 mm later.
        const auto heading = memoItems(pages, p, "Memo3");
        EXPECT_NEAR(heading[0].rect.top() - top, p == 0 ? mm(17) : mm(1), 1e-4);

        // Rows start at 25 mm on page 1 and at 9 mm later; each is 6 mm below the one before.
        const auto numbers = memoItems(pages, p, "Memo2");
        ASSERT_FALSE(numbers.empty());
        // The title accounts for the 16 mm between the pages: 17 - 1 for the headings and 25 - 9
        // for the rows. The added 1 mm is the memo's inset in its row.
        EXPECT_NEAR(numbers[0].rect.top() - top, (p == 0 ? mm(25) : mm(9)) + mm(1), 1e-4);
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            EXPECT_NEAR(numbers[i].rect.top() - numbers[i - 1].rect.top(), mm(6), 1e-6);
        }
    }
}

TEST(ReportLayout, ApartmentColumnReachesIntoTheRightMargin) {
    PhoneListFixture fixture(1);
    const report::PreparedPages& pages = fixture.layout();
    const auto apartment = memoItems(pages, 0, "Memo10");
    ASSERT_EQ(apartment.size(), 1u);
    const double printableRight = pages.page().printableLeft() + pages.page().printableWidth();
    // The printable width is 267 mm, about 1009 units, so a right edge at 1027.95 lies almost 5 mm
    // into the 10 mm margin. The layout must keep the memo's full width and not cut it at the
    // edge.
    EXPECT_NEAR(apartment[0].rect.right() - pages.page().printableLeft(), 1027.95331, 1e-4);
    EXPECT_GT(apartment[0].rect.right(), printableRight);
}

// The headings' widths follow their text. Arial resolves to Liberation Sans, which has Arial's
// metrics, so the widths come out as the design measured them, give or take the rounding of
// the design's hinted measurement.
TEST(ReportLayout, AutomaticWidthsFollowTheHeadingsText) {
    PhoneListFixture fixture(1);
    const report::PreparedPages& pages = fixture.layout();
    const std::pair<const char*, double> designWidths[] = {{"Memo3", 61.44},  {"Memo11", 46.24},
                                                           {"Memo12", 58.24}, {"Memo13", 51.04},
                                                           {"Memo14", 39.84}, {"Memo15", 30.08}};
    for (const auto& [memo, width] : designWidths) {
        const auto items = memoItems(pages, 0, memo);
        ASSERT_EQ(items.size(), 1u) << memo;
        EXPECT_NEAR(items[0].rect.width(), width, 1.5) << memo;
    }
}

TEST(ReportLayout, FieldMemosShowTheRowsDisplayText) {
    PhoneListFixture fixture({{"214567", "Петренко", "Іван", "Петрович", "Шевченка", "б", "12", "0"}});
    const report::PreparedPages& pages = fixture.layout();
    // value(0) gives an empty string when a memo is missing, so that shows up as a difference in
    // the comparison and not as a crash.
    const QStringList shown = {memoTexts(pages, 0, "Memo2").value(0), memoTexts(pages, 0, "Memo6").value(0),
                               memoTexts(pages, 0, "Memo7").value(0), memoTexts(pages, 0, "Memo8").value(0),
                               memoTexts(pages, 0, "Memo9").value(0), memoTexts(pages, 0, "Memo10").value(0)};
    EXPECT_EQ(shown, (QStringList{"214567", "Петренко", "Шевченка", "б", "12", "0"}));
}

struct StartCase {
    int rows;
    // Counted from 0, and the current row itself is listed: row 7 of 40 leaves 33 rows.
    qint64 current;
};

class RangeBeginTest : public ::testing::TestWithParam<StartCase> {};

// The report lists the rows from the dataset's current row to the last, and leaves the dataset on
// the row it stood on.
TEST_P(RangeBeginTest, ListsFromTheCurrentRowToTheEnd) {
    const StartCase c = GetParam();
    PhoneListFixture fixture(c.rows, c.current);
    const report::PreparedPages& pages = fixture.layout();

    QStringList listed;
    for (int p = 0; p < pages.count(); ++p) {
        listed += memoTexts(pages, p, "Memo6");
    }
    ASSERT_EQ(listed.size(), c.rows - c.current);
    for (int i = 0; i < listed.size(); ++i) {
        ASSERT_EQ(listed[i], QStringLiteral("Фамилия%1").arg(c.current + i));
    }
    EXPECT_EQ(fixture.rows->currentRow(), c.current);
    // The right row number alone is not enough: the dataset's count of moves must stay at 0 too.
    EXPECT_EQ(fixture.rows->moves, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RangeBeginTest,
                         ::testing::Values(StartCase{40, 0}, StartCase{40, 7}, StartCase{40, 39},
                                           StartCase{100, 30}),
                         [](const auto& info) {
                             return "row" + std::to_string(info.param.current) + "of" +
                                    std::to_string(info.param.rows);
                         });

TEST(ReportLayout, RepeatedLayoutsReplaceTheEarlierPages) {
    PhoneListFixture fixture(30);
    EXPECT_EQ(fixture.layout().count(), 2);
    // From row 10 on, 20 of the 30 rows remain and fit on one page; pages kept from the first
    // layout would raise the count.
    fixture.rows->setCurrentRow(10);
    EXPECT_EQ(fixture.layout().count(), 1);
    EXPECT_EQ(memoTexts(*fixture.report.PreviewPages(), 0, "Memo6").first(), "Фамилия10");
    EXPECT_EQ(fixture.rows->currentRow(), 10);
}

TEST(ReportLayout, PutsTheDatasetBackOnItsRowWhenReadingFails) {
    PhoneListFixture fixture(100, 5);
    // From row 5 there are 95 rows to list, so the failure comes after reading has begun. The row
    // must be restored when an exception leaves the layout, too.
    fixture.rows->failAt = 60;
    EXPECT_THROW(fixture.layout(), std::runtime_error);
    EXPECT_EQ(fixture.rows->currentRow(), 5);
}

TEST(ReportLayout, ClosedDatasetGivesOnePageWithoutRows) {
    PhoneListFixture fixture(10);
    // A closed dataset counts as an empty list and not as an error, and the page still gets its
    // number.
    fixture.rows->active = false;
    const report::PreparedPages& pages = fixture.layout();
    ASSERT_EQ(pages.count(), 1);
    EXPECT_TRUE(memoTexts(pages, 0, "Memo2").isEmpty());
    EXPECT_EQ(memoTexts(pages, 0, "Memo1"), QStringList{"1"});
}

TEST(ReportLayout, RefusesATemplateNamingAnUnknownField) {
    PhoneListFixture fixture(3);
    report::ReportTemplate design = PhoneListTemplate::create();
    // The third band is the one for the rows, and its first memo is Memo2. The changed design must
    // be set before layout(), where the unknown field is refused.
    design.bands[2].memos[0].text = QStringLiteral("[frxDBDataset1.\"PHONE\"]");
    fixture.report.setDesign(design);
    try {
        fixture.layout();
        FAIL() << "no error";
    } catch (const report::ReportError& error) {
        // The message must name both the memo and the field, so that the wrong place in the design
        // can be found.
        EXPECT_NE(error.message().find("Memo2"), std::string::npos) << error.what();
        EXPECT_NE(error.message().find("PHONE"), std::string::npos) << error.what();
    }
    EXPECT_EQ(fixture.rows->currentRow(), 0);
}

} // namespace
