/*
 * Looks a band up by its kind: the first match in design order wins, and the pointer refers into
 * `bands`, so changing that vector can invalidate it.
 */
#include "Template.h"

namespace report {

const TfrxBand* ReportTemplate::findBand(BandKind kind) const {
    for (const TfrxBand& band : bands) {
        if (band.kind == kind) {
            return &band;
        }
    }
    return nullptr;
}

} // namespace report
