/*
 * Draws the texts of a laid-out page, breaking each one again for the device being painted on. The
 * font and the line layout both take that device, so sizes follow its resolution, and
 * layoutMemoLines decides which lines show.
 */
#include "PagePainter.h"

#include "Fonts.h"
#include "MemoLines.h"

#include <QPainter>
#include <QTextLayout>
#include <vector>

namespace report {

void PagePainter::paintText(QPainter& painter, const PlacedText& placed) {
    if (placed.text.isEmpty()) {
        return;
    }
    const TfrxMemoView& memo = *placed.memo;
    const QRectF inner =
        placed.rect.adjusted(memo.gaps.left, memo.gaps.top, -memo.gaps.right, -memo.gaps.bottom);

    QString text = placed.text.toString();
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, deviceFont(memo.font, painter.device()), painter.device());
    double height = 0.0;
    const std::vector<QTextLine> lines = layoutMemoLines(layout, memo, inner, &height);

    // An inner height of 40 and lines totalling 30 move the top down by 5 when centred and by 10
    // at the bottom. Taller text gives a negative shift and starts above the inner rectangle.
    double top = inner.top();
    if (memo.vAlign == VAlign::Center) {
        top += (inner.height() - height) / 2.0;
    } else if (memo.vAlign == VAlign::Bottom) {
        top += inner.height() - height;
    }

    painter.save();
    // Clips to the whole memo rather than the inner rectangle, because a kept last line may reach
    // into the bottom gap. Intersecting respects a clip the caller has already set.
    painter.setClipRect(placed.rect, Qt::IntersectClip);
    painter.setPen(memo.font.color);
    for (const QTextLine& line : lines) {
        line.draw(&painter, QPointF(inner.left(), top));
    }
    painter.restore();
}

void PagePainter::paint(QPainter& painter, const PreparedPages& pages, int pageIndex) {
    pages.forEachText(pageIndex, [&painter](const PlacedText& text) { paintText(painter, text); });
}

} // namespace report
