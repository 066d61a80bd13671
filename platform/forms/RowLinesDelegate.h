#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace forms {

// Draws a cell and a line under it, so that a grid shows lines between its rows only. The
// current cell gets no focus frame of its own: the whole row is what is selected. A cell whose
// text is longer than its column is wide shows the whole text in its tooltip.
class RowLinesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowLinesDelegate(QColor lineColor, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether the cell at `index`, drawn with `option` in `view`, shows only part of its text.
    bool cutsText(const QStyleOptionViewItem& option, const QModelIndex& index, const QWidget* view) const;

private:
    QColor lineColor_;
};

} // namespace forms
