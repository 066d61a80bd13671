#pragma once

#include <chrono>
#include <string>

struct sqlite3;

namespace db {

// How long one statement may run on a connection, kept by the engine's progress handler: a statement
// still running past it is stopped (its step fails with SQLITE_INTERRUPT), so that a runaway
// statement from a script ends instead of running for ever. Installed for the connection's life.
class RunTimeLimit {
public:
    RunTimeLimit(sqlite3* db, std::chrono::milliseconds limit);
    ~RunTimeLimit();
    RunTimeLimit(const RunTimeLimit&) = delete;
    RunTimeLimit& operator=(const RunTimeLimit&) = delete;

    // A statement starts: its time runs from now.
    void start();
    // Whether the statement running was stopped by the limit.
    bool passed() const { return passed_; }
    std::string message() const;

private:
    static int onProgress(void* self);

    sqlite3* db_;
    std::chrono::milliseconds limit_;
    std::chrono::steady_clock::time_point deadline_;
    bool passed_ = false;
};

} // namespace db
