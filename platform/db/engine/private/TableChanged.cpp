/*
 * Words the error for a table that changed mid-read, naming its file.
 */
#include "TableChanged.h"

#include "core/TextFill.h"

namespace db {

TableChanged::TableChanged(const std::string& file)
    : DbError(platform::fill("Table %1 changed while being read; run the search again", {file})) {}

} // namespace db
