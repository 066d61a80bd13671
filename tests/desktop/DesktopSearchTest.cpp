// The main window under a real X server, with xdotool as the operator's hands: typed Cyrillic,
// Enter and Escape from the keyboard, clicks from the mouse.
#include "DataModule.h"
#include "Main.h"
#include "MainWindowHarness.h"
#include "SearchDirectories.h"
#include "WidgetTestMain.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

namespace {

// Each test opens its own MainWindowHarness on the directory shared by the whole class, sends
// input through an xdotool process, then checks fields, focus and results. The input reaches the
// window through the X server after xdotool has returned, so the first check after it is a QTRY_
// one that keeps the event loop running; plain comparisons follow once that has settled. Keys go
// to whatever has the focus, so the tests wait for the expected widget or state before typing.
void xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// The centre is converted to screen coordinates because xdotool moves the real pointer. With
// --sync it waits for the move to finish before the click, which would otherwise land at the old
// position.
void clickAt(QWidget* control) {
    const QPoint at = control->mapToGlobal(control->rect().center());
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

} // namespace

class DesktopSearchTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests; if a check here fails, Qt Test runs none of them, so they never
    // meet a null directory_.
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under xvfb-run with QT_QPA_PLATFORM=xcb");
        // A Ukrainian layout beside the Latin one, so that xdotool types Cyrillic through keys the
        // keymap has.
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {"-layout", "us,ua"}), 0);
        directory_ = apptest::standardDirectory();
    }

    void cleanupTestCase() { directory_.reset(); }

    // Enter acts twice: its press searches and moves the focus to the grid, so its release arrives
    // at the grid and refills the panel. The lower-case input also shows that Edit2 turns typed
    // letters into capitals.
    void typedSurnameAndEnterSearchAndTheReleaseRefills() {
        MainWindowHarness h(*directory_);
        QTRY_COMPARE(QApplication::focusWidget(), h.edit("Edit1"));

        xdotool({"key", "Tab"});
        xdotool({"type", "--delay", "40", "иваненко"});
        QTRY_COMPARE(h.edit("Edit2")->text(), QStringLiteral("ИВАНЕНКО"));
        xdotool({"key", "Return"});

        QTRY_COMPARE(QApplication::focusWidget(), h.grid());
        QCOMPARE(h.resultColumn("NOM"), QStringList{"210001"});
        QTRY_COMPARE(h.grid()->model()->rowCount(), 1);
        // Apartment 0 shows as "0" only when the grid refilled the panel: the release of Enter did.
        QTRY_COMPARE(h.edit("Edit10")->text(), QStringLiteral("0"));
        QCOMPARE(h.edit("Edit6")->text(), QStringLiteral("ПЕТР"));

        xdotool({"key", "Escape"});
        QTRY_VERIFY(!h.resultOpen());
        QCOMPARE(h.edit("Edit2")->text(), QString());
        // Eight empty strings: closing the result must clear the whole detail panel.
        QCOMPARE(h.details(), QStringList(8));
        QCOMPARE(h.beeps(), 0);
    }

    // The counterpart of the Enter test: a mouse click on the button sends no key release to the
    // grid, so apartment 0 stays blank until a row is clicked.
    void clickOnSearchLeavesApartmentZeroEmpty() {
        MainWindowHarness h(*directory_);
        h.type(h.edit("Edit2"), QStringLiteral("ИВАНЕНКО"));
        clickAt(h.button("Button1"));
        QTRY_VERIFY(h.resultOpen());
        // Waiting for the name first proves the panel is filled; before that, an empty Edit10
        // would prove nothing.
        QTRY_COMPARE(h.edit("Edit6")->text(), QStringLiteral("ПЕТР"));
        QCOMPARE(h.edit("Edit10")->text(), QString());

        const QRect firstRow = h.grid()->visualRect(h.grid()->model()->index(0, 1));
        // visualRect is in viewport coordinates, so the viewport does the mapping; the grid's own
        // origin would shift the point by its frame and headers.
        const QPoint at = h.grid()->viewport()->mapToGlobal(firstRow.center());
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        QTRY_COMPARE(h.edit("Edit10")->text(), QStringLiteral("0"));
    }

    void lettersInTheNumberFieldBeep() {
        MainWindowHarness h(*directory_);
        QTRY_COMPARE(QApplication::focusWidget(), h.edit("Edit1"));
        // Four keys, of which only the letter is refused: "21/" remains and one beep is counted.
        xdotool({"type", "--delay", "40", "2ж1/"});
        QTRY_COMPARE(h.edit("Edit1")->text(), QStringLiteral("21/"));
        QCOMPARE(h.beeps(), 1);
    }

    void enterInAnOpenStreetListChoosesWithoutSearching() {
        MainWindowHarness h(*directory_);
        clickAt(h.lookup());
        QTRY_VERIFY(h.lookup()->view()->isVisible());
        // Down moves to an entry and Return takes it. The open list consumes this Return, so no
        // search may start; the second Return, sent after the list has closed, does search.
        xdotool({"key", "--delay", "80", "Down", "Return"});
        QTRY_VERIFY(!h.lookup()->view()->isVisible());
        QVERIFY(!h.lookup()->text().isEmpty());
        QVERIFY(!h.resultOpen());

        xdotool({"key", "Return"});
        QTRY_VERIFY(h.resultOpen());
        // The first row found must carry the street shown in the list, so the choice really
        // reached the search.
        QCOMPARE(h.resultColumn("NAME").constFirst(), h.lookup()->text());
    }

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
};

KV_WIDGET_TEST_MAIN(DesktopSearchTest)

#include "DesktopSearchTest.moc"
