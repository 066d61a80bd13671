#include "SubscriberStatement.h"

#include "db/DbError.h"
#include "db/Query.h"

bool SubscriberCriteria::isBlank() const {
    return number.isEmpty() && surname.isEmpty() && house.isEmpty() && building.isEmpty() &&
           apartment.isEmpty() && streetKey == 0;
}

QString surnamePattern(const QString& typed) {
    QString pattern = typed;
    pattern.replace(QLatin1Char('*'), QLatin1Char('%'));
    pattern.replace(QLatin1Char('?'), QLatin1Char('_'));
    return pattern + QLatin1Char('%');
}

namespace {

using Kind = SubscriberStatement::Kind;

QString orderColumn(SortOrder order) {
    switch (order) {
    case SortOrder::ByNumber:
        return QStringLiteral("t.nom");
    case SortOrder::BySurname:
        return QStringLiteral("t.fm");
    case SortOrder::ByAddress:
        return QStringLiteral("u.name");
    }
    return QStringLiteral("t.nom");
}

} // namespace

SubscriberStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order) {
    SubscriberStatement statement;
    statement.sql << QStringLiteral(
                         "select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech")
                  << QStringLiteral("from tel t, ulica u") << QStringLiteral("where t.n_ul = u.n_ul");

    const auto addCondition = [&statement](const QString& condition, const QString& name, Kind kind,
                                           const QVariant& value) {
        statement.sql << QStringLiteral("and %1 :%2").arg(condition, name);
        statement.parameters.push_back({name, kind, value});
    };
    if (!criteria.number.isEmpty())
        addCondition(QStringLiteral("t.nom ="), QStringLiteral("nom"), Kind::WholeNumber, criteria.number);
    if (criteria.streetShown)
        addCondition(QStringLiteral("u.n_ul ="), QStringLiteral("n_ul"), Kind::Integer, criteria.streetKey);
    if (!criteria.surname.isEmpty())
        addCondition(QStringLiteral("t.fm like"), QStringLiteral("fm"), Kind::Text,
                     surnamePattern(criteria.surname));
    if (!criteria.house.isEmpty())
        addCondition(QStringLiteral("t.dom ="), QStringLiteral("dom"), Kind::Text, criteria.house);
    if (!criteria.building.isEmpty())
        addCondition(QStringLiteral("t.n_korp ="), QStringLiteral("n_korp"), Kind::Text, criteria.building);
    if (!criteria.apartment.isEmpty())
        addCondition(QStringLiteral("t.kb ="), QStringLiteral("kb"), Kind::WholeNumber, criteria.apartment);

    statement.sql << QStringLiteral("order by %1").arg(orderColumn(order));
    return statement;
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

void bindParameters(db::TQuery& query, const SubscriberStatement& statement) {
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
