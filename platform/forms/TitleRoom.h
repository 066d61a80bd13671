#pragma once

#include <QString>

class QWidget;

namespace forms {

// The width a window needs for the window manager to show `title` in full in its title bar,
// beside the window's icon and its buttons. The window manager draws the title in a font of its
// own, often larger and bold; the room allowed is that of the application's font made bold and a
// quarter larger, and of four buttons.
int titleRoomWidth(const QString& title);

// Widens a window that is laid out to its contents, such as a message box, to at least that width
// for its current title. The window must have a grid layout.
void makeRoomForTitle(QWidget& window);

} // namespace forms
