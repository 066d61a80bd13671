/*
 * Prepares a report template for layout by pairing each band and memo with its compiled text and
 * final bounds. The bound entries point into the template copy held here, so design_ must stay
 * unchanged after construction.
 */
#include "BoundTemplate.h"

#include "Fonts.h"

#include <algorithm>

namespace report {

namespace {

double autoWidth(const TfrxMemoView& view, const QString& text) {
    double widest = 0.0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        widest = std::max(widest, lineWidth(view.font, line));
    }
    return widest + view.gaps.left + view.gaps.right;
}

} // namespace

BoundTemplate::BoundTemplate(ReportTemplate design, const MemoText::DataSetLookup& lookup)
    : design_(std::move(design)) {
    bands_.reserve(design_.bands.size());
    // Iterates over the member, since the parameter has been moved from and the stored pointers
    // must outlive this constructor.
    for (const TfrxBand& band : design_.bands) {
        Band bound{&band, {}};
        bound.memos.reserve(band.memos.size());
        for (const TfrxMemoView& view : band.memos) {
            Memo memo{&view, view.bounds, MemoText::compile(view.name, view.text, lookup)};
            // Only static text can be measured before the layout; other memos keep their designed
            // width.
            if (view.autoWidth && memo.text.isStatic()) {
                QString text;
                memo.text.appendTo(text, 1);
                memo.bounds.setWidth(autoWidth(view, text));
            }
            bound.memos.push_back(std::move(memo));
        }
        bands_.push_back(std::move(bound));
    }
}

// When several bands share a kind, the first one in template order is returned.
int BoundTemplate::bandIndex(BandKind kind) const {
    const auto found = std::find_if(bands_.begin(), bands_.end(),
                                    [kind](const Band& band) { return band.band->kind == kind; });
    return found != bands_.end() ? static_cast<int>(found - bands_.begin()) : -1;
}

} // namespace report
