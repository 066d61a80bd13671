#pragma once

#include <memory>

namespace db {

class DbfTable;

// What tests cannot drive otherwise: a table file changed between a kept row's check of its file
// and the reading of its record. RecordRows tells aboutToRead() before it reads a record's bytes; the
// real events do nothing, and a test's change the file there.
class KeptRowEvents {
public:
    virtual ~KeptRowEvents() = default;
    virtual void aboutToRead(const DbfTable& table) = 0;

    static KeptRowEvents& current();
    // Returns the events in place, so that a test can put them back; nullptr puts the real ones back.
    static std::unique_ptr<KeptRowEvents> set(std::unique_ptr<KeptRowEvents> events);
};

} // namespace db
