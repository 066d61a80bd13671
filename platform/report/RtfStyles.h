#pragma once

#include "Template.h"

#include <QByteArray>
#include <vector>

namespace report {

// The font table and the colour table of an RTF document: each font and colour the document's
// text uses gets its number on first use.
class RtfStyles {
public:
    int fontIndex(const TextFont& font); // \fN
    int colorIndex(const QColor& color); // \cfN; black is 0, the reader's automatic colour

    // "{\fonttbl...}": each font by its designed family, so that a reader that has it uses it,
    // with the family that stands in for it here as the alternative (\falt) for one that has not.
    void appendFontTable(QByteArray& out) const;
    void appendColorTable(QByteArray& out) const;

private:
    std::vector<TextFont> fonts_;
    std::vector<QColor> colors_;
};

} // namespace report
