/*
 * Keeps the one TableReadEvents object of the process, created on first use, whose own events do
 * nothing.
 */
#include "TableReadEvents.h"

namespace db {
namespace {

std::unique_ptr<TableReadEvents>& installed() {
    static std::unique_ptr<TableReadEvents> events = std::make_unique<TableReadEvents>();
    return events;
}

} // namespace

void TableReadEvents::blockRead(const DbfTable&) {}
void TableReadEvents::aboutToReadKeptRow(const DbfTable&) {}

TableReadEvents& TableReadEvents::current() {
    return *installed();
}

std::unique_ptr<TableReadEvents> TableReadEvents::set(std::unique_ptr<TableReadEvents> events) {
    std::unique_ptr<TableReadEvents> previous = std::move(installed());
    // The move above emptied the holder; it is refilled even for nullptr, because current()
    // dereferences it unchecked.
    installed() = events ? std::move(events) : std::make_unique<TableReadEvents>();
    return previous;
}

} // namespace db
