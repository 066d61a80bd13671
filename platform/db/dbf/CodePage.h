#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class CodePage { Cp1251, Cp1252, Cp866 };

// "cp1251", "windows-1251", "1251", "cp866", "866", "cp1252", ... (case-insensitive)
std::optional<CodePage> codePageFromName(const QString& name);
// The dBASE language-driver byte; empty for 0x00 and bytes we do not know.
std::optional<CodePage> codePageFromLanguageDriver(std::uint8_t byte);

QString decode(std::string_view bytes, CodePage cp);
// Empty when some character has no byte in the code page.
std::optional<std::string> encode(const QString& text, CodePage cp);
// The same into `out`, one byte a character: the number of bytes written, or empty when some
// character has no byte in the code page or the text needs more than `capacity` bytes.
std::optional<std::size_t> encodeInto(QStringView text, CodePage cp, char* out, std::size_t capacity);
// The byte's upper-case form in that code page (Latin and Cyrillic letters), for fast
// case-insensitive comparison of raw field bytes.
std::uint8_t upperByte(std::uint8_t byte, CodePage cp);
// The same as a 256-entry table, for loops that compare many bytes.
const std::uint8_t* upperTable(CodePage cp);
// "cp1251", "cp1252" or "cp866".
QString codePageName(CodePage cp);

} // namespace db
