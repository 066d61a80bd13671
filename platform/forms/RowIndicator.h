#pragma once

#include <QHeaderView>

namespace forms {

// The narrow column at the left of a grid that marks the current row with a triangle.
class RowIndicator : public QHeaderView {
    Q_OBJECT
public:
    explicit RowIndicator(QWidget* parent = nullptr);

    void setCurrentRow(int row);
    int currentRow() const { return currentRow_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int currentRow_ = -1;
};

} // namespace forms
