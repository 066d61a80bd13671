#pragma once

#include "db/DataSource.h"
#include "db/Query.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace forms {

// One column of a data-aware view: the field it shows and how.
struct FieldColumn {
    QString fieldName;
    QString title;
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The rows of the dataset behind a data source, as a table model. The model holds no copy of
// the rows: it reads them from the dataset when a view asks. Lazily it offers more rows as the
// view scrolls (the dataset fetches them in batches); eagerly it takes the whole result at once,
// for lists. It follows the dataset opening and closing and a data source switching datasets.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Fetching { Lazy, All };

    explicit DataSetModel(Fetching fetching, QObject* parent = nullptr);

    void setDataSource(db::TDataSource* source);
    db::TDataSource* dataSource() const { return source_; }
    db::TQuery* dataSet() const { return dataSet_; }

    void setColumns(const QList<FieldColumn>& columns);
    const QList<FieldColumn>& columns() const { return columns_; }

    // Takes rows from the dataset until it holds at least `rows` of them or has no more.
    void fetchUpTo(qint64 rows);
    void fetchEverything();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void follow(db::TQuery* dataSet);
    bool isOpen() const;
    int availableRows() const;
    void reload();
    void appendFetchedRows();
    void bindFields();
    template <class Fetch> void fetchGuarded(Fetch fetch);
    void showReadFailure(const QString& message);

    Fetching fetching_;
    QPointer<db::TDataSource> source_;
    QPointer<db::TQuery> dataSet_;
    QList<QMetaObject::Connection> dataSetConnections_;
    QList<FieldColumn> columns_;
    std::vector<int> fieldIndexes_; // per column; -1 when the dataset has no such field
    int rows_ = 0;                  // the rows the views have been told about
    bool reloading_ = false;
    bool boundToOpenDataSet_ = false;
    bool fetchFailed_ = false; // stop asking the engine for more after it failed, until the next open
};

} // namespace forms
