#pragma once

#include <QObject>

namespace db {

class TQuery;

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
    TQuery* dataSet_ = nullptr;
};

} // namespace db
