#include "RtfWriter.h"

#include "ReportError.h"
#include "RtfBandRow.h"
#include "RtfStyles.h"
#include "RtfText.h"

#include <QIODevice>
#include <algorithm>

namespace report {

namespace {

constexpr qsizetype kFlushSize = 1 << 20;

// Paragraphs of one point open and close every page. A reader puts a section's page break on the
// section's first paragraph: were that a table cell's, LibreOffice would drop the break and run the
// pages together, and the first rounding would push a page's rows onto the next. A table cannot end
// a section either: the closing paragraph carries the section's end, and on the last page it is the
// document's last paragraph, which must fit or a reader opens a blank page for it. The page's rows
// give up the two points.
constexpr int kFramingParagraphTwips = 20;
constexpr const char* kFramingParagraph = "\\pard\\plain\\fs2\\sl-20\\slmult0";

} // namespace

// The fonts, colours and the table row of every band, worked out once for the whole document.
struct RtfWriter::Layout {
    RtfStyles styles;
    std::vector<RtfBandRow> rows;

    explicit Layout(const BoundTemplate& bound) {
        int tableRight = toTwips(bound.page().printableWidth());
        for (const BoundTemplate::Band& band : bound.bands()) {
            tableRight = std::max(tableRight, RtfBandRow::rightEdge(band));
        }
        rows.reserve(bound.bands().size());
        for (const BoundTemplate::Band& band : bound.bands()) {
            rows.emplace_back(band, tableRight, styles);
        }
    }
};

RtfWriter::RtfWriter(const PreparedPages& pages, QString title)
    : pages_(pages), title_(std::move(title)), layout_(std::make_unique<Layout>(pages.bound())) {}

RtfWriter::~RtfWriter() = default;

void RtfWriter::write(QIODevice& device) const {
    QByteArray out;
    out.reserve(kFlushSize + kFlushSize / 4);
    auto flush = [&device, &out](bool force) {
        if (!force && out.size() < kFlushSize) {
            return;
        }
        if (device.write(out) != out.size()) {
            throw ReportError(device.errorString().toStdString());
        }
        out.clear();
    };

    const TfrxReportPage& page = pages_.page();
    QByteArray pageSettings;
    rtf::appendControl(pageSettings, "\\pgwsxn", toTwips(page.paperWidth()));
    rtf::appendControl(pageSettings, "\\pghsxn", toTwips(page.paperHeight()));
    rtf::appendControl(pageSettings, "\\marglsxn", toTwips(mm(page.leftMarginMm)));
    rtf::appendControl(pageSettings, "\\margrsxn", toTwips(mm(page.rightMarginMm)));
    rtf::appendControl(pageSettings, "\\margtsxn", toTwips(mm(page.topMarginMm)));
    rtf::appendControl(pageSettings, "\\margbsxn", toTwips(mm(page.bottomMarginMm)));
    if (page.landscape) {
        pageSettings.append("\\lndscpsxn");
    }

    out.append("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\\uc1\n");
    layout_->styles.appendFontTable(out);
    out.append('\n');
    layout_->styles.appendColorTable(out);
    out.append("\n{\\info{\\title ");
    rtf::appendText(out, title_);
    out.append("}}\n");
    rtf::appendControl(out, "\\paperw", toTwips(page.paperWidth()));
    rtf::appendControl(out, "\\paperh", toTwips(page.paperHeight()));
    rtf::appendControl(out, "\\margl", toTwips(mm(page.leftMarginMm)));
    rtf::appendControl(out, "\\margr", toTwips(mm(page.rightMarginMm)));
    rtf::appendControl(out, "\\margt", toTwips(mm(page.topMarginMm)));
    rtf::appendControl(out, "\\margb", toTwips(mm(page.bottomMarginMm)));
    if (page.landscape) {
        out.append("\\landscape");
    }
    out.append("\\viewkind1\n");

    const int first = kFramingParagraphTwips;
    const int limit = toTwips(page.printableHeight()) - kFramingParagraphTwips;
    const BoundTemplate::Band* bands = pages_.bound().bands().data();
    for (int p = 0; p < pages_.count(); ++p) {
        out.append("\\sectd\\sbkpage");
        out.append(pageSettings);
        out.append('\n');
        out.append(kFramingParagraph);
        out.append("\\par\n");
        int y = first; // twips from the top of the printable area
        RtfBandRow::Settings settings;
        pages_.forEachBand(p, [&](const PreparedPages::BandView& placed) {
            const RtfBandRow& row = layout_->rows[static_cast<std::size_t>(&placed.band - bands)];
            const int bottom = std::min(toTwips(placed.top + placed.band.band->height), limit);
            if (bottom <= y) {
                return; // a band wholly above the page's first row or below its last: nothing to show
            }
            row.append(out, placed, toTwips(placed.top), y, bottom, settings);
            y = bottom;
            flush(false);
        });
        out.append(kFramingParagraph);
        out.append(p + 1 < pages_.count() ? "\\sect\n" : "\\par\n");
    }
    out.append("}\n");
    flush(true);
}

} // namespace report
