#include "ProgramIcon.h"

QIcon programIcon() {
    // The resource lives in a static library, whose initialiser the linker would otherwise drop.
    Q_INIT_RESOURCE(kvarsel);
    return QIcon(QStringLiteral(":/kvarsel.xpm"));
}
