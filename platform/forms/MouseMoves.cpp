#include "MouseMoves.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

namespace forms {

MouseMoveNotifier::MouseMoveNotifier(QWidget* control) : QObject(control) {
    watch(control);
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(control))
        watch(scrollArea->viewport());
    if (auto* table = qobject_cast<QTableView*>(control)) {
        for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
            watch(header);
            watch(header->viewport());
        }
    }
}

void MouseMoveNotifier::watch(QWidget* part) {
    part->setMouseTracking(true);
    part->installEventFilter(this);
}

// A move over a child reaches the parents as well when the child does not take it; it counts
// only where it happened, so a part or a container never reports a move over a child.
bool MouseMoveNotifier::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!widget->childAt(pos))
            emit mouseMoved();
    }
    return QObject::eventFilter(watched, event);
}

MouseMoveNotifier* mouseMoves(QWidget* control) {
    if (auto* existing = control->findChild<MouseMoveNotifier*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new MouseMoveNotifier(control);
}

} // namespace forms
