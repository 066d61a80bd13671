#include "TfrxReport.h"

#include "LayoutEngine.h"
#include "PagePrinter.h"
#include "PreviewWindow.h"
#include "PrintDialogs.h"
#include "ReportError.h"
#include "TfrxDBDataset.h"
#include "TfrxRTFExport.h"

#include <QPrinter>

namespace report {

TfrxReport::TfrxReport(QString name) : name_(std::move(name)) {}

TfrxReport::~TfrxReport() = default;

void TfrxReport::addDataSet(TfrxDBDataset* dataSet) {
    dataSets_.push_back(dataSet);
}

TfrxDBDataset* TfrxReport::findDataSet(const QString& userName) const {
    for (TfrxDBDataset* dataSet : dataSets_) {
        if (dataSet->UserName().compare(userName, Qt::CaseInsensitive) == 0) {
            return dataSet;
        }
    }
    return nullptr;
}

void TfrxReport::PrepareReport(bool clearLastReport) {
    if (!clearLastReport && pages_) {
        return;
    }
    pages_.reset();
    auto bound = std::make_shared<const BoundTemplate>(
        design_, [this](const QString& userName) { return findDataSet(userName); });
    const TfrxBand* master = design_.findBand(BandKind::MasterData);
    TfrxDBDataset* masterLink = nullptr;
    if (master != nullptr && !master->dataSetName.isEmpty()) {
        masterLink = findDataSet(master->dataSetName);
        if (masterLink == nullptr) {
            throw ReportError(QStringLiteral("%1: dataset %2 is not linked to the report")
                                  .arg(master->name, master->dataSetName));
        }
    }
    pages_ = std::make_unique<PreparedPages>(LayoutEngine::run(std::move(bound), masterLink));
}

void TfrxReport::ShowReport(bool clearLastReport) {
    PrepareReport(clearLastReport);
    PreviewWindow preview(*this, owner_);
    preview.exec();
}

bool TfrxReport::Print(int currentPage) {
    if (!pages_) {
        PrepareReport();
    }
    QPrinter printer(QPrinter::HighResolution);
    PagePrinter::setUp(printer, design_.page);
    if (!PrintDialogs::instance().choose(owner_, printer, pages_->count())) {
        return false;
    }
    PagePrinter::print(printer, *pages_, currentPage);
    return true;
}

void TfrxReport::Export(const TfrxRTFExport& exportFilter) const {
    if (!pages_) {
        return;
    }
    exportFilter.exportPages(*pages_, design_.name);
}

} // namespace report
