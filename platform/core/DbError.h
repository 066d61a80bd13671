#pragma once

#include "core/Exception.h"

namespace db {

// A database or engine failure: a file that cannot be read, a statement the engine refuses,
// a result that does not fit the dataset's fields.
class DbError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

} // namespace db
