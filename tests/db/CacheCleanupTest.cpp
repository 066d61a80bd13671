// The cache folder stays bounded: entries of tables that are gone, unused for a month or past the
// size cap are removed, with what a process that ended while writing left behind; entries in use
// and files being written stay. The cleanup runs at most once a day and never while another
// process cleans, and never removes a file written in place of the one it judged.

#include "CacheCleanup.h"
#include "CacheEntry.h"
#include "CacheFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::time_t kHour = 60 * 60, kDay = 24 * kHour;

class CacheCleanupTest : public ::testing::Test {
protected:
    CacheCleanupTest() {
        EXPECT_TRUE(home.isValid());
        EXPECT_TRUE(QDir().mkdir(folderPath()));
        ::chmod(QFile::encodeName(folderPath()).constData(), 0700);
        folder = std::make_unique<db::CacheFolder>(folderPath().toStdString(), false);
        EXPECT_TRUE(folder->usable());
        table = home.filePath(QStringLiteral("tel.DBF")).toStdString();
        QFile file(QString::fromStdString(table));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString folderPath() const { return home.filePath(QStringLiteral("kvarsel")); }
    std::string pathOf(const std::string& name) const { return folderPath().toStdString() + '/' + name; }

    // A file of the folder, last used (read or written) at that time.
    void write(const std::string& name, std::size_t size, std::time_t lastUse) const {
        ASSERT_TRUE(folder->replace(name, [&](int fd) {
            const std::string bytes(size, 'a');
            return ::write(fd, bytes.data(), bytes.size()) == ssize_t(size);
        }));
        age(name, lastUse);
    }
    void age(const std::string& name, std::time_t lastUse) const {
        const timespec times[2] = {{lastUse, 0}, {lastUse, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, pathOf(name).c_str(), times, 0), 0);
    }
    // An entry with its note, for a table.
    void entry(const std::string& name, const std::string& tablePath, std::size_t size,
               std::time_t lastUse) const {
        ASSERT_TRUE(db::CacheEntry(pathOf(name), tablePath).replace([&](int fd) {
            const std::string bytes(size, 'a');
            return ::write(fd, bytes.data(), bytes.size()) == ssize_t(size);
        }));
        age(name, lastUse);
    }
    bool has(const std::string& name) const { return QFile::exists(QString::fromStdString(pathOf(name))); }

    QTemporaryDir home;
    std::unique_ptr<db::CacheFolder> folder;
    std::string table;
    const std::time_t now = std::time(nullptr);
};

TEST_F(CacheCleanupTest, RemovesWhatNoLookupWillUseAndKeepsTheRest) {
    const std::string gone = home.filePath(QStringLiteral("gone/tel.DBF")).toStdString();
    entry("kept.aids", table, 1000, now - kHour);
    entry("orphan.aids", gone, 1000, now);
    entry("unused.aids", table, 1000, now - 31 * kDay);
    entry("used-a-month-ago-but-a-day.aids", table, 1000, now - 29 * kDay);
    write("old-without-note.aids", 1000, now - 2 * kDay);
    write("new-without-note.aids", 1000, now - kHour); // its note may have been lost just now
    write("old.aids.tmp-17-0", 1000, now - 2 * kDay);
    write("new.aids.tmp-17-1", 1000, now); // a process is writing it
    write(db::CacheEntry::noteOf("old-alone.aids"), 10, now - 2 * kDay);
    write(db::CacheEntry::noteOf("new-alone.aids"), 10, now); // its entry comes next

    db::CacheCleanup::run(*folder, {now});

    const struct {
        const char* name;
        bool kept;
    } expected[] = {
        {"kept.aids", true},
        {"kept.aids.table", true},
        {"orphan.aids", false},
        {"orphan.aids.table", false},
        {"unused.aids", false},
        {"unused.aids.table", false},
        {"used-a-month-ago-but-a-day.aids", true},
        {"old-without-note.aids", false},
        {"new-without-note.aids", true},
        {"old.aids.tmp-17-0", false},
        {"new.aids.tmp-17-1", true},
        {"old-alone.aids.table", false},
        {"new-alone.aids.table", true},
    };
    for (const auto& e : expected)
        EXPECT_EQ(has(e.name), e.kept) << e.name;
}

TEST_F(CacheCleanupTest, TheLeastRecentlyUsedGoUntilTheRestFitUnderTheCap) {
    for (int k = 0; k < 5; ++k) // entry 0 used last
        entry("e" + std::to_string(k) + ".aids", table, 1000, now - k * kHour);
    db::CacheCleanup::run(*folder, {.now = now, .capBytes = 2500});
    for (int k = 0; k < 5; ++k) {
        const std::string name = "e" + std::to_string(k) + ".aids";
        EXPECT_EQ(has(name), k < 2) << name;
        EXPECT_EQ(has(db::CacheEntry::noteOf(name)), k < 2) << name;
    }
}

TEST_F(CacheCleanupTest, RunsAtMostOnceADayAndNeverBesideAnotherProcess) {
    EXPECT_FALSE(db::CacheCleanup::runIfDue(*folder, {now})) << "a new folder is first cleaned a day later";
    EXPECT_TRUE(db::CacheCleanup::runIfDue(*folder, {now + kDay + kHour}));
    EXPECT_FALSE(db::CacheCleanup::runIfDue(*folder, {now + kDay + 2 * kHour}));
    EXPECT_TRUE(db::CacheCleanup::runIfDue(*folder, {now + 2 * kDay + 2 * kHour}));

    // Another process holds the lock: the cleanup is not waited for, it is left to that process.
    const int other = ::open(pathOf(db::CacheCleanup::kLockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(db::CacheCleanup::runIfDue(*folder, {now + 4 * kDay}));
    ::close(other);
    EXPECT_TRUE(db::CacheCleanup::runIfDue(*folder, {now + 4 * kDay}));
}

TEST_F(CacheCleanupTest, AFileWrittenInPlaceOfTheOneJudgedIsNotRemoved) {
    write("entry.aids", 100, now);
    struct stat judged {};
    ASSERT_EQ(::stat(pathOf("entry.aids").c_str(), &judged), 0);
    write("entry.aids", 200, now); // another process wrote it anew since
    EXPECT_FALSE(db::CacheCleanup::removeIfStill(*folder, "entry.aids", judged.st_dev, judged.st_ino));
    EXPECT_EQ(QFileInfo(QString::fromStdString(pathOf("entry.aids"))).size(), 200);
    EXPECT_EQ(QDir(folderPath()).entryList(QDir::Files).size(), 1) << "nothing left aside";

    struct stat current {};
    ASSERT_EQ(::stat(pathOf("entry.aids").c_str(), &current), 0);
    EXPECT_TRUE(db::CacheCleanup::removeIfStill(*folder, "entry.aids", current.st_dev, current.st_ino));
    EXPECT_TRUE(QDir(folderPath()).isEmpty());
}

} // namespace
