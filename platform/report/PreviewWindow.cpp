/*
 * Ties the toolbar to the page view and sees the report's layout through to its end. Paging and
 * zooming commands go to the view, and its signals bring the page and zoom it settled on back to
 * the toolbar's boxes. A timer and the commands that need the whole report share the layout work,
 * and both refresh the page count and the view afterwards.
 */
#include "PreviewWindow.h"

#include "FindTextDialog.h"
#include "PreviewIcons.h"
#include "PreviewPageView.h"
#include "TextSearch.h"
#include "TfrxReport.h"

#include "core/Exception.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {
const int kZoomFactors[] = {25, 50, 75, 100, 150, 200, 300, 400};
// Rows laid out in one step between the operator's actions: a few milliseconds of work.
constexpr qint64 kRowsPerStep = 2000;
} // namespace

PreviewWindow::PreviewWindow(TfrxReport& report, QWidget* parent)
    : QDialog(parent), report_(report), toolBar_(new QToolBar(this)), view_(new PreviewPageView(this)),
      layoutTimer_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(view_, 1);
    // Creates zoomBox_ and pageNumberBox_, which are null until here. The slots connected next and
    // the show calls further down write to them, so this has to come first.
    buildToolBar();

    connect(view_, &PreviewPageView::currentPageChanged, this, &PreviewWindow::showPageNumber);
    connect(view_, &PreviewPageView::zoomChanged, this, &PreviewWindow::showZoom);

    const PreparedPages* pages = report_.PreviewPages();
    if (pages != nullptr) {
        // Without pages search_ stays empty, and findText answers false.
        search_ = std::make_unique<TextSearch>(*pages);
    }
    view_->setPages(pages);
    showPageCount();
    // zoomChanged tells only of changes, so the starting zoom is written here: 1.0 reads as
    // "100%".
    showZoom(view_->zoom());

    connect(layoutTimer_, &QTimer::timeout, this, &PreviewWindow::continueLayout);
    if (!report_.layoutFinished()) {
        // An interval of 0 fires each time the event loop has handled what was waiting, so clicks
        // and repaints get their turn between two steps.
        layoutTimer_->start(0);
    }
    // The size the window takes when the operator restores it from maximised.
    resize(1024, 768);
    setWindowState(Qt::WindowMaximized);
}

// Defined here, where TextSearch is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::addAction(const QString& objectName, const QIcon& icon, const QString& toolTip,
                                  void (PreviewWindow::*slot)()) {
    QAction* action = toolBar_->addAction(icon, toolTip);
    action->setObjectName(objectName);
    action->setToolTip(toolTip);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void PreviewWindow::buildToolBar() {
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setMovable(false);
    QStyle* look = style();

    addAction(QStringLiteral("printAction"), PreviewIcons::print(), QStringLiteral("Печать"),
              &PreviewWindow::printPages);
    addAction(QStringLiteral("findAction"), PreviewIcons::find(), QStringLiteral("Найти текст"),
              &PreviewWindow::askAndFind);
    toolBar_->addSeparator();

    addAction(QStringLiteral("wholePageAction"), PreviewIcons::wholePage(),
              QStringLiteral("Страница целиком"), &PreviewWindow::zoomWholePage);
    addAction(QStringLiteral("pageWidthAction"), PreviewIcons::pageWidth(),
              QStringLiteral("По ширине страницы"), &PreviewWindow::zoomPageWidth);
    addAction(QStringLiteral("actualSizeAction"), PreviewIcons::actualSize(), QStringLiteral("Масштаб 100 %"),
              &PreviewWindow::zoomActualSize);
    addAction(QStringLiteral("twoPagesAction"), PreviewIcons::twoPages(), QStringLiteral("Две страницы"),
              &PreviewWindow::zoomTwoPages);
    zoomBox_ = new QComboBox(toolBar_);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setToolTip(QStringLiteral("Масштаб"));
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    for (const int factor : kZoomFactors) {
        // Only %1 is a placeholder and the last percent sign stays: 25 gives "25%".
        zoomBox_->addItem(QStringLiteral("%1%").arg(factor));
    }
    // A typed percentage is taken as typed: the box's own completion would make "40" the listed
    // "400%", and a text matching no entry would not count at all.
    zoomBox_->setCompleter(nullptr);
    // A listed choice arrives through textActivated, a typed value through Enter. textActivated
    // answers the operator only, so the text showZoom writes does not come back as a new zoom.
    connect(zoomBox_, &QComboBox::textActivated, this, &PreviewWindow::zoomFromBox);
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { zoomFromBox(zoomBox_->currentText()); });
    toolBar_->addWidget(zoomBox_);
    toolBar_->addSeparator();

    addAction(QStringLiteral("firstPageAction"), look->standardIcon(QStyle::SP_MediaSkipBackward),
              QStringLiteral("Первая страница"), &PreviewWindow::firstPage);
    addAction(QStringLiteral("priorPageAction"), look->standardIcon(QStyle::SP_MediaSeekBackward),
              QStringLiteral("Предыдущая страница"), &PreviewWindow::priorPage);
    pageNumberBox_ = new QSpinBox(toolBar_);
    pageNumberBox_->setObjectName(QStringLiteral("pageNumberBox"));
    pageNumberBox_->setToolTip(QStringLiteral("Номер страницы"));
    pageNumberBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Without this, typing 120 would send the view to pages 1 and 12 on the way.
    pageNumberBox_->setKeyboardTracking(false);
    pageNumberBox_->setAlignment(Qt::AlignRight);
    pageNumberBox_->setMinimumWidth(110);
    // Every value change goes straight to the view, so code that only shows a number in the box
    // must block its signals.
    connect(pageNumberBox_, &QSpinBox::valueChanged, view_, &PreviewPageView::setCurrentPage);
    toolBar_->addWidget(pageNumberBox_);
    addAction(QStringLiteral("nextPageAction"), look->standardIcon(QStyle::SP_MediaSeekForward),
              QStringLiteral("Следующая страница"), &PreviewWindow::nextPage);
    addAction(QStringLiteral("lastPageAction"), look->standardIcon(QStyle::SP_MediaSkipForward),
              QStringLiteral("Последняя страница"), &PreviewWindow::lastPage);
    toolBar_->addSeparator();

    addAction(QStringLiteral("closeAction"), look->standardIcon(QStyle::SP_DialogCloseButton),
              QStringLiteral("Закрыть"), &QDialog::reject);
}

// An error here ends neither the preview nor the program: the operator sees it and may try again.
void PreviewWindow::printPages() {
    // Printing needs every page. After a failed layout the operator has already seen the error,
    // and nothing is printed.
    if (!completeLayout()) {
        return;
    }
    try {
        report_.Print(view_->currentPage());
    } catch (const platform::Exception& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.message()));
    }
}

void PreviewWindow::continueLayout() {
    try {
        if (report_.continueLayout(kRowsPerStep)) {
            layoutTimer_->stop();
        }
    } catch (const std::exception& error) {
        // Stopped before the message box, whose own event loop would let the timer fire again and
        // stack up further messages.
        layoutTimer_->stop();
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
    }
    // Runs after a failure too, so pages laid out before it are counted. The box's range grows
    // first: a page number above the old maximum would be cut down to it.
    showPageCount();
    view_->pagesAdded();
}

// The report's layout errors are the report's own to show; the pages laid out before stay.
bool PreviewWindow::completeLayout() {
    if (report_.layoutFinished()) {
        return true;
    }
    // No timed step may run while the message box below is open. The timer is not started again,
    // even after a failure.
    layoutTimer_->stop();
    bool completed = true;
    try {
        report_.finishLayout();
    } catch (const std::exception& error) {
        completed = false;
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
    }
    showPageCount();
    view_->pagesAdded();
    return completed;
}

void PreviewWindow::showPageCount() {
    const int count = view_->pageCount();
    // setRange and setValue can both change the value, which would make the view scroll.
    const QSignalBlocker blocker(pageNumberBox_);
    // With no pages the range is 1 to 1, so the box shows "1 / 0"; on page 3 of 12 it shows "3 /
    // 12".
    pageNumberBox_->setRange(1, std::max(1, count));
    pageNumberBox_->setSuffix(QStringLiteral(" / %1").arg(count));
    pageNumberBox_->setValue(view_->currentPage());
}

void PreviewWindow::askAndFind() {
    FindTextDialog dialog(this);
    dialog.setText(lastSearch_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (!findText(dialog.text(), dialog.caseSensitivity(), dialog.fromStart())) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("Текст «%1» не найден.").arg(dialog.text()));
    }
}

bool PreviewWindow::findText(const QString& text, Qt::CaseSensitivity cs, bool fromStart) {
    // The result is not needed: if the layout fails, the pages that exist are still searched.
    completeLayout();
    if (!search_) {
        return false;
    }
    // Compared before lastSearch_ is overwritten, or every search would count as a repeat. A new
    // text starts from the page in view, say 7, or from page 1 if asked; the same text goes on
    // with findNext.
    const bool again = text == lastSearch_ && !fromStart;
    lastSearch_ = text;
    const std::optional<TextSearch::Match> match =
        again ? search_->findNext(text, cs)
              : search_->findFrom(fromStart ? 1 : view_->currentPage(), text, cs);
    if (!match) {
        // Pages count from 1, so page 0 with an empty rectangle removes the mark of an earlier
        // match.
        view_->setHighlight(0, QRectF());
        return false;
    }
    view_->setCurrentPage(match->page);
    view_->setHighlight(match->page, match->rect);
    return true;
}

void PreviewWindow::zoomWholePage() {
    view_->setZoomMode(PreviewPageView::ZoomMode::WholePage);
}

void PreviewWindow::zoomPageWidth() {
    view_->setZoomMode(PreviewPageView::ZoomMode::PageWidth);
}

void PreviewWindow::zoomActualSize() {
    view_->setZoomFactor(1.0);
}

void PreviewWindow::zoomTwoPages() {
    view_->setZoomMode(PreviewPageView::ZoomMode::TwoPages);
}

void PreviewWindow::zoomFromBox(const QString& text) {
    bool ok = false;
    // Whole percentages only: "75 %" loses its sign and spaces and becomes 0.75, while "12.5",
    // "abc" and "0" are refused.
    const int percent = QString(text).remove(u'%').trimmed().toInt(&ok);
    if (ok && percent > 0) {
        view_->setZoomFactor(percent / 100.0);
    } else {
        // The view's zoom has not changed, so no signal would replace the refused text.
        showZoom(view_->zoom());
    }
}

void PreviewWindow::showZoom(double zoom) {
    // A fitted zoom need not be a listed factor: 0.666 shows as "67%".
    zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100.0)));
}

void PreviewWindow::firstPage() {
    view_->setCurrentPage(1);
}

void PreviewWindow::priorPage() {
    // On page 1 this asks for page 0, and the view's clamping keeps it on page 1.
    view_->setCurrentPage(view_->currentPage() - 1);
}

void PreviewWindow::nextPage() {
    // Reaches only the pages laid out so far; unlike lastPage it does not wait for the rest.
    view_->setCurrentPage(view_->currentPage() + 1);
}

void PreviewWindow::lastPage() {
    completeLayout();
    // The count is read after the layout is completed, as it may have grown.
    view_->setCurrentPage(view_->pageCount());
}

void PreviewWindow::showPageNumber(int page) {
    // Unblocked, a page reached by scrolling would return through valueChanged to setCurrentPage,
    // which would snap that page to the top under the operator's hand.
    const QSignalBlocker blocker(pageNumberBox_);
    pageNumberBox_->setValue(page);
}

} // namespace report
