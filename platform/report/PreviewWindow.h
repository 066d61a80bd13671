#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QSpinBox;
class QTimer;
class QToolBar;

namespace report {

class PreviewPageView;
class TextSearch;
class TfrxReport;

// The report's own preview: a modal, maximised window at 100 % zoom showing the laid-out pages,
// with a toolbar of icons for printing, finding text, zooming, paging and closing, and nothing
// else: laid-out pages are not opened, saved, exported or edited here. While the report is still
// being laid out, the window lays out the rest in steps between the operator's actions; going to
// the last page, finding and printing first complete it.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(TfrxReport& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    PreviewPageView* pageView() const { return view_; }
    QToolBar* toolBar() const { return toolBar_; }

    // Moves to the page of the next match and marks it; false when there is none.
    bool findText(const QString& text, Qt::CaseSensitivity cs, bool fromStart);

private:
    QAction* addAction(const QString& objectName, const QIcon& icon, const QString& toolTip,
                       void (PreviewWindow::*slot)());
    void buildToolBar();

    void printPages();
    void askAndFind();
    void zoomWholePage();
    void zoomPageWidth();
    void zoomActualSize();
    void zoomTwoPages();
    void zoomFromBox(const QString& text);
    void showZoom(double zoom);
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void showPageNumber(int page);
    void showPageCount();
    void continueLayout();
    bool completeLayout();

    TfrxReport& report_;
    QToolBar* toolBar_;
    PreviewPageView* view_;
    QComboBox* zoomBox_ = nullptr;
    QSpinBox* pageNumberBox_ = nullptr;
    QTimer* layoutTimer_;
    std::unique_ptr<TextSearch> search_;
    QString lastSearch_;
};

} // namespace report
