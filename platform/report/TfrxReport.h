#pragma once

#include "LayoutEngine.h"
#include "PreparedPages.h"
#include "Template.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace report {

class TfrxDBDataset;
class TfrxRTFExport;

// A report: its fixed design, the dataset links it reads, and the pages of its last layout, which
// the preview, the printer and the exports put out.
class TfrxReport {
public:
    explicit TfrxReport(QString name = {});
    ~TfrxReport();
    TfrxReport(const TfrxReport&) = delete;
    TfrxReport& operator=(const TfrxReport&) = delete;

    const QString& Name() const { return name_; }
    const ReportTemplate& design() const { return design_; }
    void setDesign(ReportTemplate design) { design_ = std::move(design); }

    // Links the template may name by their user names; not owned.
    void addDataSet(TfrxDBDataset* dataSet);

    // The window the preview and the print dialog belong to.
    void setOwnerWindow(QWidget* window) { owner_ = window; }

    // Lays the report out afresh. Throws ReportError for a template that names an unknown
    // dataset, field or expression; the datasets' own errors pass through. Either way no pages of
    // an earlier layout are left.
    void PrepareReport(bool clearLastReport = true);
    // With the flag set discards the earlier pages and lays the report out again. Opens the modal
    // preview window on the first pages and lays out the rest while it shows them; returns when
    // the window is closed, with the whole report laid out.
    void ShowReport(bool clearLastReport = true);
    // Shows the print dialog and prints the chosen pages of the laid-out report. False when the
    // operator cancelled. Throws ReportError when the printer fails.
    bool Print(int currentPage = 1);
    // Writes the laid-out pages through the export; nothing before the first layout.
    void Export(const TfrxRTFExport& exportFilter);

    // The pages of the last layout; nullptr before the first one. While a layout runs in steps
    // they are the pages finished so far.
    const PreparedPages* PreviewPages() const { return pages_.get(); }

    // A layout in steps, as the preview runs it. Each step places up to `rows` rows; true once
    // the layout is complete (also when none runs). A step that fails ends the layout, keeping
    // the pages finished before it.
    bool layoutFinished() const { return !layout_; }
    bool continueLayout(qint64 rows);
    void finishLayout() { continueLayout(-1); }

private:
    TfrxDBDataset* findDataSet(const QString& userName) const;
    void startLayout();

    QString name_;
    ReportTemplate design_;
    std::vector<TfrxDBDataset*> dataSets_;
    QPointer<QWidget> owner_;
    std::unique_ptr<PreparedPages> pages_;
    std::unique_ptr<LayoutEngine> layout_; // fills pages_ while a layout runs in steps
};

} // namespace report
