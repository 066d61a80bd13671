#pragma once

#include "PreparedPages.h"

#include <QByteArray>
#include <memory>

class QIODevice;

namespace report {

// Writes laid-out pages as a Rich Text Format document in code page 1251: the font table, the colour
// table and the document information, then one section a page with the page's paper size, margins
// and orientation. A page is one table whose rows are its placed bands, each row of exact height
// and reaching down to the band's bottom, so that every memo keeps its place on the page; a row
// never breaks and the page's rows leave room for the paragraphs that open and close the page.
class RtfWriter {
public:
    RtfWriter(const PreparedPages& pages, QString title);
    ~RtfWriter();
    RtfWriter(const RtfWriter&) = delete;
    RtfWriter& operator=(const RtfWriter&) = delete;

    // Throws ReportError when the device refuses the text.
    void write(QIODevice& device) const;

private:
    struct Layout;
    const PreparedPages& pages_;
    QString title_;
    std::unique_ptr<Layout> layout_;
};

} // namespace report
