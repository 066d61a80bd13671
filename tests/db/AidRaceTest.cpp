// A statement reads a table while it is rewritten in place with another directory; then the
// original is put back with its identity (the same file, size and times), as a restore from a
// backup does. Whatever the moment of the rewrite, the statement after the restore answers as the
// original table does: nothing built from a mix of two files is kept for the table put back.
// Repeated for a bounded time, since the moment of the rewrite is a race.

#include "EnvironmentGuard.h"
#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "core/DbError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kvtest::RandomSubscribers;
using kvtest::randomSubscribers;
using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

constexpr auto kBudget = std::chrono::seconds(20);
constexpr int kMaxTrials = 40;

std::vector<SubscriberRow> subscribers(quint32 seed) {
    return randomSubscribers({.count = 120'000,
                              .seed = seed,
                              .surnames = {"КОВАЛЬ", "КРАВЕЦЬ", "ИВАНОВ", "ПЕТРЕНКО", "КИМ"},
                              .numbers = RandomSubscribers::Numbers::WithTies,
                              .blankNumberStep = 89,
                              .deletedStep = 103});
}

// Writes over the file in place: cut to nothing, then the new bytes.
void writeInPlace(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), bytes.size());
    ::close(fd);
}

void putTimesBack(const QString& path, const struct stat& original) {
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(AidRaceTest, AidsBuiltWhileTheTableWasRewrittenAreNeverServedForTheTablePutBack) {
    EnvironmentGuard environment({"XDG_CACHE_HOME"});
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    const QString cache = cacheHome.filePath(QStringLiteral("kvarsel"));

    TestDirectory dir;
    writeStandard(dir);
    const QString path = dir.file(QStringLiteral("tel.DBF"));
    const QByteArray original = telBytes(subscribers(1)), other = telBytes(subscribers(2));
    replaceFile(path, original);
    struct stat originalTimes {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &originalTimes), 0);
    const QString join =
        QStringLiteral("select count(*) from tel t, ulica u where t.n_ul = u.n_ul and t.fm like 'К%'");
    const QString ordered = QStringLiteral("select nom, fm from tel where fm like 'К%' order by fm, nom");
    const std::vector<QStringList> joined = QueryRunner(dir.path()).rows(join);
    const std::vector<QStringList> sorted = QueryRunner(dir.path()).rows(ordered);

    std::mt19937 random(11);
    const auto end = std::chrono::steady_clock::now() + kBudget;
    int trials = 0, failures = 0;
    for (; trials < kMaxTrials && std::chrono::steady_clock::now() < end; ++trials) {
        QDir(cache).removeRecursively();
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(random));
        std::thread writer([&] {
            std::this_thread::sleep_for(delay);
            writeInPlace(path, other);
        });
        const QString& raced = trials % 2 ? ordered : join;
        try {
            QueryRunner(dir.path()).rows(raced);
        } catch (const db::DbError&) {
            // "changed while being read": right, and not the point here
        }
        writer.join();
        writeInPlace(path, original);
        putTimesBack(path, originalTimes);
        const bool right =
            QueryRunner(dir.path()).rows(join) == joined && QueryRunner(dir.path()).rows(ordered) == sorted;
        EXPECT_TRUE(right) << "trial " << trials << ", rewritten after " << delay.count() << " us";
        failures += right ? 0 : 1;
    }
    RecordProperty("trials", trials);
    RecordProperty("wrong", failures);
}

} // namespace
