/*
 * Drives a TDBGrid bound to a query through a data source and checks that the grid's current row,
 * row indicator, highlight and rows agree with the query's current record. Each test builds its
 * own GridFixture of a given number of rows, then moves either the dataset or the grid and reads
 * the other side. Record numbers count from 0, so they compare directly with model rows. Where
 * order matters, a handler notes RecNo() at the moment of the signal, which shows whether the
 * record had already moved.
 */
#include "forms/TDBGrid.h"
#include "GridFixture.h"
#include "TestServices.h"
#include "WidgetTestMain.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/RowIndicator.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>

using forms::TDBGrid;

namespace {

// Delivers one key event before returning, so its effect can be checked on the next line.
// autoRepeat marks an event that a held key produces, for which QTest's key functions have no
// argument.
void sendKey(QWidget* widget, QEvent::Type type, int key, bool autoRepeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TDBGridTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheOpenDatasetAndNothingWhenClosed() {
        GridFixture f(5);
        QCOMPARE(f.grid.model()->rowCount(), 0);
        f.query->Open();
        QCOMPARE(f.grid.model()->rowCount(), 5);
        QCOMPARE(f.grid.model()->index(3, 0).data().toString(), QString("3"));
        QCOMPARE(f.grid.model()->index(3, 1).data().toString(), QString("ФАМИЛИЯ 3"));
        QCOMPARE(f.grid.model()->headerData(1, Qt::Horizontal).toString(), QString("Фамилия"));
        // Opening alone must settle the grid on the first record; nothing here has called setRecNo
        // yet.
        QCOMPARE(f.grid.currentIndex().row(), 0);
        QCOMPARE(f.indicatorRow(), 0);

        f.query->Close();
        QCOMPARE(f.grid.model()->rowCount(), 0);
        // -1 stands for no row marked, which is expected once there is no current record.
        QCOMPARE(f.indicatorRow(), -1);

        f.query->Open(); // widths survive the reset of every open and close
        QCOMPARE(f.grid.columnWidth(0), 65);
        QCOMPARE(f.grid.columnWidth(1), 200);
    }

    void theGridAndTheDatasetMoveTogether() {
        GridFixture f(10);
        f.query->Open();
        // From the dataset to the grid: one setRecNo must carry the current index, the indicator
        // and the selection along. The keys and the click below go the other way.
        f.query->setRecNo(6);
        QCOMPARE(f.grid.currentIndex().row(), 6);
        QCOMPARE(f.indicatorRow(), 6);
        QVERIFY(f.grid.selectionModel()->isRowSelected(6, {}));

        f.grid.setFocus();
        QTest::keyClick(&f.grid, Qt::Key_Up);
        QCOMPARE(f.query->RecNo(), 5);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.centreOfRow(2));
        QCOMPARE(f.query->RecNo(), 2);
        // A plain QTableView moves End and Home along the columns of a row; here they must reach
        // the last and first records, 9 and 0 of ten.
        QTest::keyClick(&f.grid, Qt::Key_End);
        QCOMPARE(f.query->RecNo(), 9);
        QTest::keyClick(&f.grid, Qt::Key_Home);
        QCOMPARE(f.query->RecNo(), 0);
    }

    void keyDownComesBeforeTheMoveAndKeyUpAfterIt() {
        GridFixture f(10);
        f.query->Open();
        f.query->setRecNo(8); // the last but one
        QList<qint64> atKeyDown, atKeyUp;
        connect(&f.grid, &TDBGrid::keyDown,
                [&](int, Qt::KeyboardModifiers) { atKeyDown << f.query->RecNo(); });
        connect(&f.grid, &TDBGrid::keyUp, [&](int, Qt::KeyboardModifiers) { atKeyUp << f.query->RecNo(); });
        f.grid.setFocus();

        QTest::keyPress(&f.grid, Qt::Key_Down);
        // The press starts on record 8 and the handler must still see 8; by the release the grid
        // has moved the query to 9.
        QCOMPARE(atKeyDown, QList<qint64>{8});
        QVERIFY(atKeyUp.isEmpty());
        QTest::keyRelease(&f.grid, Qt::Key_Down);
        QCOMPARE(atKeyUp, QList<qint64>{9});
    }

    void aHeldKeyRepeatsKeyDownOnlyAndKeyUpComesOnce() {
        GridFixture f(10);
        f.query->Open();
        QList<qint64> atKeyDown, atKeyUp;
        connect(&f.grid, &TDBGrid::keyDown,
                [&](int, Qt::KeyboardModifiers) { atKeyDown << f.query->RecNo(); });
        connect(&f.grid, &TDBGrid::keyUp, [&](int, Qt::KeyboardModifiers) { atKeyUp << f.query->RecNo(); });
        f.grid.setFocus();

        sendKey(&f.grid, QEvent::KeyPress, Qt::Key_Down);
        for (int i = 0; i < 2; ++i) { // X11 repeats a held key as release and press pairs
            sendKey(&f.grid, QEvent::KeyRelease, Qt::Key_Down, true);
            sendKey(&f.grid, QEvent::KeyPress, Qt::Key_Down, true);
        }
        sendKey(&f.grid, QEvent::KeyRelease, Qt::Key_Down);
        // The first press is seen at 0 and the two repeats at 1 and 2, each before its own move.
        // The repeated releases must be dropped, so the single keyUp comes from the real release,
        // at 3.
        QCOMPARE(atKeyDown, QList<qint64>({0, 1, 2}));
        QCOMPARE(atKeyUp, QList<qint64>{3});
    }

    void aReleaseWhosePressWentElsewhereStillCounts() {
        GridFixture f(3);
        f.query->Open();
        QSignalSpy keyDown(&f.grid, &TDBGrid::keyDown);
        QSignalSpy keyUp(&f.grid, &TDBGrid::keyUp);
        // No press precedes this, as when a press closes another window and the focus reaches the
        // grid before the key is let go. keyUp therefore must not depend on a press the grid saw
        // itself.
        sendKey(&f.grid, QEvent::KeyRelease, Qt::Key_Return);
        QCOMPARE(keyDown.count(), 0);
        QCOMPARE(keyUp.count(), 1);
        QCOMPARE(keyUp.at(0).at(0).toInt(), int(Qt::Key_Return));
    }

    void cellClickAfterThePressMadeTheRowCurrentAndOnlyOverDataCells() {
        GridFixture f(5);
        f.query->Open();
        // The clicks below are aimed by row positions, so the window has to be on screen and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        QList<qint64> atClick;
        connect(&f.grid, &TDBGrid::cellClick, [&] { atClick << f.query->RecNo(); });

        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.centreOfRow(3));
        QCOMPARE(atClick, QList<qint64>{3});

        // Other buttons and the indicator move the row without a cell click; the titles and
        // the space below the last row do neither.
        QTest::mouseClick(f.grid.viewport(), Qt::RightButton, {}, f.centreOfRow(1));
        QCOMPARE(f.query->RecNo(), 1);
        // The header's viewport has its own coordinates: this is 5 pixels below the top of row 2's
        // section.
        const QPoint indicator(5, f.grid.verticalHeader()->sectionViewportPosition(2) + 5);
        QTest::mouseClick(f.grid.verticalHeader()->viewport(), Qt::LeftButton, {}, indicator);
        QCOMPARE(f.query->RecNo(), 2);
        QTest::mouseClick(f.grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
        // Row 4 is the last of five, so 10 pixels under its bottom edge there is no cell.
        const QPoint belowTheRows(30, f.grid.visualRect(f.grid.model()->index(4, 0)).bottom() + 10);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, belowTheRows);
        QCOMPARE(f.query->RecNo(), 2);
        // RecNo alone would not notice a click on empty space that cleared the highlight but left
        // the record in place.
        QVERIFY(f.grid.selectionModel()->isRowSelected(2, {}));
        QCOMPARE(atClick, QList<qint64>{3});
    }

    void aLargeResultIsFetchedAsItComesIntoView() {
        GridFixture f(3000);
        f.query->Open();
        QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
        // How many rows are fetched at first is not fixed here, so the test only bounds the number
        // and compares it with the query's own count.
        const int shownAtOpen = f.grid.model()->rowCount();
        QVERIFY(shownAtOpen > 0);
        QVERIFY(shownAtOpen < 3000);
        QCOMPARE(f.query->fetchedRowCount(), qint64(shownAtOpen));

        f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->maximum());
        // Scrolling to the end of the known rows must bring in more, but not the whole result.
        // QTRY_VERIFY keeps processing events until that has happened.
        QTRY_VERIFY(f.grid.model()->rowCount() > shownAtOpen);
        QVERIFY(f.grid.model()->rowCount() < 3000);

        f.grid.setFocus();
        const int fetched = f.grid.model()->rowCount();
        // The last fetched row is number fetched - 1, so Down has to fetch row number fetched
        // before it can move there.
        f.query->setRecNo(fetched - 1);
        QTest::keyClick(&f.grid, Qt::Key_Down); // past the rows fetched so far
        QCOMPARE(f.query->RecNo(), qint64(fetched));
        QCOMPARE(f.grid.currentIndex().row(), fetched);

        // The last record is known only once everything is fetched, so End must load all 3000 rows
        // and stop on 2999.
        QTest::keyClick(&f.grid, Qt::Key_End);
        QCOMPARE(f.grid.model()->rowCount(), 3000);
        QCOMPARE(f.query->RecNo(), 2999);
        QCOMPARE(f.grid.model()->index(2999, 1).data().toString(), QString("ФАМИЛИЯ 2999"));
    }

    void theDatasetMovingBeyondTheFetchedRowsBringsThemIntoTheGrid() {
        GridFixture f(2000);
        f.query->Open();
        // Row 1500 needs at least 1501 rows in the model before it can become the current index.
        f.query->setRecNo(1500);
        QVERIFY(f.grid.model()->rowCount() > 1500);
        QCOMPARE(f.grid.currentIndex().row(), 1500);
    }

    void aDatasetDestroyedWhileShownLeavesAnEmptyGrid() {
        GridFixture f(3);
        f.query->Open();
        // The source and the grid outlive the query here, so both must let go of it as it is
        // destroyed.
        f.query.reset();
        QCOMPARE(f.grid.model()->rowCount(), 0);
        // repaint() draws at once instead of queueing, so any leftover use of the destroyed query
        // would show within this test.
        f.grid.viewport()->repaint();
    }

    void theSelectionKeepsItsHighlightWithoutTheFocusWhateverPaletteIsSetLater() {
        GridFixture f(1);
        QPalette palette = f.grid.palette();
        // The two groups get different colours, so the check passes only if the grid copies the
        // active highlight over the inactive one after this later setPalette, not just at
        // construction.
        palette.setColor(QPalette::Active, QPalette::Highlight, Qt::darkBlue);
        palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::lightGray);
        f.grid.setPalette(palette);
        QCOMPARE(f.grid.palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::darkBlue));
        QCOMPARE(f.grid.palette().color(QPalette::Inactive, QPalette::HighlightedText),
                 f.grid.palette().color(QPalette::Active, QPalette::HighlightedText));
    }

    void aSwitchOfTheSourcesDatasetIsFollowed() {
        GridFixture f(4);
        f.query->Open();
        // Numbers start at 0, so this selects two rows, 0 and 1. Being declared after the fixture,
        // this query is also destroyed first, while the source still points to it.
        auto other = f.folder.query("select nom, fm from people where nom < 2");
        other->Open();
        f.source.setDataSet(other.get());
        QCOMPARE(f.grid.model()->rowCount(), 2);
        other->setRecNo(1);
        QCOMPARE(f.grid.currentIndex().row(), 1);
        f.query->setRecNo(3); // the old dataset no longer moves the grid
        QCOMPARE(f.grid.currentIndex().row(), 1);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it; that
// supplies the list of slots to run as tests.
KV_WIDGET_TEST_MAIN(TDBGridTest)
#include "TDBGridTest.moc"
