/*
 * Paints grid cells with a line along their bottom edge and offers the full text as a tooltip
 * where a cell cuts it. Painting and measuring work on copies of the view's option; helpEvent()
 * lets cutsText() decide and leaves other help events to the base class.
 */
#include "RowLinesDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace forms {

RowLinesDelegate::RowLinesDelegate(QColor lineColor, QObject* parent)
    : QStyledItemDelegate(parent), lineColor_(lineColor) {}

void RowLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    cell.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, cell, index);
    // Drawn after the cell, so the cell's background cannot cover the line; the restore keeps the
    // pen from carrying over into later painting.
    painter->save();
    painter->setPen(lineColor_);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

bool RowLinesDelegate::cutsText(const QStyleOptionViewItem& option, const QModelIndex& index,
                                const QWidget* view) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return false;
    const QStyle* style = view ? view->style() : QApplication::style();
    // The gap QStyledItemDelegate leaves on each side of a cell's text.
    const int gap = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &cell, view) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    // With a text rectangle 100 pixels wide and a gap of 3, 94 remain: text 94 wide fits, 95 is
    // cut.
    return cell.fontMetrics.horizontalAdvance(cell.text) > text.width() - 2 * gap;
}

bool RowLinesDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && cutsText(option, index, view)) {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        QToolTip::showText(event->globalPos(), cell.text, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace forms
