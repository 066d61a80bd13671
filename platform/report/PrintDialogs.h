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

    // The process-wide implementation; tests replace it and put the old one back.
    static PrintDialogs& instance();
    static std::unique_ptr<PrintDialogs> setInstance(std::unique_ptr<PrintDialogs> dialogs);
};

class QtPrintDialogs : public PrintDialogs {
public:
    bool choose(QWidget* parent, QPrinter& printer, int pageCount) override;
};

} // namespace report
