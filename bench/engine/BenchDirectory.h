#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <vector>

// The generated directory the benchmarks run on: $KVARSEL_BENCH_DIR, else bench-data/dir1m in the
// build folder; generated (1,000,000 subscribers, 2,000 streets) when it holds no tel.DBF. An alias
// table naming it as STANDARD1 is put in place through $KVARSEL_ENGINE_CONFIG.
class BenchDirectory {
public:
    static BenchDirectory& instance();

    const QString& folder() const { return folder_; }
    qint64 telBytes() const { return telBytes_; }

    // Criteria taken from a subscriber in the middle of the table, so that every search finds rows.
    QVariant number, street, house;

private:
    BenchDirectory();
    QString folder_;
    QTemporaryDir config_;
    qint64 telBytes_ = 0;
};

// The peak resident memory of this process so far, in bytes.
qint64 peakResidentBytes();
