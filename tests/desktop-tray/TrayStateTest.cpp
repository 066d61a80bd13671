// The tray icon's states on a real X display, run by desktop_tray.py: with `trayer` as the
// notification area (KV_TRAY_HOST=1) or with none (KV_TRAY_HOST=0).
#include "WidgetTestMain.h"

#include "core/Exception.h"
#include "forms/TrayIcon.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

using forms::TTrayIcon;

namespace {

QIcon redSquare() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Qt's own window for the icon, the one the tray host embeds.
bool iconWindowShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0;
    });
}

// The operator's minimise: the window manager is asked to iconify the window, as its title-bar
// button or `xdotool windowminimize` does (ICCCM 4.1.4), so that the window's state changes only
// once the window manager has done it. QWidget::showMinimized() would change it at once, and the
// tray would hide the window while the window manager's iconify is still on its way: arriving
// after a quick restore, it would take the restored window off the screen again.
void iconifyAsTheWindowManagerDoes(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t* connection = x11->connection();
    const QByteArray name = "WM_CHANGE_STATE";
    const auto cookie = xcb_intern_atom(connection, 0, name.size(), name.constData());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, cookie, nullptr);
    QVERIFY(atom);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom->atom;
    message.data.data32[0] = 3; // IconicState
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// The main window on screen with its popup menu and its tray icon, and the commands of that menu
// as the main window carries them out.
struct Program {
    Program() {
        window.setWindowTitle("Ведара");
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tray = std::make_unique<TTrayIcon>(&window, &menu, redSquare());
    }

    void minimiseCommand() {
        iconifyAsTheWindowManagerDoes(window);
        QTRY_VERIFY(tray->isMinimized());
    }
    void hide() { // "Спрятать"
        tray->setWindowVisible(false);
        tray->Minimize();
    }
    void restore() { // "Восстановить"
        tray->setWindowVisible(true);
        tray->Restore();
    }
    void doubleClick() { tray->Restore(); }

    void perform(const QString& step) {
        if (step == "minimise")
            minimiseCommand();
        else if (step == "hide")
            hide();
        else if (step == "restore")
            restore();
        else if (step == "double-click")
            doubleClick();
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    QWidget window;
    QMenu menu;
    std::unique_ptr<TTrayIcon> tray;
};

} // namespace

// Test functions named withTray_ run where a tray host is, those named withoutTray_ where none is.
class TrayStateTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        const QByteArray mode = qgetenv("KV_TRAY_HOST");
        if (mode.isEmpty())
            QSKIP("runs on the display desktop_tray.py prepares");
        const bool withTray = mode == "1";
        if (QByteArray(QTest::currentTestFunction()).startsWith("withTray_") != withTray)
            QSKIP(withTray ? "for a desktop without a tray host" : "for a desktop with a tray host");
        QCOMPARE(QSystemTrayIcon::isSystemTrayAvailable(), withTray);
    }

    void withTray_iconShownUntilDestroyed() {
        Program program;
        QVERIFY(program.tray->hasIcon());
        QTRY_VERIFY(iconWindowShown());
        program.tray.reset();
        QTRY_VERIFY(!iconWindowShown());
    }

    void withTray_anIconThatCannotBePlacedStopsStartUp() {
        QWidget window;
        QMenu menu;
        try {
            TTrayIcon tray(&window, &menu, QIcon());
            QFAIL("no error");
        } catch (const platform::Exception& error) {
            QCOMPARE(error.message(), std::string("Cannot Create System Shell Notification Icon"));
        }
    }

    void withTray_transitions_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("on screen, minimise: to the tray") << QStringList{"minimise"} << false << true;
        QTest::newRow("on screen, Спрятать: hidden") << QStringList{"hide"} << false << true;
        QTest::newRow("on screen, Восстановить: unchanged") << QStringList{"restore"} << true << false;
        QTest::newRow("on screen, double-click: unchanged") << QStringList{"double-click"} << true << false;
        QTest::newRow("minimised, double-click: on screen")
            << QStringList{"minimise", "double-click"} << true << false;
        QTest::newRow("minimised, Восстановить: on screen")
            << QStringList{"minimise", "restore"} << true << false;
        QTest::newRow("minimised, Спрятать: hidden") << QStringList{"minimise", "hide"} << false << true;
        QTest::newRow("minimised, Спрятать, double-click: still hidden")
            << QStringList{"minimise", "hide", "double-click"} << false << false;
        QTest::newRow("hidden, Восстановить: on screen") << QStringList{"hide", "restore"} << true << false;
        QTest::newRow("hidden, double-click: application restored, window hidden")
            << QStringList{"hide", "double-click"} << false << false;
        QTest::newRow("hidden and restored, Восстановить: on screen")
            << QStringList{"hide", "double-click", "restore"} << true << false;
        QTest::newRow("hidden and restored, Спрятать: hidden")
            << QStringList{"hide", "double-click", "hide"} << false << true;
    }

    void withTray_transitions() {
        QFETCH(QStringList, steps);
        QFETCH(bool, onScreen);
        QFETCH(bool, minimised);
        Program program;
        for (const QString& step : steps)
            program.perform(step);
        QTRY_COMPARE(program.window.isVisible(), onScreen);
        QCOMPARE(program.tray->isMinimized(), minimised);
        if (onScreen) {
            QVERIFY(!program.window.isMinimized());
            QTRY_VERIFY(program.window.isActiveWindow());
        }
    }

    void withoutTray_startsWithoutAnIcon() {
        QWidget window;
        QMenu menu;
        TTrayIcon tray(&window, &menu, QIcon()); // not even an icon to place: nothing is asked
        QVERIFY(!tray.hasIcon());
        QVERIFY(!iconWindowShown());
    }

    void withoutTray_theWindowIsOnlyEverMinimised_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("minimise") << "minimise";
        QTest::newRow("Спрятать") << "hide";
    }

    void withoutTray_theWindowIsOnlyEverMinimised() {
        QFETCH(QString, step);
        Program program;
        program.perform(step);
        QTRY_VERIFY(program.window.isMinimized());
        QVERIFY(program.window.isVisible()); // it keeps its task-bar button
        QVERIFY(program.tray->isMinimized());
        program.restore();
        QTRY_VERIFY(!program.window.isMinimized());
        QVERIFY(program.window.isVisible());
        QVERIFY(!program.tray->isMinimized());
    }
};

KV_WIDGET_TEST_MAIN(TrayStateTest)
#include "TrayStateTest.moc"
