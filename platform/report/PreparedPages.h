#pragma once

#include "BoundTemplate.h"

#include <QRectF>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace report {

// One placed text object of a laid-out page. `rect` is in report units from the top left corner
// of the paper.
struct PlacedText {
    const TfrxMemoView* memo;
    QRectF rect;
    QStringView text;
};

// The laid-out pages of a report, kept compact: a page is a run of placed bands, a placed band its
// band's index and vertical position, and the texts of all memos of all pages share one buffer.
// A hundred thousand rows take a few bytes each beyond their text.
class PreparedPages {
public:
    explicit PreparedPages(std::shared_ptr<const BoundTemplate> bound);

    const BoundTemplate& bound() const { return *bound_; }
    const TfrxReportPage& page() const { return bound_->page(); }
    QSizeF paperSize() const { return {page().paperWidth(), page().paperHeight()}; }
    // The finished pages; a page being laid out is not among them yet.
    int count() const { return finished_; }
    bool isEmpty() const { return finished_ == 0; }

    // Building, in order: a page, then its bands, each followed by its memos' texts, then the end
    // of the page. Page numbers count from 1.
    void beginPage();
    int pageBeingBuilt() const { return static_cast<int>(pages_.size()); }
    void endPage() { finished_ = pageBeingBuilt(); }
    void placeBand(int bandIndex, double top);
    QString& textBuffer() { return texts_; } // a memo's text is appended here, then endText()
    void endText();

    // Reading, in the order of placement. A band's `top` is measured from the top of the
    // printable area; `text(i)` is the text of its i-th memo.
    struct BandView {
        const BoundTemplate::Band& band;
        double top;
        QStringView text(std::size_t memo) const;
        const PreparedPages& pages;
        quint32 firstText;
    };
    template <typename Visit> void forEachBand(int pageIndex, Visit&& visit) const;
    template <typename Visit> void forEachText(int pageIndex, Visit&& visit) const;
    std::vector<PlacedText> texts(int pageIndex) const;

private:
    struct PlacedBand {
        double top; // from the top of the printable area
        quint32 firstText;
        int band;
    };

    std::shared_ptr<const BoundTemplate> bound_;
    std::vector<quint32> pages_; // index of each page's first placed band
    int finished_ = 0;
    std::vector<PlacedBand> bands_;
    std::vector<quint32> textEnds_; // end of each text in texts_; a text starts where the last ended
    QString texts_;
};

inline QStringView PreparedPages::BandView::text(std::size_t memo) const {
    const std::size_t index = firstText + memo;
    const quint32 begin = index == 0 ? 0 : pages.textEnds_[index - 1];
    return QStringView(pages.texts_).mid(begin, pages.textEnds_[index] - begin);
}

template <typename Visit> void PreparedPages::forEachBand(int pageIndex, Visit&& visit) const {
    const auto index = static_cast<std::size_t>(pageIndex);
    const std::size_t first = pages_.at(index);
    const std::size_t last = index + 1 < pages_.size() ? pages_[index + 1] : bands_.size();
    for (std::size_t b = first; b < last; ++b) {
        const PlacedBand& placed = bands_[b];
        visit(BandView{bound_->bands()[static_cast<std::size_t>(placed.band)], placed.top, *this,
                       placed.firstText});
    }
}

template <typename Visit> void PreparedPages::forEachText(int pageIndex, Visit&& visit) const {
    const double left = page().printableLeft();
    const double top = page().printableTop();
    forEachBand(pageIndex, [&](const BandView& placed) {
        for (std::size_t m = 0; m < placed.band.memos.size(); ++m) {
            const BoundTemplate::Memo& memo = placed.band.memos[m];
            visit(PlacedText{memo.view, memo.bounds.translated(left, top + placed.top), placed.text(m)});
        }
    });
}

} // namespace report
