#include "RtfBandRow.h"

#include "RtfStyles.h"
#include "RtfText.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace report {

namespace {

const char* verticalAlignmentWord(VAlign align) {
    switch (align) {
    case VAlign::Center:
        return "\\clvertalc";
    case VAlign::Bottom:
        return "\\clvertalb";
    case VAlign::Top:
        break;
    }
    return ""; // top is the default
}

const char* alignmentWord(HAlign align) {
    switch (align) {
    case HAlign::Center:
        return "\\qc";
    case HAlign::Right:
        return "\\qr";
    case HAlign::Left:
        break;
    }
    return "\\ql";
}

// RTF sizes fonts in half points. A size between two steps takes the smaller one, so that text
// measured to fit its memo still fits.
long long halfPoints(double points) {
    return static_cast<long long>(std::ceil(points * 2.0 - 0.5 - 1e-9));
}

template <typename T> void appendChange(QByteArray& out, T& current, T wanted, const char* word) {
    if (current != wanted) {
        rtf::appendControl(out, word, static_cast<long long>(wanted));
        current = wanted;
    }
}

void appendToggle(QByteArray& out, bool& current, bool wanted, const char* on, const char* off) {
    if (current != wanted) {
        out.append(wanted ? on : off);
        current = wanted;
    }
}

// The words that turn the current format into the wanted one.
void appendChanges(QByteArray& out, RtfBandRow::Format& current, const RtfBandRow::Format& wanted) {
    appendChange(out, current.leftIndent, wanted.leftIndent, "\\li");
    appendChange(out, current.rightIndent, wanted.rightIndent, "\\ri");
    appendChange(out, current.spaceBefore, wanted.spaceBefore, "\\sb");
    if (current.align != wanted.align) {
        out.append(alignmentWord(wanted.align));
        current.align = wanted.align;
    }
    appendChange(out, current.font, wanted.font, "\\f");
    appendChange(out, current.halfPoints, wanted.halfPoints, "\\fs");
    appendChange(out, current.color, wanted.color, "\\cf");
    appendToggle(out, current.bold, wanted.bold, "\\b", "\\b0");
    appendToggle(out, current.italic, wanted.italic, "\\i", "\\i0");
}

} // namespace

int RtfBandRow::rightEdge(const BoundTemplate::Band& band) {
    int right = 0;
    for (const BoundTemplate::Memo& memo : band.memos) {
        right = std::max(right, toTwips(memo.bounds.right()));
    }
    return right;
}

RtfBandRow::RtfBandRow(const BoundTemplate::Band& band, int tableRight, RtfStyles& styles) {
    std::vector<int> order(band.memos.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&band](int a, int b) {
        return band.memos[a].bounds.left() < band.memos[b].bounds.left();
    });

    struct Edge {
        const TfrxMemoView* view;
        int right;
    };
    std::vector<Edge> edges;
    int cellLeft = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const BoundTemplate::Memo& memo = band.memos[order[i]];
        const TfrxMemoView& view = *memo.view;
        const int right = toTwips(memo.bounds.right());
        if (right <= cellLeft) {
            continue; // hidden under the memo before it: a table cell cannot overlap another
        }
        // Readers measure text a little differently from the report: a left-aligned text, cut to
        // the lines the report shows, gets the free room up to the next memo, so that it never
        // wraps again. Centred and right-aligned text keeps its memo's edges.
        const bool left = view.hAlign == HAlign::Left;
        const int next = i + 1 < order.size() ? toTwips(band.memos[order[i + 1]].bounds.left()) : tableRight;
        const int cellRight = left ? std::max(right, next) : right;
        Cell cell;
        cell.memo = order[i];
        cell.shown.emplace(view, memo.bounds.size());
        cell.format.leftIndent =
            std::max(0, toTwips(memo.bounds.left()) - cellLeft) + toTwips(view.gaps.left);
        cell.format.rightIndent = left ? 0 : toTwips(view.gaps.right);
        cell.format.spaceBefore = toTwips(memo.bounds.top() + view.gaps.top);
        cell.format.align = view.hAlign;
        cell.format.font = styles.fontIndex(view.font);
        cell.format.halfPoints = halfPoints(view.font.pointSize);
        cell.format.color = styles.colorIndex(view.font.color);
        cell.format.bold = view.font.bold;
        cell.format.italic = view.font.italic;
        cells_.push_back(cell);
        edges.push_back(Edge{&view, cellRight});
        cellLeft = cellRight;
    }
    if (cells_.empty()) {
        cells_.push_back(Cell{});
        edges.push_back(Edge{nullptr, 0});
    }
    // The last cell reaches to the table's right edge; its right indent keeps its text where it was.
    if (cells_.back().format.align != HAlign::Left) {
        cells_.back().format.rightIndent += std::max(0, tableRight - edges.back().right);
    }
    edges.back().right = std::max(tableRight, edges.back().right);

    for (const Edge& edge : edges) {
        if (edge.view != nullptr) {
            cellDefinitions_.append(verticalAlignmentWord(edge.view->vAlign));
            if (!edge.view->wordWrap) {
                cellDefinitions_.append("\\clNoWrap");
            }
        }
        rtf::appendControl(cellDefinitions_, "\\cellx", edge.right);
    }
}

void RtfBandRow::append(QByteArray& out, const PreparedPages::BandView& placed, int bandTop, int rowTop,
                        int rowBottom, Settings& settings) const {
    rtf::appendControl(out, "\\trowd\\trrh-", rowBottom - rowTop);
    out.append(cellDefinitions_);
    if (!settings.known) {
        out.append("\\pard\\plain\\intbl");
        settings = Settings{};
        settings.known = true;
        // \plain sets the document's default font, which may not be the one wanted
        settings.format.font = -1;
    }
    const int shift = bandTop - rowTop;
    for (const Cell& cell : cells_) {
        Format wanted = cell.format;
        wanted.spaceBefore = std::max(0, wanted.spaceBefore + shift);
        appendChanges(out, settings.format, wanted);
        out.append(' ');
        if (cell.memo >= 0) {
            rtf::appendText(out, (*cell.shown)(placed.text(static_cast<std::size_t>(cell.memo))));
        }
        out.append("\\cell");
    }
    out.append("\\row\n");
}

} // namespace report
