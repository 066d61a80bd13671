/*
 * Checks printing from the choice in the dialog to the pages in the PDF file. The fixture tests
 * replace the print dialog with a double that prints to a temporary file, which PdfTools then
 * reads back. One test answers Qt's real dialog from a timer, and the parameterised one checks the
 * page order alone, without printing. Dialog choices count pages from 1, while the computed
 * sequence holds indexes from 0.
 */
#include "PdfPrintDialogs.h"
#include "PdfTools.h"
#include "PhoneListFixture.h"
#include "report/PagePrinter.h"
#include "report/ReportError.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageRanges>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PrintTest : public ::testing::Test {
protected:
    // The double needs its file name before Print() is called, since it hands the name to the
    // printer when asked to choose.
    void SetUp() override { dialogs->outputFile = dir.filePath("printed.pdf"); }

    QTemporaryDir dir;
    ScopedPrintDialogs dialogs;
    // 60 rows give 1 + ceil(35 / 28) = 3 pages.
    PhoneListFixture fixture{60};
};

TEST_F(PrintTest, PrintsEveryLaidOutPageOnA4Landscape) {
    fixture.layout();
    ASSERT_TRUE(fixture.report.Print());

    EXPECT_EQ(dialogs->offeredPages, 3);
    const PdfTools::Info info = PdfTools::info(dialogs->outputFile);
    EXPECT_EQ(info.pages, 3);
    // A4 landscape in points: 297 mm is about 842 and 210 mm about 595.
    EXPECT_NEAR(info.pageSize.width(), 842, 1);
    EXPECT_NEAR(info.pageSize.height(), 595, 1);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfTools::pageText(dialogs->outputFile, page);
        SCOPED_TRACE(page);
        // The title belongs to the first page only, while the column text and the footer repeat.
        EXPECT_EQ(text.contains("СПИСОК"), page == 1);
        EXPECT_TRUE(text.contains("Улица"));
        EXPECT_TRUE(text.contains("Разработка: команда Кварсель"));
        EXPECT_EQ(text.simplified().split(' ').last(), QString::number(page));
    }
    // The first page takes rows 0 to 24, so Фамилия25 opens the second.
    EXPECT_TRUE(PdfTools::pageText(dialogs->outputFile, 2).contains("Фамилия25"));
}

TEST_F(PrintTest, CancelPrintsNothing) {
    dialogs->accept = false;
    fixture.layout();
    EXPECT_FALSE(fixture.report.Print());
    // The dialog must have been shown, or a false result could come from something other than the
    // cancel.
    EXPECT_EQ(dialogs->shown, 1);
    EXPECT_FALSE(QFileInfo::exists(dialogs->outputFile));
}

TEST_F(PrintTest, PrinterThatCannotStartIsAnError) {
    // The folder does not exist, so the file cannot be created and the print job cannot begin.
    dialogs->outputFile = dir.filePath("missing/folder/printed.pdf");
    fixture.layout();
    EXPECT_THROW(fixture.report.Print(), report::ReportError);
}

TEST_F(PrintTest, PrintsTheChosenPagesOnly) {
    dialogs->adjust = [](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setPageRanges(QPageRanges::fromString("2-3"));
    };
    fixture.layout();
    ASSERT_TRUE(fixture.report.Print());
    EXPECT_EQ(PdfTools::info(dialogs->outputFile).pages, 2);
    // The first page of the file is page 2 of the report and keeps its report number.
    EXPECT_EQ(PdfTools::pageText(dialogs->outputFile, 1).simplified().split(' ').last(), "2");
}

// Qt's own print dialog, answered as an operator would: with no printer on the system it offers
// printing to a PDF file, and OK prints there.
TEST(QtPrintDialogs, OffersTheReportsPagesAndAnswersOkOrCancel) {
    QTemporaryDir dir;
    for (const bool ok : {true, false}) {
        QPrinter printer(QPrinter::HighResolution);
        report::PagePrinter::setUp(printer, report::TfrxReportPage());
        printer.setOutputFileName(dir.filePath("dialog.pdf"));
        int maxPage = 0;
        // choose() blocks in the dialog's own event loop, so the answer is queued before the call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Copied out now, because the dialog is gone once choose() returns.
            maxPage = dialog->maxPage();
            ok ? dialog->accept() : dialog->reject();
        });
        report::QtPrintDialogs dialogs;
        EXPECT_EQ(dialogs.choose(nullptr, printer, 7), ok);
        EXPECT_EQ(maxPage, 7);
        // An operator who changes nothing gets one copy of all pages, whether the answer is OK or
        // Cancel.
        EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
        EXPECT_EQ(printer.copyCount(), 1);
    }
}

// One choice in the dialog and the page indexes it must give, in the order they are sent.
struct SequenceCase {
    const char* name;
    std::function<void(QPrinter&)> choose;
    std::vector<int> pages;
};

class PrintSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// The pages sent for a four-page report whose current page is 3.
TEST_P(PrintSequenceTest, FollowsTheChoicesOfThePrintDialog) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat); // makes no copies of its own
    report::PagePrinter::setUp(printer, report::TfrxReportPage());
    // The choice is applied after setUp, as in real use, so that it has the last word over the
    // defaults.
    GetParam().choose(printer);
    // Four pages with page 3 current, so the currentPage case expects index 2.
    EXPECT_EQ(report::PagePrinter::sequence(printer, 4, 3), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PrintSequenceTest,
    ::testing::Values(
        SequenceCase{"allPages", [](QPrinter&) {}, {0, 1, 2, 3}},
        SequenceCase{"currentPage", [](QPrinter& p) { p.setPrintRange(QPrinter::CurrentPage); }, {2}},
        SequenceCase{"rangesBeyondTheEndAreCut",
                     [](QPrinter& p) {
                         p.setPrintRange(QPrinter::PageRange);
                         // Pages 5 to 9 do not exist in a four-page report, so "1,3-9" leaves 1, 3
                         // and 4, which are indexes 0, 2 and 3.
                         p.setPageRanges(QPageRanges::fromString("1,3-9"));
                     },
                     {0, 2, 3}},
        SequenceCase{
            "reverseOrder", [](QPrinter& p) { p.setPageOrder(QPrinter::LastPageFirst); }, {3, 2, 1, 0}},
        SequenceCase{"collatedCopies",
                     [](QPrinter& p) {
                         // Copies are collated unless told otherwise, so the whole set repeats: 0,
                         // 1, 0, 1.
                         p.setCopyCount(2);
                         p.setPrintRange(QPrinter::PageRange);
                         p.setPageRanges(QPageRanges::fromString("1-2"));
                     },
                     {0, 1, 0, 1}},
        SequenceCase{"uncollatedCopies",
                     [](QPrinter& p) {
                         p.setCopyCount(2);
                         // Without collation each page repeats before the next one: 0, 0, 1, 1.
                         p.setCollateCopies(false);
                         p.setPrintRange(QPrinter::PageRange);
                         p.setPageRanges(QPageRanges::fromString("1-2"));
                     },
                     {0, 0, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
