#include "DesktopSession.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <X11/Xlib.h>

namespace forms {

QString normalizedXDisplay(const QByteArray& name) {
    const qsizetype colon = name.lastIndexOf(':');
    if (colon < 0)
        return QString::fromLocal8Bit(name);
    QByteArray host = name.left(colon);
    QByteArray number = name.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    if (host == "unix")
        host.clear();
    return QString::fromLocal8Bit(host + ':' + number);
}

namespace {

// libwayland's own rule: $WAYLAND_DISPLAY or "wayland-0", relative to $XDG_RUNTIME_DIR.
QString waylandSocket() {
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!QDir::isAbsolutePath(name))
        name = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(name);
    return QDir::cleanPath(name);
}

} // namespace

DesktopSession DesktopSession::current() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return {};
        const QByteArray name = DisplayString(display);
        // On a Wayland desktop an X11 client opens the session's Xwayland, $DISPLAY: the desktop is
        // the compositor's, whose native clients hold the claim under its name. (An X server does
        // not say it is an Xwayland before Xwayland 23; the session's environment does.)
        const QString xDisplay = normalizedXDisplay(name);
        const QString wayland = waylandSocket();
        const bool sessionXwayland = xDisplay == normalizedXDisplay(qgetenv("DISPLAY")) &&
                                     !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                                     QFileInfo(wayland).exists();
        return {sessionXwayland ? QStringLiteral("wayland ") + wayland : QStringLiteral("x11 ") + xDisplay,
                name};
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return {QStringLiteral("wayland ") + waylandSocket(), qgetenv("DISPLAY")};
    return {};
}

} // namespace forms
