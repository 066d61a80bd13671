#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace forms {

// Whether the X display `display` has a window of the WM_CLASS class `wmClass` titled `title`
// (its _NET_WM_NAME or its WM_NAME). Every window of the tree counts, mapped or not, so a window
// hidden in the tray or withdrawn is found too. Opens a connection of its own, so it works
// before the application object exists; an empty name or a display it cannot open finds nothing.
std::optional<quint32> findTopLevelWindow(const QByteArray& display, const QByteArray& wmClass,
                                          const QString& title);

// The same search on the display in $DISPLAY, whether it finds a window.
bool topLevelWindowExists(const QByteArray& wmClass, const QString& title);

} // namespace forms
