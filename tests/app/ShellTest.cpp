// Start-up, the window as a whole, the clock, the status-bar hints and the keyboard rules of the
// window.
#include "ShellTest.h"

#include "ClockTexts.h"
#include "DataModule.h"
#include "Globals.h"
#include "Main.h"
#include "MainWindowHarness.h"
#include "Program.h"
#include "SearchDirectories.h"

#include "core/DbError.h"
#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using apptest::MainWindowHarness;

namespace {

// The point is in the control's own coordinates. A null point means the centre, and QPoint counts
// (0, 0) as null, so the exact top left corner cannot be asked for.
void moveOver(QWidget* control, QPoint at = {}) {
    QTest::mouseMove(control, at.isNull() ? control->rect().center() : at);
}

// Searches the whole window by object name. The name must exist, since the callers use the pointer
// without checking it.
QLabel* label(MainWindowHarness& h, const char* name) {
    return h.window().findChild<QLabel*>(QLatin1String(name));
}

} // namespace

void ShellTest::initTestCase() {
    directory_ = apptest::standardDirectory();
}

void ShellTest::cleanupTestCase() {
    directory_.reset();
}

void ShellTest::startsWithTitleDateAndFocus() {
    MainWindowHarness h(*directory_);
    QCOMPARE(h.window().windowTitle(), QStringLiteral("Ведара"));
    // The expected text is formatted with the system locale, as the window does it, so the test
    // holds whatever date format the machine uses.
    QCOMPARE(label(h, "Label15")->text(),
             QLocale::system().toString(QDate(2024, 1, 15), QLocale::ShortFormat));
    QCOMPARE(label(h, "Label1")->text(), QStringLiteral("Кварсель  г.Тарвинск"));
    QCOMPARE(QApplication::focusWidget(), h.edit("Edit1"));
    QCOMPARE(h.statusText(), QString());
    QVERIFY(!h.resultOpen());
    QCOMPARE(h.grid()->model()->rowCount(), 0);

    // The date is set once: a later day does not change it.
    h.services().clock().time = QDateTime(QDate(2024, 1, 16), QTime(0, 0, 1));
    // Waits for more than one second so that the clock ticks at least once after the day has
    // changed.
    QTest::qWait(1100);
    QCOMPARE(label(h, "Label15")->text(),
             QLocale::system().toString(QDate(2024, 1, 15), QLocale::ShortFormat));
}

void ShellTest::windowIsFixedWithAMinimiseButtonOnly() {
    MainWindowHarness h(*directory_);
    QCOMPARE(h.window().centralWidget()->size(), QSize(628, 429));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(h.window().minimumSize(), h.window().maximumSize());
    const Qt::WindowFlags flags = h.window().windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(h.widget("Panel3")->width(), 305);
    QCOMPARE(h.widget("Panel6")->height(), 40);
    QCOMPARE(h.widget("Panel2")->height(), 21);
}

void ShellTest::clockIsEmptyForTheFirstSecondThenShowsTheTime() {
    MainWindowHarness h(*directory_);
    // Midnight is a valid time that could be mistaken for no time at all; the label must show it
    // like any other.
    h.services().clock().time = QDateTime(QDate(2024, 1, 15), QTime(0, 0, 0));
    QCOMPARE(label(h, "Label16")->text(), QString());
    // The label changes on a timer tick, so the comparison is retried for up to two seconds
    // instead of being made once.
    QTRY_COMPARE_WITH_TIMEOUT(label(h, "Label16")->text(), longTimeText(QTime(0, 0, 0)), 2000);
    // Without this, an empty result of longTimeText would equal the still empty label and the line
    // above would prove nothing.
    QVERIFY(!label(h, "Label16")->text().isEmpty());

    h.services().clock().time = QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59));
    QTRY_COMPARE_WITH_TIMEOUT(label(h, "Label16")->text(), longTimeText(QTime(23, 59, 59)), 2000);
}

// Each row pairs a time format with the same format after the zone letters t are taken out. The
// space that set the zone apart goes too, whether the zone stood first or last.
void ShellTest::longTimeFormatLosesItsZone_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("withoutZone");
    QTest::newRow("zone last") << "HH:mm:ss t"
                               << "HH:mm:ss";
    QTest::newRow("long zone name") << "h:mm:ss AP tttt"
                                    << "h:mm:ss AP";
    QTest::newRow("zone first") << "t HH:mm:ss"
                                << "HH:mm:ss";
    // The quoted ч is literal text and stays. The t right after the closing quote is the zone and
    // goes, while the space before mm is kept.
    QTest::newRow("quoted t stays") << "H 'ч't mm"
                                    << "H 'ч' mm";
    QTest::newRow("no zone") << "H:mm:ss"
                             << "H:mm:ss";
}

void ShellTest::longTimeFormatLosesItsZone() {
    QFETCH(QString, format);
    QFETCH(QString, withoutZone);
    // The :: is needed because the local QString of the same name hides the function.
    QCOMPARE(::withoutZone(format), withoutZone);
}

// A caption and its input field give the same hint, so most rows come in pairs. Label1, the two
// buttons and the grid stand alone.
void ShellTest::statusHints_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1"
                            << "Кварсель (г.Тарвинск)";
    QTest::newRow("Label7") << "Label7"
                            << "Ввод номера телефона";
    QTest::newRow("Edit1") << "Edit1"
                           << "Ввод номера телефона";
    QTest::newRow("Label8") << "Label8"
                            << "Ввод фамилии";
    QTest::newRow("Edit2") << "Edit2"
                           << "Ввод фамилии";
    QTest::newRow("Label3") << "Label3"
                            << "Номер Корпуса";
    QTest::newRow("Edit4") << "Edit4"
                           << "Номер Корпуса";
    QTest::newRow("Label2") << "Label2"
                            << "Номер Дома";
    QTest::newRow("Edit3") << "Edit3"
                           << "Номер Дома";
    QTest::newRow("Label4") << "Label4"
                            << "Номер Квартиры";
    QTest::newRow("Edit5") << "Edit5"
                           << "Номер Квартиры";
    QTest::newRow("Label9") << "Label9"
                            << "Ввод улицы";
    QTest::newRow("DBLookupComboBox1") << "DBLookupComboBox1"
                                       << "Ввод улицы";
    QTest::newRow("Button1") << "Button1"
                             << "Начать поиск (Клавиша Enter)";
    QTest::newRow("Button2") << "Button2"
                             << "Сброс данных";
    QTest::newRow("DBGrid1") << "DBGrid1"
                             << "Полная информация по поиску";
}

void ShellTest::statusHints() {
    QFETCH(QString, control);
    QFETCH(QString, text);

    // A new window for each row starts with an empty status bar, so the text can only come from
    // this one move.
    MainWindowHarness h(*directory_);
    moveOver(h.widget(qPrintable(control)));
    QCOMPARE(h.statusText(), text);
}

void ShellTest::statusTextStaysOverUnwiredPlaces() {
    MainWindowHarness h(*directory_);
    // Puts a known text in the status bar first; moving over places without a hint must neither
    // clear nor replace it.
    moveOver(h.edit("Edit1"));
    QCOMPARE(h.statusText(), QStringLiteral("Ввод номера телефона"));

    moveOver(h.widget("Panel1"), QPoint(2, 2)); // the strip's own background
    moveOver(h.edit("Edit6"));                  // a details field
    // A point near the lower left edge, because the centre of the panel could lie under one of its
    // child controls.
    moveOver(h.widget("Panel4"), QPoint(5, h.widget("Panel4")->height() - 5));
    moveOver(label(h, "Label16")); // the clock
    moveOver(h.widget("StatusBar1"));
    QCOMPARE(h.statusText(), QStringLiteral("Ввод номера телефона"));
}

void ShellTest::enterprisesCaptionsReuseTheApartmentHints() {
    MainWindowHarness h(*directory_);
    h.choose("N4");
    // Four pairs of caption and field share three texts: Label25 with Edit21 and Label22 with
    // Edit18 both give the hint for the phone number.
    const std::pair<const char*, QString> hints[] = {
        {"Label23", QStringLiteral("Ввод фамилии")},
        {"Edit19", QStringLiteral("Ввод фамилии")},
        {"Label25", QStringLiteral("Ввод номера телефона")},
        {"Edit21", QStringLiteral("Ввод номера телефона")},
        {"Label22", QStringLiteral("Ввод номера телефона")},
        {"Edit18", QStringLiteral("Ввод номера телефона")},
        {"Label24", QStringLiteral("Номер Дома")},
        {"Edit20", QStringLiteral("Номер Дома")},
    };
    for (const auto& [control, text] : hints) {
        moveOver(h.widget(control));
        QCOMPARE(h.statusText(), text);
    }
}

void ShellTest::menuItemHintsDoNotReachTheStatusBar() {
    MainWindowHarness h(*directory_);
    moveOver(h.edit("Edit1"));
    auto* fileMenu = h.window().findChild<QMenu*>(QStringLiteral("N1"));
    // Opens the menu through the menu bar and then highlights the item, since Qt announces an
    // action's status tip when the item becomes active in a visible menu.
    h.window().menuBar()->setActiveAction(fileMenu->menuAction());
    QTRY_VERIFY(fileMenu->isVisible());
    fileMenu->setActiveAction(h.action("N9"));

    // The item does have a tip of its own, so the unchanged status bar below shows that the tip is
    // held back, not that it is absent.
    QCOMPARE(h.action("N9")->statusTip(), QStringLiteral("Выход из программы"));
    QCOMPARE(h.statusText(), QStringLiteral("Ввод номера телефона"));
    // An open popup grabs the input, so it is closed before the test ends.
    fileMenu->hide();
}

// The controls that have the focus when the key is pressed. Edit1 is not among them: entering it
// would empty the surname that the search needs.
void ShellTest::enterPressesSearchAndEscapeResetFromAnyControl_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("surname") << "Edit2";
    QTest::newRow("house") << "Edit3";
    QTest::newRow("street list") << "DBLookupComboBox1";
    QTest::newRow("grid") << "DBGrid1";
    QTest::newRow("details field") << "Edit8";
    QTest::newRow("search button") << "Button1";
}

void ShellTest::enterPressesSearchAndEscapeResetFromAnyControl() {
    QFETCH(QString, control);

    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.widget(qPrintable(control))->setFocus();
    h.pressAndRelease(Qt::Key_Return);
    // The outer parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    QCOMPARE(h.resultColumn("NOM"), (QStringList{"210001", "210005"}));

    // The search found rows and so moved the focus to the grid; it has to be put back before
    // Escape is tried.
    h.widget(qPrintable(control))->setFocus();
    h.pressAndRelease(Qt::Key_Escape);
    QVERIFY(!h.resultOpen());
    QCOMPARE(h.edit("Edit2")->text(), QString());
    QCOMPARE(h.beeps(), 0);
}

// A focused push button is the default one while it has the focus.
void ShellTest::enterOnAFocusedResetButtonPressesIt() {
    MainWindowHarness h(*directory_);
    h.type(h.edit("Edit2"), QStringLiteral("ИВАН"));
    h.click(h.button("Button1"));
    // With Button2 focused, Enter resets instead of searching. The closed result proves it,
    // because another search for ИВАН would have left it open.
    h.button("Button2")->setFocus();
    h.pressAndRelease(Qt::Key_Return);
    QVERIFY(!h.resultOpen());
}

void ShellTest::contextMenuIsThePopupMenu() {
    MainWindowHarness h(*directory_);
    QWidget* background = h.widget("Panel6");
    // The event carries the position twice, in the panel's coordinates and on the screen.
    // sendEvent returns after the event has been handled, so the menu can be checked straight
    // away.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), background->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(background, &event);

    auto* menu = h.window().findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    QVERIFY(menu->isVisible());
    QStringList items;
    for (const QAction* item : menu->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    QCOMPARE(items, (QStringList{"Восстановить", "Спрятать", "-", "Выход"}));
    menu->hide();
}

void ShellTest::programCreatesTheSixInstancesAndBindsTheWindow() {
    // Program finds its database through the standard alias, so the alias must name this directory
    // before Program is created.
    directory_->useAsStandard();
    {
        // The inner block ends Program's life before the last check, which expects all six global
        // pointers to be null again.
        const Program program;
        QVERIFY(Form1 && AboutBox && DM1 && Help1 && Form3 && Form2);
        QCOMPARE(&program.mainWindow(), Form1);
        auto* lookup = Form1->findChild<forms::TDBLookupComboBox*>(QStringLiteral("DBLookupComboBox1"));
        // One entry for each standard street, so the street list is already filled at start, while
        // the search query below is still closed.
        QCOMPARE(lookup->count(), 3);
        QCOMPARE(Form1->findChild<forms::TDBGrid*>(QStringLiteral("DBGrid1"))->dataSource(),
                 DM1->DataSource1);
        QVERIFY(!DM1->Query1->Active());
    }
    QVERIFY(!Form1 && !AboutBox && !DM1 && !Help1 && !Form3 && !Form2);
}

void ShellTest::programThatCannotOpenTheDatabaseLeavesNothing() {
    // The alias names a folder that the test does not create, so opening the database must fail.
    kvtest::StandardAlias missing(directory_->file(QStringLiteral("missing")));
    missing.use();

    // A constructor that throws never reaches its destructor, so whatever was created before the
    // failure has to be undone during construction itself.
    QVERIFY_THROWS_EXCEPTION(db::DbError, Program());
    QVERIFY(!Form1 && !AboutBox && !DM1 && !Help1 && !Form3 && !Form2);
    for (const QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}
