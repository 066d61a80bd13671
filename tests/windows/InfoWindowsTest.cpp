/*
 * Checks the texts, sizes, placing and closing of the about and help dialogs. Each test creates
 * its dialog directly, opens it through openAndActivate and finds the child widgets by object
 * name, so renaming a widget breaks the tests. Some tests open the same dialog object twice to see
 * what survives being hidden.
 */
#include "WidgetTestMain.h"

#include "About.h"
#include "Help.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Key events and focus checks need an active window, so this waits for activation and not just for
// the window to appear.
void openAndActivate(QDialog& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void verifyCentredOnScreen(const QWidget& window) {
    // The frame with its title bar is what gets centred, within the part of the screen left free
    // by panels.
    const QPoint offset = window.frameGeometry().center() - window.screen()->availableGeometry().center();
    // The tolerance absorbs rounding of odd sizes: an offset of 1,1 sums to 2 and passes, while
    // 2,1 sums to 3 and fails.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QString("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

QString labelText(const QWidget& window, const char* name) {
    return window.findChild<QLabel*>(name)->text();
}

} // namespace

class InfoWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void aboutShowsTheProductAndTheTeam() {
        TAboutBox about;
        openAndActivate(about);
        QCOMPARE(about.windowTitle(), QString("О программе"));
        QCOMPARE(labelText(about, "Version"), QString("Версия 0.3.0"));
        QCOMPARE(labelText(about, "Label2"), QString("26/01/2005"));
        QCOMPARE(labelText(about, "ProductName"), QString("-= Кварсель =-"));
        QCOMPARE(labelText(about, "Label1"), QString("-= г. Тарвинск =-"));
        QVERIFY(labelText(about, "Label3").contains("Команда разработчиков"));
        QVERIFY(!about.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
        QCOMPARE(about.size(), QSize(298, 213));
        verifyCentredOnScreen(about);
    }

    void aboutClosesWithEnterAndOk() {
        TAboutBox about;
        for (int round = 0; round < 2; ++round) {
            openAndActivate(about);
            // Return goes to the dialog itself here, not to a focused button, so the dialog has to
            // pass it on to its default button.
            if (round == 0)
                QTest::keyClick(&about, Qt::Key_Return);
            else
                QTest::mouseClick(about.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            QVERIFY(!about.isVisible());
            QCOMPARE(about.result(), int(QDialog::Accepted));
        }
    }

    void helpShowsItsFiveLines() {
        THelp1 help;
        openAndActivate(help);
        QCOMPARE(help.windowTitle(), QString("Help"));
        const QStringList lines = help.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n');
        // The leading spaces and the two empty lines are part of the expected text.
        QCOMPARE(lines, QStringList({QString(24, ' ') + "Помощь", QString(20, ' ') + "Версия 0.0.1", "", "",
                                     "   Эта программа создана для поиска абонентов в г.Тарвинск."}));
        QCOMPARE(help.size(), QSize(462, 356));
        verifyCentredOnScreen(help);
    }

    void helpClosesWithEnterAtItsFirstOpening() {
        THelp1 help;
        openAndActivate(help);
        QCOMPARE(QApplication::focusWidget(), help.findChild<QPushButton*>("OKButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!help.isVisible());
        QCOMPARE(help.result(), int(QDialog::Accepted));
    }

    void helpKeepsWhatWasTypedBetweenOpenings() {
        THelp1 help;
        auto* memo = help.findChild<QPlainTextEdit*>("Memo1");
        openAndActivate(help);
        memo->setFocus();
        // Ctrl+End puts the cursor after the last line, so the typed text is appended.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        // With the focus in the memo, Return has to start a new line and leave the dialog open.
        QTest::keyClick(memo, Qt::Key_Return);
        // Cyrillic letters have no key codes of their own in Qt, so each is sent as the text of an
        // unknown key.
        for (const QChar c : QString("Заметка"))
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(help.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(!help.isVisible());

        openAndActivate(help);
        QVERIFY(memo->toPlainText().endsWith("г.Тарвинск.\nЗаметка"));
        // The second closing bypasses the button, to show that the text survives this way out too.
        help.close();
        openAndActivate(help);
        QVERIFY(memo->toPlainText().endsWith("\nЗаметка"));
    }
};

KV_WIDGET_TEST_MAIN(InfoWindowsTest)
#include "InfoWindowsTest.moc"
