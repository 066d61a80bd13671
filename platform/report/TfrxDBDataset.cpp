/*
 * Steps a private cursor over rows that come from a row source of its own or, failing that, from
 * the data source's query through an adapter. First notes the row the source stands on, Next moves
 * cursor_ alone, and Finish sets the noted row again if the source has left it.
 */
#include "TfrxDBDataset.h"

#include "QueryRowSource.h"

#include "db/DataSource.h"

namespace report {

TfrxDBDataset::TfrxDBDataset(QString name) : name_(std::move(name)), userName_(name_) {}

TfrxDBDataset::~TfrxDBDataset() = default;

void TfrxDBDataset::setDataSource(db::TDataSource* dataSource) {
    dataSource_ = dataSource;
    ownRows_.reset();
}

void TfrxDBDataset::setRowSource(std::unique_ptr<RowSource> rows) {
    ownRows_ = std::move(rows);
    dataSource_ = nullptr;
}

RowSource* TfrxDBDataset::rows() const {
    if (ownRows_) {
        return ownRows_.get();
    }
    db::TQuery* query = dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
    if (query == nullptr) {
        return nullptr;
    }
    // The adapter is kept between calls and built anew only when the data source hands out a
    // different query.
    if (query != adaptedQuery_ || !queryRows_) {
        queryRows_ = std::make_unique<QueryRowSource>(*query);
        adaptedQuery_ = query;
    }
    return queryRows_.get();
}

void TfrxDBDataset::First() {
    RowSource* source = rows();
    // A missing or inactive source gives an empty pass: Eof is true at once and RecNo is -1.
    if (source == nullptr || !source->isActive()) {
        remembered_ = -1;
        cursor_ = -1;
        eof_ = true;
        return;
    }
    remembered_ = source->currentRow();
    // With rbCurrent and the source on row 7 the pass starts at 7; a source with no current row
    // (-1) starts at 0, as rbFirst does.
    cursor_ = rangeBegin_ == RangeBegin::rbCurrent && remembered_ > 0 ? remembered_ : 0;
    eof_ = !source->hasRow(cursor_);
}

void TfrxDBDataset::Next() {
    if (eof_) {
        return;
    }
    ++cursor_;
    // rows() goes unchecked because eof_ is false only after First found an active source; the
    // source must stay in place during the pass. After three rows the cursor rests at 3.
    eof_ = !rows()->hasRow(cursor_);
}

void TfrxDBDataset::Finish() {
    RowSource* source = rows();
    if (source != nullptr && source->isActive() && source->currentRow() != remembered_) {
        source->setCurrentRow(remembered_);
    }
    eof_ = true;
}

int TfrxDBDataset::fieldIndex(const QString& fieldName) const {
    const RowSource* source = rows();
    return source != nullptr ? source->fieldIndex(fieldName) : -1;
}

void TfrxDBDataset::appendDisplayText(int field, QString& out) const {
    if (eof_ || cursor_ < 0) {
        return;
    }
    out += rows()->displayText(cursor_, field);
}

} // namespace report
