// The grid's row indicator as the operator sees it: a mark drawn in the row that is current, and in
// no other, after the dataset moves, a click or an arrow key.
#include "GridFixture.h"
#include "WidgetTestMain.h"

class RowIndicatorTest : public QObject {
    Q_OBJECT
private slots:
    void marksTheCurrentRowAndNoOther() {
        GridFixture g(6);
        QCOMPARE(g.markedRows(), QList<int>{});
        g.query->Open();
        QCOMPARE(g.markedRows(), QList<int>{0});

        g.query->setRecNo(3);
        QCOMPARE(g.markedRows(), QList<int>{3});

        const QRect cell = g.grid.visualRect(g.grid.model()->index(1, 1));
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(g.markedRows(), QList<int>{1});

        g.grid.setFocus();
        QTest::keyClick(&g.grid, Qt::Key_Down);
        QTest::keyClick(&g.grid, Qt::Key_Down);
        QCOMPARE(g.markedRows(), QList<int>{3});

        g.query->Close();
        QCOMPARE(g.markedRows(), QList<int>{});
    }
};

KV_WIDGET_TEST_MAIN(RowIndicatorTest)
#include "RowIndicatorTest.moc"
