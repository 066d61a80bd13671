#pragma once

#include <QAbstractScrollArea>
#include <QRectF>

namespace report {

class PreparedPages;

// The pages of a report one under the other (or two side by side), drawn at a zoom where 100 %
// is the paper's real size on a 96 dpi screen. Only the pages in sight are drawn, so jumping to
// the last of thousands of pages costs no more than showing the first.
class PreviewPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Factor, WholePage, PageWidth, TwoPages };

    explicit PreviewPageView(QWidget* parent = nullptr);

    void setPages(const PreparedPages* pages);
    // More pages were laid out since setPages.
    void pagesAdded();
    int pageCount() const;

    int currentPage() const { return currentPage_; } // from 1; 0 when there are no pages
    void setCurrentPage(int page);                   // clamped; scrolls the page to the top

    ZoomMode zoomMode() const { return mode_; }
    double zoom() const { return zoom_; }
    void setZoomFactor(double zoom); // also leaves the fitting modes
    void setZoomMode(ZoomMode mode); // the fitting modes follow the window's size

    // Marks a text rectangle (report units on the page) until the next call; an empty rect clears.
    void setHighlight(int page, const QRectF& rect);

    // Where a page stands in the viewport, for tests and for the highlight.
    QRect pageRect(int page) const;

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columns() const { return mode_ == ZoomMode::TwoPages ? 2 : 1; }
    QSize pageSize() const; // in pixels at the current zoom
    QSize contentSize() const;
    int rowTop(int row) const;
    void fitZoom();
    void updateScrollBars();
    void scrollToCurrentPage();
    void followScrolling();
    void changeCurrentPage(int page);

    const PreparedPages* pages_ = nullptr;
    ZoomMode mode_ = ZoomMode::Factor;
    double zoom_ = 1.0;
    int currentPage_ = 0;
    bool scrollingToPage_ = false;
    int highlightPage_ = 0;
    QRectF highlight_;
};

} // namespace report
