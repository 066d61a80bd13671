/*
 * Runs the directory's main window: it turns the criteria of the current view into a statement,
 * runs it on the data module's Query1 and shows the result in the grid and the details panel. The
 * check marks of the view and sort menu items are the only record of the view and order, read anew
 * at each search. Enter, the sort items and the search button all end in Button1Click, while
 * Escape and a change of view go through Button2Click. The constructor builds everything that
 * needs no data; bindDataModule must follow before a search, a reset, a change of view or a report
 * command.
 */
#include "Main.h"
#include "ui_Main.h"

#include "About.h"
#include "ClockTexts.h"
#include "DataModule.h"
#include "EnterpriseStatement.h"
#include "Exit.h"
#include "Globals.h"
#include "Help.h"
#include "Kodyi.h"
#include "NoData.h"
#include "ProgramIcon.h"
#include "RadioMenuItems.h"
#include "ReportCommands.h"
#include "SubscriberStatement.h"

#include "forms/ComeForward.h"
#include "forms/MouseMoves.h"
#include "forms/Services.h"
#include "forms/TrayIcon.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace {

// Once a second, as the clock label shows the time and is set only by the timer.
constexpr int clockPeriodMs = 1000;

// Shared by the phone number, house, building, apartment and place fields. The slash and the two
// wildcards pass beside the digits; Backspace and Escape pass so that they are neither swallowed
// nor answered with a beep.
bool isNumberKey(QChar key) {
    switch (key.unicode()) {
    case 8:  // Backspace
    case 27: // Escape
    case u'/':
    case u'*':
    case u'?':
        return true;
    default:
        return key >= QLatin1Char('0') && key <= QLatin1Char('9');
    }
}

// A details field shows the start of a text too long for it, not the end, where setting a text
// leaves the cursor (also when the text is the one it already shows).
void showText(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->home(false);
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), PopupMenu1(new QMenu(this)),
      Timer1(new QTimer(this)) {
    ui->setupUi(this);
    // Comes before the tray icon is made, because that takes windowIcon(), which is set in here.
    setUpWindow();
    setUpMenus();
    wireControls();
    wireStatusHints();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(clockPeriodMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    // The first tick comes a second later; until then Label16 keeps the text it has from the form.
    Timer1->start();

    TrayIcon1 = std::make_unique<forms::TTrayIcon>(this, PopupMenu1, windowIcon());
    // A second start of the program brings this window back as "Восстановить" does.
    connect(new forms::ComeForwardRequests(this), &forms::ComeForwardRequests::asked, this,
            &TForm1::N18Click);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setUpWindow() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());

    // Only the Window role is changed on a copy of the palette, so the other colours stay as they
    // were.
    QPalette silver = ui->centralwidget->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    ui->centralwidget->setPalette(silver);

    ui->Edit2->setCharCase(forms::CharCase::Upper);
    ui->Edit19->setCharCase(forms::CharCase::Upper);

    showGridColumns(ViewMode::Apartments);
    QFont titleFont(QStringLiteral("Lucida Sans Unicode"));
    titleFont.setPixelSize(12);
    ui->DBGrid1->setTitleFont(titleFont);
    ui->DBGrid1->setTitleColor(Qt::blue);

    // The client area is fixed; the window is as large as it and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The size has to be final before the move below, which centres by rect(). On a 1920 by 1080
    // screen at the origin, an 800 by 600 window has its centre at (399, 299), the screen at (959,
    // 539), and the window goes to (560, 240).
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// The result's second column is the subscriber's surname in one view and the enterprise's name
// in the other; its title says which.
void TForm1::showGridColumns(ViewMode view) {
    const QString nameTitle =
        view == ViewMode::Enterprises ? QStringLiteral("Предприятие") : QStringLiteral("Фамилия");
    // Both views read the same two fields, since the enterprise statement returns the enterprise's
    // name as FM. Only the title differs, so a change of view must call this again.
    ui->DBGrid1->setColumns({
        {QStringLiteral("NOM"), QStringLiteral("Номер"), 65, Qt::AlignHCenter, Qt::AlignHCenter},
        {QStringLiteral("FM"), nameTitle, 200, Qt::AlignHCenter, Qt::AlignLeft},
    });
}

void TForm1::setUpMenus() {
    // One group for the view and one for the order, so a choice in one leaves the other alone.
    // viewMode() and sortOrder() read these marks.
    viewItems_ = new RadioMenuItems(this, {ui->N5, ui->N4}, ui->N5);
    sortItems_ = new RadioMenuItems(this, {ui->N14, ui->N15, ui->N16}, ui->N14);
    ui->N7->setDefaultAction(ui->N14);

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->N18);
    PopupMenu1->addAction(ui->N19);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N20"));
    PopupMenu1->addAction(ui->N21);

    // Each action is paired with its handler, and the loop below connects them. An action added to
    // the form does nothing until it has a pair here.
    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {ui->N12, &TForm1::N12Click}, {ui->N11, &TForm1::N11Click}, {ui->N23, &TForm1::N23Click},
        {ui->N9, &TForm1::N9Click},   {ui->N5, &TForm1::N5Click},   {ui->N4, &TForm1::N4Click},
        {ui->N14, &TForm1::N14Click}, {ui->N15, &TForm1::N15Click}, {ui->N16, &TForm1::N16Click},
        {ui->N17, &TForm1::N17Click}, {ui->F11, &TForm1::F11Click}, {ui->N13, &TForm1::N13Click},
        {ui->N18, &TForm1::N18Click}, {ui->N19, &TForm1::N19Click}, {ui->N21, &TForm1::N21Click},
    };
    for (const auto& [action, handler] : items)
        connect(action, &QAction::triggered, this, handler);
}

void TForm1::wireControls() {
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    for (forms::TEdit* edit :
         {ui->Edit1, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit18, ui->Edit20, ui->Edit21})
        connect(edit, &forms::TEdit::keyPress, this, &TForm1::Edit1KeyPress);
    // The name fields take any character and only have one letter replaced, unlike the number
    // fields above.
    for (forms::TEdit* edit : {ui->Edit2, ui->Edit19})
        connect(edit, &forms::TEdit::keyPress, this, &TForm1::Edit2KeyPress);
    // Entering one of these fields starts a new search by it: Edit1Enter empties the apartment
    // row's other fields and the street.
    for (forms::TEdit* edit : {ui->Edit1, ui->Edit18, ui->Edit21})
        connect(edit, &forms::TEdit::entered, this, &TForm1::Edit1Enter);

    connect(ui->DBGrid1, &forms::TDBGrid::cellClick, this, &TForm1::DBGrid1CellClick);
    connect(ui->DBGrid1, &forms::TDBGrid::keyDown, this, &TForm1::DBGrid1KeyDown);
    connect(ui->DBGrid1, &forms::TDBGrid::keyUp, this, &TForm1::DBGrid1KeyUp);
}

void TForm1::wireStatusHints() {
    struct Hint {
        void (TForm1::*handler)();
        QList<QWidget*> controls;
    };
    // A label shares its hint with the edit beside it, and the two views' matching fields share
    // one as well. The window itself comes last, with the handler that empties the status bar.
    const Hint hints[] = {
        {&TForm1::Label1MouseMove, {ui->Label1}},
        {&TForm1::Label7MouseMove, {ui->Label7, ui->Edit1, ui->Label22, ui->Edit18, ui->Label25, ui->Edit21}},
        {&TForm1::Label8MouseMove, {ui->Label8, ui->Edit2, ui->Label23, ui->Edit19}},
        {&TForm1::Label3MouseMove, {ui->Label3, ui->Edit4}},
        {&TForm1::Label2MouseMove, {ui->Label2, ui->Edit3, ui->Label24, ui->Edit20}},
        {&TForm1::Label4MouseMove, {ui->Label4, ui->Edit5}},
        {&TForm1::Label9MouseMove, {ui->Label9, ui->DBLookupComboBox1}},
        {&TForm1::Button1MouseMove, {ui->Button1}},
        {&TForm1::Button2MouseMove, {ui->Button2}},
        {&TForm1::DBGrid1MouseMove, {ui->DBGrid1}},
        {&TForm1::FormMouseMove, {this}},
    };
    for (const Hint& hint : hints) {
        for (QWidget* control : hint.controls)
            connect(forms::mouseMoves(control), &forms::MouseMoveNotifier::mouseMoved, this, hint.handler);
    }
}

// The report commands are created here because they need the data source, so reportCommands_ is
// null until this has run. ShowDetails checks for a missing data module, but the search, the reset
// and the view handlers do not.
void TForm1::bindDataModule(TDM1& dataModule) {
    dataModule_ = &dataModule;
    ui->DBGrid1->setDataSource(dataModule.DataSource1);
    ui->DBLookupComboBox1->setListSource(dataModule.DataSource2);
    ui->DBLookupComboBox1->setKeyField(QStringLiteral("N_UL"));
    ui->DBLookupComboBox1->setListField(QStringLiteral("NAME"));
    reportCommands_ = std::make_unique<ReportCommands>(this, dataModule.DataSource1);
}

ViewMode TForm1::viewMode() const {
    // Only N4 is tested: whenever it is unchecked, the view counts as apartments.
    return ui->N4->isChecked() ? ViewMode::Enterprises : ViewMode::Apartments;
}

SortOrder TForm1::sortOrder() const {
    if (ui->N14->isChecked())
        return SortOrder::ByNumber;
    if (ui->N15->isChecked())
        return SortOrder::BySurname;
    // By address is what remains when neither N14 nor N15 is checked; N16 is not tested.
    return SortOrder::ByAddress;
}

// --- Search, reset and key rules ---------------------------------------------------------------

SubscriberCriteria TForm1::apartmentCriteria() const {
    SubscriberCriteria criteria;
    criteria.number = ui->Edit1->text();
    criteria.streetShown = !ui->DBLookupComboBox1->text().isEmpty();
    // The key comes from the street query's current record, not from the lookup's text. That
    // record can have a key while the lookup shows nothing, which is why streetShown is passed
    // along with it.
    criteria.streetKey = dataModule_->Query2N_UL->AsInteger();
    criteria.surname = ui->Edit2->text();
    criteria.house = ui->Edit3->text();
    criteria.building = ui->Edit4->text();
    criteria.apartment = ui->Edit5->text();
    return criteria;
}

EnterpriseCriteria TForm1::enterpriseCriteria() const {
    EnterpriseCriteria criteria;
    criteria.number = ui->Edit18->text();
    criteria.streetShown = !ui->DBLookupComboBox1->text().isEmpty();
    criteria.streetKey = dataModule_->Query2N_UL->AsInteger();
    criteria.name = ui->Edit19->text();
    criteria.place = ui->Edit21->text();
    criteria.house = ui->Edit20->text();
    return criteria;
}

// Each view searches its own table into the one result, which the grid and the phone list show.
void TForm1::Button1Click() {
    if (viewMode() == ViewMode::Enterprises) {
        // Emptied before anything can return, so a blank or fruitless search does not leave the
        // previous row's details on show.
        clearEnterpriseDetails();
        const EnterpriseCriteria criteria = enterpriseCriteria();
        // Tested before the columns of pred_tel are looked up, so a blank search gives the notice
        // and never a database error about that table.
        if (criteria.isBlank()) {
            forms::ShowMessage(kNoData);
            return;
        }
        runSearch(
            buildEnterpriseStatement(criteria, sortOrder(), findEnterpriseColumns(*dataModule_->Database1)));
        return;
    }
    ClearDetails();
    // Comes before the criteria are read, so the street key is taken from the refreshed list.
    ui->DBLookupComboBox1->refreshList(); // the street list as ulica.DBF is now
    const SubscriberCriteria criteria = apartmentCriteria();
    const SearchStatement statement = buildSubscriberStatement(criteria, sortOrder());
    if (criteria.isBlank()) {
        forms::ShowMessage(kNoData);
        return;
    }
    runSearch(statement);
}

void TForm1::runSearch(const SearchStatement& statement) {
    db::TQuery& query = *dataModule_->Query1;
    // The order is fixed: the text brings the placeholders, the parameters fill them, and only
    // then can the query be opened.
    query.setSQL(statement.sql);
    bindParameters(query, statement);
    query.Open();
    // With no rows the details stay empty, as the caller left them, and the focus stays where it
    // was, ready for other criteria.
    if (query.IsEmpty())
        return;
    // Passing true leaves the apartment field blank for apartment 0, which relies on the caller
    // having emptied the panel first.
    ShowDetails(true);
    // With the focus in the grid, the arrow keys move through the result at once, and each key
    // press refills the details.
    ui->DBGrid1->setFocus();
}

void TForm1::Button2Click() {
    // Clears only the view that is checked at this moment, so a change of view must call it before
    // moving the check mark.
    if (viewMode() == ViewMode::Enterprises) {
        for (forms::TEdit* edit : {ui->Edit18, ui->Edit19, ui->Edit20, ui->Edit21})
            edit->clear();
        clearEnterpriseDetails();
    } else {
        for (forms::TEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
            edit->clear();
        ClearDetails();
    }
    // Key 0 stands for no street; both views share this one street list.
    ui->DBLookupComboBox1->setKeyValue(0);
    // Closing the query also empties the grid and whatever else shows the result.
    dataModule_->Query1->Close();
}

void TForm1::Edit1KeyPress(QChar& key) {
    if (isNumberKey(key))
        return;
    // The key is passed by reference, so a refused one reaches the edit as character 0.
    key = QChar(0);
    forms::MessageBeep();
}

void TForm1::Edit2KeyPress(QChar& key) {
    // The Cyrillic І and і, capital and small, are replaced by the Latin capital I, with a beep to
    // tell the operator. Other keys pass unchanged, the wildcards included.
    if (key != u'\u0406' && key != u'\u0456')
        return;
    key = QLatin1Char('I');
    forms::MessageBeep();
}

// Edit1 itself is not cleared, so a number already typed survives coming back to it, while the
// surname, house, building, apartment and street are dropped.
void TForm1::Edit1Enter() {
    for (forms::TEdit* edit : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5})
        edit->clear();
    ui->DBLookupComboBox1->setKeyValue(0);
}

// --- The details panel -------------------------------------------------------------------------

void TForm1::ShowDetails(bool afterSearch) {
    // Returns without touching the panel, so a click or key in an empty grid does not overwrite
    // it.
    if (!dataModule_ || dataModule_->Query1->IsEmpty())
        return;
    const TDM1& dm = *dataModule_;
    if (viewMode() == ViewMode::Enterprises) {
        // For an enterprise the field names mean other things: IM carries the department and OTCH
        // the room or office.
        showText(ui->Edit15, dm.Query1IM->AsString());
        showText(ui->Edit14, dm.Query1OTCH->AsString());
        showText(ui->Edit16, dm.Query1NAME->AsString());
        showText(ui->Edit17, dm.Query1DOM->AsString());
        return;
    }
    showText(ui->Edit6, dm.Query1IM->AsString());
    showText(ui->Edit7, dm.Query1OTCH->AsString());
    showText(ui->Edit8, dm.Query1NAME->AsString());
    showText(ui->Edit9, dm.Query1DOM->AsString());
    const int apartment = dm.Query1KB->AsInteger();
    // Apartment 0 is skipped right after a search and shown on a click or key: a first row with KB
    // 0 leaves Edit10 blank, and clicking that row then puts "0" there.
    if (!afterSearch || apartment != 0)
        showText(ui->Edit10, QString::number(apartment));
    showText(ui->Edit11, dm.Query1N_KORP->AsString());
    showText(ui->Edit12, dm.Query1N_LS->AsString());
    // Only the value 1 reads as yes; any other value, 0 included, reads as no.
    showText(ui->Edit13, dm.Query1VECH->AsInteger() == 1 ? QStringLiteral("Да") : QStringLiteral("Нет"));
}

void TForm1::ClearDetails() {
    for (forms::TEdit* edit :
         {ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit13})
        edit->clear();
}

void TForm1::clearEnterpriseDetails() {
    for (forms::TEdit* edit : {ui->Edit14, ui->Edit15, ui->Edit16, ui->Edit17})
        edit->clear();
}

void TForm1::DBGrid1CellClick() {
    ShowDetails(false);
}

void TForm1::DBGrid1KeyDown() {
    ShowDetails(false);
}

// By the time the key is released the grid has moved, so the panel ends on the row the key led to.
void TForm1::DBGrid1KeyUp() {
    ShowDetails(false);
}

// --- Views and sort orders ---------------------------------------------------------------------

void TForm1::N4Click() {
    // Has to come first: the mark is still on the old view, so the old view's fields and details
    // are the ones emptied, and the result is closed before the grid changes its title. Choosing
    // the view already shown just resets it.
    ui->Button2->click();
    ui->Panel8->show();
    ui->Panel1->hide();
    ui->Panel7->hide();
    ui->Panel5->show();
    ui->Panel4->hide();
    // Panel7 is shown again only after the view's other panels have been switched, so it is the
    // last one to appear.
    ui->Panel7->show();
    viewItems_->check(ui->N4);
    showGridColumns(ViewMode::Enterprises);
    // The list to print must follow the view, because the two views' results have different
    // columns to put on paper.
    reportCommands_->setList(ViewMode::Enterprises);
    ui->Edit18->setFocus();
}

void TForm1::N5Click() {
    // As in N4Click, the reset runs while the old view is still checked.
    ui->Button2->click();
    ui->Panel1->show();
    ui->Panel8->hide();
    ui->Panel7->hide();
    ui->Panel4->show();
    ui->Panel5->hide();
    ui->Panel7->show();
    viewItems_->check(ui->N5);
    showGridColumns(ViewMode::Apartments);
    reportCommands_->setList(ViewMode::Apartments);
    ui->Edit1->setFocus();
}

void TForm1::N14Click() {
    // The mark is moved before the click, because the search reads the order from it. Sorting is a
    // full new search with the criteria as they now stand, so with blank criteria it gives the
    // notice instead.
    sortItems_->check(ui->N14);
    ui->Button1->click();
}

void TForm1::N15Click() {
    sortItems_->check(ui->N15);
    ui->Button1->click();
}

void TForm1::N16Click() {
    sortItems_->check(ui->N16);
    ui->Button1->click();
}

// --- Status-bar hints --------------------------------------------------------------------------

void TForm1::setStatusText(const QString& text) {
    // Mouse moves arrive in quick succession; the message is replaced only when it differs.
    if (ui->StatusBar1->currentMessage() != text)
        ui->StatusBar1->showMessage(text);
}

void TForm1::Label1MouseMove() {
    setStatusText(QStringLiteral("Кварсель (г.Тарвинск)"));
}

void TForm1::Label7MouseMove() {
    setStatusText(QStringLiteral("Ввод номера телефона"));
}

void TForm1::Label8MouseMove() {
    setStatusText(QStringLiteral("Ввод фамилии"));
}

void TForm1::Label3MouseMove() {
    setStatusText(QStringLiteral("Номер Корпуса"));
}

void TForm1::Label2MouseMove() {
    setStatusText(QStringLiteral("Номер Дома"));
}

void TForm1::Label4MouseMove() {
    setStatusText(QStringLiteral("Номер Квартиры"));
}

void TForm1::Label9MouseMove() {
    setStatusText(QStringLiteral("Ввод улицы"));
}

void TForm1::Button1MouseMove() {
    setStatusText(QStringLiteral("Начать поиск (Клавиша Enter)"));
}

void TForm1::Button2MouseMove() {
    setStatusText(QStringLiteral("Сброс данных"));
}

void TForm1::DBGrid1MouseMove() {
    setStatusText(QStringLiteral("Полная информация по поиску"));
}

void TForm1::FormMouseMove() {
    setStatusText(QString());
}

// --- The window and its clock ------------------------------------------------------------------

void TForm1::FormCreate() {
    setWindowTitle(QStringLiteral("Ведара"));
    // The date is set here once, at the start; the timer refreshes only the time.
    ui->Label15->setText(shortDateText(forms::Services::clock().now().date()));
}

void TForm1::Timer1Timer() {
    ui->Label16->setText(longTimeText(forms::Services::clock().now().time()));
}

// A window of the desktop the program was written for presses its default button on Enter and its
// cancel button on Escape, whichever control has the focus, unless that control uses the key
// itself (an open drop-down list does, and takes it before it gets here). A focused push button is
// the default one while it has the focus.
void TForm1::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressDefaultButton();
        return;
    case Qt::Key_Escape:
        // Escape resets the current view and does not close the window.
        ui->Button2->click();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void TForm1::pressDefaultButton() {
    // A button that has the focus is pressed instead of the search: with the focus on Button2,
    // Enter resets.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->window() == this)
        focused->click();
    else
        ui->Button1->click();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

void TForm1::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Sent after the base class has handled the event. The exit menu item comes this way too, as
    // N21Click only calls close().
    emit closed();
}

// --- Report, codes, help, exit and tray commands -----------------------------------------------

void TForm1::N12Click() {
    reportCommands_->save();
}

void TForm1::N11Click() {
    reportCommands_->print();
}

void TForm1::N23Click() {
    reportCommands_->preview();
}

void TForm1::N9Click() {
    // Runs modally: this window takes no input until the dialog closes. The dialogs are reached
    // through the global pointers, which main() must have set by then.
    Form2->exec();
}

void TForm1::N17Click() {
    Form3->exec();
}

void TForm1::F11Click() {
    Help1->exec();
}

void TForm1::N13Click() {
    AboutBox->exec();
}

void TForm1::N18Click() {
    // Hiding and showing go in pairs: N19Click hides the window and then minimizes it, and this
    // shows it and then restores it. A second start of the program comes here as well, so it must
    // work when the window is already visible.
    TrayIcon1->setWindowVisible(true);
    TrayIcon1->Restore();
}

void TForm1::N19Click() {
    TrayIcon1->setWindowVisible(false);
    TrayIcon1->Minimize();
}

void TForm1::N21Click() {
    close();
}
