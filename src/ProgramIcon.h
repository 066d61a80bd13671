#pragma once

#include <QIcon>

// The program's one icon (32 x 32, 16 colours): the window icon, the application icon, the tray
// icon and the picture in the About window.
QIcon programIcon();
