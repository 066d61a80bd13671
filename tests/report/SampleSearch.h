#pragma once

#include "StandardAlias.h"
#include "report/TfrxDBDataset.h"
#include "report/TfrxReport.h"

#include <QString>
#include <memory>

class TDM1;
struct EnterpriseCriteria;
struct SearchStatement;

// The phone list of a surname search (or the enterprise list of an enterprises search) over the bundled
// sample directory, run as the main window runs it: the data module connected to the sample through the
// engine's alias table, the search statement built from the criteria and opened on Query1, and the
// report linked to DataSource1.
class SampleSearch {
public:
    // `surname` as the operator types it, with the wildcards "*" and "?". Throws db::DbError.
    explicit SampleSearch(const QString& surname);
    explicit SampleSearch(const EnterpriseCriteria& criteria);
    ~SampleSearch();

private:
    void run(const SearchStatement& statement, report::ReportTemplate design);

    // Declared first: the report and its link let go of the dataset before the data module goes.
    kvtest::StandardAlias alias_{QStringLiteral(KVARSEL_SAMPLE_DIR)};
    std::unique_ptr<TDM1> dataModule_;

public:
    report::TfrxDBDataset link{QStringLiteral("frxDBDataset1")};
    report::TfrxReport report{QStringLiteral("frxReport1")};
};
