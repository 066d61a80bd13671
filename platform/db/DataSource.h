#pragma once

#include "Query.h"

#include <QObject>
#include <QPointer>

namespace db {

// Binds data-aware controls to a dataset. Controls connect to the dataset's signals through it,
// so a dataset can be swapped without rewiring the controls.
class TDataSource : public QObject {
    Q_OBJECT
public:
    TDataSource(QObject* owner, const QString& name);
    TQuery* DataSet() const { return dataSet_; }
    void setDataSet(TQuery* dataSet);

signals:
    void dataSetChanged(db::TQuery* dataSet);

private:
    QPointer<TQuery> dataSet_; // follows the dataset's destruction
};

} // namespace db
