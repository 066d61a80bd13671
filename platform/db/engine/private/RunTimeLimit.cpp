#include "RunTimeLimit.h"

#include "core/TextFill.h"

#include <cstdio>
#include <sqlite3.h>

namespace db {
namespace {

// Instructions of the engine between two looks at the clock: a few microseconds of work, so that
// the look costs nothing measurable and the limit is kept to well under a millisecond.
constexpr int kInstructionsBetweenLooks = 1000;

} // namespace

RunTimeLimit::RunTimeLimit(sqlite3* db, std::chrono::milliseconds limit) : db_(db), limit_(limit) {
    start();
    sqlite3_progress_handler(db_, kInstructionsBetweenLooks, &RunTimeLimit::onProgress, this);
}

RunTimeLimit::~RunTimeLimit() {
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

void RunTimeLimit::start() {
    deadline_ = std::chrono::steady_clock::now() + limit_;
    passed_ = false;
}

int RunTimeLimit::onProgress(void* self) {
    auto* limit = static_cast<RunTimeLimit*>(self);
    if (std::chrono::steady_clock::now() >= limit->deadline_)
        limit->passed_ = true;
    return limit->passed_ ? 1 : 0;
}

std::string RunTimeLimit::message() const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", std::chrono::duration<double>(limit_).count());
    return platform::fill("The statement ran longer than its time limit of %1 seconds and was stopped",
                          {seconds});
}

} // namespace db
