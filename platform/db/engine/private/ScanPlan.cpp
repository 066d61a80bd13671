/*
 * Writes a scan plan as text and reads it back, each step a column number and its operator's
 * character: columns 3 (Equal) and 12 (Descending) give "3=12D".
 */
#include "ScanPlan.h"

namespace db {

std::string encodeScanPlan(const std::vector<ScanStep>& plan) {
    std::string text;
    for (const ScanStep& step : plan)
        text += std::to_string(step.column) + char(step.op);
    return text;
}

std::vector<ScanStep> decodeScanPlan(const char* text) {
    std::vector<ScanStep> plan;
    int column = 0;
    for (; text && *text; ++text) {
        if (*text >= '0' && *text <= '9') {
            column = column * 10 + (*text - '0');
        } else {
            // No operator is a digit, so it also ends the number.
            plan.push_back({column, ScanOp(*text)});
            column = 0;
        }
    }
    return plan;
}

} // namespace db
