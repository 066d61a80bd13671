/*
 * Writes numbers, control words and text as RTF bytes, escaping what RTF would read as markup.
 */
#include "RtfText.h"

#include "Cp1251.h"

namespace report::rtf {

void appendNumber(QByteArray& out, long long value) {
    char digits[24];
    int length = 0;
    const bool negative = value < 0;
    // Negating as unsigned also holds for the smallest long long, whose magnitude does not fit the
    // signed type.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        // Digits come out last first, 120 as 0, 2, 1, and the loop below reverses them.
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        out.append('-');
    }
    while (length > 0) {
        out.append(digits[--length]);
    }
}

// Nothing is written after the number, so the caller's next byte must not be a digit.
void appendControl(QByteArray& out, const char* word, long long value) {
    out.append(word);
    appendNumber(out, value);
}

// A character of the document's code page takes four bytes as \'xx where \uN with its fallback
// byte would take ten: a list of Cyrillic names is mostly such characters.
void appendText(QByteArray& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code >= 0x80) {
            const unsigned char byte = toCp1251(character);
            if (byte != 0) {
                out.append("\\'");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0x0F]);
            } else {
                appendControl(out, "\\u", static_cast<qint16>(code));
                out.append('?');
            }
        } else if (code == '\\' || code == '{' || code == '}') {
            out.append('\\');
            out.append(static_cast<char>(code));
        } else if (code == '\n') {
            out.append("\\line ");
        } else if (code == '\t') {
            out.append("\\tab ");
        } else if (code >= 0x20) {
            // Other control characters, a carriage return among them, are dropped.
            out.append(static_cast<char>(code));
        }
    }
}

} // namespace report::rtf
