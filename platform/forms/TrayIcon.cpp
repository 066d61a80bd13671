#include "TrayIcon.h"

#include "core/Exception.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace forms {

namespace {

// How often the program looks for a notification area that came or went: no desktop announces
// one to a program that did not place an icon in it yet.
constexpr int trayWatchMs = 1000;

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TTrayIcon::TTrayIcon(QWidget* mainWindow, QMenu* popupMenu, const QIcon& icon)
    : QObject(mainWindow), window_(mainWindow), trayWatch_(new QTimer(this)) {
    window_->installEventFilter(this);
    trayPresent_ = QSystemTrayIcon::isSystemTrayAvailable();
    if (trayPresent_ && icon.isNull())
        throw platform::Exception(QStringLiteral("Cannot Create System Shell Notification Icon"));
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setContextMenu(popupMenu);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &TTrayIcon::iconActivated);
    if (trayPresent_)
        icon_->show();
    connect(trayWatch_, &QTimer::timeout, this, &TTrayIcon::followNotificationArea);
    trayWatch_->start(trayWatchMs);
}

TTrayIcon::~TTrayIcon() {
    icon_->hide();
}

void TTrayIcon::followNotificationArea() {
    const bool present = QSystemTrayIcon::isSystemTrayAvailable();
    if (present == trayPresent_)
        return;
    trayPresent_ = present;
    if (present) {
        icon_->show();
        return;
    }
    icon_->hide();
    // Only the icon could bring the window back from the tray: it comes back on screen instead.
    if (minimized_ || !windowVisible_) {
        windowVisible_ = true;
        Restore();
    }
}

void TTrayIcon::Minimize() {
    minimized_ = true;
    if (trayPresent_)
        hideWindow();
    else
        window_->showMinimized();
}

void TTrayIcon::Restore() {
    minimized_ = false;
    showWindowIfDue();
}

void TTrayIcon::setWindowVisible(bool visible) {
    // Without an icon a hidden window could never be reached again, so it is only minimised.
    if (!trayPresent_)
        return;
    windowVisible_ = visible;
    if (visible)
        showWindowIfDue();
    else
        hideWindow();
}

// Hiding a window takes the focus from the control that had it, and showing it again would give
// it to the first control in the tab order: it goes back where it was instead.
void TTrayIcon::hideWindow() {
    if (QWidget* focused = window_->focusWidget())
        focusBeforeHiding_ = focused;
    window_->hide();
}

void TTrayIcon::showWindowIfDue() {
    if (!windowVisible_ || minimized_)
        return;
    // A Wayland client cannot take its window out of the compositor's minimised state; shown
    // anew, the window is mapped again, in front.
    if (onWayland() && window_->isMinimized())
        window_->hide();
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (focusBeforeHiding_ && focusBeforeHiding_->isVisibleTo(window_) && focusBeforeHiding_->isEnabled())
        focusBeforeHiding_->setFocus(Qt::ActiveWindowFocusReason);
    focusBeforeHiding_.clear();
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange) {
        const bool windowMinimized = window_->windowState().testFlag(Qt::WindowMinimized);
        if (windowMinimized && !minimized_ && trayPresent_) {
            // The window manager is still inside its own minimise; hide the window after it.
            QMetaObject::invokeMethod(this, &TTrayIcon::Minimize, Qt::QueuedConnection);
        } else if (!trayPresent_) {
            minimized_ = windowMinimized;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TTrayIcon::iconActivated(QSystemTrayIcon::ActivationReason reason) {
    // A double-click arrives as a Trigger first; only the double-click restores.
    if (reason == QSystemTrayIcon::DoubleClick)
        Restore();
}

} // namespace forms
