#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

// Readers of documents that no one here wrote: LibreOffice for RTF, poppler for PDF.
namespace PdfTools {

struct Info {
    int pages = 0;
    QSizeF pageSize; // points
};

// A word of a PDF page and its box, in points from the top left corner of the page.
struct Word {
    QString text;
    QRectF box;
};

// Converts documents to PDF with one run of a headless LibreOffice, using a profile inside
// `workDir`; returns the PDFs' paths in the order of the documents, or an empty list with `error`
// set when any of them is missing.
QStringList convertToPdf(const QStringList& documents, const QString& workDir, QString* error);
QString convertToPdf(const QString& document, const QString& workDir, QString* error);

Info info(const QString& pdf);

// The text of one page (from 1) as pdftotext lays it out.
QString pageText(const QString& pdf, int page);

// The text of every page as pdftotext lays it out, page 1 first.
QStringList pageTexts(const QString& pdf);

// The words of one page (from 1) with their boxes.
std::vector<Word> pageWords(const QString& pdf, int page);

} // namespace PdfTools
