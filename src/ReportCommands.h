#pragma once

#include "SearchModes.h"

#include "forms/Services.h"
#include "report/TfrxDBDataset.h"
#include "report/TfrxRTFExport.h"
#include "report/TfrxReport.h"

#include <QPointer>
#include <QWidget>

namespace db {
class TDataSource;
}

// The phone list commands of the main window's "Файл" menu: "Просмотр" (N23Click), "Печать"
// (N11Click) and "Сохранение" (N12Click). Each puts out the search result from the grid's
// current row to its end; each refuses with "Нет данных!!!" while there is no result.
class ReportCommands {
public:
    ReportCommands(QWidget* mainWindow, db::TDataSource* dataSource1);

    // The list the commands put out: the subscribers' (from the start) or the enterprises'.
    void setList(ViewMode view);

    void preview();
    // A failure to print or to save is shown, and then ends the program with exit code 1.
    void print();
    void save();

    report::TfrxReport& frxReport1() { return frxReport1_; }
    const report::TfrxReport& frxReport1() const { return frxReport1_; }
    report::TfrxDBDataset& frxDBDataset1() { return frxDBDataset1_; }
    report::TfrxRTFExport& frxRTFExport1() { return frxRTFExport1_; }
    const forms::SaveDialogOptions& SaveDialog1() const { return saveDialog1_; }

private:
    // Whether there is a result to put out; when there is none, says so.
    bool hasResultToPutOut() const;
    void endProgram(const QString& message);

    QPointer<QWidget> mainWindow_;
    db::TDataSource* dataSource1_;
    report::TfrxReport frxReport1_;
    report::TfrxDBDataset frxDBDataset1_;
    report::TfrxRTFExport frxRTFExport1_;
    forms::SaveDialogOptions saveDialog1_;
};
