#pragma once

#include "MemoLines.h"
#include "PreparedPages.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace report {

class RtfStyles;

// A band of the template as an RTF table row: one cell for each memo, in the order of their left
// edges. A cell reaches from the end of the cell before it to the memo's right edge, or on to the
// next memo for left-aligned text, and the memo's left edge and gaps become the paragraph's
// indents, so a row needs no empty cells between its memos. Cells have no padding, the readers'
// default: indents and space before are what every reader places alike. Every row of the document
// ends at the same right edge, so that a reader sees a table of rows as wide as each other.
//
// A cell holds only the lines of its text that the report shows (ShownText): the row's exact
// height would hide the others from a reader, but not always wholly.
class RtfBandRow {
public:
    // Twips are counted from the left edge of the printable area. `tableRight` is at least every
    // memo's right edge.
    RtfBandRow(const BoundTemplate::Band& band, int tableRight, RtfStyles& styles);

    // The rightmost edge of the band's memos, in twips.
    static int rightEdge(const BoundTemplate::Band& band);

    // The paragraph and character format of a cell's text.
    struct Format {
        int leftIndent = 0;
        int rightIndent = 0;
        int spaceBefore = 0;
        HAlign align = HAlign::Left;
        int font = 0;
        long long halfPoints = 24;
        int color = 0;
        bool bold = false;
        bool italic = false;
    };

    // The format in force where the document has got to. A cell's paragraph carries on the format
    // of the one before it, in its row and across rows, so only what changes is written.
    struct Settings {
        bool known = false; // false after a paragraph of another format: all of it is written afresh
        Format format;
    };

    // The band placed with its top at `bandTop`, as a row of exact height that reaches from
    // `rowTop` to `rowBottom` (twips from the top of the printable area; rowTop < rowBottom). The
    // memos keep their places: what lies above the band's top becomes space before their text.
    void append(QByteArray& out, const PreparedPages::BandView& placed, int bandTop, int rowTop,
                int rowBottom, Settings& settings) const;

private:
    struct Cell {
        int memo = -1; // -1: a row without memos has one empty cell
        std::optional<ShownText> shown;
        Format format; // its space before counted from the top of the band
    };

    QByteArray cellDefinitions_;
    std::vector<Cell> cells_;
};

} // namespace report
