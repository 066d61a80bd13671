#include "PdfTools.h"
#include "PhoneListFixture.h"
#include "report/TfrxRTFExport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The saved document as a reader no one here wrote sees it: LibreOffice turns it into a PDF once
// for the whole suite, and every test reads that PDF.
namespace {

constexpr int kRows = 60; // 25 + 28 + 7: three pages
constexpr int kTrickyRow = 30;
const QString kTrickySurname = QStringLiteral(R"(Гай{\page}\par\)");

class RtfInLibreOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        workDir = new QTemporaryDir;
        std::vector<QStringList> rows = FakeRows::generate(kRows);
        rows[kTrickyRow][1] = kTrickySurname;
        rows[kTrickyRow][4] = QStringLiteral("Ґонти Їжакевича");
        PhoneListFixture fixture(std::move(rows));
        fixture.layout();
        report::TfrxRTFExport rtf;
        rtf.setFileName(workDir->filePath("phone_list.rtf"));
        fixture.report.Export(rtf);
        pdf = new QString(PdfTools::convertToPdf(rtf.FileName(), workDir->path(), &error));
    }
    static void TearDownTestSuite() {
        delete pdf;
        delete workDir;
    }
    void SetUp() override { ASSERT_FALSE(pdf->isEmpty()) << error.toStdString(); }

    static QString text(int page) { return PdfTools::pageText(*pdf, page); }

    static QTemporaryDir* workDir;
    static QString* pdf;
    static QString error;
};

QTemporaryDir* RtfInLibreOffice::workDir = nullptr;
QString* RtfInLibreOffice::pdf = nullptr;
QString RtfInLibreOffice::error;

TEST_F(RtfInLibreOffice, HasOneA4LandscapePageForEveryLaidOutPage) {
    const PdfTools::Info info = PdfTools::info(*pdf);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.pageSize.width(), 842, 1);
    EXPECT_NEAR(info.pageSize.height(), 595, 1);
}

TEST_F(RtfInLibreOffice, ShowsTheTitleOnTheFirstPageOnly) {
    EXPECT_TRUE(text(1).contains("СПИСОК"));
    EXPECT_TRUE(text(1).contains("номеров телефонов (г. Тарвинск)"));
    for (int page = 2; page <= 3; ++page) {
        EXPECT_FALSE(text(page).contains("СПИСОК")) << page;
    }
}

TEST_F(RtfInLibreOffice, ShowsHeadingsAndFooterWithItsNumberOnEveryPage) {
    for (int page = 1; page <= 3; ++page) {
        const QString content = text(page);
        SCOPED_TRACE(page);
        for (const char* heading : {"Номер", "ФИО", "Улица", "Корп.", "Дом", "Кв."}) {
            EXPECT_TRUE(content.contains(QString::fromUtf8(heading))) << heading;
        }
        EXPECT_TRUE(content.contains("Разработка: команда Кварсель"));
        EXPECT_TRUE(content.contains("v. 0.3.000"));
        // The footer is the page's last text; its last word is the page number.
        const QStringList words = content.simplified().split(' ');
        EXPECT_EQ(words.last(), QString::number(page));
    }
}

TEST_F(RtfInLibreOffice, ListsEveryRowOnItsPage) {
    const QString pages[] = {text(1), text(2), text(3)};
    for (int row = 0; row < kRows; ++row) {
        const int page = row < 25 ? 0 : (row < 53 ? 1 : 2);
        const QString surname = row == kTrickyRow ? kTrickySurname : QStringLiteral("Фамилия%1").arg(row);
        const QRegularExpression line(QStringLiteral(R"((^|\n)\s*%1\s+%2\s)")
                                          .arg(200000 + row)
                                          .arg(QRegularExpression::escape(surname)));
        EXPECT_TRUE(line.match(pages[page]).hasMatch()) << "row " << row << " on page " << page + 1;
    }
}

TEST_F(RtfInLibreOffice, ShowsRtfControlWordsInATextLiterally) {
    const QString page2 = text(2);
    EXPECT_TRUE(page2.contains(kTrickySurname));
    EXPECT_TRUE(page2.contains("Ґонти Їжакевича"));
    EXPECT_TRUE(page2.contains(QStringLiteral("Фамилия%1").arg(kTrickyRow + 1)));
}

} // namespace
