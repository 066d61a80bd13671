#include "ReportCommands.h"

#include "NoData.h"
#include "PhoneListTemplate.h"

#include "db/DataSource.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A name confirmed without an extension gets ".rtf"; one with any other extension keeps it.
QString withDefaultSuffix(const QString& path, const QString& suffix) {
    return QFileInfo(path).suffix().isEmpty() ? path + u'.' + suffix : path;
}

} // namespace

ReportCommands::ReportCommands(QWidget* mainWindow, db::TDataSource* dataSource1)
    : mainWindow_(mainWindow), dataSource1_(dataSource1), frxReport1_(QStringLiteral("frxReport1")),
      frxDBDataset1_(QStringLiteral("frxDBDataset1")), frxRTFExport1_(QStringLiteral("frxRTFExport1")) {
    frxDBDataset1_.setUserName(PhoneListTemplate::kDataSetName);
    frxDBDataset1_.setDataSource(dataSource1_);
    frxDBDataset1_.setRangeBegin(report::RangeBegin::rbCurrent);

    setList(ViewMode::Apartments);
    frxReport1_.addDataSet(&frxDBDataset1_);
    frxReport1_.setOwnerWindow(mainWindow);

    // There is no drive C here: the dialog starts in the home folder.
    saveDialog1_.initialPath = QDir::home().filePath(QStringLiteral("phone_list"));
    saveDialog1_.filter = QStringLiteral("Document Word (*.rtf)");
    saveDialog1_.defaultSuffix = QStringLiteral("rtf");
}

void ReportCommands::setList(ViewMode view) {
    frxReport1_.setDesign(view == ViewMode::Enterprises ? PhoneListTemplate::createEnterpriseList()
                                                        : PhoneListTemplate::create());
}

bool ReportCommands::hasResultToPutOut() const {
    const db::TQuery* query = dataSource1_ != nullptr ? dataSource1_->DataSet() : nullptr;
    if (query != nullptr && !query->IsEmpty())
        return true;
    forms::ShowMessage(kNoData);
    return false;
}

void ReportCommands::preview() {
    if (!hasResultToPutOut())
        return;
    frxReport1_.ShowReport(true);
}

void ReportCommands::print() {
    try {
        if (!hasResultToPutOut())
            return;
        frxReport1_.PrepareReport();
        frxReport1_.Print();
    } catch (...) {
        endProgram(QStringLiteral("You not have Printers"));
    }
}

void ReportCommands::save() {
    try {
        if (!hasResultToPutOut())
            return;
        const std::optional<QString> confirmed =
            forms::Services::fileDialogs().getSaveFileName(mainWindow_, saveDialog1_);
        if (!confirmed || confirmed->isEmpty()) {
            return;
        }
        const QString fileName = withDefaultSuffix(*confirmed, saveDialog1_.defaultSuffix);
        saveDialog1_.initialPath = fileName;
        frxRTFExport1_.setFileName(fileName);
        frxReport1_.PrepareReport();
        frxReport1_.Export(frxRTFExport1_);
    } catch (...) {
        endProgram(QStringLiteral("Disk is not access"));
    }
}

// The program cannot go on as if the output had been made: after the message the event loop stops
// and the program ends with a failure code, without asking the operator to confirm the exit.
void ReportCommands::endProgram(const QString& message) {
    forms::ShowMessage(message);
    QCoreApplication::exit(1);
}
