#pragma once

#include <memory>

namespace db {

class DbfTable;

// What tests cannot drive otherwise: a table file changed at a given moment of its reading. The
// engine tells these events as it reads; the real ones do nothing, and a test's change the file
// there. A test overrides the moments it needs.
class TableReadEvents {
public:
    virtual ~TableReadEvents() = default;
    // A pass over a table's records building a search aid has read one more block of them.
    virtual void blockRead(const DbfTable& table);
    // A kept row is about to read a record of the table (and only then asks whether it changed).
    virtual void aboutToReadKeptRow(const DbfTable& table);

    static TableReadEvents& current();
    // Returns the events in place, so that a test can put them back; nullptr puts the real ones back.
    [[nodiscard]] static std::unique_ptr<TableReadEvents> set(std::unique_ptr<TableReadEvents> events);
};

} // namespace db
