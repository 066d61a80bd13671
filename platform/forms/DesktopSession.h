#pragma once

#include <QByteArray>
#include <QString>

namespace forms {

// Which desktop the running application object has opened, in the two forms start-up needs. Call
// only once the application object exists: the display is the one Qt connected to (its -display
// argument wins over $DISPLAY), not a guess from the environment.
struct DesktopSession {
    // Names the desktop among those of this user: "x11 :0" for an X display, "wayland " and the
    // compositor's socket path for a Wayland one, also for an X11 client on that compositor's
    // Xwayland. Empty on a platform without a desktop of its own (offscreen, minimal): there is no
    // second copy to keep away there.
    QString key;
    // The X display whose windows the legacy window search looks at: Qt's own on X11, the
    // session's Xwayland ($DISPLAY) on Wayland, empty when there is none.
    QByteArray xDisplay;

    static DesktopSession current();
};

// ":0", "unix:0.0" and ":0.1" name one X server; "host:0" another one.
QString normalizedXDisplay(const QByteArray& name);

} // namespace forms
