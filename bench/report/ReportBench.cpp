// The phone list on a result of 100,000 subscribers, 3,572 pages: the layout (goal 0.5 s), the RTF
// document written (goal 1.5 s), the preview's first page shown after the command (goal 0.3 s),
// paging to the last page (immediate), and the peak memory of the process (goal 300 MB).
//
// The result is a real dataset over a generated directory ($KVARSEL_BENCH_REPORT_DIR, else
// bench-data/dir100k in the build folder, generated when missing).

#include "PhoneListResult.h"
#include "report/PreviewPageView.h"
#include "report/PreviewWindow.h"
#include "report/TfrxRTFExport.h"

#include "DirectoryGenerator.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRows = 100'000;
constexpr int kSubscribers = 101'000; // a few have no street in the join

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The search result every benchmark lays out: the first 100,000 subscribers of the generated
// directory by number, with the report linked to it as the main window links it.
class Result : public PhoneListResult {
public:
    static Result& instance() {
        static Result result;
        return result;
    }

    // Opens the result afresh, as a new search does: only its first rows are fetched.
    void reopen() {
        query.Close();
        query.Open();
    }

private:
    Result() : PhoneListResult(generatedFolder(), kRows) { query.fetchAll(); }

    static QString generatedFolder() {
        const QString folder = qEnvironmentVariable("KVARSEL_BENCH_REPORT_DIR",
                                                    QStringLiteral(KVARSEL_BENCH_REPORT_DEFAULT_DIR));
        if (!QFileInfo::exists(folder + QStringLiteral("/tel.DBF"))) {
            std::fprintf(stderr, "Generating %d subscribers into %s ...\n", kSubscribers, qPrintable(folder));
            dbfgen::generateDirectory(folder, {kSubscribers, 300, 30, 3});
        }
        return folder;
    }
};

void reportFigures(benchmark::State& state) {
    const report::PreparedPages* pages = Result::instance().report.PreviewPages();
    state.counters["rows"] = static_cast<double>(Result::instance().query.fetchedRowCount());
    state.counters["pages"] = pages != nullptr ? pages->count() : 0;
    state.counters["peak_MB"] = peakMegabytes();
}

// A new search, then the layout: fetching the rows the grid has not fetched yet is part of it.
void LayoutAfterSearch(benchmark::State& state) {
    Result& result = Result::instance();
    for (auto _ : state) {
        state.PauseTiming();
        result.reopen();
        state.ResumeTiming();
        result.report.PrepareReport();
    }
    reportFigures(state);
}

void Layout(benchmark::State& state) {
    Result& result = Result::instance();
    for (auto _ : state) {
        result.report.PrepareReport();
    }
    reportFigures(state);
}

void WriteRtf(benchmark::State& state) {
    Result& result = Result::instance();
    result.report.PrepareReport();
    QTemporaryDir dir;
    report::TfrxRTFExport rtf(QStringLiteral("frxRTFExport1"));
    rtf.setFileName(dir.filePath(QStringLiteral("phone_list.rtf")));
    for (auto _ : state) {
        result.report.Export(rtf);
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(rtf.FileName()).size()) / (1 << 20);
    reportFigures(state);
}

// "Просмотр" right after a search, up to its first page drawn: the window opens on the first
// pages and lays out the rest afterwards (not timed here).
void PreviewFirstPage(benchmark::State& state) {
    Result& result = Result::instance();
    for (auto _ : state) {
        result.reopen();
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0.0;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
            benchmark::DoNotOptimize(preview->pageView()->viewport()->grab());
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            preview->close();
        });
        result.report.ShowReport(true);
        state.SetIterationTime(seconds);
    }
    reportFigures(state);
}

// The last page, then the first, each drawn.
void PagingToLastAndBack(benchmark::State& state) {
    Result& result = Result::instance();
    result.report.PrepareReport();
    report::PreviewWindow window(result.report);
    window.show();
    report::PreviewPageView& view = *window.pageView();
    for (auto _ : state) {
        view.setCurrentPage(view.pageCount());
        benchmark::DoNotOptimize(view.viewport()->grab());
        view.setCurrentPage(1);
        benchmark::DoNotOptimize(view.viewport()->grab());
    }
    reportFigures(state);
}

BENCHMARK(LayoutAfterSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Layout)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WriteRtf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(PagingToLastAndBack)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
