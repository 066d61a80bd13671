#include "QueryRowSource.h"

#include "db/Field.h"
#include "db/Query.h"

namespace report {

namespace {
// Large enough that fetching is not the cost of a layout, small enough to stay responsive.
constexpr qint64 kFetchBatch = 4096;
} // namespace

bool QueryRowSource::isActive() const {
    return query_.Active();
}

qint64 QueryRowSource::currentRow() const {
    return query_.RecNo();
}

void QueryRowSource::setCurrentRow(qint64 row) {
    query_.setRecNo(row);
}

bool QueryRowSource::hasRow(qint64 row) {
    while (row >= query_.fetchedRowCount() && query_.canFetchMore()) {
        query_.fetchMore(kFetchBatch);
    }
    return row >= 0 && row < query_.fetchedRowCount();
}

int QueryRowSource::fieldIndex(const QString& fieldName) const {
    const db::TField* field = query_.FindField(fieldName);
    return field != nullptr ? field->index() : -1;
}

QString QueryRowSource::displayText(qint64 row, int field) const {
    return query_.displayText(row, field);
}

} // namespace report
