#include "PagePainter.h"

#include "Fonts.h"

#include <QPainter>
#include <QTextLayout>

namespace report {

namespace {

Qt::Alignment horizontalAlignment(HAlign align) {
    switch (align) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Breaks the text into lines that fit the inner width (when wrapping) and keeps the lines that fit
// the inner height whole; the first line is always kept. Rows never grow, so what does not fit is
// cut at a line boundary rather than halfway through a line.
double layoutLines(QTextLayout& layout, const TfrxMemoView& memo, const QRectF& inner) {
    QTextOption option(horizontalAlignment(memo.hAlign));
    option.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner.width());
        if (height > 0.0 && height + line.height() > inner.height()) {
            line.setNumColumns(0);
            line.setPosition(QPointF(0.0, height));
            line.setLineWidth(0.0);
            break;
        }
        line.setPosition(QPointF(0.0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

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
    const double height = layoutLines(layout, memo, inner);

    double top = inner.top();
    if (memo.vAlign == VAlign::Center) {
        top += (inner.height() - height) / 2.0;
    } else if (memo.vAlign == VAlign::Bottom) {
        top += inner.height() - height;
    }

    painter.save();
    painter.setClipRect(placed.rect, Qt::IntersectClip);
    painter.setPen(memo.font.color);
    layout.draw(&painter, QPointF(inner.left(), top));
    painter.restore();
}

void PagePainter::paint(QPainter& painter, const PreparedPages& pages, int pageIndex) {
    pages.forEachText(pageIndex, [&painter](const PlacedText& text) { paintText(painter, text); });
}

} // namespace report
