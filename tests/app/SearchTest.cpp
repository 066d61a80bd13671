// The search command and the details panel, driven through the main window's controls.
#include "SearchTest.h"

#include "DataModule.h"
#include "Main.h"
#include "MainWindowHarness.h"
#include "SearchDirectories.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

namespace {

// The message that a search without any criterion brings up.
const QString noData = QStringLiteral("Нет данных!!!");

// Clicks the centre of the cell in row 0, column 1. The event goes to the viewport because an item
// view takes its mouse input there and visualRect answers in viewport coordinates. The grid must
// hold at least one row, or the index is invalid and the rectangle empty.
void clickFirstRow(MainWindowHarness& h) {
    forms::TDBGrid* grid = h.grid();
    const QRect cell = grid->visualRect(grid->model()->index(0, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// The directories are built once and shared by the tests. Each test opens its own window on one of
// them, so no typed text or open result carries over.
void SearchTest::initTestCase() {
    directory_ = apptest::standardDirectory();
    withStreetZero_ = apptest::directoryWithStreetZero();
}

void SearchTest::cleanupTestCase() {
    directory_.reset();
    withStreetZero_.reset();
}

// Each row gives the six criteria in column order, then the phone numbers expected, in ascending
// order. An empty text means that the criterion is not used.
void SearchTest::findsByEachCriterion_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("building");
    QTest::addColumn<QString>("apartment");
    QTest::addColumn<QString>("street");
    QTest::addColumn<QStringList>("numbers");

    // Seven of the eight standard subscribers: 210006 is on street 99, which has no row in ulica.
    const QStringList everyoneOnAStreet{"210001", "210002", "210003", "210004", "210005", "210007", "210008"};
    QTest::newRow("number") << "210003"
                            << ""
                            << ""
                            << ""
                            << ""
                            << "" << QStringList{"210003"};
    // The number exists in tel, yet even an exact number does not find a subscriber whose street
    // is missing.
    QTest::newRow("number of a subscriber without a street row") << "210006"
                                                                 << ""
                                                                 << ""
                                                                 << ""
                                                                 << ""
                                                                 << "" << QStringList{};
    // ИВАН begins both ИВАНЕНКО and ИВАНОВ. IВАНЧУК stays out because its first letter is not И.
    QTest::newRow("surname is a prefix") << ""
                                         << "ИВАН"
                                         << ""
                                         << ""
                                         << ""
                                         << "" << QStringList{"210001", "210005"};
    QTest::newRow("surname typed in lower case") << ""
                                                 << "иван"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "" << QStringList{"210001", "210005"};
    // The ? takes И in ПЕТРИК and У in ПЕТРУКОВ, whose remaining ОВ is covered by the prefix rule.
    // ПЕТРЕНКО fails: after the one character Е comes Н, not К.
    QTest::newRow("? is one character") << ""
                                        << "ПЕТР?К"
                                        << ""
                                        << ""
                                        << ""
                                        << "" << QStringList{"210003", "210004"};
    QTest::newRow("* is any run") << ""
                                  << "*ЕНКО"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << QStringList{"210001", "210002"};
    QTest::newRow("* alone is everyone") << ""
                                         << "*"
                                         << ""
                                         << ""
                                         << ""
                                         << "" << everyoneOnAStreet;
    QTest::newRow("Ukrainian i typed as Latin I") << ""
                                                  << "іВАН"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "" << QStringList{"210007"};
    // A single space is searched for as text and matches nobody. It is not taken for an empty
    // field, and no message appears.
    QTest::newRow("a blank surname is a criterion") << ""
                                                    << " "
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "" << QStringList{};
    QTest::newRow("house") << ""
                           << ""
                           << "12"
                           << ""
                           << ""
                           << "" << QStringList{"210001", "210005", "210008"};
    // House 12 alone gives three subscribers. 210005 has no building and 210008 has building 1,
    // which leaves 210001.
    QTest::newRow("house and building") << ""
                                        << ""
                                        << "12"
                                        << "2"
                                        << ""
                                        << "" << QStringList{"210001"};
    QTest::newRow("apartment") << ""
                               << ""
                               << ""
                               << ""
                               << "5"
                               << "" << QStringList{"210005", "210008"};
    QTest::newRow("street") << ""
                            << ""
                            << ""
                            << ""
                            << ""
                            << "МИРА" << QStringList{"210002", "210003"};
    // House 7 is found on two streets, for 210003 and 210004; the street keeps only the second.
    QTest::newRow("street and house") << ""
                                      << ""
                                      << "7"
                                      << ""
                                      << ""
                                      << "САДОВАЯ" << QStringList{"210004"};
    // All criteria must hold at once: 210003 is ПЕТРИК, so adding ИВАН leaves nothing.
    QTest::newRow("number and surname that disagree") << "210003"
                                                      << "ИВАН"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "" << QStringList{};
}

void SearchTest::findsByEachCriterion() {
    QFETCH(QString, number);
    QFETCH(QString, surname);
    QFETCH(QString, house);
    QFETCH(QString, building);
    QFETCH(QString, apartment);
    QFETCH(QString, street);
    QFETCH(QStringList, numbers);

    MainWindowHarness h(*directory_);
    // The number goes first: entering its field empties the others.
    h.type(h.edit("Edit1"), number);
    h.type(h.edit("Edit2"), surname);
    h.type(h.edit("Edit3"), house);
    h.type(h.edit("Edit4"), building);
    h.type(h.edit("Edit5"), apartment);
    // Without a street in the row the lookup is left untouched, blank as it is at start.
    if (!street.isEmpty())
        h.chooseStreet(street);
    h.click(h.button("Button1"));

    // The comparison includes the order. The rows are written to tel unsorted, 210005 first, so
    // the result itself has to come sorted by number.
    QCOMPARE(h.resultColumn("NOM"), numbers);
    // Rows that expect no subscribers pass here too: finding nobody is neither a message nor an
    // error.
    QCOMPARE(h.messages(), QStringList{});
    QCOMPARE(h.errors(), QStringList{});
}

void SearchTest::refusesWithoutCriteriaAndKeepsThePreviousResult() {
    MainWindowHarness h(*withStreetZero_);
    // Entering the number field at start put the street list on key 0, which the lookup shows:
    // with a surname that street is a condition too.
    QCOMPARE(h.lookup()->text(), QStringLiteral("НЕ УКАЗАНА"));
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.click(h.button("Button1"));
    // Three surnames begin with ИВАН in this directory, but only 210010 is on street 0.
    QCOMPARE(h.resultColumn("NOM"), QStringList{"210010"});

    // Entering the number field empties the surname, so the next search has no criterion left; a
    // street of key 0 does not count as one by itself.
    h.click(h.edit("Edit1"));
    QCOMPARE(h.edit("Edit2")->text(), QString());
    h.click(h.button("Button1"));

    QCOMPARE(h.messages(), QStringList{noData});
    QCOMPARE(h.resultColumn("NOM"), QStringList{"210010"});
    // QStringList(8) is eight empty strings, one for each details field. The panel is emptied
    // although the grid keeps its previous row.
    QCOMPARE(h.details(), QStringList(8));
    QVERIFY(QApplication::focusWidget() != h.grid());
}

void SearchTest::listsEveryoneWhenTheStreetListStandsOnAStreet() {
    // With no street of key 0, the lookup starts blank while the list stands on its first street.
    MainWindowHarness h(*directory_);
    QCOMPARE(h.lookup()->text(), QString());
    // The key the list stands on is not 0 even though the lookup shows nothing. That is what lets
    // the search run here instead of being refused.
    QVERIFY(h.dataModule().Query2N_UL->AsInteger() != 0);
    h.click(h.button("Button1"));

    QCOMPARE(h.messages(), QStringList{});
    // The subscribers of all three streets: ЛЕНИНА has 3, МИРА 2 and САДОВАЯ 2. Limiting the
    // search to the street the list stands on would give at most 3.
    QCOMPARE(h.resultColumn("NOM").size(), 7);
}

void SearchTest::anEmptyResultLeavesPanelAndFocus() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАНОВ"));
    h.click(h.button("Button1"));
    // Fills the panel first, so that the empty panel expected below has something to lose. The
    // first details field is the first name, not the surname.
    QCOMPARE(h.details().first(), QStringLiteral("ИВАН"));

    h.type(h.edit("Edit2"), QStringLiteral("Ж"));
    h.pressAndRelease(Qt::Key_Return);

    // The query is open with no rows. This differs from a search that fails on a bad number, which
    // leaves it closed.
    QVERIFY(h.resultOpen());
    QCOMPARE(h.resultColumn("NOM"), QStringList{});
    QCOMPARE(h.details(), QStringList(8));
    // The focus moves to the grid only when there are rows to show, so the operator can correct
    // the surname at once.
    QCOMPARE(QApplication::focusWidget(), h.edit("Edit2"));
    QCOMPARE(h.messages(), QStringList{});
}

// Each row holds the details expected after the search and then after a click on the same grid
// row. The eight texts run: first name, patronymic, street, house, apartment, building, the LS
// text, and evening as Да or Нет. The two lists differ only for an apartment that is 0 or blank:
// the search shows it empty, the click shows 0. Evening is Да for 1 and Нет for 0, 2, -1 and
// blank.
void SearchTest::showsTheFirstRowAndRefillsFromTheGrid_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QStringList>("afterSearch");
    QTest::addColumn<QStringList>("afterClick");

    const QStringList ivanov{"ИВАН", "ИВАНОВИЧ", "ЛЕНИНА", "12", "5", "", "LS0001", "Да"};
    QTest::newRow("evening 1 is Да") << "ИВАНОВ" << ivanov << ivanov;
    QTest::newRow("apartment 0") << "ИВАНЕНКО"
                                 << QStringList{"ПЕТР", "СЕМЕНОВИЧ", "ЛЕНИНА", "12", "", "2", "LS0002", "Нет"}
                                 << QStringList{"ПЕТР", "СЕМЕНОВИЧ", "ЛЕНИНА", "12",
                                                "0",    "2",         "LS0002", "Нет"};
    const QStringList petrik{"ОЛЕГ", "ИГОРЕВИЧ", "МИРА", "7", "3", "", "LS0003", "Нет"};
    QTest::newRow("evening 2 is Нет") << "ПЕТРИК" << petrik << petrik;
    const QStringList petrukov{"ЮРИЙ", "", "САДОВАЯ", "7", "-3", "1", "", "Нет"};
    QTest::newRow("negative apartment, evening -1") << "ПЕТРУКОВ" << petrukov << petrukov;
    QTest::newRow("blank apartment and evening")
        << "ПЕТРЕНКО" << QStringList{"АННА", "", "МИРА", "15", "", "", "", "Нет"}
        << QStringList{"АННА", "", "МИРА", "15", "0", "", "", "Нет"};
}

void SearchTest::showsTheFirstRowAndRefillsFromTheGrid() {
    QFETCH(QString, surname);
    QFETCH(QStringList, afterSearch);
    QFETCH(QStringList, afterClick);

    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), surname);
    h.click(h.button("Button1"));
    QCOMPARE(h.details(), afterSearch);
    QCOMPARE(QApplication::focusWidget(), h.grid());

    // The record is still the same one, so any difference from the first list comes from the
    // grid's way of filling the panel.
    clickFirstRow(h);
    QCOMPARE(h.details(), afterClick);
}

void SearchTest::enterSearchesAndItsReleaseRefillsFromTheGrid() {
    MainWindowHarness h(*directory_);
    // ИВАНЕНКО has apartment 0, which the search itself shows as empty. A 0 in Edit10 therefore
    // proves that the grid refilled the panel.
    h.type(h.edit("Edit2"), QStringLiteral("ИВАНЕНКО"));
    h.pressAndRelease(Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), h.grid());
    // The release reached the grid, which showed the apartment 0 the way a grid event does.
    QCOMPARE(h.edit("Edit10")->text(), QStringLiteral("0"));
}

void SearchTest::keyDownShowsTheRowBeforeTheMoveAndKeyUpTheRowAfter() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("*"));
    h.click(h.button("Button1"));
    QCOMPARE(h.details().first(), QStringLiteral("ПЕТР")); // 210001

    // The press and the release are sent separately so that the panel can be checked between them.
    // They go to the window's handle, from where they reach the control with the focus, here the
    // grid.
    QTest::keyPress(h.window().windowHandle(), Qt::Key_Down);
    QCOMPARE(h.dataModule().Query1->RecNo(), 1);
    QCOMPARE(h.details().first(), QStringLiteral("ПЕТР"));
    QTest::keyRelease(h.window().windowHandle(), Qt::Key_Down);
    QCOMPARE(h.details().first(), QStringLiteral("АННА")); // 210002
}

void SearchTest::gridEventsBeforeAnySearchLeaveThePanelEmpty() {
    MainWindowHarness h(*directory_);
    h.grid()->setFocus();
    h.pressAndRelease(Qt::Key_Down);
    // A fixed point is used because the grid has no rows yet, and so no cell whose rectangle could
    // be clicked.
    QTest::mouseClick(h.grid()->viewport(), Qt::LeftButton, {}, QPoint(50, 10));
    QCOMPARE(h.details(), QStringList(8));
}

// Each row puts a text with a stray character into one of the two fields that are searched as
// whole numbers, the phone number and the apartment.
void SearchTest::aNumberThatIsNotWholeIsAnError_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << "Edit1"
                            << "12/3";
    QTest::newRow("apartment") << "Edit5"
                               << "1*";
}

void SearchTest::aNumberThatIsNotWholeIsAnError() {
    QFETCH(QString, field);
    QFETCH(QString, text);

    MainWindowHarness h(*directory_);
    // A successful search comes first, so that there is an open result for the error to close.
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.click(h.button("Button1"));
    QVERIFY(h.resultOpen());

    h.type(h.edit(qPrintable(field)), text);
    h.click(h.button("Button1"));

    // The message quotes the text as typed. The result is then closed and the grid emptied, unlike
    // the refusal without criteria, which keeps the old rows.
    QCOMPARE(h.errors(), QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(text)});
    QVERIFY(!h.resultOpen());
    QCOMPARE(h.grid()->model()->rowCount(), 0);
    QCOMPARE(h.details(), QStringList(8));

    // The window goes on: the next search runs.
    h.edit(qPrintable(field))->clear();
    // In the Edit5 case the surname ИВАН is still there to search by. In the Edit1 case entering
    // the field has emptied it, and the search runs with no text at all, because the list stands
    // on a street.
    h.click(h.button("Button1"));
    QVERIFY(h.resultOpen());
}
