// On a Wayland compositor (weston, run by single_copy.py --run): a window minimised to the task
// bar and brought back is mapped anew, since no Wayland client can take its own window out of the
// compositor's minimised state. The compositor's protocol log shows the new toplevel.
#include "WidgetTestMain.h"

#include "forms/TrayIcon.h"

#include <QFile>
#include <QMenu>
#include <QPixmap>

namespace {

// The toplevels the compositor has made so far, for every client (only this one has any).
int toplevelsMade() {
    QFile log(qEnvironmentVariable("KV_WESTON_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    return int(log.readAll().count(".get_toplevel("));
}

QIcon square() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class WaylandRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("KV_WESTON_LOG") ||
            !QGuiApplication::platformName().startsWith("wayland"))
            QSKIP("runs on the weston single_copy.py starts");
    }

    void aMinimisedWindowComesBackAsANewToplevel() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Ведара"));
        window.resize(320, 200);
        QMenu menu;
        forms::TTrayIcon tray(&window, &menu, square());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(toplevelsMade(), 1);

        tray.Minimize(); // no notification area on weston: to the task bar
        QTRY_VERIFY(window.isMinimized());
        tray.Restore();
        QTRY_COMPARE(toplevelsMade(), 2);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }
};

KV_WIDGET_TEST_MAIN(WaylandRestoreTest)
#include "WaylandRestoreTest.moc"
