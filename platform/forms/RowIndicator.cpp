#include "RowIndicator.h"

#include <QPainter>
#include <QPolygon>

namespace forms {
namespace {
constexpr int indicatorWidth = 12;
}

RowIndicator::RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true); // a press on the indicator makes that row current
    setHighlightSections(false);
    setFixedWidth(indicatorWidth);
}

void RowIndicator::setCurrentRow(int row) {
    if (row == currentRow_)
        return;
    // Both sections need a repaint, the old one to lose the triangle and the new one to gain it; a
    // negative row has no section.
    const int previous = currentRow_;
    currentRow_ = row;
    if (previous >= 0)
        updateSection(previous);
    if (row >= 0)
        updateSection(row);
}

void RowIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The style draws a section with a clip of its own, and puts back the clip region it found:
    // with none set, that is an empty region, which would clip the mark away.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != currentRow_)
        return;
    const QPoint centre = rect.center();
    const QPolygon triangle({QPoint(centre.x() - 2, centre.y() - 4), QPoint(centre.x() - 2, centre.y() + 4),
                             QPoint(centre.x() + 2, centre.y())});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace forms
