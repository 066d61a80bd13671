/*
 * Paints a cell in the standard way but without its focus frame, then rules a line along its
 * bottom edge.
 */
#include "RowLinesDelegate.h"

#include <QPainter>

namespace forms {

RowLinesDelegate::RowLinesDelegate(QColor lineColor, QObject* parent)
    : QStyledItemDelegate(parent), lineColor_(lineColor) {}

void RowLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    painter->save();
    painter->setPen(lineColor_);
    // Drawn after the cell, whose background would cover it; edge to edge, so neighbouring cells'
    // lines join.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

} // namespace forms
