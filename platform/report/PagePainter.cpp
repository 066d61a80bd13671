#include "PagePainter.h"

#include "Fonts.h"

#include <QPainter>
#include <QTextLayout>
#include <vector>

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

// Breaks the text into lines that fit the inner width (when wrapping) and keeps those whose
// baseline falls within the memo; the first line is always kept. Rows never grow, so what does not
// fit is cut at a line rather than through one.
std::vector<QTextLine> layoutLines(QTextLayout& layout, const TfrxMemoView& memo, const QRectF& inner,
                                   double* height) {
    QTextOption option(horizontalAlignment(memo.hAlign));
    option.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const double limit = inner.height() + memo.gaps.bottom;
    std::vector<QTextLine> kept;
    *height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner.width());
        line.setPosition(QPointF(0.0, *height));
        if (!kept.empty() && *height + line.ascent() > limit) {
            break;
        }
        kept.push_back(line);
        *height += line.height();
    }
    layout.endLayout();
    return kept;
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
    double height = 0.0;
    const std::vector<QTextLine> lines = layoutLines(layout, memo, inner, &height);

    double top = inner.top();
    if (memo.vAlign == VAlign::Center) {
        top += (inner.height() - height) / 2.0;
    } else if (memo.vAlign == VAlign::Bottom) {
        top += inner.height() - height;
    }

    painter.save();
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
