/*
 * Paints the preview's toolbar icons in code, so they need no image files. Each function passes
 * its strokes to drawn, which supplies a transparent pixmap and a painter with a common pen and
 * brush; sheet adds the lined page that several icons share.
 */
#include "PreviewIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace report::PreviewIcons {

namespace {

// The coordinates in the drawing functions are written for this size and do not scale with it.
constexpr int kSize = 24;

QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap starts with undefined contents, so it has to be filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1.5));
    painter.setBrush(Qt::white);
    draw(painter);
    return QIcon(pixmap);
}

// The outline uses the caller's pen and brush, and restoring them afterwards lets a second sheet
// get the same outline. A sheet from 2.5 to 21.5 gets five text lines, at 5.5, 8.5, 11.5, 14.5 and
// 17.5.
void sheet(QPainter& painter, const QRectF& rect) {
    painter.drawRect(rect);
    painter.save();
    painter.setPen(QPen(QColor(120, 120, 120), 1.0));
    for (double y = rect.top() + 3; y < rect.bottom() - 2; y += 3) {
        painter.drawLine(QPointF(rect.left() + 2, y), QPointF(rect.right() - 2, y));
    }
    painter.restore();
}

} // namespace

QIcon print() {
    return drawn([](QPainter& painter) {
        painter.drawRect(QRectF(6.5, 2.5, 11, 7));
        painter.setBrush(QColor(190, 190, 190));
        // Later shapes cover earlier ones: the body goes on after the upper sheet, and the lower
        // sheet then overlaps the body.
        painter.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(6.5, 14.5, 11, 7));
    });
}

QIcon find() {
    return drawn([](QPainter& painter) {
        painter.setPen(QPen(QColor(40, 40, 40), 2.0));
        painter.drawEllipse(QRectF(3, 3, 12, 12));
        painter.setPen(QPen(QColor(40, 40, 40), 3.0, Qt::SolidLine, Qt::RoundCap));
        // Starts just outside the circle, whose edge on this diagonal lies near 13.2.
        painter.drawLine(QPointF(14, 14), QPointF(20.5, 20.5));
    });
}

QIcon wholePage() {
    return drawn([](QPainter& painter) { sheet(painter, QRectF(6.5, 2.5, 11, 19)); });
}

QIcon pageWidth() {
    return drawn([](QPainter& painter) {
        sheet(painter, QRectF(2.5, 5.5, 19, 16));
        painter.setPen(QPen(QColor(30, 90, 200), 1.5));
        painter.drawLine(QPointF(3, 2.5), QPointF(21, 2.5));
    });
}

QIcon actualSize() {
    return drawn([](QPainter& painter) {
        painter.drawRect(QRectF(2.5, 2.5, 19, 19));
        QFont font = painter.font();
        // Sized in pixels, so the label keeps its proportion to the 24 pixel drawing at any screen
        // resolution.
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("1:1"));
    });
}

QIcon twoPages() {
    return drawn([](QPainter& painter) {
        sheet(painter, QRectF(1.5, 4.5, 9, 15));
        sheet(painter, QRectF(13.5, 4.5, 9, 15));
    });
}

} // namespace report::PreviewIcons
