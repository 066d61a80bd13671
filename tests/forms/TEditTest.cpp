/*
 * Checks how TEdit passes typed keys through its keyPress signal before acting on them. The
 * handler gets the character by reference: what it leaves there is what the edit carries out, and
 * QChar(0) drops the key. Most tests attach a KeyLog, send keys, and compare the log, which holds
 * the keys as typed, with the resulting text. The rest cover keys that belong to the window, such
 * as Enter and Escape, along with letter case, length limit, read-only state and the entered
 * signal.
 */
#include "forms/TEdit.h"
#include "TestServices.h"
#include "WidgetTestMain.h"

#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using forms::TEdit;

namespace {

// Types one character the way the keyboard delivers it; QTest::keyClicks cannot send Cyrillic.
void type(QWidget* widget, QChar c) {
    // Qt's key codes for Latin letters are those of the upper-case characters, and the same rule
    // is applied here to Cyrillic. The case as typed travels in the event's text.
    const auto key = c.isLetter() ? Qt::Key(c.toUpper().unicode()) : Qt::Key(c.unicode());
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
}

void type(QWidget* widget, const QString& text) {
    for (QChar c : text)
        type(widget, c);
}

// Records every key the edit hands to its handler, and applies a filter to it.
struct KeyLog {
    // The connection captures this and has no context object, so it does not end with the KeyLog.
    // The object must not be copied or moved, and the edit must receive no more keys once it is
    // gone.
    explicit KeyLog(TEdit& edit, std::function<void(QChar&)> filter = {}) {
        QObject::connect(&edit, &TEdit::keyPress, [this, filter](QChar& key) {
            // Logged before the filter runs, so keys shows what was typed even when the filter
            // changes or drops it.
            keys += key;
            if (filter)
                filter(key);
        });
    }
    QString keys;
};

} // namespace

class TEditTest : public QObject {
    Q_OBJECT
private slots:
    void handsEveryTypedCharacterToTheHandlerBeforeInsertingIt() {
        TEdit edit;
        QString textSeenByHandler;
        // Notes the text at the moment of each signal: seven keys give seven entries, from empty
        // to one character short of the final text.
        connect(&edit, &TEdit::keyPress, [&](QChar&) { textSeenByHandler += "[" + edit.text() + "]"; });
        KeyLog log(edit);
        type(&edit, "Iв 7'ї*");
        QCOMPARE(log.keys, QString("Iв 7'ї*"));
        QCOMPARE(edit.text(), QString("Iв 7'ї*"));
        QCOMPARE(textSeenByHandler, QString("[][I][Iв][Iв ][Iв 7][Iв 7'][Iв 7'ї]"));
    }

    void insertsWhatTheHandlerLeavesInTheKey() {
        TEdit edit;
        // Turns the Cyrillic letter і, small or capital, into a Latin I, lets digits and Backspace
        // through and drops the rest. Of the nine keys typed below, 1, і, 2, І and 3 survive,
        // giving 1I2I3.
        KeyLog log(edit, [](QChar& key) {
            if (key == QChar(0x0456) || key == QChar(0x0406))
                key = 'I';
            else if (!key.isDigit() && key != QChar(8))
                key = QChar(0);
        });
        type(&edit, "1іa2 І-з3");
        QCOMPARE(log.keys, QString("1іa2 І-з3"));
        QCOMPARE(edit.text(), QString("1I2I3"));
    }

    void controlKeysArriveAsTheirCharacters() {
        TEdit edit;
        edit.setText("12345");
        KeyLog log(edit);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Escape); // a window of its own, which has no use for Escape
        // Backspace arrives as 8, Ctrl+A as 1 and Escape as 27, the ASCII control characters.
        QCOMPARE(log.keys, QString(QChar(8)) + QChar(1) + QChar(27));
        QCOMPARE(edit.text(), QString("1234"));
        QCOMPARE(edit.selectedText(), QString("1234")); // Ctrl+A let through keeps its meaning
    }

    void droppedControlKeysDoNothing() {
        TEdit edit;
        edit.setText("12345");
        // Dropping applies to the action as well as to characters: Backspace deletes nothing and
        // Ctrl+A selects nothing.
        KeyLog log(edit, [](QChar& key) { key = QChar(0); });
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit.text(), QString("12345"));
        QVERIFY(edit.selectedText().isEmpty());
    }

    void aKeyChangedToBackspaceDeletes() {
        TEdit edit;
        edit.setText("ab");
        // The replacement is carried out as a key, not inserted as text: typing a letter here
        // deletes the b.
        KeyLog log(edit, [](QChar& key) { key = QChar(8); });
        type(&edit, QChar(0x044f));
        QCOMPARE(edit.text(), QString("a"));
    }

    void navigationAndDeleteTypeNoCharacter() {
        TEdit edit;
        edit.setText("abc");
        KeyLog log(edit);
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClick(&edit, Qt::Key_Left);
        // Delete did its work on the a, and the other keys only moved the cursor; none of the four
        // may reach the handler.
        QVERIFY(log.keys.isEmpty());
        QCOMPARE(edit.text(), QString("bc"));
    }

    void enterIsNotDeliveredAndPressesTheDefaultButton() {
        QDialog dialog;
        auto* edit = new TEdit(&dialog);
        auto* button = new QPushButton("Поиск", &dialog);
        button->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(button);
        KeyLog log(*edit);
        QSignalSpy clicked(button, &QPushButton::clicked);
        dialog.show();
        // Focus, and with it the default button's handling of keys, needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        // One click for the main Enter key and one for the keypad's; neither shows up in the log.
        QCOMPARE(clicked.count(), 2);
        QVERIFY(log.keys.isEmpty());
    }

    void escapeGoesToTheWindowAndOnlyAnUnusedOneToTheHandler() {
        QDialog dialog; // rejects on Escape
        // The dialog owns the edit through its parent pointer, so it is not deleted here.
        auto* inDialog = new TEdit(&dialog);
        KeyLog dialogLog(*inDialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        inDialog->setFocus();
        QTest::keyClick(inDialog, Qt::Key_Escape);
        // The dialog used this Escape to close itself, so the handler must not hear of it. The
        // plain widget below ignores the key, and there it arrives as 27.
        QVERIFY(dialogLog.keys.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());

        QWidget plain; // has no use for Escape
        auto* inPlain = new TEdit(&plain);
        inPlain->setText("12");
        KeyLog plainLog(*inPlain);
        plain.show();
        QVERIFY(QTest::qWaitForWindowActive(&plain));
        inPlain->setFocus();
        QTest::keyClick(inPlain, Qt::Key_Escape);
        QCOMPARE(plainLog.keys, QString(QChar(27)));
        QCOMPARE(inPlain->text(), QString("12"));
    }

    void upperCaseShowsAndReturnsUpperCaseHoweverTheTextArrives() {
        TEdit edit;
        edit.setCharCase(forms::CharCase::Upper);
        KeyLog log(edit);
        type(&edit, "ivanoвїі'");
        QCOMPARE(log.keys, QString("ivanoвїі'")); // the handler sees the key as typed
        QCOMPARE(edit.text(), QString("IVANOВЇІ'"));

        // Pasted text does not come in as single typed characters, and setText below involves no
        // key at all, so the conversion has to cover both ways too.
        QApplication::clipboard()->setText("петренко");
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QString("IVANOВЇІ'ПЕТРЕНКО"));

        edit.setText("сидоров");
        QCOMPARE(edit.text(), QString("СИДОРОВ"));
    }

    void settingUpperCaseConvertsTheTextAlreadyThere() {
        TEdit edit;
        edit.setText("абв");
        edit.setCharCase(forms::CharCase::Upper);
        QCOMPARE(edit.text(), QString("АБВ"));
        // The upper-casing changed the stored text, not just its display: going back to Normal
        // leaves АБВ as it is, and only later input keeps its case.
        edit.setCharCase(forms::CharCase::Normal);
        type(&edit, "г");
        QCOMPARE(edit.text(), QString("АБВг"));
    }

    void maxLengthHoldsForTypedAndChangedKeys() {
        TEdit edit;
        edit.setMaxLength(3);
        KeyLog log(edit, [](QChar& key) {
            if (key == 'x')
                key = 'y';
        });
        type(&edit, "12x45");
        // The handler still sees all five keys, though the text is full after three. The x
        // replaced by y takes one place like any other character.
        QCOMPARE(log.keys, QString("12x45"));
        QCOMPARE(edit.text(), QString("12y"));
    }

    void aReadOnlyEditStillHandsKeysOverButChangesNothing() {
        TEdit edit;
        edit.setText("Да");
        edit.setReadOnly(true);
        KeyLog log(edit);
        type(&edit, "н");
        QTest::keyClick(&edit, Qt::Key_Backspace);
        // Both keys are reported, Backspace as 8, but neither may alter the text.
        QCOMPARE(log.keys, QString("н") + QChar(8));
        QCOMPARE(edit.text(), QString("Да"));
    }

    void enteredWhenTheEditBecomesTheWindowsFocusedControl() {
        QWidget window;
        auto* first = new TEdit(&window);
        auto* second = new TEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        QSignalSpy firstEntered(first, &TEdit::entered);
        QSignalSpy secondEntered(second, &TEdit::entered);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus(Qt::OtherFocusReason);
        QCOMPARE(firstEntered.count(), 1);

        // Tab goes to the edit created next, and the click below comes back, so first has been
        // entered twice by then.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(secondEntered.count(), 1);
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QCOMPARE(firstEntered.count(), 2);

        // Another window taking the activation and giving it back does not enter again.
        QWidget other;
        auto* otherEdit = new TEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        otherEdit->setFocus();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus may return a little after the activation, hence the polling. Both counts must
        // stay as they were, because within its window first never stopped being the focused
        // control.
        QTRY_VERIFY(first->hasFocus());
        QCOMPARE(firstEntered.count(), 2);
        QCOMPARE(secondEntered.count(), 1);
    }
};

KV_WIDGET_TEST_MAIN(TEditTest)
#include "TEditTest.moc"
