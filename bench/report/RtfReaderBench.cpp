// The saved phone list of 10,000 subscribers as a reader opens it: the size of the document a row
// (goal 400 bytes) and the time LibreOffice takes to turn it into a PDF, which is most of the time
// it takes to open it. The PDF must have as many pages as the preview. LibreOffice runs once.
//
// The list is the first 10,000 subscribers by number of a generated directory of 10,100
// (generated into a temporary folder).

#include "PhoneListResult.h"
#include "report/TfrxRTFExport.h"

#include "DirectoryGenerator.h"
#include "PdfTools.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kRows = 10'000;

void ConvertWithLibreOffice(benchmark::State& state) {
    QTemporaryDir dir;
    dbfgen::generateDirectory(dir.filePath(QStringLiteral("directory")), {kRows + 100, 300, 30, 3});

    PhoneListResult result(dir.filePath(QStringLiteral("directory")), kRows);
    result.report.PrepareReport();
    report::TfrxRTFExport rtf(QStringLiteral("frxRTFExport1"));
    rtf.setFileName(dir.filePath(QStringLiteral("phone_list.rtf")));
    result.report.Export(rtf);

    QString pdf;
    QString error;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pdf = PdfTools::convertToPdf(rtf.FileName(), dir.path(), &error);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (pdf.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    state.counters["rows"] = static_cast<double>(result.query.fetchedRowCount());
    state.counters["bytes_per_row"] = static_cast<double>(QFileInfo(rtf.FileName()).size()) /
                                      static_cast<double>(result.query.fetchedRowCount());
    state.counters["pages"] = result.report.PreviewPages()->count();
    state.counters["pdf_pages"] = PdfTools::info(pdf).pages;
}

BENCHMARK(ConvertWithLibreOffice)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace
