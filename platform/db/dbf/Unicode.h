#pragma once

// The character properties the byte-level text rules use, the same as Qt's: the simple case
// mappings (one character to one) and what is a letter or a digit.
namespace db::unicode {

char32_t toUpper(char32_t c);
char32_t toLower(char32_t c);
bool isLetterOrNumber(char32_t c);

} // namespace db::unicode
