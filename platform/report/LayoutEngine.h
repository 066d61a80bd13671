#pragma once

#include "PreparedPages.h"

namespace report {

class TfrxDBDataset;

// Turns a bound template and the rows of its master dataset into pages: the report title once at
// the top of page 1, the column header at the top of every page under it, a master data band for
// every row of the link's range, and the page footer at the bottom of the printable area of every
// page with its page number.
class LayoutEngine {
public:
    // `master` is the link the master data band runs over, or nullptr when the template has no
    // master data band. The link's pass is ended, and the dataset put back on its row, on every
    // way out.
    static PreparedPages run(std::shared_ptr<const BoundTemplate> bound, TfrxDBDataset* master);
};

} // namespace report
