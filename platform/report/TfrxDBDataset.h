#pragma once

#include "RowSource.h"

#include <QString>
#include <memory>

namespace db {
class TDataSource;
class TQuery;
} // namespace db

namespace report {

enum class RangeBegin { rbFirst, rbCurrent };

// The link through which a report reads the rows of a dataset. A layout makes one pass over the
// range (First, Eof, Next) and ends it with Finish, which puts the dataset back on the row it
// stood on before, whatever happened in between.
class TfrxDBDataset {
public:
    explicit TfrxDBDataset(QString name = {});
    ~TfrxDBDataset();
    TfrxDBDataset(const TfrxDBDataset&) = delete;
    TfrxDBDataset& operator=(const TfrxDBDataset&) = delete;

    const QString& Name() const { return name_; }
    const QString& UserName() const { return userName_; }
    void setUserName(const QString& userName) { userName_ = userName; }

    RangeBegin rangeBegin() const { return rangeBegin_; }
    void setRangeBegin(RangeBegin begin) { rangeBegin_ = begin; }

    db::TDataSource* DataSource() const { return dataSource_; }
    void setDataSource(db::TDataSource* dataSource);
    // Rows from elsewhere than a data source; replaces the data source.
    void setRowSource(std::unique_ptr<RowSource> rows);

    void First();
    bool Eof() const { return eof_; }
    void Next();
    qint64 RecNo() const { return cursor_; }
    void Finish();

    int fieldIndex(const QString& fieldName) const; // -1 when the rows have no such field
    void appendDisplayText(int field, QString& out) const;

private:
    RowSource* rows() const; // nullptr when there is nothing to read

    QString name_;
    QString userName_;
    RangeBegin rangeBegin_ = RangeBegin::rbFirst;
    db::TDataSource* dataSource_ = nullptr;
    std::unique_ptr<RowSource> ownRows_;
    mutable std::unique_ptr<RowSource> queryRows_;
    mutable db::TQuery* adaptedQuery_ = nullptr;

    qint64 remembered_ = -1;
    qint64 cursor_ = -1;
    bool eof_ = true;
};

// Ends a pass over a dataset link on every way out of a layout.
class DataSetPass {
public:
    explicit DataSetPass(TfrxDBDataset& link) : link_(link) { link_.First(); }
    ~DataSetPass() { link_.Finish(); }
    DataSetPass(const DataSetPass&) = delete;
    DataSetPass& operator=(const DataSetPass&) = delete;

private:
    TfrxDBDataset& link_;
};

} // namespace report
