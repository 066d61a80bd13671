// The main window on a directory of a million subscribers, offscreen, through the window's own
// controls: start-up to the shown window, a click on "Поиск", paging through a large result, and
// the memory a result of every subscriber holds.
//
// Start-up and memory are measured in child processes of this program (--startup-probe,
// --memory-probe), so that each starts clean; the rest runs in-process under Google Benchmark.
#include "BenchDirectory.h"

#include "DataModule.h"
#include "Main.h"
#include "Program.h"
#include "ProgramIcon.h"

#include "forms/Application.h"
#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"
#include "forms/WindowSearch.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const QString surnamePrefix = QStringLiteral("ИВАН"); // a few thousand subscribers
const QString largePrefix = QStringLiteral("К");      // about a tenth of the directory

template <typename T> T* control(QWidget& window, const char* name) {
    auto* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void typeInto(QWidget& window, const char* editName, const QString& text) {
    auto* edit = control<forms::TEdit>(window, editName);
    edit->clear();
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A click on "Поиск" until the grid has painted the rows the search put in it.
void clickSearchAndPaint(QWidget& window) {
    QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
    control<forms::TDBGrid>(window, "DBGrid1")->viewport()->repaint();
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// --- child processes ----------------------------------------------------------------------------

// What the program does at start, up to the window shown with its street list filled; then the
// first search after start, which is the first statement over tel.
int startupProbe(int argc, char** argv) {
    if (forms::topLevelWindowExists(QByteArrayLiteral("TForm1"), QStringLiteral("Ведара")))
        return 2;
    QApplication::setApplicationName(QStringLiteral("TForm1"));
    forms::Application app(argc, argv);
    app.setWindowIcon(programIcon());
    const Program program;
    TForm1& window = program.mainWindow();
    window.show();
    window.repaint();
    if (control<forms::TDBLookupComboBox>(window, "DBLookupComboBox1")->count() == 0)
        return 3;
    std::printf("shown\n");
    std::fflush(stdout);

    typeInto(window, "Edit2", surnamePrefix);
    QElapsedTimer timer;
    timer.start();
    clickSearchAndPaint(window);
    std::printf("first-search %.3f\n", milliseconds(timer));
    return 0;
}

// The peak memory with a result of every subscriber open, then scrolled to its last row.
int memoryProbe(int argc, char** argv) {
    forms::Application app(argc, argv);
    TDM1 dataModule;
    TForm1 window;
    window.bindDataModule(dataModule);
    window.show();
    window.repaint();
    const qint64 base = peakResidentBytes();

    typeInto(window, "Edit2", QStringLiteral("*"));
    clickSearchAndPaint(window);
    const qint64 open = peakResidentBytes();

    auto* grid = control<forms::TDBGrid>(window, "DBGrid1");
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    grid->viewport()->repaint();
    std::printf("%lld %lld %lld %lld\n", (long long)base, (long long)open, (long long)peakResidentBytes(),
                (long long)dataModule.Query1->fetchedRowCount());
    return 0;
}

QProcess* startProbe(const char* mode) {
    auto* probe = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    probe->setProcessEnvironment(env);
    probe->start(QCoreApplication::applicationFilePath(), {QLatin1String(mode)});
    return probe;
}

QByteArray readLine(QProcess& probe) {
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(120000))
            qFatal("the probe ended early: %s", probe.readAllStandardError().constData());
    }
    return probe.readLine().trimmed();
}

// --- benchmarks ---------------------------------------------------------------------------------

void startToWindowShown(benchmark::State& state) {
    BenchDirectory::instance();
    std::vector<double> firstSearches;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QProcess> probe(startProbe("--startup-probe"));
        if (readLine(*probe) != "shown")
            qFatal("the probe did not show its window");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        firstSearches.push_back(readLine(*probe).split(' ').value(1).toDouble());
        probe->waitForFinished();
    }
    std::sort(firstSearches.begin(), firstSearches.end());
    state.counters["first_search_median_ms"] = firstSearches[firstSearches.size() / 2];
}

// One window for the in-process benchmarks.
struct Window {
    Window() {
        BenchDirectory::instance();
        dataModule = std::make_unique<TDM1>();
        form = std::make_unique<TForm1>();
        form->bindDataModule(*dataModule);
        form->show();
        form->repaint();
    }
    ~Window() {
        form.reset();
        dataModule.reset();
    }
    std::unique_ptr<TDM1> dataModule;
    std::unique_ptr<TForm1> form;
};

void searchClick(benchmark::State& state) {
    Window w;
    typeInto(*w.form, "Edit2", surnamePrefix);
    clickSearchAndPaint(*w.form); // the tables are read once per process
    for (auto _ : state)
        clickSearchAndPaint(*w.form);
    if (control<forms::TEdit>(*w.form, "Edit6")->text().isEmpty() && !w.dataModule->Query1->IsEmpty())
        state.SkipWithError("the details panel stayed empty");
    w.dataModule->Query1->fetchAll();
    state.counters["rows"] = double(w.dataModule->Query1->fetchedRowCount());
}

// PageDown from the first row to the last, each page painted; the goal is every page within a
// frame (16 ms).
void scrollByPages(benchmark::State& state) {
    Window w;
    typeInto(*w.form, "Edit2", largePrefix);
    clickSearchAndPaint(*w.form);
    auto* grid = control<forms::TDBGrid>(*w.form, "DBGrid1");
    db::TQuery& result = *w.dataModule->Query1;
    std::vector<double> pages;
    std::vector<double> pagesCpu; // the same without the time other processes took the processor
    for (auto _ : state) {
        pages.clear();
        pagesCpu.clear();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        for (qint64 before = -1; result.RecNo() != before;) {
            before = result.RecNo();
            const double cpuStart = threadCpuMilliseconds();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(grid, Qt::Key_PageDown);
            grid->viewport()->repaint();
            pages.push_back(milliseconds(timer));
            pagesCpu.push_back(threadCpuMilliseconds() - cpuStart);
        }
    }
    std::sort(pages.begin(), pages.end());
    std::sort(pagesCpu.begin(), pagesCpu.end());
    double sum = 0;
    for (const double page : pages)
        sum += page;
    state.counters["rows"] = double(result.RecNo() + 1);
    state.counters["pages"] = double(pages.size());
    state.counters["page_mean_ms"] = sum / double(pages.size());
    state.counters["page_p99_ms"] = pages[pages.size() * 99 / 100];
    state.counters["page_max_ms"] = pages.back();
    state.counters["page_max_cpu_ms"] = pagesCpu.back();
}

void memoryWithEveryoneOpen(benchmark::State& state) {
    const double tel = double(BenchDirectory::instance().telBytes());
    QList<QByteArray> figures;
    for (auto _ : state) {
        std::unique_ptr<QProcess> probe(startProbe("--memory-probe"));
        figures = readLine(*probe).split(' ');
        probe->waitForFinished();
    }
    const double mib = 1 << 20;
    state.counters["tel_MiB"] = tel / mib;
    state.counters["base_MiB"] = figures.value(0).toDouble() / mib;
    state.counters["open_MiB"] = figures.value(1).toDouble() / mib;
    state.counters["end_MiB"] = figures.value(2).toDouble() / mib;
    state.counters["end_per_tel"] = figures.value(2).toDouble() / tel;
    state.counters["rows"] = figures.value(3).toDouble();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::strcmp(argv[1], "--startup-probe") == 0)
        return startupProbe(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe(argc, argv);

    forms::Application app(argc, argv);
    benchmark::RegisterBenchmark("StartToWindowShown", startToWindowShown)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("SearchClick/SurnamePrefix", searchClick)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ScrollByPages/LargeResult", scrollByPages)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("PeakMemory/EveryoneOpen", memoryWithEveryoneOpen)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
