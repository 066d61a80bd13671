// The phone list printed through a real CUPS queue, run by with-cups.sh: a cups-pdf queue whose
// default paper is Letter, as the system's default printer, and Qt's own print dialog accepted as
// the operator leaves it. The queue's PDF shows the paper the pages came out on; its text went
// through PostScript into glyphs without letters, so the text is read from the document the
// queue was given.
#include "PdfTools.h"
#include "PhoneListFixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Accepts the print dialog once it is up, as an operator pressing «Печать» at once would.
void acceptThePrintDialog() {
    QTimer::singleShot(100, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
        else
            acceptThePrintDialog();
    });
}

// The one PDF file in the folder named by `variable`, once it is complete.
QString onePdf(const char* variable, const QString& pattern) {
    const QDir folder(qEnvironmentVariable(variable));
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList files = folder.entryList({pattern}, QDir::Files);
        if (!files.isEmpty()) {
            const QString path = folder.filePath(files.constFirst());
            if (PdfTools::info(path).pages > 0)
                return path;
        }
        QTest::qWait(200);
    }
    return {};
}

TEST(CupsPrint, TheListComesOutOnA4LandscapeFromALetterQueueWithEveryColumnAndThePageNumber) {
    if (qEnvironmentVariableIsEmpty("KV_CUPS_QUEUE"))
        GTEST_SKIP() << "runs beside the CUPS server with-cups.sh starts";
    const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
    ASSERT_EQ(queue.printerName(), qEnvironmentVariable("KV_CUPS_QUEUE"));
    ASSERT_EQ(queue.defaultPageSize().id(), QPageSize::Letter) << "the queue's default paper is not Letter";

    PhoneListFixture fixture(60);
    fixture.layout();
    acceptThePrintDialog();
    ASSERT_TRUE(fixture.report.Print());

    const QString paper = onePdf("KV_CUPS_PDF_DIR", QStringLiteral("*.pdf"));
    ASSERT_FALSE(paper.isEmpty()) << "the queue wrote no PDF";
    const PdfTools::Info printed = PdfTools::info(paper);
    EXPECT_EQ(printed.pages, 3);
    // A4 sheets, the landscape pages turned on them as a printer turns them.
    EXPECT_NEAR(std::min(printed.pageSize.width(), printed.pageSize.height()), 595, 2);
    EXPECT_NEAR(std::max(printed.pageSize.width(), printed.pageSize.height()), 842, 2);

    const QString job = onePdf("KV_CUPS_SPOOL_DIR", QStringLiteral("d*-001"));
    ASSERT_FALSE(job.isEmpty()) << "the queue kept no document";
    const PdfTools::Info info = PdfTools::info(job);
    EXPECT_EQ(info.pages, 3);
    EXPECT_NEAR(info.pageSize.width(), 842, 2);
    EXPECT_NEAR(info.pageSize.height(), 595, 2);
    const QStringList texts = PdfTools::pageTexts(job);
    for (int page = 1; page <= texts.size(); ++page) {
        SCOPED_TRACE(page);
        const QString& text = texts[page - 1];
        for (const char* heading : {"Номер", "ФИО", "Улица", "Корп.", "Дом", "Кв."})
            EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
        EXPECT_EQ(text.simplified().split(' ').last(), QString::number(page));
    }
}

} // namespace
