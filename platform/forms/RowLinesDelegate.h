#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace forms {

// Draws a cell and a line under it, so that a grid shows lines between its rows only. The
// current cell gets no focus frame of its own: the whole row is what is selected.
class RowLinesDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowLinesDelegate(QColor lineColor, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QColor lineColor_;
};

} // namespace forms
