/*
 * Numbers the fonts and colours of an RTF document as its text asks for them, and writes the two
 * tables those numbers point into. The tables hold just what has been asked for so far, so they
 * are written after every index has been taken.
 */
#include "RtfStyles.h"

#include "Fonts.h"
#include "RtfText.h"

#include <algorithm>

namespace report {

// Only the families count: size, bold, italic and colour do not make a new table entry.
int RtfStyles::fontIndex(const TextFont& font) {
    const auto same = [&font](const TextFont& known) {
        return known.family == font.family && known.fallbackFamilies == font.fallbackFamilies;
    };
    const auto found = std::find_if(fonts_.begin(), fonts_.end(), same);
    if (found != fonts_.end()) {
        return static_cast<int>(found - fonts_.begin());
    }
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size()) - 1;
}

int RtfStyles::colorIndex(const QColor& color) {
    if (color == QColor(Qt::black)) {
        return 0; // the reader's automatic colour, black on paper
    }
    const auto found = std::find(colors_.begin(), colors_.end(), color);
    if (found != colors_.end()) {
        return static_cast<int>(found - colors_.begin()) + 1;
    }
    colors_.push_back(color);
    // The size after adding is the position plus one, so the first colour that is not black gets
    // 1.
    return static_cast<int>(colors_.size());
}

void RtfStyles::appendFontTable(QByteArray& out) const {
    out.append("{\\fonttbl");
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        const TextFont& font = fonts_[i];
        rtf::appendControl(out, "{\\f", static_cast<long long>(i));
        out.append("\\fnil\\fcharset204 ");
        rtf::appendText(out, font.family);
        const QString substitute = resolvedFamily(font);
        if (substitute != font.family) {
            out.append("{\\*\\falt ");
            rtf::appendText(out, substitute);
            out.append('}');
        }
        out.append(";}");
    }
    out.append('}');
}

void RtfStyles::appendColorTable(QByteArray& out) const {
    // The lone semicolon is the empty entry 0, the automatic colour that black maps to.
    out.append("{\\colortbl;");
    for (const QColor& color : colors_) {
        rtf::appendControl(out, "\\red", color.red());
        rtf::appendControl(out, "\\green", color.green());
        rtf::appendControl(out, "\\blue", color.blue());
        out.append(';');
    }
    out.append('}');
}

} // namespace report
