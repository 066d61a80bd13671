/*
 * Maps the apartments criteria row to a statement joining subscribers to streets; the join leaves
 * out a subscriber whose street key ulica lacks.
 */
#include "SubscriberStatement.h"

// Looks at the street key, not at streetShown: key 3 with no name shown is not blank, yet adds no
// condition to the statement.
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
    // Reached only by a value outside the three enumerators.
    return QStringLiteral("t.nom");
}

} // namespace

SearchStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order) {
    using Kind = SearchStatement::Kind;
    // The head ends in the join condition, so the criteria can follow as "and" lines. Street 3
    // shown and house "12" add "and u.n_ul = :n_ul" and "and t.dom = :dom".
    return SearchStatement(
        {QStringLiteral("select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech"),
         QStringLiteral("from tel t, ulica u"), QStringLiteral("where t.n_ul = u.n_ul")},
        {
            {criteria.number, QStringLiteral("t.nom"), Kind::WholeNumber},
            {lookupKey(criteria.streetShown, criteria.streetKey), QStringLiteral("u.n_ul"), Kind::Integer},
            {criteria.surname, QStringLiteral("t.fm"), Kind::Name},
            {criteria.house, QStringLiteral("t.dom"), Kind::Text},
            {criteria.building, QStringLiteral("t.n_korp"), Kind::Text},
            {criteria.apartment, QStringLiteral("t.kb"), Kind::WholeNumber},
        },
        orderBy(order));
}
