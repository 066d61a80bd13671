/*
 * Runs outside programs, soffice for conversion and the poppler tools for reading, and turns their
 * output into values the tests can compare. The readers and the converter all go through one
 * helper that returns standard output, or an empty string when the program fails. The PDF readers
 * take no error argument, so a failure reaches their caller as zero pages or an empty result. Page
 * numbers are passed straight to the tools, which count from 1.
 */
#include "PdfTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace PdfTools {

namespace {

// An empty result can also mean that the program succeeded and printed nothing; only `error` tells
// the two apart.
QString run(const QString& program, const QStringList& arguments, int timeoutMs, QString* error = nullptr) {
    QProcess process;
    process.start(program, arguments);
    // A program that could not be started also ends up here, since waitForFinished then returns
    // false.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error != nullptr) {
            *error =
                QStringLiteral("%1 failed: %2 %3")
                    .arg(program, process.errorString(), QString::fromUtf8(process.readAllStandardError()));
        }
        // After a timeout the program is still running, so it is stopped and waited for before the
        // QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QStringList convertToPdf(const QStringList& documents, const QString& workDir, QString* error) {
    // A profile of its own keeps this run apart from a LibreOffice the user may have open.
    const QString profile = QUrl::fromLocalFile(QDir(workDir).filePath("lo-profile")).toString();
    const QString outDir = QDir(workDir).filePath("pdf");
    QDir().mkpath(outDir);
    // A long list takes LibreOffice a minute or more on a busy machine.
    run("soffice",
        QStringList{"--headless", "--norestore", "-env:UserInstallation=" + profile, "--convert-to", "pdf",
                    "--outdir", outDir} +
            documents,
        900000, error);
    QStringList pdfs;
    for (const QString& document : documents) {
        // The output name keeps all but the last suffix: "list.v2.rtf" becomes "list.v2.pdf".
        // Documents in one call therefore need different base names, as they share one output
        // folder.
        const QString pdf = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + ".pdf");
        if (!QFileInfo::exists(pdf)) {
            // A message from the run itself is kept, since it tells more than the missing file
            // does.
            if (error != nullptr && error->isEmpty()) {
                *error = QStringLiteral("LibreOffice wrote no PDF for %1").arg(document);
            }
            return {};
        }
        pdfs << pdf;
    }
    return pdfs;
}

QString convertToPdf(const QString& document, const QString& workDir, QString* error) {
    const QStringList pdfs = convertToPdf(QStringList{document}, workDir, error);
    return pdfs.isEmpty() ? QString() : pdfs.first();
}

Info info(const QString& pdf) {
    const QString text = run("pdfinfo", {pdf}, 30000);
    Info result;
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(text);
    // Without a match the count is 0 and the size stays a default QSizeF, which is invalid.
    result.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    const QRegularExpressionMatch size =
        QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(text);
    if (size.hasMatch()) {
        result.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    }
    return result;
}

QString pageText(const QString& pdf, int page) {
    return run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"},
               30000);
}

QStringList pageTexts(const QString& pdf) {
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}, 120000).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast(); // the form feed after the last page
    }
    return pages;
}

std::vector<Word> pageWords(const QString& pdf, int page) {
    const QString html = run(
        "pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"}, 30000);
    std::vector<Word> words;
    QXmlStreamReader xml(html);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word")) {
            continue;
        }
        // The attributes are taken before readElementText, which moves the reader on to the word's
        // end tag.
        const QXmlStreamAttributes a = xml.attributes();
        const QPointF topLeft(a.value("xMin").toDouble(), a.value("yMin").toDouble());
        const QPointF bottomRight(a.value("xMax").toDouble(), a.value("yMax").toDouble());
        words.push_back(Word{xml.readElementText(), QRectF(topLeft, bottomRight)});
    }
    return words;
}

} // namespace PdfTools
