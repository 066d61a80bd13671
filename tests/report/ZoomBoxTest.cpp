// The preview's zoom box as the operator uses it: a percentage typed and confirmed with Enter is
// the zoom, whether or not the list holds it; a choice from the list is its entry.
#include "PhoneListFixture.h"
#include "report/PreviewPageView.h"
#include "report/PreviewWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

struct Typed {
    const char* name;
    const char* keys;
    double zoom; // 0: the zoom stays as it was
    const char* shown;
};

class ZoomBoxTest : public ::testing::TestWithParam<Typed> {
protected:
    void SetUp() override {
        fixture.layout();
        window = std::make_unique<report::PreviewWindow>(fixture.report);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        box = window->toolBar()->findChild<QComboBox*>("zoomBox");
        ASSERT_NE(box, nullptr);
    }

    PhoneListFixture fixture{30};
    std::unique_ptr<report::PreviewWindow> window;
    QComboBox* box = nullptr;
};

TEST_P(ZoomBoxTest, TakesWhatIsTyped) {
    const Typed typed = GetParam();
    const double before = window->pageView()->zoom();
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), typed.keys);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(window->pageView()->zoom(), typed.zoom > 0 ? typed.zoom : before);
    EXPECT_EQ(box->currentText().toStdString(), typed.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Percentages, ZoomBoxTest,
    ::testing::Values(Typed{"forty", "40", 0.40, "40%"}, Typed{"fifteen", "15", 0.15, "15%"},
                      Typed{"thirty", "30", 0.30, "30%"}, Typed{"withBlankAndSign", "250 %", 2.50, "250%"},
                      Typed{"anEntry", "50%", 0.50, "50%"}, Typed{"notANumber", "abc", 0.0, "100%"},
                      Typed{"zero", "0", 0.0, "100%"}),
    [](const ::testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

TEST_F(ZoomBoxTest, AnEntryChosenFromTheListIsItsZoom) {
    box->setCurrentIndex(box->findText("150%"));
    emit box->textActivated(box->currentText());
    EXPECT_DOUBLE_EQ(window->pageView()->zoom(), 1.5);
}

} // namespace
