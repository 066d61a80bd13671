#include "SearchStatement.h"

#include "db/Query.h"
#include "db/dbf/DbError.h"

void SearchStatement::addCondition(const QString& condition, const QString& name, Kind kind,
                                   const QVariant& value) {
    sql << QStringLiteral("and %1 :%2").arg(condition, name);
    parameters.push_back({name, kind, value});
}

QString namePattern(const QString& typed) {
    QString pattern = typed;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern + QLatin1Char('%');
}

namespace {

qint64 wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw db::DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

void bindParameters(db::TQuery& query, const SearchStatement& statement) {
    using Kind = SearchStatement::Kind;
    for (const auto& parameter : statement.parameters) {
        switch (parameter.kind) {
        case Kind::WholeNumber:
            query.setParam(parameter.name, wholeNumber(parameter.value.toString()));
            break;
        case Kind::Integer:
            query.setParam(parameter.name, qint64(parameter.value.toInt()));
            break;
        case Kind::Text:
            query.setParam(parameter.name, parameter.value.toString());
            break;
        }
    }
}
