/*
 * Drives the exit confirmation with real mouse and key events and checks what becomes of it and of
 * the main window. Each test builds its own ExitConfirmation, which publishes both windows through
 * the program's globals and shows them. The tests then press a button or key and read the outcome
 * from the visibility of the windows and from the main window's closed signal.
 */
#include "TestServices.h"
#include "WidgetTestMain.h"

#include "Exit.h"
#include "Globals.h"
#include "Main.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// The main window on screen and the exit confirmation opened over it for the first time.
struct ExitConfirmation {
    ExitConfirmation() {
        // Both globals are set before either window is shown, so code run by showing them already
        // finds the windows.
        Form1 = &main;
        Form2 = &form;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    // This body runs before the members are destroyed, so the globals are null by the time the
    // windows go.
    ~ExitConfirmation() {
        Form2 = nullptr;
        Form1 = nullptr;
    }

    QPushButton& button(const char* name) { return *form.findChild<QPushButton*>(name); }

    // Declared first, so the services exist before the windows are built and outlive them.
    kvtest::ScopedServices services;
    TForm1 main;
    TForm2 form;
};

} // namespace

class ExitWindowTest : public QObject {
    Q_OBJECT
private slots:
    void asksTheQuestion() {
        ExitConfirmation e;
        QCOMPARE(e.form.windowTitle(), QString("Выход"));
        QCOMPARE(e.form.findChild<QLabel*>("Label1")->text(), QString("Вы хотите выйти из программы?"));
        QCOMPARE(e.button("BitBtn1").text(), QString("Ok"));
        QCOMPARE(e.button("BitBtn2").text(), QString("Cancel"));
        // The Enter case of waysOut relies on this focus, because it sends the key to whichever
        // widget has it.
        QCOMPARE(QApplication::focusWidget(), &e.button("BitBtn1"));
    }

    void waysOut_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("programEnds");
        QTest::newRow("Ok") << "Ok" << true;
        QTest::newRow("Enter at the first opening") << "Enter" << true;
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("the close box") << "close box" << false;
    }

    void waysOut() {
        QFETCH(QString, way);
        QFETCH(bool, programEnds);
        ExitConfirmation e;
        // The spy must be connected before the action, or a signal sent during the click would be
        // missed.
        QSignalSpy mainClosed(&e.main, &TForm1::closed);
        if (way == "Ok")
            QTest::mouseClick(&e.button("BitBtn1"), Qt::LeftButton);
        else if (way == "Enter")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (way == "Cancel")
            QTest::mouseClick(&e.button("BitBtn2"), Qt::LeftButton);
        else if (way == "Esc")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            e.form.close();
        // There is no waiting here: the window has to be hidden by the time the event call
        // returns.
        QVERIFY(!e.form.isVisible());
        QCOMPARE(mainClosed.count(), programEnds ? 1 : 0);
        QCOMPARE(e.main.isVisible(), !programEnds);
    }

    void enterOnCancelDoesNotEndTheProgram() {
        ExitConfirmation e;
        QSignalSpy mainClosed(&e.main, &TForm1::closed);
        // Tab moves the focus from Ok to Cancel, so Return must press the focused button and not
        // the one that was focused at opening.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &e.button("BitBtn2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!e.form.isVisible());
        QCOMPARE(mainClosed.count(), 0);
    }
};

KV_WIDGET_TEST_MAIN(ExitWindowTest)
#include "ExitWindowTest.moc"
