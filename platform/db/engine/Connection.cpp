/*
 * Passes the connection's calls to the Engine it owns; constructor and destructor are defined here
 * because unique_ptr needs Engine complete.
 */
#include "Connection.h"

#include "Engine.h"

namespace db {

Connection::Connection(const std::string& folder, std::optional<CodePage> codePage)
    : engine_(std::make_unique<Engine>(folder, codePage)) {}

Connection::~Connection() = default;

const std::string& Connection::folder() const {
    return engine_->folder();
}

void Connection::limitRunTime(std::chrono::milliseconds limit) {
    engine_->limitRunTime(limit);
}

} // namespace db
