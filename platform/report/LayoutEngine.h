#pragma once

#include "PreparedPages.h"

#include <memory>

namespace report {

class DataSetPass;
class TfrxDBDataset;

// Turns a bound template and the rows of its master dataset into pages: the report title once at
// the top of page 1, the column header at the top of every page under it, a master data band for
// every row of the link's range, and the page footer at the bottom of the printable area of every
// page with its page number.
//
// The layout can run in steps, so that a preview shows the first pages while the rest are laid
// out. The link's pass over the dataset lasts from construction until the last row is placed or
// the engine is destroyed; either way the dataset is put back on the row it stood on.
class LayoutEngine {
public:
    // `master` is the link the master data band runs over, or nullptr when there is none.
    LayoutEngine(PreparedPages& pages, TfrxDBDataset* master);
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // Places up to `rows` more rows, all of them when negative; true once every page is finished.
    bool run(qint64 rows = -1);
    bool finished() const { return finished_; }

private:
    class PageBuilder;
    std::unique_ptr<PageBuilder> builder_;
    TfrxDBDataset* master_;
    std::unique_ptr<DataSetPass> pass_;
    bool finished_ = false;
};

} // namespace report
