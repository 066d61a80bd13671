// Nothing derived from a table is served unless it is known to match the file's bytes: an aid
// whose build saw the table change is neither used nor saved, the aid cache's key tells every
// change of the file (its bytes at the first, middle and last records, a modification time put
// back, a change time moved), the cache file's header checksum covers the identity it names, and
// rows kept of a file rewritten with its time put back are not read as the new file's.

#include "AidCache.h"
#include "Engine.h"
#include "EnvironmentGuard.h"
#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "Statement.h"
#include "TableReadEvents.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/dbf/DbfTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

// Past the aid cache's threshold, and at least three blocks of 2 MiB for a pass over the records: a
// build reads the first block before the seam changes the file, the last after it is put back.
constexpr int kRecords = 60'000;

std::vector<SubscriberRow> subscribers(int firstNumber) {
    std::vector<SubscriberRow> rows;
    for (int i = 0; i < kRecords; ++i)
        rows.push_back({firstNumber + i, QStringLiteral("ФАМИЛИЯ"), QStringLiteral("ИМЯ"), QString(),
                        QString(), QStringLiteral("1"), i % 100, QString(), 0, 1});
    return rows;
}

QByteArray path8(const QString& path) {
    return QFile::encodeName(path);
}

void writeInPlace(const QString& path, const QByteArray& bytes, qint64 at = 0) {
    const int fd = ::open(path8(path).constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), off_t(at)), bytes.size());
    ::close(fd);
}

timespec modificationTime(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path8(path).constData(), &st), 0);
    return st.st_mtim;
}

void setModificationTime(const QString& path, timespec mtime) {
    const timespec times[2] = {mtime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, path8(path).constData(), times, 0), 0);
}

void ageByAnHour(const QString& path) {
    timespec t{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &t), 0);
    t.tv_sec -= 3600;
    setModificationTime(path, t);
}

// Waits until the file system's clock has moved past the file's change time, so that a change
// made now moves it: the stamp is the clock's tick, a few milliseconds.
void letTheClockMovePast(const QString& path) {
    struct stat st {};
    ASSERT_EQ(::stat(path8(path).constData(), &st), 0);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec ||
            (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The text of a number field of a record, right-aligned in its width, where the file holds it.
struct NumberField {
    qint64 offset = 0;
    int width = 0;
};

NumberField nomOf(const QString& path, int record) {
    const auto table = db::DbfTable::open(path.toStdString());
    const db::DbfField& nom = table->fields()[std::size_t(table->fieldIndex("NOM"))];
    return {qint64(table->header().size()) + qint64(record) * table->recordLength() + nom.offset, nom.length};
}

QByteArray numberText(qint64 value, int width) {
    return QByteArray::number(value).rightJustified(width, ' ');
}

class AidTrustTest : public ::testing::Test {
protected:
    AidTrustTest() {
        qputenv("XDG_CACHE_HOME", path8(cacheHome.path()));
        writeStandard(dir);
        replaceFile(tel(), original);
    }
    QString tel() const { return dir.file(QStringLiteral("tel.DBF")); }
    int count(const QString& where, qint64 value) {
        return QueryRunner(dir.path())
            .column(QStringLiteral("select count(*) from tel where ") + where, {QVariant(value)})
            .value(0)
            .toInt();
    }

    EnvironmentGuard environment{{"XDG_CACHE_HOME"}};
    QTemporaryDir cacheHome;
    TestDirectory dir;
    const QByteArray original = telBytes(subscribers(1'000'000));
    const QByteArray other = telBytes(subscribers(2'000'000)); // the same size, other numbers
};

// Changes tel.DBF from inside an aid's build: after the build's first block the other file is
// written over it in place, after its second the original is put back with its modification time,
// so that the file has the identity it was opened with and the build read blocks of both.
class SwapDuringBuild : public db::TableReadEvents {
public:
    SwapDuringBuild(QString path, QByteArray original, QByteArray other)
        : path_(std::move(path)), original_(std::move(original)), other_(std::move(other)),
          mtime_(modificationTime(path_)) {}
    void blockRead(const db::DbfTable& table) override {
        if (QString::fromStdString(table.path()) != path_)
            return;
        ++blocks_;
        if (blocks_ == 1) {
            letTheClockMovePast(path_);
            writeInPlace(path_, other_);
        } else if (blocks_ == 2) {
            writeInPlace(path_, original_);
            setModificationTime(path_, mtime_);
        }
    }
    int blocks() const { return blocks_; }

private:
    QString path_;
    QByteArray original_, other_;
    timespec mtime_;
    int blocks_ = 0;
};

class AidBuildTest : public AidTrustTest, public ::testing::WithParamInterface<bool> {};

// Both ways a change is told: a file written just now by the kernel's count of its writes, one
// last modified an hour ago by its times (no watch is kept).
TEST_P(AidBuildTest, AnAidWhoseBuildSawTheTableChangeIsNeitherUsedNorSaved) {
    if (GetParam())
        ageByAnHour(tel());
    const auto opened = db::DbfTable::open(tel().toStdString());
    const db::AidKey key = db::AidKey::of(*opened); // the file's, as the statement below opens it
    // A record of the second block, which the build reads from the other file.
    const qint64 inTheSecondBlock = (qint64(2) << 20) / opened->recordLength() + 10;
    ASSERT_LT(2 * inTheSecondBlock, kRecords);
    const int nom = 0; // the first column
    {
        auto swap = std::make_unique<SwapDuringBuild>(tel(), original, other);
        SwapDuringBuild* seam = swap.get();
        auto previous = db::TableReadEvents::set(std::move(swap));
        db::Engine engine(dir.path().toStdString());
        const auto statement = engine.prepare("select count(*) from tel where nom = " +
                                              std::to_string(1'000'000 + inTheSecondBlock));
        EXPECT_THROW(statement->step(), db::DbError) << "what the build read may mix both files";
        EXPECT_FALSE(statement->changedTable().empty());
        const auto ours = db::TableReadEvents::set(std::move(previous)); // the seam, still to be asked
        ASSERT_GE(seam->blocks(), 2)
            << "the other file was written, and the original put back, during the build";
    }
    EXPECT_FALSE(db::AidCache(tel().toStdString(), key).lists(db::AidKind::NumberValues, nom))
        << "the build that saw the change was saved";
    // Later statements, in connections of their own with what the cache holds, answer as the file is.
    for (const qint64 record : {qint64(0), inTheSecondBlock, qint64(kRecords - 1)}) {
        EXPECT_EQ(count(QStringLiteral("nom = ?"), 1'000'000 + record), 1) << record;
        EXPECT_EQ(count(QStringLiteral("nom = ?"), 2'000'000 + record), 0) << record;
    }
}

INSTANTIATE_TEST_SUITE_P(WatchedOrByTimes, AidBuildTest, ::testing::Bool());

// What changes: a record's number (its bytes, with the modification time put back), the same bytes
// written again with the time put back, or the file's mode alone. The change time tells each; the
// fingerprint tells other bytes by themselves.
struct KeyCase {
    const char* name;
    int record;       // whose number is written again
    bool otherNumber; // a number of its own, else the one it held
    bool onlyTheMode; // nothing written: the mode changed
};

class AidKeyTest : public AidTrustTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AidKeyTest, AChangedFileIsNotServedTheAidsOfTheOldOne) {
    const KeyCase& c = GetParam();
    ageByAnHour(tel());
    ASSERT_EQ(count(QStringLiteral("nom = ?"), 1'000'000 + c.record), 1); // builds and saves the aids
    const db::AidKey before = db::AidKey::of(*db::DbfTable::open(tel().toStdString()));
    const timespec mtime = modificationTime(tel());
    letTheClockMovePast(tel());
    const qint64 now = (c.otherNumber ? 3'000'000 : 1'000'000) + c.record;
    if (c.onlyTheMode) {
        ASSERT_EQ(::chmod(path8(tel()).constData(), 0444), 0);
    } else {
        const NumberField field = nomOf(tel(), c.record);
        const QByteArray text = numberText(now, field.width);
        ASSERT_EQ(text.size(), field.width);
        writeInPlace(tel(), text, field.offset);
        setModificationTime(tel(), mtime);
    }

    const db::AidKey after = db::AidKey::of(*db::DbfTable::open(tel().toStdString()));
    EXPECT_NE(before.bytes(), after.bytes());
    EXPECT_EQ(before.fields.identity.mtimeNs, after.fields.identity.mtimeNs);
    EXPECT_NE(before.fields.identity.ctimeNs, after.fields.identity.ctimeNs);
    EXPECT_EQ(count(QStringLiteral("nom = ?"), now), 1);
    if (c.otherNumber) {
        EXPECT_NE(before.fields.fingerprint, after.fields.fingerprint) << "the bytes themselves tell it";
        EXPECT_EQ(count(QStringLiteral("nom = ?"), 1'000'000 + c.record), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AidKeyTest,
                         ::testing::Values(KeyCase{"OtherBytesAtTheFirstRecord", 0, true, false},
                                           KeyCase{"OtherBytesInTheMiddle", kRecords / 2, true, false},
                                           KeyCase{"OtherBytesAtTheLastRecord", kRecords - 1, true, false},
                                           KeyCase{"TheSameBytesWithTheModificationTimePutBack", kRecords / 3,
                                                   false, false},
                                           KeyCase{"OnlyTheChangeTimeMoved", kRecords / 3, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cache file whose identity fields were rewritten to name another file (planted, or damaged) is
// refused: the header's checksum covers them.
TEST(AidCacheHeader, ItsChecksumCoversTheIdentityItNames) {
    EnvironmentGuard environment({"XDG_CACHE_HOME"});
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_CACHE_HOME", path8(home.path()));
    const QString tablePath = home.filePath(QStringLiteral("tel.DBF"));
    QFile table(tablePath);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly)); // a table that exists: the cleanup keeps its entry
    table.close();
    const db::AidKey copied{{.identity = {1, 2, 3, 4, 5},
                             .recordCount = 1000,
                             .recordLength = 8,
                             .codePage = db::CodePage::Cp1251,
                             .fingerprint = 6},
                            std::string("HEADER\r", 7)};
    db::AidKey real = copied;
    real.fields.identity.inode = 7;
    const std::string order(400, '\0'); // the cache keeps a view of what it is given until it is flushed
    {
        db::AidCache written(tablePath.toStdString(), copied);
        written.add(db::AidKind::Order, 0, {}, order);
        written.flush();
    }
    const QString file =
        QString::fromStdString(db::AidCache::fileFor(tablePath.toStdString(), copied.fields.codePage));
    QFile cache(file);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    QByteArray bytes = cache.readAll();
    cache.close();
    const std::string from = copied.bytes(), to = real.bytes();
    const qsizetype at = bytes.indexOf(QByteArray(from.data(), qsizetype(from.size())));
    ASSERT_GE(at, 0);
    bytes.replace(at, qsizetype(to.size()), QByteArray(to.data(), qsizetype(to.size())));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write(bytes);
    cache.close();
    ::chmod(path8(file).constData(), 0600);

    EXPECT_FALSE(db::AidCache(tablePath.toStdString(), real).lists(db::AidKind::Order, 0));
    EXPECT_FALSE(db::AidCache(tablePath.toStdString(), copied).lists(db::AidKind::Order, 0));
}

// Rows kept as record numbers of a file last modified an hour ago (no watch kept: its times tell), then
// rewritten in place at the same size with its modification time put back: the rows read on are the
// old file's or an error, never the new file's.
TEST_F(AidTrustTest, KeptRowsOfAFileRewrittenWithItsTimePutBackAreNotReadAsTheNewOnes) {
    ageByAnHour(tel());
    QueryRunner runner(dir.path());
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setDatabase(&runner.database());
    query.setSQL({QStringLiteral("select nom from tel")});
    query.Open();
    ASSERT_EQ(query.columnValue(0, 0).toLongLong(), 1'000'000);
    const timespec mtime = modificationTime(tel());
    letTheClockMovePast(tel());
    writeInPlace(tel(), other);
    setModificationTime(tel(), mtime);
    for (const qint64 row : {qint64(1), qint64(100), db::TQuery::kBatchRows - 1}) {
        ASSERT_LT(row, query.fetchedRowCount());
        const QVariant value = query.columnValue(row, 0);
        EXPECT_TRUE(!value.isValid() || value.toLongLong() == 1'000'000 + row)
            << row << ": " << value.toLongLong();
    }
}

} // namespace
