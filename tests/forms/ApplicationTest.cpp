/*
 * Throws out of a button's click handler and out of timer callbacks, then compares the texts that
 * the substituted message boxes collected. A platform::Exception arrives with its message and an
 * added period, while a standard exception or a thrown int arrives as an empty text.
 */
#include "TestServices.h"
#include "WidgetTestMain.h"
#include "core/Exception.h"

#include <QPushButton>
#include <QTimer>
#include <stdexcept>

// Errors escaping handlers while the loop runs reach the error box, and the loop goes on.
class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void platformErrorFromAClickHandlerShowsItsMessage() {
        kvtest::ScopedServices services;
        QPushButton button("Поиск");
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            throw platform::Exception("Table tel does not exist");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // The second click shows that the button still delivers its signal after the first handler
        // threw.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(services.messageBoxes().errors(),
                 QStringList({"Table tel does not exist.", "Table tel does not exist."}));
    }

    void anyOtherErrorShowsTheEmptyTextAndTheLoopGoesOn() {
        kvtest::ScopedServices services;
        QEventLoop loop;
        bool laterTimerRan = false;
        QTimer::singleShot(0, [] { throw std::runtime_error("not ours"); });
        QTimer::singleShot(0, [] { throw 42; });
        // Due after the two throwing zero timers; it also ends the loop, which would otherwise run
        // on.
        QTimer::singleShot(10, [&] {
            laterTimerRan = true;
            loop.quit();
        });
        loop.exec();
        QVERIFY(laterTimerRan);
        QCOMPARE(services.messageBoxes().errors(), QStringList({"", ""}));
    }
};

KV_WIDGET_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
