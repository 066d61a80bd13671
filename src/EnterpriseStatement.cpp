#include "EnterpriseStatement.h"

#include "core/DbError.h"
#include "db/Database.h"
#include "db/Query.h"

bool EnterpriseCriteria::isBlank() const {
    return number.isEmpty() && name.isEmpty() && place.isEmpty() && house.isEmpty() && streetKey == 0;
}

namespace {

const QStringList enterpriseColumns{QStringLiteral("NOM"),   QStringLiteral("NAIM"), QStringLiteral("OTDEL"),
                                    QStringLiteral("MESTO"), QStringLiteral("N_UL"), QStringLiteral("DOM")};

QString orderBy(SortOrder order) {
    switch (order) {
    case SortOrder::ByNumber:
        return QStringLiteral("p.nom");
    case SortOrder::BySurname:
        return QStringLiteral("p.naim, p.otdel");
    case SortOrder::ByAddress:
        return QStringLiteral("u.name");
    }
    return QStringLiteral("p.nom");
}

} // namespace

SearchStatement buildEnterpriseStatement(const EnterpriseCriteria& criteria, SortOrder order) {
    using Kind = SearchStatement::Kind;
    return SearchStatement(
        {QStringLiteral("select p.nom, p.naim as fm, p.otdel as im, p.mesto as otch, u.name,"),
         QStringLiteral("'' as n_korp, p.dom, null as kb, '' as n_ls, null as vech"),
         QStringLiteral("from pred_tel p, ulica u"), QStringLiteral("where p.n_ul = u.n_ul")},
        {
            {criteria.number, QStringLiteral("p.nom"), Kind::WholeNumber},
            {lookupKey(criteria.streetShown, criteria.streetKey), QStringLiteral("u.n_ul"), Kind::Integer},
            {criteria.name, QStringLiteral("p.naim"), Kind::Name},
            {criteria.place, QStringLiteral("p.mesto"), Kind::Text},
            {criteria.house, QStringLiteral("p.dom"), Kind::Text},
        },
        orderBy(order));
}

void requireEnterpriseColumns(db::TDatabase& database) {
    db::TQuery probe(nullptr, QStringLiteral("pred_tel"));
    probe.setDatabase(&database);
    probe.setSQL({QStringLiteral("select * from pred_tel limit 0")});
    probe.Open();
    const QStringList present = probe.columnNames();
    for (const QString& column : enterpriseColumns) {
        if (!present.contains(column, Qt::CaseInsensitive))
            throw db::DbError(
                QStringLiteral("Table pred_tel (file pred_tel.DBF) has no column %1").arg(column));
    }
}
