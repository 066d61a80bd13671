/*
 * Lays out a report by placing one master band for each dataset row and breaking pages as they
 * fill. The constructor opens the first page with the title and column header; run() then
 * continues from the dataset's current row and may be called repeatedly until it returns true.
 * PageBuilder tracks the vertical position and sends band positions and memo texts to
 * PreparedPages. Later pages repeat the column header but not the title.
 */
#include "LayoutEngine.h"

#include "TfrxDBDataset.h"

namespace report {

class LayoutEngine::PageBuilder {
public:
    // A band the template lacks has index -1; place() skips it and height() counts it as zero.
    explicit PageBuilder(PreparedPages& pages) : pages_(pages), bound_(pages.bound()) {
        title_ = bound_.bandIndex(BandKind::ReportTitle);
        header_ = bound_.bandIndex(BandKind::ColumnHeader);
        master_ = bound_.bandIndex(BandKind::MasterData);
        footer_ = bound_.bandIndex(BandKind::PageFooter);
    }

    bool hasMasterBand() const { return master_ >= 0; }

    void startFirstPage() {
        startPage();
        place(title_);
        place(header_);
    }

    // The heights are summed band by band in floating point as the bands are placed. After 25 rows
    // the first page has a hair less than one row height left, so it takes 25 rows and not 26.
    void placeRow() {
        // With 19.9 units left, a row of height 20 moves to a new page. The check is made once, so
        // a row taller than a whole page is still placed and the layout moves on.
        if (spaceLeft() < height(master_)) {
            finishPage();
            startPage();
            place(header_);
        }
        place(master_);
    }

    void finishPage() {
        if (footer_ >= 0) {
            // The footer sits at the bottom whatever the rows fill: a printable height of 1000 and
            // a footer of 30 put it at 970, space that spaceLeft() has already held back.
            placeAt(footer_, bound_.page().printableHeight() - height(footer_));
        }
        pages_.endPage();
    }

private:
    void startPage() {
        pages_.beginPage();
        y_ = 0.0;
    }

    double spaceLeft() const { return bound_.page().printableHeight() - height(footer_) - y_; }

    double height(int band) const { return band >= 0 ? bound_.bands()[band].band->height : 0.0; }

    void place(int band) {
        if (band < 0) {
            return;
        }
        placeAt(band, y_);
        y_ += height(band);
    }

    void placeAt(int band, double top) {
        pages_.placeBand(band, top);
        const int pageNumber = pages_.pageBeingBuilt();
        // Texts are appended in memo order and each is closed by endText(), even an empty one, so
        // they stay aligned with the band's memos.
        for (const BoundTemplate::Memo& memo : bound_.bands()[band].memos) {
            memo.text.appendTo(pages_.textBuffer(), pageNumber);
            pages_.endText();
        }
    }

    PreparedPages& pages_;
    const BoundTemplate& bound_;
    int title_, header_, master_, footer_;
    double y_ = 0.0;
};

// builder_ must be initialised before master_, whose value depends on it. Without a master band
// the dataset is ignored and the report is a single page.
LayoutEngine::LayoutEngine(PreparedPages& pages, TfrxDBDataset* master)
    : builder_(std::make_unique<PageBuilder>(pages)), master_(builder_->hasMasterBand() ? master : nullptr) {
    if (master_ != nullptr) {
        pass_ = std::make_unique<DataSetPass>(*master_);
    }
    builder_->startFirstPage();
}

LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::run(qint64 rows) {
    // A negative count never reaches zero and so runs to the end. The end is noticed only on the
    // step after the last row: with 10 rows, run(10) returns false and the next run(1) closes the
    // page and returns true.
    for (; !finished_ && rows != 0; --rows) {
        if (master_ == nullptr || master_->Eof()) {
            builder_->finishPage();
            pass_.reset();
            finished_ = true;
            break;
        }
        builder_->placeRow();
        master_->Next();
    }
    return finished_;
}

} // namespace report
