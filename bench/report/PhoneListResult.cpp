/*
 * Opens the phone list query and wires it through a data source and a link to the report design.
 */
#include "PhoneListResult.h"

#include "PhoneListTemplate.h"

PhoneListResult::PhoneListResult(const QString& folder, int rows) {
    database.setDirectory(folder);
    database.Open();
    query.setDatabase(&database);
    query.setSQL(
        {QStringLiteral("select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech"),
         QStringLiteral("from tel t, ulica u"), QStringLiteral("where t.n_ul = u.n_ul"),
         QStringLiteral("order by t.nom"), QStringLiteral("limit %1").arg(rows)});
    query.Open();
    dataSource.setDataSet(&query);
    // The template supplies both this name and the design, so the link and the design share one
    // definition.
    link.setUserName(PhoneListTemplate::kDataSetName);
    link.setRangeBegin(report::RangeBegin::rbCurrent);
    link.setDataSource(&dataSource);
    report.setDesign(PhoneListTemplate::create());
    report.addDataSet(&link);
}
