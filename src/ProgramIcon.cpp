#include "ProgramIcon.h"

#include <QSize>

QIcon programIcon() {
    // The resource lives in a static library, whose initialiser the linker would otherwise drop.
    Q_INIT_RESOURCE(kvarsel);
    // The drawing for every size a desktop asks for (its task bar, its window switcher, a screen
    // at twice the density); at 32 pixels the program's own 16-colour picture.
    QIcon icon(QStringLiteral(":/kvarsel.svg"));
    icon.addFile(QStringLiteral(":/kvarsel.xpm"), QSize(32, 32));
    return icon;
}
