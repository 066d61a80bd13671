/*
 * Maps the subscriber search onto the general statement builder: the data module supplies the
 * head, each criterion is paired with its column and kind, and the chosen sort order becomes a
 * column name. The order of the table's rows fixes the order of both the conditions and the
 * parameters.
 */
#include "SubscriberStatement.h"

#include "DataModule.h"

// buildSubscriberStatement does not ask this itself: with no criterion present it returns the head
// and the "order by" line alone.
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
    // Reached only by a value outside the enumerators, which then sorts by number.
    return QStringLiteral("t.nom");
}

} // namespace

SearchStatement buildSubscriberStatement(const SubscriberCriteria& criteria, SortOrder order) {
    using Kind = SearchStatement::Kind;
    // With only the surname "ИВ" filled in, the single added condition is "and t.fm like :fm", and
    // its parameter is "ИВ%".
    return SearchStatement(
        TDM1::Query1Statement(),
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
