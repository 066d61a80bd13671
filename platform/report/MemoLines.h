#pragma once

#include "Template.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QTextLayout>
#include <vector>

namespace report {

// How a memo's text breaks into the lines the report shows: at the memo's inner width when it
// wraps (at a blank, else anywhere), and cut after the last line whose baseline falls within the
// memo; the first line always shows. Rows never grow, so what does not fit is cut at a line rather
// than through one.

// Lays out `layout`, whose text is the memo's with line breaks as QChar::LineSeparator, in the
// memo's inner rectangle and returns the lines that show; `height` gets their total height.
std::vector<QTextLine> layoutMemoLines(QTextLayout& layout, const TfrxMemoView& memo, const QRectF& inner,
                                       double* height);

// The part of a memo's texts that shows, for writers that hand the text to a reader of their own:
// a reader given only that breaks it as the report does, or not at all, and never shows a line the
// report cuts.
class ShownText {
public:
    // `size` is the memo's size in report units, its automatic width applied.
    ShownText(const TfrxMemoView& memo, QSizeF size);

    // `text` itself when all of it shows, else the lines that show, joined by '\n', in a buffer
    // that the next call reuses.
    QStringView operator()(QStringView text) const;

private:
    bool fitsOneLine(QStringView text) const;

    const TfrxMemoView* memo_;
    QRectF inner_;
    QFontMetricsF metrics_;
    mutable std::vector<float> advances_; // of each character, measured on first use
    mutable QString shown_;
};

} // namespace report
