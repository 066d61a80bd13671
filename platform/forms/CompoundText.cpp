/*
 * Reads the bytes in one pass, with escape sequences changing how later bytes are understood. The
 * only state kept between them is the character set of the right half, the bytes from 0xa0 up,
 * which starts as Latin-1.
 */
#include "CompoundText.h"

namespace forms {
namespace {

constexpr char esc = 0x1b;

enum class RightHalf { Latin1, Cyrillic };

char16_t iso8859_5(unsigned char byte) {
    switch (byte) {
    case 0xa0:
        return 0x00a0;
    case 0xad:
        return 0x00ad;
    case 0xf0:
        return 0x2116; // №
    case 0xfd:
        return 0x00a7; // §
    default:
        // The rest runs parallel to Unicode: 0xb0 gives 0x0401 + 0x0f = 0x0410, the letter А.
        return char16_t(0x0401 + (byte - 0xa1));
    }
}

} // namespace

std::optional<QString> decodeCompoundText(const QByteArray& bytes) {
    QString text;
    RightHalf right = RightHalf::Latin1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte != esc) {
            if (byte >= 0xa0 && right == RightHalf::Cyrillic)
                text += QChar(iso8859_5(byte));
            else
                text += QChar(char16_t(byte));
            continue;
        }
        // An escape cut off by the end of the input gives a shorter sequence, which matches no
        // branch and fails the decoding.
        const QByteArray sequence = bytes.mid(i + 1, 2);
        if (sequence == "(B") { // ASCII in the left half: it always is
        } else if (sequence == "-A") {
            right = RightHalf::Latin1;
        } else if (sequence == "-L") {
            right = RightHalf::Cyrillic;
        } else if (sequence == "%G") { // UTF-8 up to ESC % @
            const qsizetype end = bytes.indexOf("\x1b%@", i + 3);
            text += QString::fromUtf8(bytes.mid(i + 3, end < 0 ? -1 : end - (i + 3)));
            if (end < 0)
                return text;
            // Leaves i on the closing @, which the loop's increment then passes.
            i = end + 2;
            continue;
        } else {
            return std::nullopt;
        }
        i += 2;
    }
    return text;
}

} // namespace forms
