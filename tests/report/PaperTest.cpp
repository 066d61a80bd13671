// Which paper the phone list goes out on after the print dialog, and how it fits another one.
#include "PdfPrintDialogs.h"
#include "PdfTools.h"
#include "PhoneListFixture.h"
#include "report/PagePrinter.h"

#include <QPageSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One visit to the print dialog and the paper expected after it. The name becomes part of the
// test's name, so it has to be unique and hold only letters, digits and underscores.
struct PaperCase {
    const char* name;
    QPageSize::PageSizeId queueDefault; // QPageSize::Custom: printing to a file, no queue
    QPageSize::PageSizeId inTheDialog;
    QPageSize::PageSizeId printed;
};

class KeepReportPaperTest : public ::testing::TestWithParam<PaperCase> {};

TEST_P(KeepReportPaperTest, TheReportsPaperUnlessTheOperatorChoseAnother) {
    const report::TfrxReportPage page = PhoneListTemplate::create().page;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Portrait to begin with, so the landscape expected below can only come from keepReportPaper.
    printer.setPageLayout(QPageLayout(QPageSize(GetParam().inTheDialog), QPageLayout::Portrait, QMarginsF()));
    // Custom turns into a default-constructed QPageSize, which is not valid and matches no paper,
    // so whatever the dialog holds counts as the operator's choice.
    const QPageSize queueDefault =
        GetParam().queueDefault == QPageSize::Custom ? QPageSize() : QPageSize(GetParam().queueDefault);
    report::PagePrinter::keepReportPaper(printer, page, queueDefault);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), GetParam().printed);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

// The first and the last case have Letter in the dialog and differ only in the queue's default:
// equal to it, Letter counts as untouched and gives way to the report's A4; with no queue it is a
// choice and stays.
INSTANTIATE_TEST_SUITE_P(
    Papers, KeepReportPaperTest,
    ::testing::Values(
        PaperCase{"theLetterQueuesDefaultLeftAsItWas", QPageSize::Letter, QPageSize::Letter, QPageSize::A4},
        PaperCase{"anotherPaperOnALetterQueue", QPageSize::Letter, QPageSize::Legal, QPageSize::Legal},
        PaperCase{"a4ChosenOnALetterQueue", QPageSize::Letter, QPageSize::A4, QPageSize::A4},
        PaperCase{"theA4QueuesDefault", QPageSize::A4, QPageSize::A4, QPageSize::A4},
        PaperCase{"letterChosenForAFile", QPageSize::Custom, QPageSize::Letter, QPageSize::Letter}),
    [](const auto& info) { return std::string(info.param.name); });

// On a smaller paper the operator chose, every column and the page number are still there, the
// page scaled down to fit.
TEST(PrintOnAnotherPaper, ScalesThePagesToFitWithoutLosingAColumnOrThePageNumber) {
    QTemporaryDir dir;
    ScopedPrintDialogs dialogs;
    dialogs->outputFile = dir.filePath("a5.pdf");
    // Runs inside choose(), so Print() finds A5 on the printer just as if the operator had picked
    // it.
    dialogs->adjust = [](QPrinter& printer) {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()));
    };
    // 60 rows fill three pages: 25 + 28 + 7.
    PhoneListFixture fixture(60);
    fixture.layout();
    ASSERT_TRUE(fixture.report.Print());

    const PdfTools::Info info = PdfTools::info(dialogs->outputFile);
    EXPECT_EQ(info.pages, 3);
    // A5 is 148 x 210 mm, about 420 x 595 points. The greater width shows that the pages came out
    // in landscape although the dialog left portrait.
    EXPECT_NEAR(info.pageSize.width(), 595, 1);
    EXPECT_NEAR(info.pageSize.height(), 420, 1);
    for (int page = 1; page <= info.pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<PdfTools::Word> words = PdfTools::pageWords(dialogs->outputFile, page);
        for (const char* heading : {"Номер", "ФИО", "Улица", "Корп.", "Дом", "Кв."}) {
            const auto found = std::find_if(words.begin(), words.end(), [&](const PdfTools::Word& w) {
                return w.text == QString::fromUtf8(heading);
            });
            // Has to stop the test here, since the next line dereferences the iterator.
            ASSERT_NE(found, words.end()) << heading;
            EXPECT_LE(found->box.right(), 595);
        }
        // The page number is the last text on the page; simplified() drops trailing blanks and
        // line ends, which would otherwise make the last piece empty.
        EXPECT_EQ(PdfTools::pageText(dialogs->outputFile, page).simplified().split(' ').last(),
                  QString::number(page));
        for (const PdfTools::Word& word : words) {
            EXPECT_GE(word.box.left(), 0) << word.text.toStdString();
            EXPECT_LE(word.box.bottom(), 420) << word.text.toStdString();
        }
    }
}

} // namespace
