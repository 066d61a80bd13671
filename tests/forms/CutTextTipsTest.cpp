// A text cut by the size of its read-only field or grid cell can be read whole in its tooltip;
// the field and the cell keep their sizes, and a text that fits has no tooltip.
#include "TestDirectory.h"
#include "WidgetTestMain.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/TDBGrid.h"
#include "forms/TEdit.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// The tooltip that a pause of the mouse at `point` of `widget` brings up, empty for none.
QString tooltipAt(QWidget* widget, QPoint point) {
    // QToolTip::hideText only schedules the hiding, so the tip is still visible when the call
    // returns. Without the wait, a tip left by an earlier call could be read as the answer to this
    // one.
    QToolTip::hideText(); // after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the tooltip before stays)");
    // The event is sent straight to the widget, so no real mouse or hover delay is involved, and
    // it has been handled by the time the tooltip is read. It carries the point twice: in the
    // widget's coordinates and on the screen.
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

const QString longStreet = QStringLiteral("ОСТРОВСЬКОГО ТУПИК ЗАВОДСКОЙ ПРОВ."); // 33 characters

} // namespace

class CutTextTipsTest : public QObject {
    Q_OBJECT
private slots:
    void aReadOnlyFieldShowsItsCutTextWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("cut") << longStreet << true << longStreet;
        QTest::newRow("fits") << QStringLiteral("МИРА") << true << QString();
        QTest::newRow("empty") << QString() << true << QString();
        // The text is cut here as well, but only a read-only field offers it as a tooltip, so the
        // expected tooltip is empty.
        QTest::newRow("an edit the operator types into") << longStreet << false << QString();
    }

    void aReadOnlyFieldShowsItsCutTextWhole() {
        QFETCH(QString, text);
        QFETCH(bool, readOnly);
        QFETCH(QString, tooltip);
        QWidget window;
        forms::TEdit field(&window);
        field.setReadOnly(readOnly);
        field.setGeometry(10, 10, 160, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field.setText(text);
        // setText leaves the cursor at the end, which scrolls a long text; this shows its
        // beginning again and selects nothing.
        field.home(false);
        // Being cut depends on the text and the width, not on readOnly: the editable row also
        // expects true here, though its tooltip is empty.
        QCOMPARE(field.cutsText(), text == longStreet);
        QCOMPARE(tooltipAt(&field, QPoint(20, 12)), tooltip);
        QCOMPARE(field.size(), QSize(160, 24));
    }

    void aGridCellShowsItsCutTextWhole() {
        kvtest::TestDirectory folder;
        folder.writeTable("streets", {{"NOM", 'N', 7}, {"NAME", 'C', 40}},
                          {{1, longStreet}, {2, QStringLiteral("МИРА")}});
        const auto query = folder.query("select nom, name from streets order by nom");
        db::TDataSource source(nullptr, "DataSource");
        source.setDataSet(query.get());
        forms::TDBGrid grid;
        grid.setColumns({{"NOM", "Номер", 65}, {"NAME", "Улица", 120}});
        grid.setDataSource(&source);
        grid.resize(320, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Opened after the grid is shown, so the rows have to reach the grid through the data
        // source.
        query->Open();

        // visualRect answers in viewport coordinates, which is why the tooltips below are asked of
        // the viewport and not of the grid.
        auto cell = [&](int row, int column) {
            return grid.visualRect(grid.model()->index(row, column)).center();
        };
        QCOMPARE(tooltipAt(grid.viewport(), cell(0, 1)), longStreet);
        QCOMPARE(tooltipAt(grid.viewport(), cell(1, 1)), QString());
        QCOMPARE(tooltipAt(grid.viewport(), cell(0, 0)), QString());
        QCOMPARE(grid.columnWidth(1), 120);
    }
};

KV_WIDGET_TEST_MAIN(CutTextTipsTest)
#include "CutTextTipsTest.moc"
