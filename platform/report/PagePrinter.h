#pragma once

#include <vector>

class QPageSize;
class QPrinter;

namespace report {

class PreparedPages;
class TfrxReportPage;

// Prints laid-out pages through the same painter as the preview.
class PagePrinter {
public:
    // The paper, orientation and print settings a report starts printing with: the system's
    // default printer, one copy, collated, all pages, the full paper as the drawing area.
    static void setUp(QPrinter& printer, const TfrxReportPage& page);

    // After the print dialog: the report's own paper and orientation again, unless the operator
    // chose another paper there. The dialog puts in the default paper of the queue it shows, by
    // itself, so that paper counts as not chosen; `queueDefault` is it (invalid for a file).
    static void keepReportPaper(QPrinter& printer, const TfrxReportPage& page, const QPageSize& queueDefault);
    // The same, with the default paper of the queue chosen in the dialog.
    static void keepReportPaper(QPrinter& printer, const TfrxReportPage& page);

    // The page indices (from 0) to send, in order, for the range, page order, copies and
    // collation chosen on `printer`. Copies the printer makes itself are not repeated here.
    static std::vector<int> sequence(const QPrinter& printer, int pageCount, int currentPage);

    // Prints the pages at their size, or scaled down to fit a smaller paper, centred on it.
    // Throws ReportError when the printer cannot be started or refuses a page.
    static void print(QPrinter& printer, const PreparedPages& pages, const TfrxReportPage& page,
                      int currentPage);
};

} // namespace report
