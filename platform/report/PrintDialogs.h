#pragma once

#include <memory>

class QPrinter;
class QWidget;

namespace report {

// The print dialog, the one step of printing a test cannot drive. The real one is Qt's print
// dialog; a test double picks a printer (a PDF file) without asking.
class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // Lets the operator choose the printer, the pages (of 1..pageCount, or the current page), the
    // copies and collation, and sets them on `printer`. False when cancelled.
    virtual bool choose(QWidget* parent, QPrinter& printer, int pageCount) = 0;
};

class QtPrintDialogs : public PrintDialogs {
public:
    bool choose(QWidget* parent, QPrinter& printer, int pageCount) override;
};

// Process-wide access to the report layer's seams, kept as the form layer keeps its own
// (forms::Services). Tests replace an entry for their duration.
class Services {
public:
    static PrintDialogs& printDialogs();
    // Returns the previous implementation so that a test can put it back; nullptr puts the real
    // implementation back.
    static std::unique_ptr<PrintDialogs> setPrintDialogs(std::unique_ptr<PrintDialogs> impl);
};

} // namespace report
