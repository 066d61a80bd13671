/*
 * Tests get a temporary folder with a database set on it, write their tables there and then ask
 * for queries over them.
 */
#include "FixtureFolder.h"

#include "db/Query.h"

#include <stdexcept>

namespace kvtest {

FixtureFolder::FixtureFolder()
    : database_(std::make_unique<db::TDatabase>(nullptr, QStringLiteral("Database"))) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    database_->setDirectory(dir_.path());
}

// Members go in reverse order, so the database is gone before its folder is deleted.
FixtureFolder::~FixtureFolder() = default;

void FixtureFolder::writeTable(const QString& name, const std::vector<dbfgen::FieldSpec>& fields,
                               const std::vector<std::vector<QVariant>>& rows) {
    dbfgen::DbfWriter writer(fields);
    for (const auto& row : rows)
        writer.addRecord(row);
    writer.write(dir_.filePath(name + QStringLiteral(".DBF")));
}

std::unique_ptr<db::TQuery> FixtureFolder::query(const QString& statement) {
    auto query = std::make_unique<db::TQuery>(nullptr, QStringLiteral("Query"));
    // The fixture keeps the database; use the query only while the fixture lives.
    query->setDatabase(database_.get());
    query->setSQL({statement});
    return query;
}

} // namespace kvtest
