#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;
class QTimer;
class QWidget;

namespace forms {

// The main window's icon in the notification area, and the two states the window can leave the
// screen in: minimised with the application (only the icon is left) and hidden explicitly.
//
// The window is on screen when the application is not minimised and the window is not hidden
// explicitly. Minimising the window with its title bar or the window manager minimises the
// application. A double-click on the icon restores the application; the right button opens the
// popup menu. A window that comes back has the focus where it was when it left.
//
// The icon follows the notification area: one that appears after the program (a panel started
// later, or restarted) gets the icon. While the desktop has none the program still runs: a
// minimised window keeps its task-bar button, and the window is never hidden explicitly, since
// nothing could bring it back; a window in the tray when the notification area goes away comes
// back on screen.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // Places the icon; throws platform::Exception when a notification area exists but refuses it.
    TTrayIcon(QWidget* mainWindow, QMenu* popupMenu, const QIcon& icon);
    ~TTrayIcon() override;

    // Minimises the application: the window leaves the screen and the task bar.
    void Minimize();
    // Restores the application and brings it to the front; the window reappears unless it is
    // hidden explicitly.
    void Restore();
    // The window's own visibility, independent of the application's minimised state.
    void setWindowVisible(bool visible);

    // Whether the icon is in a notification area now.
    bool hasIcon() const { return trayPresent_; }
    bool isMinimized() const { return minimized_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void showWindowIfDue();
    void hideWindow();
    void followNotificationArea();

    QWidget* window_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QTimer* trayWatch_;
    bool trayPresent_ = false;
    bool minimized_ = false;
    bool windowVisible_ = true;
    QPointer<QWidget> focusBeforeHiding_; // the control that had the focus when the window was hidden
};

} // namespace forms
