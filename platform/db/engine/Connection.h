#pragma once

#include "db/dbf/CodePage.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace db {

class Engine;

// The engine opened over one folder of dBASE files: every *.dbf in it (any case) is a table named
// by its lower-case base name. Before each statement the folder is looked at again, so a table
// added, replaced or removed on disk is seen without reconnecting. Statements run through a Result.
class Connection {
public:
    // Throws DbError when the folder does not exist or the engine cannot start.
    explicit Connection(const std::string& folder, std::optional<CodePage> codePage = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& folder() const; // absolute

    // Each statement run from now on may run at most that long: one still running past it is
    // stopped, and its fetch throws DbError saying so.
    void limitRunTime(std::chrono::milliseconds limit);

    // What runs the statements (private/Engine.h): for the engine's own classes and its tests.
    Engine& engine() { return *engine_; }

private:
    std::unique_ptr<Engine> engine_;
};

} // namespace db
