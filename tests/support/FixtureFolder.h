#pragma once

#include "DbfWriter.h"
#include "db/Database.h"

#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {
class TQuery;
}

namespace kvtest {

// A folder of its own holding small dBASE tables written by the project's writer, and a
// database open on that folder.
class FixtureFolder {
public:
    FixtureFolder();
    ~FixtureFolder();

    QString path() const { return dir_.path(); }
    db::TDatabase& database() { return *database_; }

    // Writes <name>.DBF; one QVariant per field, a null one for a blank field.
    void writeTable(const QString& name, const std::vector<dbfgen::FieldSpec>& fields,
                    const std::vector<std::vector<QVariant>>& rows);

    // A dataset over this folder's database with the statement set (not opened).
    std::unique_ptr<db::TQuery> query(const QString& statement);

private:
    QTemporaryDir dir_;
    std::unique_ptr<db::TDatabase> database_;
};

} // namespace kvtest
