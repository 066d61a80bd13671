// Under a window manager (openbox on a private X display): each modal window opens again where it
// opened the first time, not lower by the height of its title bar.
#include "DataModuleFixture.h"
#include "TestServices.h"
#include "WidgetTestMain.h"

#include "About.h"
#include "Exit.h"
#include "Globals.h"
#include "Help.h"
#include "Kodyi.h"

#include <QWindow>
#include <memory>

class WindowPlacesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "run on an X display");
    }

    void modalWindowsOpenWhereTheyOpenedFirst_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"codes", "help", "about", "exit"})
            QTest::newRow(name) << name;
    }

    void modalWindowsOpenWhereTheyOpenedFirst() {
        QFETCH(QString, window);
        kvtest::ScopedServices services;
        kvtest::DataModuleFixture directory;
        std::unique_ptr<QDialog> dialog;
        if (window == "codes") {
            auto codes = std::make_unique<TForm3>();
            codes->bindDataModule(*DM1);
            dialog = std::move(codes);
        } else if (window == "help")
            dialog = std::make_unique<THelp1>();
        else if (window == "about")
            dialog = std::make_unique<TAboutBox>();
        else
            dialog = std::make_unique<TForm2>();

        // The first opening, once the window manager has framed and placed the window.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->windowHandle()->frameMargins().top() > 0, 5000);
        const QPoint first = dialog->geometry().topLeft();
        dialog->hide();
        for (int opening = 2; opening <= 3; ++opening) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QTRY_COMPARE_WITH_TIMEOUT(dialog->geometry().topLeft(), first, 5000);
            dialog->hide();
        }
    }
};

KV_WIDGET_TEST_MAIN(WindowPlacesTest)
#include "WindowPlacesTest.moc"
