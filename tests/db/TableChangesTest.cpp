// A table file changed while a statement reads it: cut short, packed, rewritten at the same size,
// appended to, or replaced by rename. Whatever the moment, the reader gets the old file's answer,
// the new file's, or a clear error naming the file: never a signal, never rows of both. Each case
// runs on a file written just before it was opened, whose writes the kernel must report, and on one
// last written an hour before, whose modification time tells them. A kept row read while its file
// is rewritten shows the old value, or none with a failure naming the file.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "TableReadEvents.h"
#include "core/DbError.h"
#include "db/Query.h"
#include "db/dbf/DbfTable.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using kvtest::plainSubscribers;
using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

constexpr int kRecords = 20000; // a few milliseconds of reading
constexpr int kTrials = 15;     // per change, for the race with a reading statement

const QByteArray& oldBytes() {
    static const QByteArray bytes = telBytes(plainSubscribers(kRecords, QStringLiteral("ПЕРВЫЙ")));
    return bytes;
}

// Writes over the file in place, as a dBASE tool or a copy over a share does.
void writeInPlace(const QString& path, const QByteArray& bytes, bool truncate) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | (truncate ? O_TRUNC : 0));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0), bytes.size());
    ::close(fd);
}

struct Change {
    const char* name;
    std::function<void(const QString& path)> apply;
    // The answer of `select fm, count(*) from tel group by fm` on the changed file; empty when the
    // changed file is itself an error.
    std::set<QString> answer;
};

std::vector<Change> changes() {
    const QByteArray packed = telBytes(plainSubscribers(kRecords / 4, QStringLiteral("ВТОРОЙ")));
    const QByteArray sameSize = telBytes(plainSubscribers(kRecords, QStringLiteral("ВТОРОЙ")));
    std::vector<SubscriberRow> longer = plainSubscribers(kRecords, QStringLiteral("ПЕРВЫЙ"));
    for (const SubscriberRow& r : plainSubscribers(100, QStringLiteral("ВТОРОЙ"), kRecords))
        longer.push_back(r);
    const QByteArray appended = telBytes(longer);
    const QString quarter = QString::number(kRecords / 4), all = QString::number(kRecords);
    return {
        {"truncate",
         [](const QString& path) { ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 4096), 0); },
         {}},
        {"pack", [=](const QString& path) { writeInPlace(path, packed, true); }, {"ВТОРОЙ " + quarter}},
        {"same-size rewrite",
         [=](const QString& path) { writeInPlace(path, sameSize, false); },
         {"ВТОРОЙ " + all}},
        {"append",
         [=](const QString& path) { writeInPlace(path, appended, false); },
         {"ВТОРОЙ 100", "ПЕРВЫЙ " + all}},
        {"replace by rename", [=](const QString& path) { replaceFile(path, packed); }, {"ВТОРОЙ " + quarter}},
    };
}

void ageByAnHour(const QString& path) {
    timespec times[2]{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

const std::set<QString> kOldAnswer = {"ПЕРВЫЙ " + QString::number(kRecords)};

std::set<QString> groups(QueryRunner& runner) {
    std::set<QString> answer;
    for (const QStringList& row : runner.rows(QStringLiteral("select fm, count(*) from tel group by fm")))
        answer.insert(row.join(u' '));
    return answer;
}

class TableChangesTest : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {
protected:
    TableChangesTest()
        : runner(dir.path()), change(changes()[std::get<0>(GetParam())]), aged(std::get<1>(GetParam())) {
        writeStandard(dir);
        restoreOld();
    }
    QString path() const { return dir.file("tel.DBF"); }
    void restoreOld() {
        replaceFile(path(), oldBytes());
        if (aged)
            ageByAnHour(path());
    }
    TestDirectory dir;
    QueryRunner runner;
    Change change;
    bool aged;
};

// The window's case: a result open in a grid, the file changed, then the grid scrolled to the end.
TEST_P(TableChangesTest, AnOpenResultReadOnAfterTheChangeIsRightOrAnError) {
    SCOPED_TRACE(change.name);
    for (const bool plain : {true, false}) { // rows kept as record numbers, or as values
        db::TQuery query(nullptr, QStringLiteral("Query1"));
        query.setDatabase(&runner.database());
        query.setSQL(
            {plain ? QStringLiteral("select fm from tel") : QStringLiteral("select fm || '' from tel")});
        QStringList failures;
        QObject::connect(&query, &db::TQuery::readFailed, [&](const QString& m) { failures << m; });
        query.Open();
        ASSERT_TRUE(query.canFetchMore());
        change.apply(path());
        try {
            query.fetchAll();
        } catch (const db::DbError& e) {
            failures << QString::fromStdString(e.message());
        }
        std::set<QString> seen;
        for (qint64 r = 0; r < query.fetchedRowCount(); ++r)
            seen.insert(query.columnValue(r, 0).toString());
        seen.erase(QString()); // rows that can no longer be read show empty
        EXPECT_TRUE(seen.empty() || seen == std::set<QString>{"ПЕРВЫЙ"})
            << plain << " " << seen.rbegin()->toStdString() << " " << query.fetchedRowCount();
        if (failures.isEmpty()) {
            EXPECT_EQ(query.fetchedRowCount(), kRecords);
        }
        for (const QString& failure : failures)
            EXPECT_TRUE(failure.contains(path())) << failure.toStdString();
        query.Close();
        // The next statement sees the table as it is now.
        if (change.answer.empty()) {
            EXPECT_THROW(groups(runner), db::DbError);
        } else {
            EXPECT_EQ(groups(runner), change.answer);
        }
        restoreOld();
    }
}

// The race: the change lands at any moment of a statement reading the whole table.
TEST_P(TableChangesTest, AStatementReadingWhileTheFileChangesGivesOneFilesAnswerOrAnError) {
    SCOPED_TRACE(change.name);
    std::mt19937 random(7);
    int errors = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        restoreOld();
        EXPECT_EQ(groups(runner), kOldAnswer); // opened before the change starts
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random));
        std::thread writer([&] {
            std::this_thread::sleep_for(delay);
            change.apply(path());
        });
        try {
            const std::set<QString> answer = groups(runner);
            EXPECT_TRUE(answer == kOldAnswer || answer == change.answer)
                << "trial " << trial << ": "
                << QStringList(answer.begin(), answer.end()).join(", ").toStdString();
        } catch (const db::DbError& e) {
            ++errors;
            EXPECT_THAT(e.message(), testing::HasSubstr(path().toStdString()));
        }
        writer.join();
    }
    RecordProperty("errors", errors);
}

// The same window's case on a table past the small-table limit, whose shown rows are read from
// copies of their records rather than from the mapping: a change under them is still found.
TEST(LargeTableChangesTest, KeptRowsReadAfterTheFileChangedAreTheOldValuesOrAnError) {
    constexpr int kLargeRecords = 120'000;
    TestDirectory dir;
    writeStandard(dir);
    const QString path = dir.file("tel.DBF");
    const QByteArray old = telBytes(plainSubscribers(kLargeRecords, QStringLiteral("ПЕРВЫЙ")));
    const QByteArray sameSize = telBytes(plainSubscribers(kLargeRecords, QStringLiteral("ВТОРОЙ")));
    const Change cases[] = {
        {"truncate",
         [](const QString& p) { ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), 4096), 0); },
         {}},
        {"same-size rewrite", [&](const QString& p) { writeInPlace(p, sameSize, false); }, {}},
    };
    for (const Change& change : cases) {
        for (const bool aged : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (aged ? ", written an hour before" : ""));
            replaceFile(path, old);
            if (aged)
                ageByAnHour(path);
            QueryRunner runner(dir.path());
            db::TQuery query(nullptr, QStringLiteral("Query1"));
            query.setDatabase(&runner.database());
            query.setSQL({QStringLiteral("select fm, nom from tel order by nom desc")});
            QStringList failures;
            QObject::connect(&query, &db::TQuery::readFailed, [&](const QString& m) { failures << m; });
            query.Open();
            query.fetchAll();
            ASSERT_EQ(query.fetchedRowCount(), kLargeRecords);
            change.apply(path);
            std::set<QString> seen;
            for (qint64 r = 0; r < query.fetchedRowCount(); r += 997)
                seen.insert(query.columnValue(r, 0).toString());
            seen.erase(QString()); // rows that can no longer be read show empty
            EXPECT_TRUE(seen.empty() || seen == std::set<QString>{"ПЕРВЫЙ"}) << seen.rbegin()->toStdString();
            EXPECT_FALSE(failures.isEmpty());
            for (const QString& failure : failures)
                EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
        }
    }
}

// Writes other bytes over the file in place and puts its modification time back.
void rewriteKeepingTime(const QString& path, const QByteArray& other) {
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    writeInPlace(path, other, false);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
}

// Rewrites the table at the first record a kept row reads of it, before that row asks anything.
class RewriteBeforeRead : public db::TableReadEvents {
public:
    RewriteBeforeRead(QString path, QByteArray other) : path_(std::move(path)), other_(std::move(other)) {}
    void aboutToReadKeptRow(const db::DbfTable& table) override {
        if (done_ || QString::fromStdString(table.path()) != path_)
            return;
        done_ = true;
        rewriteKeepingTime(path_, other_);
    }
    bool done() const { return done_; }

private:
    QString path_;
    QByteArray other_;
    bool done_ = false;
};

// A kept row read while the file is rewritten in place with its time put back: at the row's first
// read, or between two values of the row. On a table small enough to be read in the mapping and
// one whose shown records are copied out of it; each written just before it is opened (the
// kernel's count of writes tells the change) and an hour before (its times do).
TEST(KeptRowReadTest, AKeptRowShowsTheValuesOfTheFileReadOrNone) {
    constexpr int kRow = 5; // not the current row, which the query read when it opened
    for (const int records : {200, 120'000}) {
        for (const bool aged : {false, true}) {
            for (const bool betweenValues : {false, true}) {
                SCOPED_TRACE(std::to_string(records) +
                             (aged ? " records, written an hour before" : " records") +
                             (betweenValues ? ", between two values" : ", before the row"));
                TestDirectory dir;
                writeStandard(dir);
                const QString path = dir.file(QStringLiteral("tel.DBF"));
                replaceFile(path, telBytes(plainSubscribers(records, QStringLiteral("ПЕРВЫЙ"))));
                if (aged)
                    ageByAnHour(path);
                const QByteArray other = telBytes(plainSubscribers(records, QStringLiteral("ВТОРОЙ")));
                QueryRunner runner(dir.path());
                db::TQuery query(nullptr, QStringLiteral("Query1"));
                query.setDatabase(&runner.database());
                query.setSQL({QStringLiteral("select fm, nom from tel")});
                QStringList failures;
                QObject::connect(&query, &db::TQuery::readFailed, [&](const QString& m) { failures << m; });
                query.Open();
                query.fetchAll();
                ASSERT_EQ(query.fetchedRowCount(), records);

                QString shown;
                if (betweenValues) {
                    EXPECT_EQ(query.columnValue(kRow, 1).toInt(), 1000000 + kRow);
                    rewriteKeepingTime(path, other);
                    shown = query.columnValue(kRow, 0).toString();
                } else {
                    auto seam = std::make_unique<RewriteBeforeRead>(path, other);
                    const RewriteBeforeRead* rewrite = seam.get();
                    auto previous = db::TableReadEvents::set(std::move(seam));
                    shown = query.columnValue(kRow, 0).toString();
                    const auto ours = db::TableReadEvents::set(std::move(previous)); // still to be asked
                    ASSERT_TRUE(rewrite->done());
                }
                EXPECT_TRUE(shown == QStringLiteral("ПЕРВЫЙ") || (shown.isEmpty() && !failures.isEmpty()))
                    << shown.toStdString();
                // Another row is read anew: the change is told.
                EXPECT_TRUE(query.columnValue(kRow + 1, 0).toString().isEmpty());
                EXPECT_FALSE(failures.isEmpty());
                for (const QString& failure : failures)
                    EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, TableChangesTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 5), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = changes()[std::get<0>(info.param)].name;
                             for (char& c : name)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return name + (std::get<1>(info.param) ? "_written_an_hour_before" : "");
                         });

} // namespace
