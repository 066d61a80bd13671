/*
 * Runs each statement in a query of its own on the shared database, reads it to the end and turns
 * the values into text, so tests compare plain lists and no parameter outlives its call.
 */
#include "QueryRunner.h"

#include "core/DbError.h"

QString cellText(const QVariant& value) {
    // NULL gets a mark of its own so that it stays apart from an empty text.
    if (!value.isValid())
        return QStringLiteral("\\N");
    // Fifteen significant digits hide the binary rounding: 0.1 + 0.2 becomes 0.3, not
    // 0.30000000000000004.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QueryRunner::QueryRunner(const QString& folder) : database_(nullptr, QStringLiteral("Database")) {
    database_.setDirectory(folder);
}

std::vector<QStringList> QueryRunner::rows(const QString& sql, const std::vector<QVariant>& params) {
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setDatabase(&database_);
    query.setSQL({sql});
    for (std::size_t i = 0; i < params.size(); ++i)
        query.setParam(int(i), params[i]);
    query.Open();
    query.fetchAll();
    std::vector<QStringList> result;
    for (qint64 r = 0; r < query.fetchedRowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < int(query.columnNames().size()); ++c)
            row << cellText(query.columnValue(r, c));
        result.push_back(row);
    }
    return result;
}

QStringList QueryRunner::column(const QString& sql, const std::vector<QVariant>& params) {
    QStringList values;
    for (const QStringList& row : rows(sql, params))
        values << row.value(0);
    return values;
}

QString errorOf(const std::function<void()>& action) {
    // Only DbError becomes text; an exception of another type reaches the caller.
    try {
        action();
    } catch (const db::DbError& e) {
        return QString::fromStdString(e.message());
    }
    return QString();
}
