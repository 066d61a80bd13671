#pragma once

#include "core/DbError.h"

#include <string>

namespace db {

// A table changed in place while it was read: the rows read, or an aid built, may mix both files.
class TableChanged : public DbError {
public:
    explicit TableChanged(const std::string& file);
};

} // namespace db
