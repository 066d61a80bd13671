#pragma once

#include "PreparedPages.h"

#include <QByteArray>

class QIODevice;

namespace report {

// Writes laid-out pages as a Rich Text Format document: a font table (Windows-1251 fonts), a colour
// table and the document information, then one section a page with the page's paper size, margins
// and orientation. Each placed band becomes a table row of exactly the band's height whose cells
// stand where its memos stand; empty rows of exact height fill the gaps between bands, so every
// memo keeps its place on the page.
class RtfWriter {
public:
    RtfWriter(const PreparedPages& pages, QString title);
    ~RtfWriter();
    RtfWriter(const RtfWriter&) = delete;
    RtfWriter& operator=(const RtfWriter&) = delete;

    // Throws ReportError when the device refuses the text.
    void write(QIODevice& device) const;

    // Text as RTF: `\`, `{` and `}` escaped, every non-ASCII character as \uN followed by its
    // Windows-1251 byte (or "?") for readers without Unicode, line breaks as \line.
    static void appendText(QByteArray& out, QStringView text);

private:
    struct Layout;
    const PreparedPages& pages_;
    QString title_;
    std::unique_ptr<Layout> layout_;
};

} // namespace report
