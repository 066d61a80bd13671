/*
 * Drives the enterprises view of the main window as an operator would, then checks the result
 * grid, the details panel, the messages and the focus. Each test function builds its own window,
 * most of them over one directory that initTestCase creates and cleanupTestCase releases. The
 * expected numbers and texts are rows of that directory, so changing its data means changing the
 * tables here.
 */
#include "EnterpriseSearchTest.h"

#include "MainWindowHarness.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <string_view>

using apptest::MainWindowHarness;

namespace {

// The criteria of the enterprises view as the operator types and picks them.
struct Typed {
    // The data rows fill these fields by position, so {{}, {}, "12"} sets the place. A field
    // inserted or moved here would shift the meaning of the rows below.
    QString number{}, name{}, place{}, house{}, street{};
    bool namePasted = false; // the name arrives by the clipboard, past the key filter
};

// The view is chosen first, because a view switch closes the result and moves the focus. Empty
// criteria are skipped, and no search is run: the caller starts it with Button1, the Return key or
// a sort item.
void enter(MainWindowHarness& h, const Typed& typed) {
    h.choose("N4");
    if (!typed.street.isEmpty())
        h.chooseStreet(typed.street);
    const std::pair<const char*, QString> fields[] = {
        {"Edit18", typed.number}, {"Edit19", typed.name}, {"Edit21", typed.place}, {"Edit20", typed.house}};
    for (const auto& [edit, text] : fields) {
        if (text.isEmpty())
            continue;
        // The string_view makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (typed.namePasted && edit == std::string_view("Edit19")) {
            QGuiApplication::clipboard()->setText(text);
            h.edit(edit)->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(h.edit(edit), Qt::Key_V, Qt::ControlModifier);
        } else {
            h.type(h.edit(edit), text);
        }
    }
}

// Reads the panel as department, place, street and house. That is not the numeric order of the
// edits, and the expected lists depend on it.
QStringList enterpriseDetails(MainWindowHarness& h) {
    QStringList texts;
    for (const char* name : {"Edit15", "Edit14", "Edit16", "Edit17"})
        texts << h.edit(name)->text();
    return texts;
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Typed)

void EnterpriseSearchTest::initTestCase() {
    // Built once for the whole class, which works because the tests only search it.
    directory_ = apptest::standardDirectory();
}

void EnterpriseSearchTest::cleanupTestCase() {
    directory_.reset();
}

// The lists are compared in order, so each row also checks that a view just opened sorts by
// ascending number.
void EnterpriseSearchTest::findsByEachCriterion_data() {
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("number") << Typed{"220003"} << QStringList{"220003"};
    QTest::newRow("name, a prefix") << Typed{{}, "ХЛЕБ"} << QStringList{"220001", "220005"};
    // The star lets ЗАВОД stand inside the name. The "no match" row below types the same word
    // without it and finds nothing, since a plain name is only a prefix.
    QTest::newRow("name with *") << Typed{{}, "*ЗАВОД"} << QStringList{"220001", "220002", "220005"};
    // The "?" takes the place of exactly one letter, here the Х of ХЛЕБОЗАВОД.
    QTest::newRow("name with ?") << Typed{{}, "?ЛЕБ"} << QStringList{"220001", "220005"};
    QTest::newRow("name, lower case") << Typed{{}, "молоко"} << QStringList{"220002"};
    QTest::newRow("name with the Latin I") << Typed{{}, "IНТ"} << QStringList{"220004"};
    // The Latin I and the Ukrainian І are one letter: the key filter types the Latin one, a
    // pasted name may hold either.
    QTest::newRow("name with the Latin I finds the Ukrainian І") << Typed{{}, "IСК"} << QStringList{"220003"};
    QTest::newRow("name typed with the Ukrainian І finds both")
        << Typed{{}, "І"} << QStringList{"220003", "220004"};
    // The three empty braces skip the place, the house and the street, so that the final true
    // reaches namePasted.
    QTest::newRow("name pasted with the Ukrainian І finds the Latin I")
        << Typed{{}, "ІНТ", {}, {}, {}, true} << QStringList{"220004"};
    QTest::newRow("name pasted with the Ukrainian і finds the Ukrainian І")
        << Typed{{}, "іск", {}, {}, {}, true} << QStringList{"220003"};
    QTest::newRow("place") << Typed{{}, {}, "12"} << QStringList{"220002", "220005"};
    QTest::newRow("house") << Typed{{}, {}, {}, "5"} << QStringList{"220001", "220002", "220005"};
    QTest::newRow("street") << Typed{{}, {}, {}, {}, "МИРА"} << QStringList{"220001", "220005"};
    QTest::newRow("name, place and house")
        << Typed{{}, "*ЗАВОД", "12", "5"} << QStringList{"220002", "220005"};
    QTest::newRow("name and street") << Typed{{}, "*ЗАВОД", {}, {}, "САДОВАЯ"} << QStringList{"220002"};
    // Each criterion finds something alone, but the conditions are joined with "and" and no row
    // meets both.
    QTest::newRow("number and name that differ") << Typed{"220003", "ХЛЕБ"} << QStringList{};
    QTest::newRow("no match") << Typed{{}, "ЗАВОД"} << QStringList{};
    // Here the enterprise's street key has no record in ulica, and such an enterprise is left out
    // of the result.
    QTest::newRow("a street key without a street") << Typed{{}, "АПТЕКА"} << QStringList{};
}

// The rows that expect no numbers pass through the same checks, so an empty result must raise
// neither a message nor an error.
void EnterpriseSearchTest::findsByEachCriterion() {
    QFETCH(Typed, typed);
    QFETCH(QStringList, numbers);
    MainWindowHarness h(*directory_);
    enter(h, typed);
    h.click(h.button("Button1"));
    QCOMPARE(h.resultColumn("NOM"), numbers);
    QCOMPARE(h.messages(), QStringList{});
    QCOMPARE(h.errors(), QStringList{});
}

void EnterpriseSearchTest::ordersByNumberNameOrStreet_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("by number") << "N14"
                               << "NOM" << QStringList{"220001", "220002", "220005"};
    // Numbers are compared because 220001 and 220005 share the name ХЛЕБОЗАВОД; БУХГАЛТЕРИЯ sorts
    // before ПРИЁМНАЯ, which puts 220001 ahead.
    QTest::newRow("by name, then department") << "N15"
                                              << "NOM" << QStringList{"220002", "220001", "220005"};
    // Two of the rows are on МИРА and tie, so the street names are compared and not the numbers,
    // whose order within the tie does not matter here.
    QTest::newRow("by street") << "N16"
                               << "NAME" << QStringList{"МИРА", "МИРА", "САДОВАЯ"};
}

// Button1 is not clicked: choosing the sort item is itself expected to run the search with the
// typed criteria.
void EnterpriseSearchTest::ordersByNumberNameOrStreet() {
    QFETCH(QString, item);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    MainWindowHarness h(*directory_);
    enter(h, {{}, "*ЗАВОД"});
    h.choose(qPrintable(item));
    QCOMPARE(h.resultColumn(qPrintable(column)), values);
}

// The result has the ten columns of the phone list; the panel shows the department, the place,
// the street and the house of the grid's row.
void EnterpriseSearchTest::detailsFollowTheSearchAndTheGrid() {
    MainWindowHarness h(*directory_);
    enter(h, {{}, "*ЗАВОД"});
    // Return must do the work of Button1 and also leave the focus in the grid, from where the Down
    // key below moves to the next row.
    h.pressAndRelease(Qt::Key_Return);
    // An enterprise is shown in the subscriber's columns: FM holds its name and IM its department,
    // while N_KORP and KB have no counterpart and stay blank.
    QCOMPARE(h.resultColumn("FM"), (QStringList{"ХЛЕБОЗАВОД", "МОЛОКОЗАВОД", "ХЛЕБОЗАВОД"}));
    QCOMPARE(h.resultColumn("IM"), (QStringList{"БУХГАЛТЕРИЯ", "ПРИЁМНАЯ", "ПРИЁМНАЯ"}));
    QCOMPARE(h.resultColumn("N_KORP"), (QStringList{"", "", ""}));
    QCOMPARE(h.resultColumn("KB"), (QStringList{"", "", ""}));
    QCOMPARE(QApplication::focusWidget(), h.grid());
    QCOMPARE(enterpriseDetails(h), (QStringList{"БУХГАЛТЕРИЯ", "", "МИРА", "5"}));

    h.pressAndRelease(Qt::Key_Down);
    QCOMPARE(enterpriseDetails(h), (QStringList{"ПРИЁМНАЯ", "12", "САДОВАЯ", "5"}));
    // Row 2 is the third one, 220005. The click goes to the viewport because visualRect gives the
    // cell in the viewport's coordinates.
    const QRect lastRow = h.grid()->visualRect(h.grid()->model()->index(2, 1));
    QTest::mouseClick(h.grid()->viewport(), Qt::LeftButton, {}, lastRow.center());
    QCOMPARE(enterpriseDetails(h), (QStringList{"ПРИЁМНАЯ", "12", "МИРА", "5"}));
    QCOMPARE(h.details(), QStringList(8)); // the subscriber's panel stays empty
}

// As in the apartments view: the four edits empty and the street list on the street of key 0.
void EnterpriseSearchTest::refusesWithoutCriteria() {
    // A street key of 0 counts as no criterion, and no street of the standard directory has that
    // key, so the refusal needs this other directory.
    const auto withStreetZero = apptest::directoryWithStreetZero();
    MainWindowHarness h(*withStreetZero);
    enter(h, {});
    h.click(h.button("Button1"));
    QCOMPARE(h.messages(), QStringList{"Нет данных!!!"});
    QVERIFY(!h.resultOpen());
}

// The first search fills the panel so that the second has something to clear. Unlike a refused
// search, one that finds nothing leaves the result open with no rows.
void EnterpriseSearchTest::nothingFoundLeavesThePanelEmptyWithoutAMessage() {
    MainWindowHarness h(*directory_);
    enter(h, {{}, "ХЛЕБ"});
    h.click(h.button("Button1"));
    QCOMPARE(enterpriseDetails(h).first(), QStringLiteral("БУХГАЛТЕРИЯ"));
    h.edit("Edit19")->clear();
    h.type(h.edit("Edit19"), QStringLiteral("НЕТТАКОГО"));
    h.click(h.button("Button1"));
    QVERIFY(h.resultOpen());
    QCOMPARE(h.resultColumn("NOM"), QStringList{});
    // QStringList(4) is four empty strings, one for each edit of the panel.
    QCOMPARE(enterpriseDetails(h), QStringList(4));
    QCOMPARE(h.messages(), QStringList{});
}

// Button2 must clear the criterion as well as the panel and close the result. The second half
// searches again and goes to the other view and back, which must not bring the old result with it.
void EnterpriseSearchTest::resetAndViewSwitchesEmptyThePanel() {
    MainWindowHarness h(*directory_);
    enter(h, {{}, "ХЛЕБ"});
    h.click(h.button("Button1"));
    h.click(h.button("Button2"));
    QCOMPARE(enterpriseDetails(h), QStringList(4));
    QCOMPARE(h.edit("Edit19")->text(), QString());
    QVERIFY(!h.resultOpen());

    h.type(h.edit("Edit19"), QStringLiteral("ХЛЕБ"));
    h.click(h.button("Button1"));
    h.choose("N5");
    h.choose("N4");
    QCOMPARE(enterpriseDetails(h), QStringList(4));
    QVERIFY(!h.resultOpen());
}

// The focus is first put on a different edit before each switch, so the check passes only if the
// switch itself moves it.
void EnterpriseSearchTest::aViewSwitchFocusesTheFirstCriterion() {
    MainWindowHarness h(*directory_);
    h.edit("Edit6")->setFocus();
    h.choose("N4");
    QCOMPARE(QApplication::focusWidget(), h.edit("Edit18"));
    h.edit("Edit15")->setFocus();
    h.choose("N5");
    QCOMPARE(QApplication::focusWidget(), h.edit("Edit1"));
}
