/*
 * Records pages, bands and texts by appending to flat arrays, where each entry stores the position
 * at which its contents begin or end. This works only if the calls come in the order of placement.
 */
#include "PreparedPages.h"

namespace report {

PreparedPages::PreparedPages(std::shared_ptr<const BoundTemplate> bound) : bound_(std::move(bound)) {}

void PreparedPages::beginPage() {
    pages_.push_back(static_cast<quint32>(bands_.size()));
}

void PreparedPages::placeBand(int bandIndex, double top) {
    bands_.push_back(PlacedBand{top, static_cast<quint32>(textEnds_.size()), bandIndex});
}

// An empty text needs its end mark as well, since texts are found by counting: "ab", "" and "c"
// give the ends 2, 2 and 3.
void PreparedPages::endText() {
    textEnds_.push_back(static_cast<quint32>(texts_.size()));
}

std::vector<PlacedText> PreparedPages::texts(int pageIndex) const {
    std::vector<PlacedText> result;
    forEachText(pageIndex, [&result](const PlacedText& text) { result.push_back(text); });
    return result;
}

} // namespace report
