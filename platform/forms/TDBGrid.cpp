/*
 * Ties the current row of a table view to the record position of a dataset, in both directions. A
 * move in the view arrives in currentChanged, which sets the dataset's record number; a move in
 * the dataset arrives in showDataSetRow, which sets the view's current index. Both raise syncing_
 * while they work, so that the echo from the other side is ignored. A model reset leads to
 * afterReset, which restores the widths, connects to the dataset now in use and shows its row.
 * Cursor keys that may leave the fetched rows make the model fetch more before the view moves.
 */
#include "TDBGrid.h"

#include "ErrorBox.h"
#include "RowIndicator.h"
#include "RowLinesDelegate.h"
#include "core/Exception.h"
#include "db/DataSource.h"
#include "db/Query.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace forms {
namespace {

// The style returns the colour as an int holding an RGB value; the option carries the grid's
// palette, from which a style may derive it.
QColor gridLineColor(const QWidget* grid) {
    QStyleOptionViewItem option;
    option.initFrom(grid);
    return QColor(QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
}

// The selected row keeps its highlight when the focus goes elsewhere.
void keepSelectionVisibleWithoutFocus(QWidget* grid) {
    QPalette palette = grid->palette();
    // setPalette below raises a PaletteChange, and changeEvent then calls this function again;
    // returning when the colours already match ends that loop.
    if (palette.color(QPalette::Inactive, QPalette::Highlight) ==
            palette.color(QPalette::Active, QPalette::Highlight) &&
        palette.color(QPalette::Inactive, QPalette::HighlightedText) ==
            palette.color(QPalette::Active, QPalette::HighlightedText))
        return;
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    grid->setPalette(palette);
}

} // namespace

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), model_(new DataSetModel(DataSetModel::Fetching::Lazy, this)),
      indicator_(new RowIndicator(this)) {
    setVerticalHeader(indicator_);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The built-in grid would draw lines between columns too; the delegate set below draws the row
    // lines instead.
    setShowGrid(false);
    setWordWrap(false);
    setItemDelegate(new RowLinesDelegate(gridLineColor(this), this));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    keepSelectionVisibleWithoutFocus(this);
    fitRowHeight();
    // Connected after setModel, so the view has finished its own reset when afterReset puts the
    // widths and the current row back.
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBGrid::afterReset);
}

void TDBGrid::setDataSource(db::TDataSource* source) {
    model_->setDataSource(source);
}

db::TDataSource* TDBGrid::dataSource() const {
    return model_->dataSource();
}

void TDBGrid::setColumns(const QList<GridColumn>& columns) {
    QList<FieldColumn> fieldColumns;
    // The widths are complete before the model gets its columns, so a reset raised by that call
    // applies the new ones.
    widths_.clear();
    for (const GridColumn& column : columns) {
        fieldColumns.append({column.fieldName, column.title, column.titleAlignment, column.alignment});
        widths_.append(column.width);
    }
    model_->setColumns(fieldColumns);
}

void TDBGrid::setTitleFont(const QFont& font) {
    horizontalHeader()->setFont(font);
}

void TDBGrid::setTitleColor(const QColor& color) {
    QPalette palette = horizontalHeader()->palette();
    palette.setColor(QPalette::ButtonText, color);
    horizontalHeader()->setPalette(palette);
}

// A reset (the dataset opened, closed or was swapped) forgets the column widths and the current
// row; both come back from the column list and the dataset.
void TDBGrid::afterReset() {
    for (int i = 0; i < widths_.size(); ++i)
        setColumnWidth(i, widths_[i]);
    followDataSet();
    const db::TQuery* dataSet = model_->dataSet();
    showDataSetRow(dataSet && dataSet->Active() ? dataSet->RecNo() : -1);
}

void TDBGrid::followDataSet() {
    // Without this, every reset would add one more connection, and a dataset swapped out could
    // still move the grid's row.
    disconnect(currentRowConnection_);
    if (db::TQuery* dataSet = model_->dataSet())
        currentRowConnection_ =
            connect(dataSet, &db::TQuery::currentRowChanged, this, &TDBGrid::showDataSetRow);
}

void TDBGrid::showDataSetRow(qint64 row) {
    if (syncing_)
        return;
    syncing_ = true;
    // A row outside the model's rows, or -1 for no open dataset, gives an invalid index and clears
    // the selection. The current column is kept; when there is none its number is -1, and column 0
    // is taken.
    const QModelIndex target = row >= 0 && row < model_->rowCount()
                                   ? model_->index(int(row), std::max(currentIndex().column(), 0))
                                   : QModelIndex();
    if (target.isValid()) {
        selectionModel()->setCurrentIndex(target,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    } else {
        selectionModel()->clear();
        indicator_->setCurrentRow(-1);
    }
    syncing_ = false;
}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Done before the syncing_ test, because showDataSetRow relies on this call to mark the row it
    // has just selected.
    indicator_->setCurrentRow(current.row());
    db::TQuery* dataSet = model_->dataSet();
    if (syncing_ || !current.isValid() || !dataSet || dataSet->RecNo() == current.row())
        return;
    syncing_ = true;
    // The error is caught here so that it does not travel up through Qt's event handling and
    // syncing_ is lowered again; the box waits for the event loop, as this may run in the middle
    // of a mouse or key event.
    try {
        dataSet->setRecNo(current.row());
    } catch (const platform::Exception& error) {
        postErrorBox(&error);
    }
    syncing_ = false;
}

bool TDBGrid::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        emit keyDown(key->key(), key->modifiers());
    }
    const bool handled = QTableView::event(event);
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) // a held key repeats its press only
            emit keyUp(key->key(), key->modifiers());
    }
    return handled;
}

// A press below the last row takes the focus and leaves the current row and its highlight alone.
void TDBGrid::mousePressEvent(QMouseEvent* event) {
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit cellClick();
}

void TDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowHeight();
    if (event->type() == QEvent::PaletteChange) // a palette set later (a .ui file) keeps the rule
        keepSelectionVisibleWithoutFocus(this);
}

void TDBGrid::fitRowHeight() {
    // Four pixels more than the font's height: a font 16 pixels high gives rows of 20. The minimum
    // is lowered to 1 so that the header's own minimum does not decide the row height.
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

int TDBGrid::visibleRows() const {
    // A viewport 310 pixels high with 20-pixel rows gives 15, leaving out the partly visible row.
    // The result is at least 1, so a page move advances even in a very low grid.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// Home and End go to the first and the last row of the whole result, as the rows are the
// records; moving down past the rows fetched so far fetches the next ones first.
QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int column = std::max(current.column(), 0);
    switch (action) {
    case MoveHome:
        return model_->index(0, column);
    case MoveEnd:
        // Must come before rowCount() is read, or End would stop at the last row fetched so far.
        model_->fetchEverything();
        return model_->index(model_->rowCount() - 1, column);
    case MoveDown:
        // From row 9 this asks for 11, which covers row 10, the one moved to.
        model_->fetchUpTo(current.row() + 2);
        break;
    case MovePageDown:
        // From row 9 with 15 visible rows this asks for 25, which covers row 24, a full page
        // further down.
        model_->fetchUpTo(current.row() + visibleRows() + 1);
        break;
    default:
        break;
    }
    return QTableView::moveCursor(action, modifiers);
}

// Typing letters does not jump to a matching row: the grid is for reading.
void TDBGrid::keyboardSearch(const QString&) {}

} // namespace forms
