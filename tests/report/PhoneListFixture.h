/*
 * Builds a phone list report over generated or given rows and reads back what was laid out. The
 * rows go into the data set link, the link is added to the report, and layout() then prepares the
 * pages. The two functions at the end pick the items of one memo from a page, whose index counts
 * from 0.
 */
#pragma once

#include "FakeRows.h"
#include "PhoneListTemplate.h"
#include "report/PreparedPages.h"
#include "report/TfrxDBDataset.h"
#include "report/TfrxReport.h"

#include <memory>

// The phone list report over rows held in memory, linked as the main window links it.
struct PhoneListFixture {
    explicit PhoneListFixture(std::vector<QStringList> data, qint64 current = 0) {
        auto owned = std::make_unique<FakeRows>(std::move(data), current);
        // The plain pointer is taken before ownership moves to the link; through it a test can
        // still move or inspect the rows.
        rows = owned.get();
        link.setUserName(PhoneListTemplate::kDataSetName);
        // The report starts at the current row: with 200 rows and current 3 it covers 197.
        link.setRangeBegin(report::RangeBegin::rbCurrent);
        link.setRowSource(std::move(owned));
        report.setDesign(PhoneListTemplate::create());
        report.addDataSet(&link);
    }
    explicit PhoneListFixture(int rowCount, qint64 current = 0)
        : PhoneListFixture(FakeRows::generate(rowCount), current) {}

    const report::PreparedPages& layout() {
        report.PrepareReport();
        return *report.PreviewPages();
    }

    // Declared before the report, so it is destroyed after the report that was given its address.
    report::TfrxDBDataset link{QStringLiteral("frxDBDataset1")};
    report::TfrxReport report{QStringLiteral("frxReport1")};
    FakeRows* rows = nullptr;
};

// What a laid-out page holds, memo by memo.
inline QStringList memoTexts(const report::PreparedPages& pages, int page, const QString& memo) {
    QStringList texts;
    pages.forEachText(page, [&](const report::PlacedText& text) {
        if (text.memo->name == memo) {
            texts << text.text.toString();
        }
    });
    return texts;
}

inline std::vector<report::PlacedText> memoItems(const report::PreparedPages& pages, int page,
                                                 const QString& memo) {
    std::vector<report::PlacedText> items;
    pages.forEachText(page, [&](const report::PlacedText& text) {
        if (text.memo->name == memo) {
            items.push_back(text);
        }
    });
    return items;
}
