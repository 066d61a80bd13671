#pragma once

#include <QChar>

namespace report {

// The Windows-1251 byte of a character, or 0 when the code page has none. ASCII maps to itself.
unsigned char toCp1251(QChar character);

} // namespace report
