/*
 * Holds the current dataset and announces a swap, staying silent when the same dataset is set
 * again.
 */
#include "DataSource.h"

namespace db {

TDataSource::TDataSource(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

void TDataSource::setDataSet(TQuery* dataSet) {
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged(dataSet);
}

} // namespace db
