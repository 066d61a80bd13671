#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace forms {

// Whether the X display in $DISPLAY has a window of the WM_CLASS class `wmClass` titled `title`
// (its _NET_WM_NAME or its WM_NAME). Every window of the tree counts, mapped or not, so a window
// hidden in the tray or withdrawn is found too. Opens a connection of its own, so it works
// before the application object exists; without a display it finds nothing.
bool topLevelWindowExists(const QByteArray& wmClass, const QString& title);

// The same search, giving the X window found (the first, when there are several).
std::optional<quint32> findTopLevelWindow(const QByteArray& wmClass, const QString& title);

} // namespace forms
