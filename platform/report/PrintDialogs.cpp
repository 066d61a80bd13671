#include "PrintDialogs.h"

#include "forms/NameOnlyIconProvider.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {

std::unique_ptr<PrintDialogs>& current() {
    static std::unique_ptr<PrintDialogs> dialogs = std::make_unique<QtPrintDialogs>();
    return dialogs;
}

} // namespace

PrintDialogs& PrintDialogs::instance() {
    return *current();
}

std::unique_ptr<PrintDialogs> PrintDialogs::setInstance(std::unique_ptr<PrintDialogs> dialogs) {
    current().swap(dialogs);
    return dialogs;
}

bool QtPrintDialogs::choose(QWidget* parent, QPrinter& printer, int pageCount) {
    forms::NameOnlyIconProvider icons; // outlives the dialog, whose file name completer uses it
    QPrintDialog dialog(&printer, parent);
    forms::useNameOnlyIcons(dialog, icons);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, pageCount);
    printer.setFromTo(1, pageCount);
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace report
