#include "SubscriberStatement.h"

bool SubscriberCriteria::isBlank() const {
    return number.isEmpty() && surname.isEmpty() && house.isEmpty() && building.isEmpty() &&
           apartment.isEmpty() && streetKey == 0;
}

namespace {

QString orderBy(SortOrder order) {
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

SearchStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order) {
    using Kind = SearchStatement::Kind;
    SearchStatement statement;
    statement.sql << QStringLiteral(
                         "select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech")
                  << QStringLiteral("from tel t, ulica u") << QStringLiteral("where t.n_ul = u.n_ul");
    if (!criteria.number.isEmpty())
        statement.addCondition(QStringLiteral("t.nom ="), QStringLiteral("nom"), Kind::WholeNumber,
                               criteria.number);
    if (criteria.streetShown)
        statement.addCondition(QStringLiteral("u.n_ul ="), QStringLiteral("n_ul"), Kind::Integer,
                               criteria.streetKey);
    if (!criteria.surname.isEmpty())
        statement.addCondition(QStringLiteral("t.fm like"), QStringLiteral("fm"), Kind::Text,
                               namePattern(criteria.surname));
    if (!criteria.house.isEmpty())
        statement.addCondition(QStringLiteral("t.dom ="), QStringLiteral("dom"), Kind::Text, criteria.house);
    if (!criteria.building.isEmpty())
        statement.addCondition(QStringLiteral("t.n_korp ="), QStringLiteral("n_korp"), Kind::Text,
                               criteria.building);
    if (!criteria.apartment.isEmpty())
        statement.addCondition(QStringLiteral("t.kb ="), QStringLiteral("kb"), Kind::WholeNumber,
                               criteria.apartment);
    statement.sql << QStringLiteral("order by %1").arg(orderBy(order));
    return statement;
}
