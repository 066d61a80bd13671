/*
 * Both constructors turn their criteria into a statement sorted by number and pass it to run()
 * with the matching design; run() puts the alias table in force, opens the query and joins the
 * report to its rows through link.
 */
#include "SampleSearch.h"

#include "DataModule.h"
#include "EnterpriseStatement.h"
#include "PhoneListTemplate.h"
#include "SubscriberStatement.h"

SampleSearch::SampleSearch(const QString& surname) {
    SubscriberCriteria criteria;
    criteria.surname = surname;
    run(buildSubscriberStatement(criteria, SortOrder::ByNumber), PhoneListTemplate::create());
}

SampleSearch::SampleSearch(const EnterpriseCriteria& criteria) {
    // The sample's pred_tel has every column.
    run(buildEnterpriseStatement(criteria, SortOrder::ByNumber, EnterpriseColumns{}),
        PhoneListTemplate::createEnterpriseList());
}

void SampleSearch::run(const SearchStatement& statement, report::ReportTemplate design) {
    // Comes before the data module is built, because the alias table only serves modules created
    // after use().
    alias_.use();
    dataModule_ = std::make_unique<TDM1>();

    db::TQuery& query = *dataModule_->Query1;
    query.setSQL(statement.sql);
    bindParameters(query, statement);
    query.Open();

    link.setUserName(PhoneListTemplate::kDataSetName);
    link.setDataSource(dataModule_->DataSource1);
    link.setRangeBegin(report::RangeBegin::rbCurrent);
    report.setDesign(std::move(design));
    report.addDataSet(&link);
}

SampleSearch::~SampleSearch() = default;
