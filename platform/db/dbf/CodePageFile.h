#pragma once

#include "CodePage.h"

#include <optional>
#include <string>

namespace db {

// The code page named by the .cpg file beside a table (tel.cpg beside tel.DBF, any case of the
// suffix), as GDAL and the GIS programs built on it write it: "CP1251", "CP866", "UTF-8", "1251",
// "866", "65001", in any case. Empty when there is no such file. Throws DbError naming the .cpg
// file when it names a code page we do not know, or is no regular file that can be read.
std::optional<CodePage> codePageFileBeside(const std::string& tablePath);

} // namespace db
