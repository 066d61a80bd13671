/*
 * Feeds an open query's rows to Qt views, reading each cell from the dataset on demand; rows_ is
 * only the count the views have been told. A change of dataset arrives at follow(), opening or
 * closing at reload(), and a fetched batch at appendFetchedRows(). The fetching methods do not
 * touch rows_ themselves: they rely on the dataset's rowsFetched signal to bring new rows in.
 * During a reload that path is shut, and the rows are counted once at the end.
 */
#include "DataSetModel.h"

#include "ErrorBox.h"
#include "core/DbError.h"
#include "db/DataSource.h"
#include "db/Field.h"
#include "db/Query.h"

#include <limits>

namespace forms {
namespace {
// Small steps keep each pause of scrolling short: a step is the dataset's own batch.
constexpr qint64 rowsPerFetch = db::TQuery::kBatchRows;
} // namespace

DataSetModel::DataSetModel(Fetching fetching, QObject* parent)
    : QAbstractTableModel(parent), fetching_(fetching) {}

void DataSetModel::setDataSource(db::TDataSource* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source)
        connect(source, &db::TDataSource::dataSetChanged, this, &DataSetModel::follow);
    follow(source ? source->DataSet() : nullptr);
}

// Null is a valid argument and leaves an empty model: reload() then finds nothing open and counts
// zero rows. The destroyed handler uses this, so views drop the rows of a dataset that is gone.
void DataSetModel::follow(db::TQuery* dataSet) {
    for (const auto& connection : std::as_const(dataSetConnections_))
        disconnect(connection);
    dataSetConnections_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        dataSetConnections_ = {
            connect(dataSet, &db::TQuery::activeChanged, this, &DataSetModel::reload),
            connect(dataSet, &db::TQuery::rowsFetched, this, &DataSetModel::appendFetchedRows),
            connect(dataSet, &db::TQuery::readFailed, this, &DataSetModel::showReadFailure),
            connect(dataSet, &QObject::destroyed, this, [this] { follow(nullptr); }),
        };
    }
    reload();
}

void DataSetModel::setColumns(const QList<FieldColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    bindFields();
    endResetModel();
}

bool DataSetModel::isOpen() const {
    return dataSet_ && dataSet_->Active();
}

int DataSetModel::availableRows() const {
    if (!isOpen())
        return 0;
    // Qt counts model rows in int, so a longer result is capped at the largest int instead of
    // wrapping to a negative count.
    return int(std::min<qint64>(dataSet_->fetchedRowCount(), std::numeric_limits<int>::max()));
}

void DataSetModel::reload() {
    beginResetModel();
    // Rows must not be inserted while a reset is open, so this flag makes appendFetchedRows()
    // ignore a rowsFetched emitted by fetchAll() below. If that fetch fails, the rows that did
    // arrive are still counted.
    reloading_ = true;
    fetchFailed_ = false;
    bindFields();
    if (fetching_ == Fetching::All && isOpen())
        fetchGuarded([this] { dataSet_->fetchAll(); });
    rows_ = availableRows();
    reloading_ = false;
    endResetModel();
}

void DataSetModel::appendFetchedRows() {
    if (reloading_)
        return;
    if (isOpen() != boundToOpenDataSet_) { // rows of a dataset that opened before saying so
        reload();
        return;
    }
    const int available = availableRows();
    if (available <= rows_)
        return;
    // The range is inclusive: with 100 rows shown and 150 fetched, the views are told of rows 100
    // to 149.
    beginInsertRows({}, rows_, available - 1);
    rows_ = available;
    endInsertRows();
}

// Looks up each column's field once, so data() needs no search by name for every cell. Both
// callers run it inside a model reset, since it can change what every cell shows.
void DataSetModel::bindFields() {
    boundToOpenDataSet_ = isOpen();
    fieldIndexes_.assign(columns_.size(), -1);
    if (!boundToOpenDataSet_)
        return;
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        if (const db::TField* field = dataSet_->FindField(columns_[i].fieldName))
            fieldIndexes_[i] = field->index();
    }
}

// The engine can fail while reading on (a table replaced by a damaged file); the rows already
// shown stay, the operator sees the error once, and the view stops asking for more.
template <class Fetch> void DataSetModel::fetchGuarded(Fetch fetch) {
    try {
        fetch();
    } catch (const platform::Exception& error) {
        fetchFailed_ = true;
        postErrorBox(&error);
    }
}

// Rows that can no longer be read show empty; the operator is told why once.
void DataSetModel::showReadFailure(const QString& message) {
    const db::DbError error(message);
    postErrorBox(&error);
}

void DataSetModel::fetchUpTo(qint64 rows) {
    // `rows` is a total, while the dataset takes a number of further rows: with 200 fetched, a
    // call with 500 asks for 300 more.
    if (fetching_ == Fetching::Lazy && rows > rows_ && canFetchMore({}))
        fetchGuarded([this, rows] { dataSet_->fetchMore(rows - dataSet_->fetchedRowCount()); });
}

// Works in lazy mode too, but after a failed fetch it does nothing until reload() clears
// fetchFailed_.
void DataSetModel::fetchEverything() {
    if (isOpen() && !fetchFailed_)
        fetchGuarded([this] { dataSet_->fetchAll(); });
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // rows_ keeps its old value until reload() runs, so a row below it is no proof that the
    // dataset is still open.
    if (!index.isValid() || index.row() >= rows_ || !isOpen())
        return {};
    if (role == Qt::DisplayRole) {
        const int field = fieldIndexes_[index.column()];
        return field < 0 ? QString() : dataSet_->displayText(index.row(), field);
    }
    if (role == Qt::TextAlignmentRole)
        return int(columns_[index.column()].alignment | Qt::AlignVCenter);
    return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical || section < 0 || section >= columns_.size())
        return {};
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(columns_[section].titleAlignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    // Without the fetchFailed_ test, a scrolling view would repeat the failing fetch and raise the
    // error box again.
    return !parent.isValid() && fetching_ == Fetching::Lazy && isOpen() && !fetchFailed_ &&
           dataSet_->canFetchMore();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent))
        fetchGuarded([this] { dataSet_->fetchMore(rowsPerFetch); });
}

} // namespace forms
