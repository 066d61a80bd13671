#pragma once

#include "SearchModes.h"

#include <QMainWindow>
#include <memory>

namespace Ui {
class TForm1;
}
namespace forms {
class TTrayIcon;
}
class QMenu;
class QTimer;
class RadioMenuItems;
class ReportCommands;
class TDM1;
struct EnterpriseCriteria;
struct SearchStatement;
struct SubscriberCriteria;

// The main window: the criteria rows, the street list and the two command buttons, the result
// grid with the subscriber's details beside it, the clock, the status-bar hints, the menus and
// the tray icon. The handlers carry the names of the controls and events they serve.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The data module is created after this window; its data sources are bound here.
    void bindDataModule(TDM1& dataModule);

    // The state held in the check marks of the "Вид" and "Сортировка" items.
    ViewMode viewMode() const;
    SortOrder sortOrder() const;

    // Search, reset and key rules.
    void Button1Click();
    void Button2Click();
    void Edit1KeyPress(QChar& key);
    void Edit2KeyPress(QChar& key);
    void Edit1Enter();

    // The details panel of the view shown: ShowDetails fills it from the result's current row.
    void ShowDetails(bool afterSearch);
    void ClearDetails();
    void DBGrid1CellClick();
    void DBGrid1KeyDown();
    void DBGrid1KeyUp();

    // Views and sort orders.
    void N4Click();
    void N5Click();
    void N14Click();
    void N15Click();
    void N16Click();

    // Status-bar hints.
    void Label1MouseMove();
    void Label7MouseMove();
    void Label8MouseMove();
    void Label3MouseMove();
    void Label2MouseMove();
    void Label4MouseMove();
    void Label9MouseMove();
    void Button1MouseMove();
    void Button2MouseMove();
    void DBGrid1MouseMove();
    void FormMouseMove();

    // The window itself and its clock.
    void FormCreate();
    void Timer1Timer();

    // Report, codes, help, exit and tray commands.
    void N12Click();
    void N11Click();
    void N23Click();
    void N9Click();
    void N17Click();
    void F11Click();
    void N13Click();
    void N18Click();
    void N19Click();
    void N21Click();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpWindow();
    void showGridColumns(ViewMode view);
    void setUpMenus();
    void wireControls();
    void wireStatusHints();
    void setStatusText(const QString& text);
    SubscriberCriteria apartmentCriteria() const;
    EnterpriseCriteria enterpriseCriteria() const;
    void runSearch(const SearchStatement& statement);
    void clearEnterpriseDetails();
    void pressDefaultButton();

    std::unique_ptr<Ui::TForm1> ui;
    QMenu* PopupMenu1;
    QTimer* Timer1;
    RadioMenuItems* viewItems_;
    RadioMenuItems* sortItems_;
    std::unique_ptr<forms::TTrayIcon> TrayIcon1;
    std::unique_ptr<ReportCommands> reportCommands_;
    TDM1* dataModule_ = nullptr;
};
