/*
 * Drives the preview window as an operator would, through its toolbar actions, page box and zoom
 * box, and checks the page view against them. The fixture tests share a report laid out before the
 * window opens. The ShowReport tests let the report open its own modal window, so their checks are
 * queued on a timer first and run inside the modal event loop. Expected page counts follow from 25
 * rows on the first page and 28 on the later ones.
 */
#include "PdfPrintDialogs.h"
#include "PdfTools.h"
#include "PhoneListFixture.h"
#include "report/PreviewPageView.h"
#include "report/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using report::PreviewPageView;
using report::PreviewWindow;

class PreviewTest : public ::testing::Test {
protected:
    // The layout comes first, because the window is built over the report's pages. Waiting for
    // exposure gives the view its real size, which the scroll and zoom checks measure.
    void SetUp() override {
        fixture.layout();
        window = std::make_unique<PreviewWindow>(fixture.report);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    PreviewPageView& view() { return *window->pageView(); }
    void trigger(const char* action) {
        // Actions are found by object name, so renaming one in the window breaks these tests.
        QAction* found = window->toolBar()->findChild<QAction*>(action);
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }
    QSpinBox& pageNumber() { return *window->toolBar()->findChild<QSpinBox*>("pageNumberBox"); }

    PhoneListFixture fixture{200}; // 1 + ceil(175 / 28) = 8 pages
    // Declared after the fixture, so the window goes before the report it refers to.
    std::unique_ptr<PreviewWindow> window;
};

// The toolbar offers printing, finding, zooming, paging and closing, with icons and no captions,
// and nothing else.
TEST_F(PreviewTest, ToolbarOffersExactlyItsCommandsAsIcons) {
    QStringList offered;
    for (QAction* action : window->toolBar()->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // A plain action is shown by a tool button and is listed under the action's name; the zoom
        // and page boxes are widgets of their own and are listed under theirs.
        QWidget* widget = window->toolBar()->widgetForAction(action);
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            offered << action->objectName();
        } else {
            offered << widget->objectName();
        }
    }
    // The comparison covers the order of the commands as well as their presence.
    EXPECT_EQ(offered, (QStringList{"printAction", "findAction", "wholePageAction", "pageWidthAction",
                                    "actualSizeAction", "twoPagesAction", "zoomBox", "firstPageAction",
                                    "priorPageAction", "pageNumberBox", "nextPageAction", "lastPageAction",
                                    "closeAction"}));
}

TEST_F(PreviewTest, OpensModalAndMaximisedAtActualSizeOnTheFirstPage) {
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);
    EXPECT_EQ(window->toolBar()->findChild<QComboBox*>("zoomBox")->currentText(), "100%");
    EXPECT_EQ(view().currentPage(), 1);
    EXPECT_EQ(pageNumber().value(), 1);
    EXPECT_EQ(pageNumber().text(), "1 / 8");
    // At 100 % a page is as large as the paper on a 96 dpi screen.
    EXPECT_NEAR(view().pageRect(1).width(), 1123, 1);
}

TEST_F(PreviewTest, PagesThroughTheReport) {
    struct Step {
        const char* action;
        int page;
    };
    // The steps build on each other. Going next from page 8 and prior from page 1 must leave the
    // page where it is.
    for (const Step step :
         {Step{"nextPageAction", 2}, Step{"lastPageAction", 8}, Step{"nextPageAction", 8},
          Step{"priorPageAction", 7}, Step{"firstPageAction", 1}, Step{"priorPageAction", 1}}) {
        trigger(step.action);
        EXPECT_EQ(view().currentPage(), step.page) << step.action;
        EXPECT_EQ(pageNumber().value(), step.page) << step.action;
    }
    // The page box works in the other direction too: setting its value moves the view.
    pageNumber().setValue(5);
    EXPECT_EQ(view().currentPage(), 5);
    EXPECT_LE(std::abs(view().pageRect(5).top()), 10); // scrolled to the top of the view
}

TEST_F(PreviewTest, ScrollingMovesThePageNumber) {
    // pageRect is relative to the visible area, so the present scroll position is added to get the
    // place in the whole document.
    view().verticalScrollBar()->setValue(view().pageRect(4).top() + view().verticalScrollBar()->value());
    EXPECT_EQ(view().currentPage(), 4);
    EXPECT_EQ(pageNumber().value(), 4);
}

TEST_F(PreviewTest, ZoomsToFitAndByFactor) {
    const QSize area = view().viewport()->size();

    trigger("wholePageAction");
    QRect page = view().pageRect(1);
    EXPECT_LE(page.width(), area.width());
    EXPECT_LE(page.height(), area.height());
    // Fitting inside is not enough, as a tiny page would pass; one side must also come within 30
    // pixels of the view.
    EXPECT_TRUE(page.width() >= area.width() - 30 || page.height() >= area.height() - 30);

    trigger("pageWidthAction");
    EXPECT_NEAR(view().pageRect(1).width(), area.width() - 20, 2);

    trigger("twoPagesAction");
    // Equal tops and a left edge beyond the first page's right edge mean that the pages stand side
    // by side.
    EXPECT_EQ(view().pageRect(1).top(), view().pageRect(2).top());
    EXPECT_GT(view().pageRect(2).left(), view().pageRect(1).right());

    auto* zoomBox = window->toolBar()->findChild<QComboBox*>("zoomBox");
    zoomBox->setCurrentText("50%");
    // Setting the text from code does not emit textActivated, so the signal of a user's choice is
    // sent by hand.
    emit zoomBox->textActivated("50%");
    EXPECT_DOUBLE_EQ(view().zoom(), 0.5);
    EXPECT_EQ(view().zoomMode(), PreviewPageView::ZoomMode::Factor);

    trigger("actualSizeAction");
    EXPECT_DOUBLE_EQ(view().zoom(), 1.0);
    // The box must follow a zoom that was set elsewhere.
    EXPECT_EQ(zoomBox->currentText(), "100%");
}

TEST_F(PreviewTest, FindMovesToTheMatchAndGoesOnFromIt) {
    ASSERT_TRUE(window->findText("фамилия60", Qt::CaseInsensitive, true)); // row 60: page 3
    EXPECT_EQ(view().currentPage(), 3);

    // The last argument starts the search from the beginning: the view is on page 3, yet the match
    // is Фамилия6 on page 1. With false the search goes on after the last match.
    ASSERT_TRUE(window->findText("Фамилия6", Qt::CaseSensitive, true));
    EXPECT_EQ(view().currentPage(), 1);
    ASSERT_TRUE(window->findText("Фамилия6", Qt::CaseSensitive, false)); // Фамилия60 comes next
    EXPECT_EQ(view().currentPage(), 3);

    // The rows spell the name with a capital letter, so the same text that matched above fails
    // once case counts.
    EXPECT_FALSE(window->findText("фамилия60", Qt::CaseSensitive, true));
    EXPECT_FALSE(window->findText("Иванов", Qt::CaseInsensitive, true));
}

TEST_F(PreviewTest, PrintsTheCurrentPageWhenThatIsChosen) {
    QTemporaryDir dir;
    ScopedPrintDialogs dialogs;
    dialogs->outputFile = dir.filePath("page.pdf");
    dialogs->adjust = [](QPrinter& printer) { printer.setPrintRange(QPrinter::CurrentPage); };
    // The current page is moved off the first one, so that printing page 1 by mistake would show.
    trigger("lastPageAction");
    trigger("printAction");
    ASSERT_EQ(PdfTools::info(dialogs->outputFile).pages, 1);
    // The file holds one page, numbered 1 there, but the number printed at its foot is that of the
    // report page, 8.
    EXPECT_EQ(PdfTools::pageText(dialogs->outputFile, 1).simplified().split(' ').last(), "8");
}

TEST(ShowReport, ShowsTheFreshLayoutModallyUntilClosed) {
    PhoneListFixture fixture(30);
    // This first layout starts at row 0 and gives two pages, 25 rows and 5. Finding one page later
    // proves that ShowReport laid the report out again from row 10.
    fixture.layout();
    fixture.rows->setCurrentRow(10); // 20 rows left: one page

    bool seen = false;
    // ShowReport blocks until the window closes, so the checks are queued beforehand and run once
    // its event loop starts.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        seen = true;
        EXPECT_EQ(preview->pageView()->pageCount(), 1);
        preview->toolBar()->findChild<QAction*>("closeAction")->trigger();
    });
    fixture.report.ShowReport(true);
    // Without this the test would pass even if the queued checks had not run.
    EXPECT_TRUE(seen);
    ASSERT_NE(fixture.report.PreviewPages(), nullptr);
    EXPECT_EQ(fixture.report.PreviewPages()->count(), 1);
    EXPECT_EQ(fixture.rows->currentRow(), 10);
}

// A long report opens on its first pages and is laid out to the end while the window shows; the
// last page is there at once when asked for, and the dataset is back on its row afterwards.
TEST(ShowReport, LaysOutTheRestWhileThePreviewShows) {
    PhoneListFixture fixture(20000, 3); // 19997 rows: 1 + ceil(19972 / 28) = 715 pages
    int firstShown = 0;
    int lastPage = 0;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<PreviewWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // Read before the last page is asked for, as that request completes the layout.
        firstShown = preview->pageView()->pageCount();
        preview->toolBar()->findChild<QAction*>("lastPageAction")->trigger();
        lastPage = preview->pageView()->currentPage();
        preview->close();
    });
    fixture.report.ShowReport(true);
    EXPECT_GT(firstShown, 0);
    EXPECT_LT(firstShown, 715);
    EXPECT_EQ(lastPage, 715);
    EXPECT_TRUE(fixture.report.layoutFinished());
    EXPECT_EQ(fixture.report.PreviewPages()->count(), 715);
    EXPECT_EQ(fixture.rows->currentRow(), 3);
}

TEST(ShowReport, ClosingEarlyStillLeavesTheWholeReport) {
    PhoneListFixture fixture(20000, 3);
    // The window is closed as soon as the modal loop runs, without any request for the last page.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    fixture.report.ShowReport(true);
    EXPECT_EQ(fixture.report.PreviewPages()->count(), 715);
    // Page indexes count from 0 here, so 714 is page 715; its last row is the last of the 20000.
    EXPECT_EQ(memoTexts(*fixture.report.PreviewPages(), 714, "Memo6").last(), "Фамилия19999");
    EXPECT_EQ(fixture.rows->currentRow(), 3);
}

} // namespace
