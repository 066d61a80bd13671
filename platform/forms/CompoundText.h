#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace forms {

// Decodes X11 COMPOUND_TEXT, the encoding older X clients give their window names in: ASCII and
// Latin-1, Cyrillic (ISO 8859-5) and embedded UTF-8 segments. Empty for the other character
// sets, which a window name of this program never uses.
std::optional<QString> decodeCompoundText(const QByteArray& bytes);

} // namespace forms
