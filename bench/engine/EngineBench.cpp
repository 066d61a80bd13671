// The engine's goals on a directory of a million subscribers: creating the data module, and each
// search of the main window to its whole result, warm (the tables open) and as the first statement
// after start. Peak memory is reported as a counter against the size of tel.DBF.

#include "BenchDirectory.h"
#include "DataModule.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

const QStringList kSubscriberSelect = {
    QStringLiteral("select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech"),
    QStringLiteral("from tel t,ulica u "), QStringLiteral("where t.n_ul = u.n_ul")};

struct Search {
    const char* name;
    std::function<QStringList()> sql;
    std::function<std::vector<QVariant>()> params;
    bool streetList = false; // runs in Query2 instead of Query1
};

QStringList subscribers(std::initializer_list<QString> criteria) {
    QStringList sql = kSubscriberSelect;
    sql.append(QStringList(criteria));
    return sql;
}

const Search kSearches[] = {
    {"ByNumber",
     [] {
         return subscribers({"and t.nom = ?", "order by t.nom"});
     },
     [] { return std::vector<QVariant>{BenchDirectory::instance().number}; }},
    {"BySurnamePrefix",
     [] {
         return subscribers({"and t.fm LIKE ?", "order by t.fm"});
     },
     [] { return std::vector<QVariant>{QStringLiteral("ИВАН%")}; }},
    {"ByStreetOrderedBySurname",
     [] {
         return subscribers({"and u.n_ul = ?", "order by t.fm"});
     },
     [] { return std::vector<QVariant>{BenchDirectory::instance().street}; }},
    {"ByStreetAndHouse",
     [] {
         return subscribers({"and u.n_ul = ?", "and t.dom = ?", "order by t.nom"});
     },
     [] {
         return std::vector<QVariant>{BenchDirectory::instance().street, BenchDirectory::instance().house};
     }},
    {"StreetList",
     [] {
         return QStringList{"select *", "from ulica", "order by name"};
     },
     [] { return std::vector<QVariant>{}; }, true},
};

// Runs a search the way the main window does and fetches the whole result; returns its rows.
qint64 run(TDM1& dm, const Search& search) {
    db::TQuery* query = search.streetList ? dm.Query2 : dm.Query1;
    query->setSQL(search.sql());
    const auto params = search.params();
    for (std::size_t i = 0; i < params.size(); ++i)
        query->setParam(int(i), params[i]);
    query->Open();
    query->fetchAll();
    return query->fetchedRowCount();
}

void reportMemory(benchmark::State& state) {
    const double peak = double(peakResidentBytes());
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["peak_per_tel"] = peak / double(BenchDirectory::instance().telBytes());
}

void createDataModule(benchmark::State& state) {
    BenchDirectory::instance();
    for (auto _ : state) {
        TDM1 dm;
        benchmark::DoNotOptimize(dm.Query2->fetchedRowCount());
    }
    reportMemory(state);
}

// A fresh data module for every iteration: the search is the first statement after start.
void firstSearchAfterStart(benchmark::State& state, const Search& search) {
    BenchDirectory::instance();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dm = std::make_unique<TDM1>();
        state.ResumeTiming();
        rows = run(*dm, search);
        state.PauseTiming();
        dm.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    reportMemory(state);
}

void warmSearch(benchmark::State& state, const Search& search) {
    BenchDirectory::instance();
    TDM1 dm;
    run(dm, search);
    qint64 rows = 0;
    for (auto _ : state)
        rows = run(dm, search);
    state.counters["rows"] = double(rows);
    reportMemory(state);
}

// Every subscriber, as a search with a street key but no street shown lists them: the result
// must open at once, whatever its order; only the first batch is fetched.
void openAllSubscribers(benchmark::State& state, const char* order) {
    BenchDirectory::instance();
    TDM1 dm;
    QStringList sql = kSubscriberSelect;
    sql << QStringLiteral("order by %1").arg(QLatin1String(order));
    for (auto _ : state) {
        dm.Query1->setSQL(sql);
        dm.Query1->Open();
        benchmark::DoNotOptimize(dm.Query1->fetchedRowCount());
    }
    reportMemory(state);
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("CreateDataModule", createDataModule)->Unit(benchmark::kMillisecond);
    for (const Search& search : kSearches)
        benchmark::RegisterBenchmark((std::string("FirstAfterStart/") + search.name).c_str(),
                                     firstSearchAfterStart, search)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    for (const Search& search : kSearches)
        benchmark::RegisterBenchmark((std::string("Warm/") + search.name).c_str(), warmSearch, search)
            ->Unit(benchmark::kMillisecond);
    for (const char* order : {"t.nom", "t.fm", "u.name"})
        benchmark::RegisterBenchmark((std::string("OpenAllSubscribers/") + order).c_str(), openAllSubscribers,
                                     order)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
