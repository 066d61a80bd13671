#pragma once

#include "db/dbf/CodePage.h"

#include <array>
#include <cstdint>
#include <string_view>

struct sqlite3;

namespace db {

// The order of text columns: alphabetical as Russian and Ukrainian readers expect. Letters compare
// without case first (Г < Ґ < Д, Е = Ё < Є < Ж, И < І < Ї < Й), then Е before Ё, then lower case
// before upper case, and finally by code point, so that only identical texts compare equal.
// Trailing blanks are ignored: "АБ " equals "АБ". Blanks and signs come before digits, digits
// before Latin letters, Latin before Cyrillic. The arguments are UTF-8.
int compareText(std::string_view a, std::string_view b);

// The same order over the raw bytes of a code page: the result is that of compareText on the
// decoded texts.
int compareRawText(std::string_view a, std::string_view b, CodePage cp);

// The first-level weight of the character of each byte of a single-byte code page (never 0; not for
// UTF-8, whose characters are no bytes): texts compare as
// the sequences of their first-level weights do wherever those differ, a text that is a prefix of
// the other's sequence first; only texts of equal sequences compare by the other levels. So all
// the texts whose sequence starts in a given way stand together in the collation's order.
const std::array<std::uint32_t, 256>& primaryWeights(CodePage cp);

// The collation's name in the engine; text columns of the directory's tables are declared with it.
inline constexpr const char* kTextCollation = "kvtext";

// Registers the collation on a connection. Returns an SQLite result code.
int registerTextCollation(sqlite3* db);

} // namespace db
