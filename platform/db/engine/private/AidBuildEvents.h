#pragma once

#include <memory>

namespace db {

class DbfTable;

// What tests cannot drive otherwise: a table file changed while a search aid is being built from
// it. A pass over a table's records tells blockRead() after each block of them it has read; the real
// events do nothing, and a test's change the file there.
class AidBuildEvents {
public:
    virtual ~AidBuildEvents() = default;
    virtual void blockRead(const DbfTable& table) = 0;

    static AidBuildEvents& current();
    // Returns the events in place, so that a test can put them back; nullptr puts the real ones back.
    [[nodiscard]] static std::unique_ptr<AidBuildEvents> set(std::unique_ptr<AidBuildEvents> events);
};

} // namespace db
