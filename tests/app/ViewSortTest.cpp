// The view and sort menus.
#include "ViewSortTest.h"

#include "MainWindowHarness.h"
#include "SearchDirectories.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

namespace {

// Which strips and panels show, which view item is checked, and that the street strip sits
// directly below the criteria strip that shows.
void verifyView(MainWindowHarness& h, bool enterprises) {
    // Panel8 and Panel5 go with the enterprises view, Panel1 and Panel4 with the apartments view.
    // Both of each pair are checked, so a panel left over from the other view fails too. A failed
    // QCOMPARE returns from this helper only; the calling test is marked failed but runs on.
    QWidget* criteria = h.widget(enterprises ? "Panel8" : "Panel1");
    QCOMPARE(criteria->isVisible(), true);
    QCOMPARE(h.widget(enterprises ? "Panel1" : "Panel8")->isVisible(), false);
    QCOMPARE(h.widget(enterprises ? "Panel5" : "Panel4")->isVisible(), true);
    QCOMPARE(h.widget(enterprises ? "Panel4" : "Panel5")->isVisible(), false);
    QCOMPARE(h.action("N4")->isChecked(), enterprises);
    QCOMPARE(h.action("N5")->isChecked(), !enterprises);
    QCoreApplication::processEvents(); // lets the layout place the strips
    // QRect::bottom() is the last row inside the rectangle, top + height - 1: a strip at 0 that is
    // 40 high has bottom 39, so Panel7 has to start at 40.
    QCOMPARE(h.widget("Panel7")->y(), criteria->geometry().bottom() + 1);
}

// Names come back in the fixed order N14, N15, N16, so comparing with a list of one also proves
// that the other two are unchecked.
QStringList checkedSortItems(MainWindowHarness& h) {
    QStringList checked;
    for (const char* item : {"N14", "N15", "N16"}) {
        if (h.action(item)->isChecked())
            checked << QLatin1String(item);
    }
    return checked;
}

} // namespace

// Both directories are built once for the whole run; each test opens its own window over one of
// them, so no window state passes between tests.
void ViewSortTest::initTestCase() {
    directory_ = apptest::standardDirectory();
    withStreetZero_ = apptest::directoryWithStreetZero();
}

void ViewSortTest::cleanupTestCase() {
    directory_.reset();
    withStreetZero_.reset();
}

void ViewSortTest::switchingToEnterprisesResetsTheApartmentsView() {
    MainWindowHarness h(*directory_);
    verifyView(h, false);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.chooseStreet(QStringLiteral("ЛЕНИНА"));
    h.click(h.button("Button1"));
    // Without an open result here, the later check that it is closed would prove nothing.
    QVERIFY(h.resultOpen());

    h.choose("N4");

    // The reset ran in the view being left: the apartment criteria and details are empty.
    QCOMPARE(h.edit("Edit2")->text(), QString());
    // Eight empty strings, not an empty list: the details keep their eight places and lose only
    // their texts.
    QCOMPARE(h.details(), QStringList(8));
    QCOMPARE(h.lookup()->text(), QString());
    QVERIFY(!h.resultOpen());
    QCOMPARE(h.grid()->model()->rowCount(), 0);
    verifyView(h, true);
}

// Here the criteria are typed but never searched, so the reset has to clear input that no result
// stands behind.
void ViewSortTest::switchingBackResetsTheEnterprisesView() {
    MainWindowHarness h(*directory_);
    h.choose("N4");
    h.type(h.edit("Edit18"), QStringLiteral("22"));
    h.type(h.edit("Edit19"), QStringLiteral("ХЛЕБ"));
    h.chooseStreet(QStringLiteral("МИРА"));

    h.choose("N5");

    // Only Edit18 and Edit19 were filled; the other two must simply have stayed empty.
    for (const char* name : {"Edit18", "Edit19", "Edit20", "Edit21"})
        QCOMPARE(h.edit(name)->text(), QString());
    QCOMPARE(h.lookup()->text(), QString());
    QCOMPARE(h.details(), QStringList(8));
    verifyView(h, false);

    // Any number of switches keeps the street strip under the criteria.
    h.choose("N4");
    verifyView(h, true);
    h.choose("N5");
    verifyView(h, false);
}

// N5 is already checked when the window opens, so choosing it again must clear the criteria and
// result yet leave it checked, not toggle it off.
void ViewSortTest::choosingTheShownViewOnlyResets() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.click(h.button("Button1"));

    h.choose("N5");

    QCOMPARE(h.edit("Edit2")->text(), QString());
    QVERIFY(!h.resultOpen());
    verifyView(h, false);
}

void ViewSortTest::searchInEnterprisesSearchesTheEnterprises() {
    MainWindowHarness h(*directory_);
    h.choose("N4");
    h.type(h.edit("Edit19"), QStringLiteral("ХЛЕБ"));
    h.pressAndRelease(Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), h.grid());
    // The parentheses keep the macro from splitting the braced list at its comma; lists of one
    // element need none.
    QCOMPARE(h.resultColumn("NOM"), (QStringList{"220001", "220005"}));
    QCOMPARE(h.messages(), QStringList{});
    // The test never types into Edit15, so its text comes from the search.
    QCOMPARE(h.edit("Edit15")->text(), QStringLiteral("БУХГАЛТЕРИЯ"));
}

// An empty firstName skips the check of the first record's details: by street, three rows tie on
// ЛЕНИНА.
void ViewSortTest::sortOrdersRerunTheSearch_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<QString>("firstName");

    // "*О": every surname with an О, and not the one with a Latin I.
    QTest::newRow("by number") << "N14"
                               << "NOM" << QStringList{"210001", "210002", "210004", "210005", "210008"}
                               << "ПЕТР";
    QTest::newRow("by surname") << "N15"
                                << "FM"
                                << QStringList{"ИВАНЕНКО", "ИВАНОВ", "ПЕТРЕНКО", "ПЕТРУКОВ", "ЯКОВЛЕВ"}
                                << "ПЕТР";
    QTest::newRow("by street name") << "N16"
                                    << "NAME" << QStringList{"ЛЕНИНА", "ЛЕНИНА", "ЛЕНИНА", "МИРА", "САДОВАЯ"}
                                    << "";
}

void ViewSortTest::sortOrdersRerunTheSearch() {
    QFETCH(QString, item);
    QFETCH(QString, field);
    QFETCH(QStringList, column);
    QFETCH(QString, firstName);

    MainWindowHarness h(*directory_);
    // A first order other than the one under test, so that each item changes the marks.
    h.choose(item == QLatin1String("N16") ? "N15" : "N16");
    h.type(h.edit("Edit2"), QStringLiteral("*О"));
    h.click(h.button("Button1"));

    // Button1 is not clicked again, so the new row order can only come from choosing the item.
    h.choose(qPrintable(item));

    QCOMPARE(checkedSortItems(h), QStringList{item});
    QCOMPARE(h.resultColumn(qPrintable(field)), column);
    QCOMPARE(h.edit("Edit2")->text(), QStringLiteral("*О"));
    if (!firstName.isEmpty())
        QCOMPARE(h.details().first(), firstName);
    QCOMPARE(QApplication::focusWidget(), h.grid());

    // The order survives a reset.
    h.click(h.button("Button2"));
    QCOMPARE(checkedSortItems(h), QStringList{item});
}

// Nothing is typed or clicked before the choice, so the single message shows that picking an order
// started a search by itself.
void ViewSortTest::sortWithoutCriteriaSearchesAllTheSame() {
    MainWindowHarness h(*withStreetZero_);
    h.choose("N15");
    QCOMPARE(checkedSortItems(h), QStringList{"N15"});
    QCOMPARE(h.messages(), QStringList{QStringLiteral("Нет данных!!!")});
}

// The order is shared by both views: N15 is chosen among the enterprises and must still be
// checked, and applied, after the switch back.
void ViewSortTest::sortInEnterprisesAppliesToTheNextApartmentsSearch() {
    MainWindowHarness h(*directory_);
    h.choose("N4");
    h.choose("N15");
    QCOMPARE(checkedSortItems(h), QStringList{"N15"});
    // No criteria, and the street list on a street of its own: every enterprise, by name.
    QCOMPARE(h.resultColumn("FM").first(), QStringLiteral("IНТЕР"));
    QCOMPARE(h.messages(), QStringList{});

    h.choose("N5");
    QCOMPARE(checkedSortItems(h), QStringList{"N15"});
    h.type(h.edit("Edit2"), QStringLiteral("ПЕТР"));
    h.click(h.button("Button1"));
    // All three share the typed beginning ПЕТР and differ at the fifth letter, Е, И, У, which is
    // the surname order N15 asks for.
    QCOMPARE(h.resultColumn("FM"), (QStringList{"ПЕТРЕНКО", "ПЕТРИК", "ПЕТРУКОВ"}));
}
