#pragma once

#include <QString>
#include <QtGlobal>

namespace report {

// What a dataset link needs of the rows it reads: a current row to start from and to return to,
// and the display text of a field in any row, read without moving the current row (moving it
// would drag every control bound to the dataset along through the whole result).
class RowSource {
public:
    virtual ~RowSource() = default;

    virtual bool isActive() const = 0;
    virtual qint64 currentRow() const = 0; // -1 when there is none
    virtual void setCurrentRow(qint64 row) = 0;
    virtual bool hasRow(qint64 row) = 0;                        // may fetch rows up to `row`
    virtual int fieldIndex(const QString& fieldName) const = 0; // -1 when there is no such field
    virtual QString displayText(qint64 row, int field) const = 0;
};

} // namespace report
