#pragma once

#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// A database over one folder and a helper that runs a statement and returns its rows as text
// (NULL as "\N", numbers in the general format), fetching everything.
class QueryRunner {
public:
    explicit QueryRunner(const QString& folder);
    std::vector<QStringList> rows(const QString& sql, const std::vector<QVariant>& params = {});
    // The first column of every row.
    QStringList column(const QString& sql, const std::vector<QVariant>& params = {});
    db::TDatabase& database() { return database_; }

private:
    db::TDatabase database_;
};

QString cellText(const QVariant& value);

// The message of the database error the action raises, or an empty text when it raises none.
QString errorOf(const std::function<void()>& action);
