#pragma once

#include "report/PrintDialogs.h"

#include <QPrinter>
#include <functional>

// A print dialog that asks nobody: it picks a PDF file as the printer, lets the test adjust the
// printer as an operator would in the dialog, and answers OK or Cancel.
class PdfPrintDialogs : public report::PrintDialogs {
public:
    bool choose(QWidget*, QPrinter& printer, int pageCount) override {
        ++shown;
        offeredPages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile);
        if (adjust) {
            adjust(printer);
        }
        return accept;
    }

    QString outputFile;
    bool accept = true;
    std::function<void(QPrinter&)> adjust;
    int shown = 0;
    int offeredPages = 0;
};

// Installs a print dialog double for a test's duration.
class ScopedPrintDialogs {
public:
    ScopedPrintDialogs() {
        auto owned = std::make_unique<PdfPrintDialogs>();
        dialogs_ = owned.get();
        previous_ = report::Services::setPrintDialogs(std::move(owned));
    }
    ~ScopedPrintDialogs() { report::Services::setPrintDialogs(std::move(previous_)); }
    ScopedPrintDialogs(const ScopedPrintDialogs&) = delete;
    ScopedPrintDialogs& operator=(const ScopedPrintDialogs&) = delete;

    PdfPrintDialogs* operator->() { return dialogs_; }
    PdfPrintDialogs& get() { return *dialogs_; }

private:
    PdfPrintDialogs* dialogs_;
    std::unique_ptr<report::PrintDialogs> previous_;
};
