/*
 * Prepares the data the benchmarks share, once per process, on the first call of instance(). The
 * constructor finds or generates the tables, publishes an alias file through the environment, then
 * reads one subscriber whose values become the search criteria. Data modules and child probes must
 * start after that call to pick up the alias.
 */
#include "BenchDirectory.h"

#include "DirectoryGenerator.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kSubscribers = 1'000'000;
constexpr int kStreets = 2'000;
constexpr int kRegions = 60;
constexpr quint32 kSeed = 7;

} // namespace

BenchDirectory& BenchDirectory::instance() {
    static BenchDirectory directory;
    return directory;
}

BenchDirectory::BenchDirectory() {
    folder_ = qEnvironmentVariable("KVARSEL_BENCH_DIR", QStringLiteral(KVARSEL_BENCH_DEFAULT_DIR));
    // Only the presence of tel.DBF is checked, so changing the constants above does not regenerate
    // an existing folder.
    if (!QFileInfo::exists(folder_ + QStringLiteral("/tel.DBF"))) {
        std::fprintf(stderr, "Generating %d subscribers into %s ...\n", kSubscribers, qPrintable(folder_));
        dbfgen::generateDirectory(folder_, {kSubscribers, kStreets, kRegions, kSeed});
    }
    telBytes_ = QFileInfo(folder_ + QStringLiteral("/tel.DBF")).size();

    const QString ini = config_.filePath(QStringLiteral("engine.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QStringLiteral("[STANDARD1]\npath=%1\n").arg(folder_).toUtf8()) < 0)
        throw std::runtime_error("cannot write the alias table");
    // Closing flushes the buffered text, so the file is complete before the variable names it.
    f.close();
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(ini));

    db::TDatabase database(nullptr, QStringLiteral("Database"));
    database.setDirectory(folder_);
    db::TQuery probe(nullptr, QStringLiteral("Probe"));
    probe.setDatabase(&database);
    // The offset skips half of kSubscribers; the table needs more than 500,000 rows to yield one.
    probe.setSQL({QStringLiteral("select nom, n_ul, dom from tel limit 1 offset 500000")});
    probe.Open();
    number = probe.Fields()[0]->Value();
    street = probe.Fields()[1]->Value();
    house = probe.Fields()[2]->Value();
}

// The kernel's high-water mark of this program's memory, not getrusage()'s ru_maxrss: that one
// keeps the peak of the process before exec, so a probe started by a larger benchmark reported the
// benchmark's own peak.
qint64 peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read /proc/self/status");
    const QByteArray key = "VmHWM:";
    // The kernel reports kibibytes: "VmHWM:  2048 kB" is cut to "2048 kB", then 2048, and returns
    // 2,097,152 bytes.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    throw std::runtime_error("/proc/self/status has no VmHWM");
}
