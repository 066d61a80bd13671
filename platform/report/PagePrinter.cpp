/*
 * Prepares a QPrinter for a report, settles the paper after the print dialog, and sends the chosen
 * pages. The expected order is setUp(), the dialog, keepReportPaper(), then print(). The settings
 * travel in the QPrinter itself: print() reads the range, order and copies through sequence() and
 * fits the report to whatever paper is set by then.
 */
#include "PagePrinter.h"

#include "PagePainter.h"
#include "PreparedPages.h"
#include "ReportError.h"

#include <QPageLayout>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace report {

namespace {

QPageSize reportPaper(const TfrxReportPage& page) {
    // QPageSize describes the sheet upright and QPageLayout turns it. A page given as 297 by 210
    // mm becomes 210 by 297 here, and setPaper() lays it on its side again.
    const QSizeF portrait(std::min(page.paperWidthMm, page.paperHeightMm),
                          std::max(page.paperWidthMm, page.paperHeightMm));
    return QPageSize(portrait, QPageSize::Millimeter);
}

void setPaper(QPrinter& printer, const QPageSize& paper, const TfrxReportPage& page) {
    printer.setPageLayout(QPageLayout(paper, page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(), QPageLayout::Millimeter));
    // With the full page as drawing area the painter's origin is the corner of the paper, not of
    // the printable area, which the placement in print() counts on.
    printer.setFullPage(true);
}

} // namespace

void PagePrinter::setUp(QPrinter& printer, const TfrxReportPage& page) {
    setPaper(printer, reportPaper(page), page);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
}

void PagePrinter::keepReportPaper(QPrinter& printer, const TfrxReportPage& page,
                                  const QPageSize& queueDefault) {
    const QPageSize chosen = printer.pageLayout().pageSize();
    // Sizes are compared, not names. For an A4 report on a queue that defaults to Letter, Letter
    // coming back is taken as the dialog's doing and A4 is restored, while A5 is kept. An invalid
    // default rules nothing out.
    const bool operatorsChoice = chosen.isValid() &&
                                 !(queueDefault.isValid() && chosen.isEquivalentTo(queueDefault)) &&
                                 !chosen.isEquivalentTo(reportPaper(page));
    // On the operator's paper the report keeps its orientation; print() scales it to fit.
    setPaper(printer, operatorsChoice ? chosen : reportPaper(page), page);
}

void PagePrinter::keepReportPaper(QPrinter& printer, const TfrxReportPage& page) {
    // Only native output has a queue to ask; for a file the default stays invalid.
    const QPageSize queueDefault = printer.outputFormat() == QPrinter::NativeFormat
                                       ? QPrinterInfo::printerInfo(printer.printerName()).defaultPageSize()
                                       : QPageSize();
    keepReportPaper(printer, page, queueDefault);
}

std::vector<int> PagePrinter::sequence(const QPrinter& printer, int pageCount, int currentPage) {
    std::vector<int> pages;
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        // A current page outside the report leaves the list empty, and print() then sends nothing.
        if (currentPage >= 1 && currentPage <= pageCount) {
            pages.push_back(currentPage - 1);
        }
        break;
    case QPrinter::PageRange:
        for (const QPageRanges::Range& range : printer.pageRanges().toRangeList()) {
            // Ranges count from 1 and are clipped to the report: 8 to 12 of 10 pages gives the
            // indices 7, 8 and 9.
            for (int page = std::max(range.from, 1); page <= std::min(range.to, pageCount); ++page) {
                pages.push_back(page - 1);
            }
        }
        break;
    case QPrinter::AllPages:
    // A selection is printed as the whole report.
    case QPrinter::Selection:
        for (int page = 0; page < pageCount; ++page) {
            pages.push_back(page);
        }
        break;
    }
    // The order is reversed before copies are made, so each collated copy runs backwards: three
    // pages twice give 2, 1, 0, 2, 1, 0, and uncollated 2, 2, 1, 1, 0, 0.
    if (printer.pageOrder() == QPrinter::LastPageFirst) {
        std::reverse(pages.begin(), pages.end());
    }

    // A printer that makes copies itself gets each page once; repeating them here as well would
    // multiply the copies.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> sequence;
    sequence.reserve(pages.size() * static_cast<std::size_t>(copies));
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy) {
            sequence.insert(sequence.end(), pages.begin(), pages.end());
        }
    } else {
        for (const int page : pages) {
            sequence.insert(sequence.end(), static_cast<std::size_t>(copies), page);
        }
    }
    return sequence;
}

void PagePrinter::print(QPrinter& printer, const PreparedPages& pages, const TfrxReportPage& page,
                        int currentPage) {
    const std::vector<int> order = sequence(printer, pages.count(), currentPage);
    // This comes before the painter begins, since beginning starts a print job even if nothing is
    // drawn.
    if (order.empty()) {
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw ReportError(
            QStringLiteral("The printer %1 cannot be started").arg(printer.printerName()).toStdString());
    }
    // Report units are 96 to the inch, so at 600 dpi one unit is 6.25 device pixels.
    const double toDevice = printer.resolution() / 96.0;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // Having toDevice among the candidates keeps the report from being enlarged on bigger paper.
    // An A4 report on A5 at 600 dpi shrinks from 6.25 to about 4.4, the width being the tighter
    // side.
    const double scale =
        std::min({toDevice, paper.width() / page.paperWidth(), paper.height() / page.paperHeight()});
    // Half of the space left over goes on each side; on the report's own paper it is about zero.
    const QPointF origin(paper.left() + (paper.width() - page.paperWidth() * scale) / 2,
                         paper.top() + (paper.height() - page.paperHeight() * scale) / 2);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Beginning the painter already opened the first page, so a new one is asked for only
        // between pages.
        if (i > 0 && !printer.newPage()) {
            throw ReportError(
                QStringLiteral("The printer %1 refused a page").arg(printer.printerName()).toStdString());
        }
        // Without save and restore the shift and scale of one page would add to those of the next.
        painter.save();
        painter.translate(origin);
        painter.scale(scale, scale);
        PagePainter::paint(painter, pages, order[i]);
        painter.restore();
    }
    // The painter is ended explicitly, because finishing the job can still fail and the destructor
    // could not report it. The printer's state is read only after that.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        throw ReportError(QStringLiteral("The printer %1 failed").arg(printer.printerName()).toStdString());
    }
}

} // namespace report
