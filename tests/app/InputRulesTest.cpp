// The key filters, the number entry rule and the reset command.
#include "InputRulesTest.h"

#include "DataModule.h"
#include "MainWindowHarness.h"
#include "SearchDirectories.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

void InputRulesTest::initTestCase() {
    // Both directories are built once and shared by the tests. Each test opens its own window over
    // one of them, so typed text, results and beep counts do not carry over from row to row.
    directory_ = apptest::standardDirectory();
    withStreetZero_ = apptest::directoryWithStreetZero();
}

void InputRulesTest::cleanupTestCase() {
    directory_.reset();
    withStreetZero_.reset();
}

// Each row is typed one character at a time. A refused character leaves no trace in the text and
// costs one beep: "1.5,2" loses the point and the comma, so "152" stays and two beeps are counted.
void InputRulesTest::numberFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("digits") << "0123"
                            << "0123" << 0;
    QTest::newRow("slash and wildcards") << "1/*?"
                                         << "1/*?" << 0;
    QTest::newRow("Cyrillic letter") << "1Ж2"
                                     << "12" << 1;
    QTest::newRow("Latin letter") << "a"
                                  << "" << 1;
    QTest::newRow("blank") << " 1"
                           << "1" << 1;
    QTest::newRow("minus") << "-5"
                           << "5" << 1;
    QTest::newRow("decimal point and comma") << "1.5,2"
                                             << "152" << 2;
    // U+0663 is a digit to QChar::isDigit, so a filter resting on that call would let it through.
    // The row holds the filter to 0 to 9.
    QTest::newRow("digit of another script") << QStringLiteral("\u0663") << "" << 1;
    // The wildcards of SQL LIKE are refused in a number, though the name filter lets both through.
    QTest::newRow("percent and underscore") << "%_"
                                            << "" << 2;
}

void InputRulesTest::numberFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit1"), typed);
    QCOMPARE(h.edit("Edit1")->text(), shown);
    QCOMPARE(h.beeps(), beeps);
}

// Edit2 and Edit19 are the counterexamples: they take letters, so the number filter must not be
// attached to them.
void InputRulesTest::numberFilterServesItsFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("enterprises");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Edit1") << "Edit1" << false << true;
    QTest::newRow("Edit3") << "Edit3" << false << true;
    QTest::newRow("Edit4") << "Edit4" << false << true;
    QTest::newRow("Edit5") << "Edit5" << false << true;
    QTest::newRow("Edit2") << "Edit2" << false << false;
    QTest::newRow("Edit18") << "Edit18" << true << true;
    QTest::newRow("Edit20") << "Edit20" << true << true;
    QTest::newRow("Edit21") << "Edit21" << true << true;
    QTest::newRow("Edit19") << "Edit19" << true << false;
}

void InputRulesTest::numberFilterServesItsFields() {
    QFETCH(QString, field);
    QFETCH(bool, enterprises);
    QFETCH(bool, refused);

    MainWindowHarness h(*directory_);
    // Edit18 to Edit21 belong to the enterprises view, which N4 brings up.
    if (enterprises)
        h.choose("N4");
    // The digit is welcome in both kinds of field, so only the letter tells them apart: a number
    // field keeps "7" and beeps once, a name field shows "7Ж", raised to a capital, without a
    // beep.
    h.type(h.edit(qPrintable(field)), QStringLiteral("7ж"));
    QCOMPARE(h.edit(qPrintable(field))->text(), refused ? QStringLiteral("7") : QStringLiteral("7Ж"));
    QCOMPARE(h.beeps(), refused ? 1 : 0);
}

void InputRulesTest::numberFilterRefusesControlCharactersButBackspace() {
    MainWindowHarness h(*directory_);
    forms::TEdit* edit = h.edit("Edit1");
    h.type(edit, QStringLiteral("123"));
    // In an ordinary line edit Ctrl+A selects the whole text. Here the filter refuses the key,
    // which costs one beep and leaves the selection empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(h.beeps(), 1);
    QCOMPARE(edit->selectedText(), QString());
    // Backspace has to stay usable for corrections: it takes the 3 off "123", and the count
    // remains at the one beep of Ctrl+A.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(h.beeps(), 1);
}

void InputRulesTest::nameFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    // The typed and the shown letter look alike but are different characters: the Cyrillic one is
    // replaced by the Latin capital I. The replacement beeps although a letter does appear, so a
    // beep here does not mean that the key was dropped.
    QTest::newRow("Ukrainian small i") << QStringLiteral("і") << "I" << 1;
    QTest::newRow("Ukrainian capital I") << QStringLiteral("І") << "I" << 1;
    QTest::newRow("Ukrainian yi passes") << QStringLiteral("ї") << QStringLiteral("Ї") << 0;
    QTest::newRow("apostrophe") << "Д'"
                                << "Д'" << 0;
    QTest::newRow("blanks, digits and wildcards") << "ab 1*?%_"
                                                  << "AB 1*?%_" << 0;
    // The beep is counted for each replaced letter, not for each word: both "і" are replaced,
    // while "к" and "в" are only raised to capitals and stay silent.
    QTest::newRow("two Ukrainian letters in a word") << QStringLiteral("ківі") << QStringLiteral("КIВI") << 2;
}

void InputRulesTest::nameFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), typed);
    QCOMPARE(h.edit("Edit2")->text(), shown);
    QCOMPARE(h.beeps(), beeps);
}

// Emptying the criteria sets the street lookup to key 0. What it then shows depends on the
// directory: nothing if no street has that key, or the name of the street that has it.
void InputRulesTest::enteringTheNumberFieldEmptiesTheOtherCriteria_data() {
    QTest::addColumn<bool>("streetZero");
    QTest::addColumn<bool>("byTab");
    QTest::addColumn<QString>("streetShown");
    QTest::newRow("by mouse, no street of key 0") << false << false << "";
    QTest::newRow("by Tab, no street of key 0") << false << true << "";
    QTest::newRow("by mouse, a street of key 0") << true << false << "НЕ УКАЗАНА";
}

void InputRulesTest::enteringTheNumberFieldEmptiesTheOtherCriteria() {
    QFETCH(bool, streetZero);
    QFETCH(bool, byTab);
    QFETCH(QString, streetShown);

    MainWindowHarness h(streetZero ? *withStreetZero_ : *directory_);
    // Every criterion gets a value first, so that each empty field found later was emptied by
    // entering Edit1. The number is one digit short on purpose; it is completed at the end.
    h.type(h.edit("Edit1"), QStringLiteral("21000"));
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.type(h.edit("Edit3"), QStringLiteral("12"));
    h.type(h.edit("Edit4"), QStringLiteral("2"));
    h.type(h.edit("Edit5"), QStringLiteral("5"));
    h.chooseStreet(QStringLiteral("МИРА"));
    QCOMPARE(h.lookup()->text(), QStringLiteral("МИРА"));

    if (byTab) {
        // After the street is chosen the focus is in the lookup. Edit2 is the field from which
        // Shift+Tab leads back to Edit1.
        h.edit("Edit2")->setFocus();
        h.pressAndRelease(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        h.click(h.edit("Edit1"));
    }

    QCOMPARE(QApplication::focusWidget(), h.edit("Edit1"));
    // The number field itself keeps its text; only the other criteria go.
    QCOMPARE(h.edit("Edit1")->text(), QStringLiteral("21000"));
    for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5"})
        QCOMPARE(h.edit(name)->text(), QString());
    QCOMPARE(h.lookup()->keyValue().toInt(), 0);
    QCOMPARE(h.lookup()->text(), streetShown);

    // The number completed next is searched without the emptied criteria.
    h.pressAndRelease(Qt::Key_End);
    h.type(h.edit("Edit1"), QStringLiteral("3"));
    h.click(h.button("Button1"));
    // With a street of key 0 the lookup still has a street chosen after the emptying, and the
    // number is not found together with it. Without such a street the number alone decides.
    QCOMPARE(h.resultColumn("NOM"), streetZero ? QStringList{} : QStringList{"210003"});
}

void InputRulesTest::resetEmptiesCriteriaDetailsAndResult() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.type(h.edit("Edit3"), QStringLiteral("12"));
    h.chooseStreet(QStringLiteral("ЛЕНИНА"));
    h.click(h.button("Button1"));
    // The search must have filled the panel, or the check for empty details after the reset would
    // prove nothing.
    QVERIFY(!h.details().first().isEmpty());

    h.click(h.button("Button2"));

    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
        QCOMPARE(h.edit(name)->text(), QString());
    // This is a list of eight empty strings, one for each details field, not a list holding the
    // number 8.
    QCOMPARE(h.details(), QStringList(8));
    QCOMPARE(h.lookup()->text(), QString());
    QVERIFY(!h.resultOpen());
    QCOMPARE(h.grid()->model()->rowCount(), 0);
    QCOMPARE(QApplication::focusWidget(), h.button("Button2"));

    // With the result closed, each of these commands has to answer with the same message, hence
    // three copies of it in order.
    for (const char* item : {"N23", "N11", "N12"})
        h.choose(item);
    QCOMPARE(h.messages(), QStringList(3, QStringLiteral("Нет данных!!!")));
}

// Escape is pressed while Edit3 has the focus, after a search has opened a result, so the test
// sees criteria, result and focus together.
void InputRulesTest::escapeResetsAndKeepsTheFocus() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.click(h.button("Button1"));
    h.type(h.edit("Edit3"), QStringLiteral("12"));

    h.pressAndRelease(Qt::Key_Escape);

    QCOMPARE(h.edit("Edit2")->text(), QString());
    QCOMPARE(h.edit("Edit3")->text(), QString());
    QVERIFY(!h.resultOpen());
    QCOMPARE(QApplication::focusWidget(), h.edit("Edit3"));
    // Edit3 has the number filter, which beeps at control characters such as Ctrl+A. Escape must
    // reach the reset without that beep.
    QCOMPARE(h.beeps(), 0);
}

void InputRulesTest::resetInEnterprisesLeavesTheApartmentFields() {
    MainWindowHarness h(*directory_);
    h.choose("N4");
    h.type(h.edit("Edit19"), QStringLiteral("ХЛЕБ"));
    h.type(h.edit("Edit20"), QStringLiteral("5"));
    h.type(h.edit("Edit18"), QStringLiteral("22"));
    h.type(h.edit("Edit21"), QStringLiteral("3"));
    // Nothing the operator can do fills the hidden apartment fields; they are set here to show
    // that the reset of this view leaves them.
    h.edit("Edit5")->setText(QStringLiteral("7"));
    h.edit("Edit6")->setText(QStringLiteral("ИВАН"));

    h.click(h.button("Button2"));

    for (const char* name : {"Edit18", "Edit19", "Edit20", "Edit21"})
        QCOMPARE(h.edit(name)->text(), QString());
    // Edit5 is a criterion and Edit6 a details field of the apartments view; both must outlive a
    // reset made in the enterprises view.
    QCOMPARE(h.edit("Edit5")->text(), QStringLiteral("7"));
    QCOMPARE(h.edit("Edit6")->text(), QStringLiteral("ИВАН"));
}
