#pragma once

#include "DataSetModel.h"

#include <QTableView>

namespace db {
class TDataSource;
}

namespace forms {

class RowIndicator;

// A column of the grid: the field, its title and its width in pixels.
struct GridColumn {
    QString fieldName;
    QString title;
    int width = 64;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A read-only grid over the dataset of a data source: whole-row selection that stays visible
// without the focus, a row indicator at the left marking the current row (a press on it, or with
// any button on a row, makes that row current), lines between rows only. The grid's current row is the
// dataset's current row, whichever of the two moves. Rows are read from the dataset as they come into view;
// the grid never copies the result.
//
// Events, relative to the grid's own work:
//   cellClick()       the left button released over a data cell, after the press made that row
//                     current (not over the titles, the indicator or below the last row);
//   keyDown(key, mods) before the grid acts on the key, for every auto-repeat too;
//   keyUp(key, mods)   after the grid acted on it; a release counts even when the press went to
//                      another control (Enter that moved the focus here, say).
// The cell font is the grid's font; the titles have their own font and colour.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void setDataSource(db::TDataSource* source);
    db::TDataSource* dataSource() const;

    void setColumns(const QList<GridColumn>& columns);
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);

signals:
    void cellClick();
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyboardSearch(const QString& search) override;

private:
    void followDataSet();
    void showDataSetRow(qint64 row);
    void afterReset();
    void fitRowHeight();
    int visibleRows() const;

    DataSetModel* model_;
    RowIndicator* indicator_;
    QList<int> widths_;
    QMetaObject::Connection currentRowConnection_;
    bool syncing_ = false;
};

} // namespace forms
