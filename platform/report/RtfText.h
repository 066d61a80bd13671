#pragma once

#include <QByteArray>
#include <QStringView>

// The pieces of Rich Text Format every part of the RTF writer puts out: numbers, control words and
// text.
namespace report::rtf {

void appendNumber(QByteArray& out, long long value);

// A control word and its parameter, "\fs20".
void appendControl(QByteArray& out, const char* word, long long value);

// Text of a document in code page 1251 (\ansicpg1251): `\`, `{` and `}` escaped, a character of
// the code page beyond ASCII as its byte (\'xx), any other as \uN followed by "?" for readers
// without Unicode (\uc1), line breaks as \line, tabs as \tab; other control characters are dropped.
void appendText(QByteArray& out, QStringView text);

} // namespace report::rtf
