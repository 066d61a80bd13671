#pragma once

#include "CodePage.h"

#include <string_view>
#include <vector>

namespace db {

// The code page of a table that declares none (no alias setting, no .cpg file, language-driver
// byte 0), from a sample of its character fields' bytes:
// - UTF-8 when every field of the sample is well-formed UTF-8 and some of them hold a letter of
//   more than one byte;
// - cp866 when the sample's bytes from 0x80 up read as Cyrillic letters (of Russian, Ukrainian or
//   Belarusian) in cp866 clearly better than in Windows-1251: fewer than a quarter as many of
//   them read as something else (a box-drawing piece, a sign) in cp866 as in Windows-1251;
// - Windows-1251 otherwise, and for a sample of ASCII alone.
CodePage guessCodePage(const std::vector<std::string_view>& fields);

} // namespace db
