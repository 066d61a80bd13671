#pragma once

#include "MemoText.h"
#include "Template.h"

#include <vector>

namespace report {

// A template made ready for one layout: automatic widths measured and every memo's text compiled
// against the report's dataset links. The pages of the layout keep it, so that what they show
// does not depend on the template or the links once the layout is done.
class BoundTemplate {
public:
    struct Memo {
        const TfrxMemoView* view;
        QRectF bounds; // within its band, automatic width applied
        MemoText text;
    };
    struct Band {
        const TfrxBand* band;
        std::vector<Memo> memos;
    };

    BoundTemplate(ReportTemplate design, const MemoText::DataSetLookup& lookup);
    BoundTemplate(const BoundTemplate&) = delete;
    BoundTemplate& operator=(const BoundTemplate&) = delete;

    const ReportTemplate& design() const { return design_; }
    const TfrxReportPage& page() const { return design_.page; }
    const std::vector<Band>& bands() const { return bands_; }
    int bandIndex(BandKind kind) const; // -1 when the template has no such band

private:
    ReportTemplate design_;
    std::vector<Band> bands_;
};

} // namespace report
