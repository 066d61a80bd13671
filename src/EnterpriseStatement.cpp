/*
 * Builds the SQL of the enterprise search over pred_tel, whose columns differ between directories.
 * The table is first probed for the columns it has, and that result then shapes the statement, so
 * the probe has to come before the build. Missing optional columns become empty strings, while a
 * missing required one raises an error. The result has the columns of the subscriber search.
 */
#include "EnterpriseStatement.h"

#include "core/DbError.h"
#include "db/Database.h"
#include "db/Query.h"

// Nothing is trimmed, so a single space counts as a criterion. A streetKey of 0 means no street;
// streetShown is not looked at.
bool EnterpriseCriteria::isBlank() const {
    return number.isEmpty() && name.isEmpty() && place.isEmpty() && house.isEmpty() && streetKey == 0;
}

namespace {

// The statement names these three directly, without a substitute, so a table lacking one cannot be
// searched.
const QStringList requiredColumns{QStringLiteral("NOM"), QStringLiteral("N_UL"), QStringLiteral("DOM")};
// In order of preference: a table with both columns is read through NAIM.
const QStringList nameColumns{QStringLiteral("NAIM"), QStringLiteral("NAME")};

db::DbError missingColumn(const QString& column) {
    return db::DbError(QStringLiteral("Table pred_tel (file pred_tel.DBF) has no column %1").arg(column));
}

// pred_tel with the columns the search reads under one set of names, whatever its layout: the rest
// of the statement is the same for every directory.
QString enterpriseSource(const EnterpriseColumns& columns) {
    // With NAME, no department and a place, the inner select reads "nom, name as naim, '' as
    // otdel, mesto as mesto, n_ul, dom". The name goes in as plain SQL text, so it must be a
    // column found by findEnterpriseColumns and not typed input.
    return QStringLiteral(
               "from (select nom, %1 as naim, %2 as otdel, %3 as mesto, n_ul, dom from pred_tel) p, "
               "ulica u")
        .arg(columns.name.toLower(), columns.department ? QStringLiteral("otdel") : QStringLiteral("''"),
             columns.place ? QStringLiteral("mesto") : QStringLiteral("''"));
}

QString orderBy(SortOrder order) {
    switch (order) {
    case SortOrder::ByNumber:
        return QStringLiteral("p.nom");
    case SortOrder::BySurname:
        return QStringLiteral("p.naim, p.otdel");
    case SortOrder::ByAddress:
        // Sorts by street only; the order of houses within a street is left open.
        return QStringLiteral("u.name");
    }
    return QStringLiteral("p.nom");
}

} // namespace

SearchStatement buildEnterpriseStatement(const EnterpriseCriteria& criteria, SortOrder order,
                                         const EnterpriseColumns& columns) {
    using Kind = SearchStatement::Kind;
    // Columns that pred_tel cannot supply are filled in to keep the shape of Query1Statement: ''
    // for the text ones, null for the numbers kb and vech.
    return SearchStatement(
        {QStringLiteral("select p.nom, p.naim as fm, p.otdel as im, p.mesto as otch, u.name,"),
         QStringLiteral("'' as n_korp, p.dom, null as kb, '' as n_ls, null as vech"),
         enterpriseSource(columns), QStringLiteral("where p.n_ul = u.n_ul")},
        {
            {criteria.number, QStringLiteral("p.nom"), Kind::WholeNumber},
            {lookupKey(criteria.streetShown, criteria.streetKey), QStringLiteral("u.n_ul"), Kind::Integer},
            {criteria.name, QStringLiteral("p.naim"), Kind::Name},
            {criteria.place, QStringLiteral("p.mesto"), Kind::Text},
            {criteria.house, QStringLiteral("p.dom"), Kind::Text},
        },
        orderBy(order));
}

EnterpriseColumns findEnterpriseColumns(db::TDatabase& database) {
    db::TQuery probe(nullptr, QStringLiteral("pred_tel"));
    probe.setDatabase(&database);
    // "limit 0" fetches no rows, but the opened query still knows its column names.
    probe.setSQL({QStringLiteral("select * from pred_tel limit 0")});
    probe.Open();
    const QStringList present = probe.columnNames();
    auto has = [&](const QString& column) { return present.contains(column, Qt::CaseInsensitive); };
    for (const QString& column : requiredColumns) {
        if (!has(column))
            throw missingColumn(column);
    }
    EnterpriseColumns columns;
    const auto name = std::find_if(nameColumns.begin(), nameColumns.end(), has);
    if (name == nameColumns.end())
        throw missingColumn(nameColumns.join(QStringLiteral(" or ")));
    columns.name = *name;
    columns.department = has(QStringLiteral("OTDEL"));
    columns.place = has(QStringLiteral("MESTO"));
    return columns;
}
