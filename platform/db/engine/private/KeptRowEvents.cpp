/*
 * Holds the process-wide KeptRowEvents object, which does nothing until set() puts another in its
 * place.
 */
#include "KeptRowEvents.h"

namespace db {
namespace {

class NoEvents : public KeptRowEvents {
public:
    void aboutToRead(const DbfTable&) override {}
};

std::unique_ptr<KeptRowEvents>& installed() {
    static std::unique_ptr<KeptRowEvents> events = std::make_unique<NoEvents>();
    return events;
}

} // namespace

KeptRowEvents& KeptRowEvents::current() {
    return *installed();
}

std::unique_ptr<KeptRowEvents> KeptRowEvents::set(std::unique_ptr<KeptRowEvents> events) {
    std::unique_ptr<KeptRowEvents> previous = std::move(installed());
    // A null argument becomes NoEvents, so current() can dereference the holder without a check.
    installed() = events ? std::move(events) : std::make_unique<NoEvents>();
    return previous;
}

} // namespace db
