#pragma once

#include <cstddef>

namespace db {

// Guards reads of mapped files against the files being cut short under them. Reading a page of a
// mapping past the file's new end raises SIGBUS; for a watched range the handler marks the range
// as cut short and puts zero pages in place of the rest of it, so that the read goes on harmlessly
// and never touches the missing bytes. Whoever read from the range checks the mark afterwards and
// reports the file as cut short: values read from a marked range are never used. Faults outside
// every watched range keep their default effect.
class MappedFaults {
public:
    // Watches [begin, begin + size), which must be a whole mapping, and returns its slot. Every
    // mapping is guarded, however many are watched at once.
    static int watch(const void* begin, std::size_t size);
    static void unwatch(int slot);
    // Whether a read of the slot's range found the file cut short.
    static bool cutShort(int slot);
};

} // namespace db
