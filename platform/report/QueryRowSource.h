#pragma once

#include "RowSource.h"

namespace db {
class TQuery;
}

namespace report {

// The rows of a result dataset, read by row number through its fetched rows.
class QueryRowSource : public RowSource {
public:
    explicit QueryRowSource(db::TQuery& query) : query_(query) {}

    bool isActive() const override;
    qint64 currentRow() const override;
    void setCurrentRow(qint64 row) override;
    bool hasRow(qint64 row) override;
    int fieldIndex(const QString& fieldName) const override;
    QString displayText(qint64 row, int field) const override;

private:
    db::TQuery& query_;
};

} // namespace report
