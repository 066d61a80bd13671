#pragma once

#include "db/dbf/CodePage.h"

#include <QChar>

namespace report {

// The Windows-1251 byte of a character, or 0 when the code page has none. ASCII maps to itself.
inline unsigned char toCp1251(QChar character) {
    return db::byteOf(character.unicode(), db::CodePage::Cp1251).value_or(0);
}

} // namespace report
