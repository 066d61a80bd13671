#pragma once

#include <QRectF>
#include <QString>
#include <optional>

namespace report {

class PreparedPages;

// Finds text in laid-out pages, memo by memo in the order of the pages, continuing after the
// last match on each call.
class TextSearch {
public:
    struct Match {
        int page; // from 1
        int text; // the memo's position on its page
        QRectF rect;
    };

    explicit TextSearch(const PreparedPages& pages) : pages_(pages) {}

    // The first match at or after the start of page `fromPage` (from 1).
    std::optional<Match> findFrom(int fromPage, const QString& needle, Qt::CaseSensitivity cs);
    // The next match after the last one, or from page 1 when there was none.
    std::optional<Match> findNext(const QString& needle, Qt::CaseSensitivity cs);

private:
    std::optional<Match> find(int page, int afterText, const QString& needle, Qt::CaseSensitivity cs);

    const PreparedPages& pages_;
    std::optional<Match> last_;
};

} // namespace report
