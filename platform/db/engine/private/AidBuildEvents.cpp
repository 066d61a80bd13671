/*
 * Keeps the process's one AidBuildEvents object in a function-local static that starts as
 * NoEvents. Since set() replaces nullptr with a new NoEvents, current() can dereference it without
 * a check.
 */
#include "AidBuildEvents.h"

namespace db {
namespace {

class NoEvents : public AidBuildEvents {
public:
    void blockRead(const DbfTable&) override {}
};

std::unique_ptr<AidBuildEvents>& installed() {
    static std::unique_ptr<AidBuildEvents> events = std::make_unique<NoEvents>();
    return events;
}

} // namespace

AidBuildEvents& AidBuildEvents::current() {
    return *installed();
}

std::unique_ptr<AidBuildEvents> AidBuildEvents::set(std::unique_ptr<AidBuildEvents> events) {
    std::unique_ptr<AidBuildEvents> previous = std::move(installed());
    installed() = events ? std::move(events) : std::make_unique<NoEvents>();
    return previous;
}

} // namespace db
