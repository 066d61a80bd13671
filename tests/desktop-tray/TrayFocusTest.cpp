// The main window on a real X display with a tray host, run by desktop_tray.py: the focus comes
// back where it was when the window returns from the tray, by every path.
#include "MainWindowHarness.h"
#include "SearchDirectories.h"
#include "WidgetTestMain.h"

#include "Main.h"
#include "forms/TDBGrid.h"
#include "forms/TEdit.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>

using apptest::MainWindowHarness;

namespace {

// The centre of the program's icon in the tray host, on the screen.
QPoint trayIconCentre() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget->mapToGlobal(widget->rect().center());
    return {};
}

void xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// As the operator does it: "tray N" picks the item N arrows down in the icon's menu (1
// Восстановить, 2 Спрятать), "double-click" is on the icon, "minimise" goes through the window
// manager.
void perform(MainWindowHarness& h, const QString& step) {
    QTRY_VERIFY(!trayIconCentre().isNull());
    const QPoint icon = trayIconCentre();
    const QStringList at{"mousemove", QString::number(icon.x()), QString::number(icon.y())};
    if (step == "minimise") {
        xdotool({"windowminimize", QString::number(h.window().winId())});
        QTRY_VERIFY(!h.window().isVisible());
    } else if (step == "double-click") {
        xdotool(at + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    } else {
        auto* menu = h.window().findChild<QMenu*>("PopupMenu1");
        xdotool(at + QStringList{"click", "3"});
        QTRY_VERIFY(menu->isVisible());
        QStringList keys{"key"};
        for (int down = step.section(u' ', 1).toInt(); down > 0; --down)
            keys << "Down";
        xdotool(keys << "Return");
        QTRY_VERIFY(!menu->isVisible());
    }
    QTest::qWait(700); // apart from the next click, which would make a double-click of the two
}

} // namespace

class TrayFocusTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (qgetenv("KV_TRAY_HOST") != "1")
            QSKIP("runs on the display with a tray host that desktop_tray.py prepares");
    }

    void theFocusComesBackWhereItWas_data() {
        QTest::addColumn<QStringList>("away");
        QTest::addColumn<QStringList>("back");
        QTest::newRow("Спрятать, Восстановить") << QStringList{"tray 2"} << QStringList{"tray 1"};
        QTest::newRow("minimise, Восстановить") << QStringList{"minimise"} << QStringList{"tray 1"};
        QTest::newRow("minimise, double-click") << QStringList{"minimise"} << QStringList{"double-click"};
        QTest::newRow("Спрятать, double-click, Восстановить")
            << QStringList{"tray 2", "double-click"} << QStringList{"tray 1"};
    }

    void theFocusComesBackWhereItWas() {
        QFETCH(QStringList, away);
        QFETCH(QStringList, back);
        const auto directory = apptest::standardDirectory();
        MainWindowHarness h(*directory);
        QVERIFY(QTest::qWaitForWindowExposed(&h.window()));
        h.window().activateWindow();
        QTRY_VERIFY(h.window().isActiveWindow());
        h.type(h.edit("Edit2"), QStringLiteral("И"));
        h.click(h.button("Button1"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.grid()));
        for (const QString& step : away + back)
            perform(h, step);
        QTRY_VERIFY(h.window().isVisible());
        QTRY_VERIFY(h.window().isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(h.grid()));
    }
};

KV_WIDGET_TEST_MAIN(TrayFocusTest)
#include "TrayFocusTest.moc"
