/*
 * Moves the mouse over nested widgets and over a table view, and counts with signal spies what the
 * notifier from forms::mouseMoves reports for each. The spies are attached before the window is
 * shown, and the moves begin once it is exposed. Counts add up through a test, so each check
 * covers the earlier moves as well.
 */
#include "forms/MouseMoves.h"
#include "WidgetTestMain.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

// Each move counts once, for the control it happened over: a form's background, a label over
// it, a panel without a handler, the parts of a grid.
class MouseMovesTest : public QObject {
    Q_OBJECT
private slots:
    void aMoveCountsOnlyForTheControlItHappenedOver() {
        QWidget form;
        form.resize(300, 200);
        auto* panel = new QFrame(&form);
        panel->setGeometry(0, 0, 300, 100);
        auto* label = new QLabel("Номер", panel);
        label->setGeometry(10, 10, 60, 20);
        QSignalSpy overForm(forms::mouseMoves(&form), &forms::MouseMoveNotifier::mouseMoved);
        QSignalSpy overLabel(forms::mouseMoves(label), &forms::MouseMoveNotifier::mouseMoved);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QTest::mouseMove(label, QPoint(5, 5));
        QCOMPARE(overLabel.count(), 1);
        QCOMPARE(overForm.count(), 0);

        // The label covers x 10 to 69 and y 10 to 29 of the panel, so (200, 50) misses it.
        QTest::mouseMove(panel, QPoint(200, 50)); // the panel's own background: nobody's
        QCOMPARE(overLabel.count(), 1);
        QCOMPARE(overForm.count(), 0);

        // The panel ends at y 99, so (150, 150) falls on the form itself.
        QTest::mouseMove(&form, QPoint(150, 150)); // the form's background
        QCOMPARE(overForm.count(), 1);
        QCOMPARE(overLabel.count(), 1);
    }

    void everyPartOfAGridCountsOnce() {
        QTableView grid;
        QStandardItemModel model(5, 2);
        grid.setModel(&model);
        grid.resize(300, 200);
        QSignalSpy overGrid(forms::mouseMoves(&grid), &forms::MouseMoveNotifier::mouseMoved);
        // Asking twice for the same widget gives the same notifier.
        QCOMPARE(forms::mouseMoves(&grid), forms::mouseMoves(&grid));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        QTest::mouseMove(grid.viewport(), QPoint(20, 10));
        QCOMPARE(overGrid.count(), 1);
        // The headers are widgets of their own with their own viewports, yet their moves are
        // reported for the grid, once each.
        QTest::mouseMove(grid.horizontalHeader()->viewport(), QPoint(20, 5));
        QCOMPARE(overGrid.count(), 2);
        QTest::mouseMove(grid.verticalHeader()->viewport(), QPoint(5, 5));
        QCOMPARE(overGrid.count(), 3);
    }
};

KV_WIDGET_TEST_MAIN(MouseMovesTest)
#include "MouseMovesTest.moc"
