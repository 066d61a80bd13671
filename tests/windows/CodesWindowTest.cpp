/*
 * Drives the codes window with simulated keys and clicks over a five-row table of dialing codes
 * and checks what the boxes, the grid and the query then hold. Each test builds its own
 * CodesWindow, which puts recorders in place of the message boxes and the beeper, publishes a data
 * module as DM1 and shows the form bound to it. Searches go through DM1->Query5, so tests look at
 * that query as well as at the grid to tell an empty result from no search. The expected districts
 * come from the rows DataModuleFixture writes, so the two must change together.
 */
#include "DataModuleFixture.h"
#include "TestServices.h"
#include "WidgetTestMain.h"

#include "DataModule.h"
#include "Globals.h"
#include "Kodyi.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QPushButton>

using forms::TDBGrid;
using forms::TDBLookupComboBox;
using forms::TEdit;

namespace {

// The codes window over the fixture directory, shown as the program shows it, and what an
// operator does and sees in it.
struct CodesWindow {
    // The members are built before this body runs, so DM1 already points at the fixture's data
    // module when the form is bound. A check that fails here or in a helper below ends that
    // function alone; the calling test runs on and is still reported as failed.
    CodesWindow() {
        form.bindDataModule(*DM1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // These accessors find widgets by type and object name, so the names in the form must stay as
    // they are spelled here.
    TDBLookupComboBox& regions() { return *form.findChild<TDBLookupComboBox*>("DBLookupComboBox1"); }
    TEdit& code() { return *form.findChild<TEdit*>("Edit1"); }
    TDBGrid& grid() { return *form.findChild<TDBGrid*>("DBGrid1"); }
    QPushButton& button(const char* name) { return *form.findChild<QPushButton*>(name); }

    // Chooses a region with the keyboard, as the operator does from the region box.
    void chooseRegion(const QString& name) {
        // findText gives the first match: ЛЕСНАЯ stands at rows 2 and 3, so index is 2. Home goes
        // to row 0 whatever was shown before, and two Downs then reach row 2; БОРОВАЯ, at row 0,
        // needs no Down.
        const int index = regions().findText(name);
        QVERIFY2(index >= 0, qPrintable(name));
        regions().setFocus();
        QTest::keyClick(&regions(), Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(&regions(), Qt::Key_Down);
        QCOMPARE(regions().text(), name);
    }

    // Opens the region box's list and takes the item it shows again with Enter.
    void chooseShownRegionAgain() {
        regions().showPopup();
        QAbstractItemView* list = regions().view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        // Enter takes the row the list stands on, so the list has to open on the current one or
        // another region would be chosen.
        QCOMPARE(list->currentIndex().row(), regions().currentIndex());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->window()->isVisible());
    }

    // Each character travels as the event's text with an unknown key code, so letters and digits
    // of other scripts can be sent too. The events go straight to the field without a click,
    // because a click would drop the chosen region.
    void typeCode(const QString& digits) {
        for (const QChar c : digits)
            QTest::sendKeyEvent(QTest::Click, &code(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Arrives by keyboard, in contrast to clickIntoCode(), since the window treats the two ways
    // differently. The focus check makes sure that the field follows the region box in the tab
    // order.
    void tabToCode() {
        regions().setFocus();
        QTest::keyClick(&regions(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &code());
    }

    void clickIntoCode() { QTest::mouseClick(&code(), Qt::LeftButton); }
    void search() { QTest::mouseClick(&button("Button2"), Qt::LeftButton); }

    // The districts the grid lists, in its order.
    QStringList districts() {
        // Column 1 is the district (Район). The list is expected to be empty both for a closed
        // query and for a search without a match.
        QAbstractItemModel* model = grid().model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 1).data().toString();
        return shown;
    }

    // The order matters: directory sets DM1 before the form is bound to it, and as members are
    // destroyed in reverse, the form goes while the data module and the service doubles still
    // exist.
    kvtest::ScopedServices services;
    kvtest::DataModuleFixture directory;
    TForm3 form;
};

} // namespace

class CodesWindowTest : public QObject {
    Q_OBJECT
private slots:
    // ЛЕСНАЯ comes twice because the box has an item for each table row, not for each region name.
    // The fixture writes its rows out of order, so the sorting is tested too.
    void regionBoxListsEveryRowByNameAndStartsEmpty() {
        CodesWindow w;
        QStringList items;
        for (int i = 0; i < w.regions().count(); ++i)
            items << w.regions().itemText(i);
        QCOMPARE(items, QStringList({"БОРОВАЯ", "ГОРНАЯ", "ЛЕСНАЯ", "ЛЕСНАЯ", "ОЗЁРНАЯ"}));
        QCOMPARE(w.regions().text(), QString());
        QCOMPARE(w.code().text(), QString());
        QVERIFY(!DM1->Query5->Active());
        QCOMPARE(w.districts(), QStringList());
    }

    void gridShowsTheFiveColumns() {
        CodesWindow w;
        // One fixture row has the code 0613, so row 0 of the result is sure to be БОРОВАЯ's.
        w.typeCode("0613");
        w.search();
        QAbstractItemModel* model = w.grid().model();
        QStringList titles, cells;
        for (int column = 0; column < model->columnCount(); ++column) {
            titles << model->headerData(column, Qt::Horizontal).toString();
            cells << model->index(0, column).data().toString();
        }
        QCOMPARE(titles, QStringList({"Область", "Район", "Код области", "Код района", "Справочная"}));
        QCOMPARE(cells, QStringList({"БОРОВАЯ", "ЦЕНТРАЛЬНЫЙ", "0613", "20", "3-22-22"}));
    }

    // The rows are bold, the titles above them of normal weight, with a row selected or not.
    void titlesAreOfNormalWeightOverBoldRows() {
        CodesWindow w;
        w.typeCode("0613");
        w.search();
        w.grid().selectRow(0);
        QVERIFY(QFontInfo(w.grid().font()).bold());
        QVERIFY(!QFontInfo(w.grid().horizontalHeader()->font()).bold());
        // The header is compared as a picture, with and without a selection, to catch a header
        // that highlights the columns of the selected row; the font check above would not see
        // that.
        const QImage titlesWithSelection = w.grid().horizontalHeader()->grab().toImage();
        w.grid().clearSelection();
        QCOMPARE(w.grid().horizontalHeader()->grab().toImage(), titlesWithSelection);
    }

    // An empty region or code is a criterion left out. Three rows in two regions share 0612. As
    // 06130 begins with 0613, a prefix match for 0613 would list ЗАРЕЧНЫЙ as well, and a suffix
    // match for 613 would find ЦЕНТРАЛЬНЫЙ.
    void search_data() {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("districts");
        QTest::newRow("a region lists each of its districts") << "ЛЕСНАЯ"
                                                              << "" << QStringList{"СЕВЕРНЫЙ", "ЮЖНЫЙ"};
        QTest::newRow("a code lists every region that has it")
            << ""
            << "0612" << QStringList{"СЕВЕРНЫЙ", "ЮЖНЫЙ", "ВЕРХНИЙ"};
        QTest::newRow("a code matches exactly, not as a prefix") << ""
                                                                 << "0613" << QStringList{"ЦЕНТРАЛЬНЫЙ"};
        QTest::newRow("a code matches exactly, not as a suffix") << ""
                                                                 << "613" << QStringList{};
        QTest::newRow("both: the region's rows with the code") << "ГОРНАЯ"
                                                               << "0612" << QStringList{"ВЕРХНИЙ"};
        QTest::newRow("both: a region without the code finds nothing") << "БОРОВАЯ"
                                                                       << "0612" << QStringList{};
    }

    // The operator chooses the region, reaches the code field with Tab (which keeps the region)
    // and types the code; Поиск then narrows by whichever criteria are there.
    void search() {
        QFETCH(QString, region);
        QFETCH(QString, code);
        QFETCH(QStringList, districts);
        CodesWindow w;
        // The region has to come first, because choosing one clears the code.
        if (!region.isEmpty())
            w.chooseRegion(region);
        w.tabToCode();
        w.typeCode(code);
        w.search();
        // The query is open even where no district is expected, which shows that the search ran
        // and matched nothing.
        QVERIFY(DM1->Query5->Active());
        QCOMPARE(w.districts(), districts);
    }

    void enterInTheCodeFieldSearches() {
        CodesWindow w;
        w.clickIntoCode();
        // 06130 is the code of ЗАРЕЧНЫЙ alone, so its row can come only from a search that Enter
        // started with the whole code.
        w.typeCode("06130");
        QTest::keyClick(&w.code(), Qt::Key_Return);
        QCOMPARE(w.districts(), QStringList({"ЗАРЕЧНЫЙ"}));
    }

    void searchWithoutCriteriaDoesNothing() {
        CodesWindow w;
        w.search();
        QVERIFY(!DM1->Query5->Active());
        w.clickIntoCode();
        w.typeCode("0613");
        w.search();
        // Four Backspaces empty the four-digit code. Erasing leaves the earlier result in place,
        // unlike a click into the field.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&w.code(), Qt::Key_Backspace);
        QCOMPARE(w.code().text(), QString());
        w.search(); // the earlier result stays
        QCOMPARE(w.districts(), QStringList({"ЦЕНТРАЛЬНЫЙ"}));
        QCOMPARE(w.services.messageBoxes().boxes.size(), 0);
    }

    void choosingARegionForgetsTheCodeAndTheResult() {
        CodesWindow w;
        w.clickIntoCode();
        w.typeCode("0613");
        w.search();
        w.chooseRegion("ЛЕСНАЯ");
        QCOMPARE(w.code().text(), QString());
        QVERIFY(!DM1->Query5->Active());
        QCOMPARE(w.districts(), QStringList());
        // A code still in force would show here: no row of ЛЕСНАЯ has 0613, so both districts
        // appear only if the search used the region alone.
        w.search();
        QCOMPARE(w.districts(), QStringList({"СЕВЕРНЫЙ", "ЮЖНЫЙ"}));
    }

    // Taking the same item leaves the box at the index it had, so the clearing has to follow from
    // the choice itself and not from a change of index.
    void choosingTheShownRegionAgainStillForgetsTheCodeAndTheResult() {
        CodesWindow w;
        w.chooseRegion("ГОРНАЯ");
        w.search();
        w.tabToCode();
        w.typeCode("0612");
        w.chooseShownRegionAgain();
        QCOMPARE(w.regions().text(), QString("ГОРНАЯ"));
        QCOMPARE(w.code().text(), QString());
        QCOMPARE(w.districts(), QStringList());
    }

    void clickingIntoTheCodeFieldForgetsTheRegionAndTheResult() {
        CodesWindow w;
        w.chooseRegion("ЛЕСНАЯ");
        w.search();
        w.clickIntoCode();
        QCOMPARE(w.regions().text(), QString());
        QCOMPARE(w.districts(), QStringList());
        // No row of ЛЕСНАЯ has 0613, so finding ЦЕНТРАЛЬНЫЙ proves that the region no longer
        // narrows the search.
        w.typeCode("0613");
        w.search();
        QCOMPARE(w.districts(), QStringList({"ЦЕНТРАЛЬНЫЙ"}));
    }

    // The counterpart of the click test: reaching the field with Tab lets the operator add a code
    // to the region already chosen.
    void tabbingIntoTheCodeFieldKeepsTheRegionAndTheResult() {
        CodesWindow w;
        w.chooseRegion("ЛЕСНАЯ");
        w.search();
        w.tabToCode();
        QCOMPARE(w.regions().text(), QString("ЛЕСНАЯ"));
        QCOMPARE(w.districts(), QStringList({"СЕВЕРНЫЙ", "ЮЖНЫЙ"}));
    }

    // Each refused character beeps once, so a space, a minus and a plus give 3. Digits beyond the
    // sixth are dropped in silence, so ten digits give 0. The digit of another script is a digit
    // to Unicode but is refused, so a general Unicode digit test in the field would fail here.
    void codeFieldTakesDigitsAndBackspaceOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("digits") << "0123456789"
                                << "012345" << 0; // a seventh digit is not taken
        QTest::newRow("a Latin letter") << "1a2"
                                        << "12" << 1;
        QTest::newRow("a Cyrillic letter") << "1Ж2"
                                           << "12" << 1;
        QTest::newRow("a space and signs") << "1 -+2"
                                           << "12" << 3;
        QTest::newRow("a digit of another script") << "1٣2"
                                                   << "12" << 1;
    }

    void codeFieldTakesDigitsAndBackspaceOnly() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        CodesWindow w;
        w.clickIntoCode();
        w.typeCode(typed);
        QCOMPARE(w.code().text(), shown);
        QCOMPARE(w.services.beeper().count, beeps);
        // Backspace has to pass the filter without a beep: 012345 becomes 01234 and the count
        // stays as it was.
        QTest::keyClick(&w.code(), Qt::Key_Backspace);
        QCOMPARE(w.code().text(), shown.chopped(1));
        QCOMPARE(w.services.beeper().count, beeps);
    }

    // The way selects a branch in leaving(): "button" and "escape" by name, any other text closes
    // the form.
    void leaving_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("forgets");
        QTest::newRow("Выход") << "button" << true;
        QTest::newRow("Esc") << "escape" << true;
        QTest::newRow("the close box") << "close box" << false;
    }

    // "Выход" and Esc start the next opening afresh; the close box keeps criteria and result.
    void leaving() {
        QFETCH(QString, way);
        QFETCH(bool, forgets);
        CodesWindow w;
        w.chooseRegion("ЛЕСНАЯ");
        w.tabToCode();
        w.typeCode("0612");
        w.search();
        if (way == "button")
            QTest::mouseClick(&w.button("Button1"), Qt::LeftButton);
        else if (way == "escape")
            QTest::keyClick(&w.code(), Qt::Key_Escape);
        else
            w.form.close();
        QVERIFY(!w.form.isVisible());
        // Each way hides the same form object with the same result, so what the second show()
        // finds is the state left in the form and in Query5.
        QCOMPARE(w.form.result(), int(QDialog::Rejected));

        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        if (forgets) {
            QCOMPARE(w.regions().text(), QString());
            QCOMPARE(w.code().text(), QString());
            QVERIFY(!DM1->Query5->Active());
            QVERIFY(DM1->Query5->SQL().isEmpty());
            QCOMPARE(w.districts(), QStringList());
        } else {
            QCOMPARE(w.regions().text(), QString("ЛЕСНАЯ"));
            QCOMPARE(w.code().text(), QString("0612"));
            QCOMPARE(w.districts(), QStringList({"СЕВЕРНЫЙ", "ЮЖНЫЙ"}));
        }
    }

    void anEngineErrorReachesTheErrorBoxAndTheWindowStays() {
        CodesWindow w;
        w.clickIntoCode();
        w.typeCode("0613");
        // The table is removed once the window is up, so it is the search that fails. The
        // exception leaves the click handler and forms::Application hands it to the recording
        // error box, which returns at once instead of waiting for OK.
        QVERIFY(QDir(w.directory.folder().path()).remove("kod_vrm.DBF"));
        w.search();
        QCOMPARE(w.services.messageBoxes().errors().size(), 1);
        QVERIFY(w.services.messageBoxes().errors().first().contains("kod_vrm", Qt::CaseInsensitive));
        QVERIFY(w.form.isVisible());
        QVERIFY(!DM1->Query5->Active());
        QCOMPARE(w.districts(), QStringList());
    }
};

// The main() made here creates forms::Application, on which the engine error test depends.
KV_WIDGET_TEST_MAIN(CodesWindowTest)
#include "CodesWindowTest.moc"
