#pragma once

#include <QSizeF>
#include <QString>

// Readers of documents that no one here wrote: LibreOffice for RTF, poppler for PDF.
namespace PdfTools {

struct Info {
    int pages = 0;
    QSizeF pageSize; // points
};

// Converts a document to PDF with a headless LibreOffice using a profile inside `workDir`;
// returns the PDF's path, or an empty string with `error` set.
QString convertToPdf(const QString& document, const QString& workDir, QString* error);

Info info(const QString& pdf);

// The text of one page (from 1) as pdftotext lays it out.
QString pageText(const QString& pdf, int page);

} // namespace PdfTools
