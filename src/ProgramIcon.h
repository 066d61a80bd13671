#pragma once

#include <QIcon>

// The program's one icon: the window icon, the application icon, the tray icon and the picture in
// the About window. At 32 x 32 it is the 16-colour picture; every other size is drawn from the
// same design (the SVG the package installs in the icon theme).
QIcon programIcon();
