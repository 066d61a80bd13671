/*
 * Breaks a memo's text into lines at its inner width and drops the lines that do not fit its
 * height. layoutMemoLines does this both for the page painter and for ShownText, so the two follow
 * the same rules. ShownText tries two shortcuts first and hands back the caller's text when either
 * applies; otherwise it builds a string from the kept lines. Its const calls fill a table of
 * advances and a result buffer, so one object must not be used by two threads at once.
 */
#include "MemoLines.h"

#include "Fonts.h"

#include <QImage>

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

// Report units are pixels at 96 dpi: text is measured on an image of that resolution.
const QImage& unitDevice() {
    static const QImage device(1, 1, QImage::Format_RGB32);
    return device;
}

QRectF innerRect(const TfrxMemoView& memo, QSizeF size) {
    return QRectF(QPointF(0.0, 0.0), size)
        .adjusted(memo.gaps.left, memo.gaps.top, -memo.gaps.right, -memo.gaps.bottom);
}

} // namespace

std::vector<QTextLine> layoutMemoLines(QTextLayout& layout, const TfrxMemoView& memo, const QRectF& inner,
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
        // Tested before the line is added, so the height covers kept lines only and the caller can
        // align by it.
        if (!kept.empty() && *height + line.ascent() > limit) {
            break;
        }
        kept.push_back(line);
        *height += line.height();
    }
    // Needed after an early break as well. The returned lines refer to `layout`, which has to
    // outlive them.
    layout.endLayout();
    return kept;
}

// The table has one slot for each UTF-16 code unit, and -1 marks one not yet measured. Only the
// address of the memo is kept, so the memo must outlive this object.
ShownText::ShownText(const TfrxMemoView& memo, QSizeF size)
    : memo_(&memo), inner_(innerRect(memo, size)),
      metrics_(deviceFont(memo.font, &unitDevice()), &unitDevice()), advances_(0x10000, -1.0f) {}

// Most texts are one line well within the width, which the advances of their characters tell
// without measuring the text: kerning only ever takes a little off or adds a little.
bool ShownText::fitsOneLine(QStringView text) const {
    // For an inner width of 100, a sum up to 90 is accepted at once; a sum of 95 is left to the
    // exact measurement of the whole text.
    constexpr double kKerningAllowance = 0.9;
    double width = 0.0;
    for (const QChar character : text) {
        // Half of a surrogate pair has no width of its own, so such texts go through the full
        // layout.
        if (character.unicode() == u'\n' || character.isSurrogate()) {
            return false;
        }
        float& advance = advances_[character.unicode()];
        if (advance < 0.0f) {
            advance = static_cast<float>(metrics_.horizontalAdvance(character));
        }
        width += advance;
    }
    return width <= inner_.width() * kKerningAllowance ||
           (!text.contains(u'\n') && metrics_.horizontalAdvance(text.toString()) <= inner_.width());
}

QStringView ShownText::operator()(QStringView text) const {
    if (!memo_->wordWrap && !text.contains(u'\n')) {
        return text;
    }
    if (fitsOneLine(text)) {
        return text;
    }
    // QTextLayout starts a new line at a line separator, not at '\n'. The swap is one character
    // for one.
    QString lineBroken = text.toString();
    lineBroken.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lineBroken, deviceFont(memo_->font, &unitDevice()), &unitDevice());
    double height = 0.0;
    const std::vector<QTextLine> lines = layoutMemoLines(layout, *memo_, inner_, &height);
    shown_.clear();
    for (const QTextLine& line : lines) {
        if (!shown_.isEmpty()) {
            shown_ += u'\n';
        }
        QStringView part = QStringView(lineBroken).mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) {
            part.chop(1); // the blank the line broke at, or the line separator
        }
        shown_ += part;
    }
    return shown_;
}

} // namespace report
