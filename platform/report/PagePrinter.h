#pragma once

#include <vector>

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

    // The page indices (from 0) to send, in order, for the range, page order, copies and
    // collation chosen on `printer`. Copies the printer makes itself are not repeated here.
    static std::vector<int> sequence(const QPrinter& printer, int pageCount, int currentPage);

    // Throws ReportError when the printer cannot be started or refuses a page.
    static void print(QPrinter& printer, const PreparedPages& pages, int currentPage);
};

} // namespace report
