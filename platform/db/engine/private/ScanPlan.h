#pragma once

#include <string>
#include <vector>

namespace db {

// What the planner asks of one table scan: filters, each taking the next value that the engine
// hands to the scan, and at most one order, last. Carried between planning and scanning as text.
enum class ScanOp : char { Equal = '=', Like = 'L', Ascending = 'A', Descending = 'D' };

struct ScanStep {
    int column;
    ScanOp op;
    bool isOrder() const { return op == ScanOp::Ascending || op == ScanOp::Descending; }
};

std::string encodeScanPlan(const std::vector<ScanStep>& plan);
std::vector<ScanStep> decodeScanPlan(const char* text);

} // namespace db
