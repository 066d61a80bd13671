#pragma once

#include <cstdint>

namespace db {

// Counts the writes to open files as the kernel reports them (inotify). A file's modification time
// moves in steps of a few milliseconds, so two writes close together can leave it unchanged; the
// kernel's events tell every write. The kernel also raises SIGIO when events arrive, so that asking
// costs no system call while nothing was written. Used from one thread at a time.
class FileChanges {
public:
    // Starts counting the writes to the file open on `fd` (the file itself, whatever its path now
    // names). Returns a watch, or -1 when the kernel refuses one (the caller then relies on times).
    static int watch(int fd);
    // Writes and truncations of the watched file seen so far.
    static std::uint64_t writes(int watch);
};

} // namespace db
