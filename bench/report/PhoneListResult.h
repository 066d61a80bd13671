#pragma once

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Query.h"
#include "report/TfrxDBDataset.h"
#include "report/TfrxReport.h"

#include <QString>

// A search result with the phone list linked to it as the main window links it: the first `rows`
// subscribers of the directory in `folder` by number, with their streets. The query is open on
// its first rows; the report is not laid out yet.
class PhoneListResult {
public:
    PhoneListResult(const QString& folder, int rows);

    db::TDatabase database{nullptr, QStringLiteral("Database1")};
    db::TQuery query{nullptr, QStringLiteral("Query1")};
    db::TDataSource dataSource{nullptr, QStringLiteral("DataSource1")};
    report::TfrxDBDataset link{QStringLiteral("frxDBDataset1")};
    report::TfrxReport report{QStringLiteral("frxReport1")};
};
