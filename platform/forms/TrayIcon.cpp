#include "TrayIcon.h"

#include "core/Exception.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace forms {

TTrayIcon::TTrayIcon(QWidget* mainWindow, QMenu* popupMenu, const QIcon& icon)
    : QObject(mainWindow), window_(mainWindow) {
    window_->installEventFilter(this);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (icon.isNull())
        throw platform::Exception(QStringLiteral("Cannot Create System Shell Notification Icon"));
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setContextMenu(popupMenu);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &TTrayIcon::iconActivated);
    icon_->show();
}

TTrayIcon::~TTrayIcon() {
    if (icon_)
        icon_->hide();
}

void TTrayIcon::Minimize() {
    minimized_ = true;
    if (icon_)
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
    if (!icon_)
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
        if (windowMinimized && !minimized_ && icon_) {
            // The window manager is still inside its own minimise; hide the window after it.
            QMetaObject::invokeMethod(this, &TTrayIcon::Minimize, Qt::QueuedConnection);
        } else if (!icon_) {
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
