/*
 * Takes a report from its template to its output: a layout fills a set of pages, and the preview,
 * the printer and the export read them. The pages and the engine that fills them are the shared
 * state, and while the engine exists the pages are incomplete. Printing, exporting and a repeated
 * preparation therefore complete the layout first, while the preview may start on a partial one.
 */
#include "TfrxReport.h"

#include "PagePrinter.h"
#include "PreviewWindow.h"
#include "PrintDialogs.h"
#include "ReportError.h"
#include "TfrxDBDataset.h"
#include "TfrxRTFExport.h"

#include <QPrinter>

namespace report {

namespace {
// Rows laid out before the preview opens: its first pages, in a few milliseconds.
constexpr qint64 kFirstLayoutStep = 300;
} // namespace

TfrxReport::TfrxReport(QString name) : name_(std::move(name)) {}

TfrxReport::~TfrxReport() = default;

void TfrxReport::addDataSet(TfrxDBDataset* dataSet) {
    dataSets_.push_back(dataSet);
}

TfrxDBDataset* TfrxReport::findDataSet(const QString& userName) const {
    // User names match regardless of case; among duplicates the link added first wins.
    for (TfrxDBDataset* dataSet : dataSets_) {
        if (dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0) {
            return dataSet;
        }
    }
    return nullptr;
}

void TfrxReport::startLayout() {
    // The engine was built on the object behind pages_, so it goes first. With both gone, a throw
    // while binding leaves nothing of the earlier layout.
    layout_.reset();
    pages_.reset();
    auto bound = std::make_shared<const BoundTemplate>(
        design_, [this](const QString& userName) { return findDataSet(userName); });
    const TfrxBand* master = design_.findBand(BandKind::MasterData);
    // Stays null when there is no master band or the band names no dataset.
    TfrxDBDataset* masterLink = nullptr;
    if (master != nullptr && !master->dataSetName.isEmpty()) {
        masterLink = findDataSet(master->dataSetName);
        if (masterLink == nullptr) {
            throw ReportError(QStringLiteral("%1: dataset %2 is not linked to the report")
                                  .arg(master->name, master->dataSetName)
                                  .toStdString());
        }
    }
    pages_ = std::make_unique<PreparedPages>(std::move(bound));
    layout_ = std::make_unique<LayoutEngine>(*pages_, masterLink);
}

bool TfrxReport::continueLayout(qint64 rows) {
    if (!layout_) {
        return true;
    }
    try {
        if (layout_->run(rows)) {
            layout_.reset();
        }
    } catch (...) {
        // With the engine dropped, a later finishLayout does nothing and the pages already made
        // remain.
        layout_.reset();
        throw;
    }
    return !layout_;
}

void TfrxReport::PrepareReport(bool clearLastReport) {
    if (!clearLastReport && pages_) {
        finishLayout();
        return;
    }
    try {
        startLayout();
        finishLayout();
    } catch (...) {
        // Only the pages are left to discard: startLayout sets the engine last, and continueLayout
        // drops it on a throw.
        pages_.reset();
        throw;
    }
}

void TfrxReport::ShowReport(bool clearLastReport) {
    if (clearLastReport || !pages_) {
        try {
            startLayout();
            continueLayout(kFirstLayoutStep);
        } catch (...) {
            pages_.reset();
            throw;
        }
    }
    {
        PreviewWindow preview(*this, owner_);
        preview.exec();
    }
    finishLayout();
}

bool TfrxReport::Print(int currentPage) {
    if (!pages_) {
        PrepareReport();
    }
    // The dialog is given the page count, which is final only once the layout has ended.
    finishLayout();
    QPrinter printer(QPrinter::HighResolution);
    PagePrinter::setUp(printer, design_.page);
    if (!Services::printDialogs().choose(owner_, printer, pages_->count())) {
        return false;
    }
    PagePrinter::keepReportPaper(printer, design_.page);
    PagePrinter::print(printer, *pages_, design_.page, currentPage);
    return true;
}

void TfrxReport::Export(const TfrxRTFExport& exportFilter) {
    if (!pages_) {
        return;
    }
    finishLayout();
    exportFilter.exportPages(*pages_, design_.name);
}

} // namespace report
