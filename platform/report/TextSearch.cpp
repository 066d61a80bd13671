/*
 * Searches the placed texts page by page. Both public calls store the result of find in last_, so
 * a search that fails also drops the position and the following findNext starts again at page 1.
 */
#include "TextSearch.h"

#include "PreparedPages.h"

namespace report {

std::optional<TextSearch::Match> TextSearch::findFrom(int fromPage, const QString& needle,
                                                      Qt::CaseSensitivity cs) {
    last_ = find(fromPage, -1, needle, cs);
    return last_;
}

std::optional<TextSearch::Match> TextSearch::findNext(const QString& needle, Qt::CaseSensitivity cs) {
    last_ = last_ ? find(last_->page, last_->text, needle, cs) : find(1, -1, needle, cs);
    return last_;
}

std::optional<TextSearch::Match> TextSearch::find(int page, int afterText, const QString& needle,
                                                  Qt::CaseSensitivity cs) {
    // QString::contains is true for an empty needle, so without this check every text would match.
    if (needle.isEmpty()) {
        return std::nullopt;
    }
    for (int p = std::max(page, 1); p <= pages_.count(); ++p) {
        std::optional<Match> found;
        int index = 0;
        // forEachText counts pages from 0, Match from 1. With page 3 and afterText 5, texts 0 to 5
        // of page 3 are passed over and page 4 is searched from its text 0.
        pages_.forEachText(p - 1, [&](const PlacedText& text) {
            if (!found && (p > page || index > afterText) && text.text.contains(needle, cs)) {
                found = Match{p, index, text.rect};
            }
            ++index;
        });
        if (found) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace report
