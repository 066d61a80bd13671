/*
 * Shows Qt's print dialog for a report and holds the process-wide slot through which callers reach
 * it. Services passes requests on to that slot, so an implementation set there serves later
 * callers.
 */
#include "PrintDialogs.h"

#include "core/Seam.h"
#include "forms/NameOnlyIconProvider.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

platform::Seam<PrintDialogs, QtPrintDialogs> printDialogsSlot;

} // namespace

PrintDialogs& Services::printDialogs() {
    return printDialogsSlot.get();
}

std::unique_ptr<PrintDialogs> Services::setPrintDialogs(std::unique_ptr<PrintDialogs> impl) {
    return printDialogsSlot.replace(std::move(impl));
}

bool QtPrintDialogs::choose(QWidget* parent, QPrinter& printer, int pageCount) {
    forms::NameOnlyIconProvider icons; // outlives the dialog, whose file name completer uses it
    QPrintDialog dialog(&printer, parent);
    forms::useNameOnlyIcons(dialog, icons);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, pageCount);
    // Set before the dialog runs, so it opens on the whole report whatever range the printer
    // carried: 12 pages give 1 to 12.
    printer.setFromTo(1, pageCount);
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace report
