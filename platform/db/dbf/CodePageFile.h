#pragma once

#include "CodePage.h"

#include <optional>
#include <string>

namespace db {

// The code page named by the .cpg file beside a table (tel.cpg beside tel.DBF, any case of the
// suffix), as GDAL, ESRI and the GIS programs write it: "CP1251", "1251", "ANSI 1250", "OEM 866",
// "ISO 88591", "UTF-8", "65001", ... (codePageFromName). Empty when there is no such file. Throws
// DbError naming the .cpg file when it names a code page we do not know, or is no regular file
// that can be read.
std::optional<CodePage> codePageFileBeside(const std::string& tablePath);

} // namespace db
