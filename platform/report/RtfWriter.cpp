#include "RtfWriter.h"

#include "Cp1251.h"
#include "Fonts.h"
#include "ReportError.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr qsizetype kFlushSize = 1 << 20;

void appendNumber(QByteArray& out, long long value) {
    char digits[24];
    int length = 0;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        out.append('-');
    }
    while (length > 0) {
        out.append(digits[--length]);
    }
}

void appendControl(QByteArray& out, const char* word, long long value) {
    out.append(word);
    appendNumber(out, value);
}

void appendHexByte(QByteArray& out, unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    out.append("\\'");
    out.append(hex[byte >> 4]);
    out.append(hex[byte & 0x0F]);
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

const char* verticalAlignmentWord(VAlign align) {
    switch (align) {
    case VAlign::Center:
        return "\\clvertalc";
    case VAlign::Bottom:
        return "\\clvertalb";
    case VAlign::Top:
        break;
    }
    return "\\clvertalt";
}

// RTF sizes fonts in half points. A size between two steps takes the smaller one, so that text
// measured to fit its memo still fits.
long long halfPoints(double points) {
    return static_cast<long long>(std::ceil(points * 2.0 - 0.5 - 1e-9));
}

// A table cannot end a section: each page ends with a paragraph of its own, which carries the
// section break. It is one point high, and the page's rows give up their last point for it, or it
// would not fit and would open a page of its own.
constexpr int kClosingParagraphTwips = 20;
constexpr const char* kClosingParagraph = "\\pard\\plain\\fs2\\sl-20\\slmult0";

// Cells have no padding of their own: the memos' gaps and their offset within the band become the
// paragraph's indents and space before, which every reader places alike.
constexpr const char* kRowDefaults =
    "\\trgaph0\\trleft0\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3";

} // namespace

// Fonts, colours and the table row of every band, worked out once for the whole document.
struct RtfWriter::Layout {
    struct Cell {
        int memo = -1; // -1 for an empty cell between memos
        QByteArray paragraph;
    };
    struct BandRow {
        double height = 0.0;
        QByteArray cellDefinitions;
        std::vector<Cell> cells;
    };

    std::vector<TextFont> fonts;
    std::vector<QColor> colors;
    std::vector<BandRow> rows;

    explicit Layout(const BoundTemplate& bound) : printableWidth(toTwips(bound.page().printableWidth())) {
        for (const BoundTemplate::Band& band : bound.bands()) {
            rows.push_back(bandRow(band));
        }
    }

    int printableWidth;

    int fontIndex(const TextFont& font) {
        const auto same = [&font](const TextFont& known) {
            return known.family == font.family && known.fallbackFamilies == font.fallbackFamilies;
        };
        const auto found = std::find_if(fonts.begin(), fonts.end(), same);
        if (found != fonts.end()) {
            return static_cast<int>(found - fonts.begin());
        }
        fonts.push_back(font);
        return static_cast<int>(fonts.size()) - 1;
    }

    int colorIndex(const QColor& color) {
        const auto found = std::find(colors.begin(), colors.end(), color);
        if (found != colors.end()) {
            return static_cast<int>(found - colors.begin()) + 1;
        }
        colors.push_back(color);
        return static_cast<int>(colors.size());
    }

    QByteArray paragraph(const BoundTemplate::Memo& memo) {
        const TfrxMemoView& view = *memo.view;
        QByteArray out("\\pard\\plain\\intbl");
        appendControl(out, "\\li", toTwips(view.gaps.left));
        appendControl(out, "\\ri", toTwips(view.gaps.right));
        appendControl(out, "\\sb", toTwips(memo.bounds.top() + view.gaps.top));
        out.append("\\sa0");
        out.append(alignmentWord(view.hAlign));
        appendControl(out, "\\f", fontIndex(view.font));
        appendControl(out, "\\fs", halfPoints(view.font.pointSize));
        appendControl(out, "\\cf", colorIndex(view.font.color));
        if (view.font.bold) {
            out.append("\\b");
        }
        if (view.font.italic) {
            out.append("\\i");
        }
        out.append(' ');
        return out;
    }

    BandRow bandRow(const BoundTemplate::Band& band) {
        std::vector<int> order(band.memos.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<int>(i);
        }
        std::stable_sort(order.begin(), order.end(), [&band](int a, int b) {
            return band.memos[a].bounds.left() < band.memos[b].bounds.left();
        });

        BandRow row;
        row.height = band.band->height;
        int right = 0; // twips from the left edge of the printable area
        auto addCell = [&row, &right](int cellRight, const char* verticalAlignment, bool noWrap, int memo,
                                      QByteArray paragraph) {
            row.cellDefinitions.append(verticalAlignment);
            if (noWrap) {
                row.cellDefinitions.append("\\clNoWrap");
            }
            appendControl(row.cellDefinitions, "\\cellx", cellRight);
            row.cells.push_back(Cell{memo, std::move(paragraph)});
            right = cellRight;
        };
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int index = order[i];
            const BoundTemplate::Memo& memo = band.memos[index];
            const int left = toTwips(memo.bounds.left());
            int memoRight = toTwips(memo.bounds.right());
            // An automatic width is a measurement, and readers measure text a little differently:
            // a left-aligned one gets the free room to its right so that its text never wraps.
            if (memo.view->autoWidth && memo.view->hAlign == HAlign::Left) {
                const int next =
                    i + 1 < order.size() ? toTwips(band.memos[order[i + 1]].bounds.left()) : printableWidth;
                memoRight = std::max(memoRight, next);
            }
            if (memoRight <= right) {
                continue; // hidden under the memo before it: a table cell cannot overlap another
            }
            if (left > right) {
                addCell(left, "\\clvertalt", false, -1, QByteArray("\\pard\\plain\\intbl "));
            }
            addCell(memoRight, verticalAlignmentWord(memo.view->vAlign), !memo.view->wordWrap, index,
                    paragraph(memo));
        }
        return row;
    }
};

RtfWriter::RtfWriter(const PreparedPages& pages, QString title)
    : pages_(pages), title_(std::move(title)), layout_(std::make_unique<Layout>(pages.bound())) {}

RtfWriter::~RtfWriter() = default;

void RtfWriter::appendText(QByteArray& out, QStringView text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code >= 0x80) {
            appendControl(out, "\\u", static_cast<qint16>(code));
            const unsigned char fallback = toCp1251(character);
            if (fallback != 0) {
                appendHexByte(out, fallback);
            } else {
                out.append('?');
            }
        } else if (code == '\\' || code == '{' || code == '}') {
            out.append('\\');
            out.append(static_cast<char>(code));
        } else if (code == '\n') {
            out.append("\\line ");
        } else if (code == '\t') {
            out.append("\\tab ");
        } else if (code >= 0x20) {
            out.append(static_cast<char>(code));
        }
    }
}

void RtfWriter::write(QIODevice& device) const {
    QByteArray out;
    out.reserve(kFlushSize + kFlushSize / 4);
    auto flush = [&device, &out](bool force) {
        if (!force && out.size() < kFlushSize) {
            return;
        }
        if (device.write(out) != out.size()) {
            throw ReportError(device.errorString());
        }
        out.clear();
    };

    const TfrxReportPage& page = pages_.page();
    QByteArray pageSettings;
    appendControl(pageSettings, "\\pgwsxn", toTwips(page.paperWidth()));
    appendControl(pageSettings, "\\pghsxn", toTwips(page.paperHeight()));
    appendControl(pageSettings, "\\marglsxn", toTwips(mm(page.leftMarginMm)));
    appendControl(pageSettings, "\\margrsxn", toTwips(mm(page.rightMarginMm)));
    appendControl(pageSettings, "\\margtsxn", toTwips(mm(page.topMarginMm)));
    appendControl(pageSettings, "\\margbsxn", toTwips(mm(page.bottomMarginMm)));
    if (page.landscape) {
        pageSettings.append("\\lndscpsxn");
    }

    out.append("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n{\\fonttbl");
    // A font that is not installed is named by the one standing in for it, so that the document
    // looks as the preview does.
    for (std::size_t i = 0; i < layout_->fonts.size(); ++i) {
        const TextFont& font = layout_->fonts[i];
        appendControl(out, "{\\f", static_cast<long long>(i));
        out.append("\\fnil\\fcharset204 ");
        appendText(out, resolvedFamily(font));
        out.append(";}");
    }
    out.append("}\n{\\colortbl;");
    for (const QColor& color : layout_->colors) {
        appendControl(out, "\\red", color.red());
        appendControl(out, "\\green", color.green());
        appendControl(out, "\\blue", color.blue());
        out.append(';');
    }
    out.append("}\n{\\info{\\title ");
    appendText(out, title_);
    out.append("}}\n");
    appendControl(out, "\\paperw", toTwips(page.paperWidth()));
    appendControl(out, "\\paperh", toTwips(page.paperHeight()));
    appendControl(out, "\\margl", toTwips(mm(page.leftMarginMm)));
    appendControl(out, "\\margr", toTwips(mm(page.rightMarginMm)));
    appendControl(out, "\\margt", toTwips(mm(page.topMarginMm)));
    appendControl(out, "\\margb", toTwips(mm(page.bottomMarginMm)));
    if (page.landscape) {
        out.append("\\landscape");
    }
    out.append("\\viewkind1\n");

    const int printableWidth = toTwips(page.printableWidth());
    const int limit = toTwips(page.printableHeight()) - kClosingParagraphTwips;
    for (int p = 0; p < pages_.count(); ++p) {
        out.append("\\sectd\\sbkpage");
        out.append(pageSettings);
        out.append('\n');
        int y = 0; // twips from the top of the printable area
        pages_.forEachBand(p, [&](const PreparedPages::BandView& placed) {
            const int top = std::min(toTwips(placed.top), limit);
            if (top > y) {
                appendControl(out, "\\trowd\\trrh-", top - y);
                out.append(kRowDefaults);
                appendControl(out, "\\clvertalt\\cellx", printableWidth);
                out.append("\\pard\\plain\\intbl\\cell\\row\n");
                y = top;
            }
            const Layout::BandRow& row = layout_->rows[&placed.band - pages_.bound().bands().data()];
            const int bottom = std::min(toTwips(placed.top + row.height), limit);
            appendControl(out, "\\trowd\\trrh-", std::max(1, bottom - y));
            out.append(kRowDefaults);
            out.append(row.cellDefinitions);
            for (const Layout::Cell& cell : row.cells) {
                out.append(cell.paragraph);
                if (cell.memo >= 0) {
                    appendText(out, placed.text(static_cast<std::size_t>(cell.memo)));
                }
                out.append("\\cell");
            }
            out.append("\\row\n");
            y = std::max(y, bottom);
            flush(false);
        });
        out.append(kClosingParagraph);
        out.append(p + 1 < pages_.count() ? "\\sect\n" : "\n");
    }
    out.append("}\n");
    flush(true);
}

} // namespace report
