// The grid's row indicator as the operator sees it: a mark drawn in the row that is current, and in
// no other, after the dataset moves, a click or an arrow key.
#include "TestDirectory.h"
#include "WidgetTestMain.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/TDBGrid.h"

#include <QHeaderView>
#include <QImage>

namespace {

struct Grid {
    explicit Grid(int count) {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({i, QStringLiteral("ФАМИЛИЯ %1").arg(i)});
        folder.writeTable("people", {{"NOM", 'N', 7}, {"FM", 'C', 20}}, rows);
        query = folder.query("select nom, fm from people order by nom");
        source.setDataSet(query.get());
        grid.setColumns({{"NOM", "Номер", 65, Qt::AlignHCenter, Qt::AlignHCenter},
                         {"FM", "Фамилия", 200, Qt::AlignHCenter, Qt::AlignLeft}});
        grid.setDataSource(&source);
        grid.resize(320, 240);
        grid.show();
    }

    // The rows of the indicator whose section holds a mark: pixels of the text colour, which the
    // section's own face never uses.
    QList<int> markedRows() {
        QHeaderView* indicator = grid.verticalHeader();
        const QImage image = indicator->grab().toImage();
        const QColor mark = indicator->palette().color(QPalette::ButtonText);
        QList<int> marked;
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const int top = indicator->sectionViewportPosition(row);
            const int height = indicator->sectionSize(row);
            if (top + height <= 0 || top >= image.height())
                continue;
            int inked = 0;
            for (int y = std::max(top, 0); y < std::min(top + height, image.height()); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += QColor(image.pixel(x, y)) == mark;
            if (inked >= 6) // a triangle, not a stray pixel of a frame
                marked << row;
        }
        return marked;
    }

    kvtest::TestDirectory folder;
    std::unique_ptr<db::TQuery> query;
    db::TDataSource source{nullptr, "DataSource"};
    forms::TDBGrid grid;
};

} // namespace

class RowIndicatorTest : public QObject {
    Q_OBJECT
private slots:
    void marksTheCurrentRowAndNoOther() {
        Grid g(6);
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
