/*
 * Shows laid-out pages in a scrollable grid and keeps track of the current page. Zoom determines
 * the page size in pixels, that size determines the extent of the content, and the extent
 * determines the scroll ranges, so changes are applied in that order before scrolling. Scrolling
 * by the operator changes the current page, and choosing a page scrolls the view; a flag keeps the
 * second from setting off the first. The pages are held by plain pointer and must stay alive while
 * they are shown.
 */
#include "PreviewPageView.h"

#include "PagePainter.h"
#include "PreparedPages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace report {

namespace {
constexpr int kGap = 10; // pixels around and between pages
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 10.0;
} // namespace

PreviewPageView::PreviewPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void PreviewPageView::setPages(const PreparedPages* pages) {
    pages_ = pages;
    highlight_ = QRectF();
    // Reset first, so that page 1 of the new report is announced even if page 1 was current
    // before.
    currentPage_ = 0;
    fitZoom();
    updateScrollBars();
    changeCurrentPage(pageCount() > 0 ? 1 : 0);
    scrollToCurrentPage();
    viewport()->update();
}

// For a report still being laid out: the zoom and the scroll position stay as they are while the
// range grows. The first finished page becomes the current one.
void PreviewPageView::pagesAdded() {
    updateScrollBars();
    if (currentPage_ == 0 && pageCount() > 0) {
        changeCurrentPage(1);
    }
    viewport()->update();
}

int PreviewPageView::pageCount() const {
    return pages_ != nullptr ? pages_->count() : 0;
}

void PreviewPageView::setCurrentPage(int page) {
    if (pageCount() == 0) {
        return;
    }
    changeCurrentPage(std::clamp(page, 1, pageCount()));
    scrollToCurrentPage();
}

void PreviewPageView::setZoomFactor(double zoom) {
    mode_ = ZoomMode::Factor;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateScrollBars();
    scrollToCurrentPage();
    viewport()->update();
    emit zoomChanged(zoom_);
}

void PreviewPageView::setZoomMode(ZoomMode mode) {
    mode_ = mode;
    // Leaves the zoom as it is when the mode is Factor.
    fitZoom();
    updateScrollBars();
    scrollToCurrentPage();
    viewport()->update();
    emit zoomChanged(zoom_);
}

// `page` counts from 1 and `rect` is in report units, as it is painted under the page's own
// scaling.
void PreviewPageView::setHighlight(int page, const QRectF& rect) {
    highlightPage_ = page;
    highlight_ = rect;
    viewport()->update();
}

// Rounded to whole pixels once, so all pages are equally large and the row positions add up
// exactly: a width of 794 at zoom 0.5 gives 397.
QSize PreviewPageView::pageSize() const {
    if (pages_ == nullptr) {
        return {};
    }
    const QSizeF paper = pages_->paperSize() * zoom_;
    return {static_cast<int>(std::lround(paper.width())), static_cast<int>(std::lround(paper.height()))};
}

QSize PreviewPageView::contentSize() const {
    const QSize page = pageSize();
    // Rounds up, so a partly filled row counts. Five pages in two columns make (5 + 2 - 1) / 2 = 3
    // rows; with pages of 100 x 140 the content measures 230 x 460.
    const int rows = (pageCount() + columns() - 1) / columns();
    return {columns() * page.width() + (columns() + 1) * kGap, rows * (page.height() + kGap) + kGap};
}

int PreviewPageView::rowTop(int row) const {
    return kGap + row * (pageSize().height() + kGap);
}

// Gives the rectangle in viewport coordinates, with the scroll position already subtracted. In two
// columns, page 4 has index 3 and lands in row 1, column 1, both counted from 0.
QRect PreviewPageView::pageRect(int page) const {
    const QSize size = pageSize();
    const int index = page - 1;
    const int row = index / columns();
    const int column = index % columns();
    const int contentWidth = contentSize().width();
    // Content narrower than the view is centred; wider content starts at 0 and is scrolled
    // instead.
    const int centring = std::max(0, (viewport()->width() - contentWidth) / 2);
    const int x = centring + kGap + column * (size.width() + kGap) - horizontalScrollBar()->value();
    const int y = rowTop(row) - verticalScrollBar()->value();
    return {QPoint(x, y), size};
}

void PreviewPageView::fitZoom() {
    if (pages_ == nullptr || mode_ == ZoomMode::Factor) {
        return;
    }
    const QSizeF paper = pages_->paperSize();
    const QSize area = viewport()->size();
    // The gaps keep their pixel size at any zoom, so they come off before dividing: one column in
    // a view 620 wide with paper 800 wide gives (620 - 20) / 800 = 0.75. A view smaller than its
    // gaps gives a negative value, which the clamp raises to the minimum.
    const double widthFit = (area.width() - (columns() + 1) * kGap) / (columns() * paper.width());
    const double heightFit = (area.height() - 2 * kGap) / paper.height();
    const double fit = mode_ == ZoomMode::PageWidth ? widthFit : std::min(widthFit, heightFit);
    zoom_ = std::clamp(fit, kMinZoom, kMaxZoom);
}

void PreviewPageView::updateScrollBars() {
    const QSize content = contentSize();
    const QSize area = viewport()->size();
    // The range is what does not fit in the view, and 0 when everything does.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void PreviewPageView::scrollToCurrentPage() {
    if (currentPage_ == 0) {
        return;
    }
    // Setting the value calls scrollContentsBy at once, and from there followScrolling. Without
    // the flag, choosing page 2 in two columns would fall back to page 1, the first of its row.
    scrollingToPage_ = true;
    verticalScrollBar()->setValue(rowTop((currentPage_ - 1) / columns()) - kGap);
    scrollingToPage_ = false;
    viewport()->update();
}

// After the operator scrolls, the current page is the first one that fills the upper half of
// the view, or whose bottom lies below that line.
void PreviewPageView::followScrolling() {
    if (scrollingToPage_ || pageCount() == 0) {
        return;
    }
    const int pageHeight = pageSize().height();
    // With one column, pages 200 high and a view of 600, a scroll of 0 puts the line at 100, in
    // row 0. At 120 the line is at 220, and (220 - 5) / 210 = 1 makes page 2 current.
    const int line = verticalScrollBar()->value() + std::min(viewport()->height(), pageHeight) / 2;
    const int row = std::max(0, (line - kGap / 2) / (pageHeight + kGap));
    // The first page of the row stands for the whole row.
    changeCurrentPage(std::min(pageCount(), row * columns() + 1));
}

void PreviewPageView::changeCurrentPage(int page) {
    // Stops a listener that sets the same page again from causing an endless exchange of signals.
    if (page == currentPage_) {
        return;
    }
    currentPage_ = page;
    emit currentPageChanged(page);
}

void PreviewPageView::paintEvent(QPaintEvent* event) {
    if (pageCount() == 0) {
        return;
    }
    QPainter painter(viewport());
    const QRect visible = event->rect();
    const int rowHeight = pageSize().height() + kGap;
    const int scroll = verticalScrollBar()->value();
    // Only rows touching the exposed area are visited, which keeps painting quick in long reports.
    // The row numbers are estimates that may include one too many; the checks inside the loop drop
    // the excess.
    const int firstRow = std::max(0, (scroll + visible.top() - kGap) / rowHeight);
    const int lastRow = (scroll + visible.bottom()) / rowHeight;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < columns(); ++column) {
            const int page = row * columns() + column + 1;
            // Pages are visited in ascending order, so nothing can follow the first one that does
            // not exist.
            if (page > pageCount()) {
                return;
            }
            const QRect rect = pageRect(page);
            if (!rect.intersects(visible)) {
                continue;
            }
            // The shadow is painted before the clip is set, as it extends 3 pixels beyond the
            // page.
            painter.fillRect(rect.translated(3, 3), palette().shadow());
            painter.fillRect(rect, Qt::white);
            painter.save();
            painter.setClipRect(rect);
            painter.translate(rect.topLeft());
            painter.scale(zoom_, zoom_);
            PagePainter::paint(painter, *pages_, page - 1);
            // Painted after the page with a translucent colour, so the text underneath stays
            // readable.
            if (page == highlightPage_ && !highlight_.isEmpty()) {
                painter.fillRect(highlight_, QColor(255, 200, 0, 110));
            }
            painter.restore();
        }
    }
}

void PreviewPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const double before = zoom_;
    // Changes the zoom only in the fitting modes, so a fixed factor survives resizing and no
    // signal is sent for it.
    fitZoom();
    updateScrollBars();
    scrollToCurrentPage();
    if (zoom_ != before) {
        emit zoomChanged(zoom_);
    }
}

// The distances are not needed: pageRect reads the scroll bars afresh, so a full repaint puts
// every page in its new place.
void PreviewPageView::scrollContentsBy(int, int) {
    followScrolling();
    viewport()->update();
}

} // namespace report
