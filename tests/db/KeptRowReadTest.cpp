// A kept row read while its table file is rewritten in place: the value shown is the old file's, or
// none with a failure naming the file, never the new file's taken for the row that was fetched.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "TableReadEvents.h"
#include "db/Query.h"
#include "db/dbf/DbfTable.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

std::vector<SubscriberRow> subscribers(int count, const QString& surname) {
    std::vector<SubscriberRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({1000000 + i, surname, QStringLiteral("ИМЯ"), QString(), QString(),
                        QStringLiteral("1"), i % 100, QString(), 0, 1});
    return rows;
}

// Writes the other file over the table in place, with its modification time put back, at the first
// record read of it: after the row's checks, before its bytes are read.
class RewriteBeforeRead : public db::TableReadEvents {
public:
    RewriteBeforeRead(QString path, QByteArray other) : path_(std::move(path)), other_(std::move(other)) {}
    void aboutToReadKeptRow(const db::DbfTable& table) override {
        if (done_ || QString::fromStdString(table.path()) != path_)
            return;
        done_ = true;
        const QByteArray file = QFile::encodeName(path_);
        struct stat st {};
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        const int fd = ::open(file.constData(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, other_.constData(), std::size_t(other_.size()), 0), other_.size());
        ::close(fd);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.constData(), times, 0), 0);
    }
    bool done() const { return done_; }

private:
    QString path_;
    QByteArray other_;
    bool done_ = false;
};

void ageByAnHour(const QString& path) {
    timespec t{};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &t), 0);
    t.tv_sec -= 3600;
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A table small enough to be read in the mapping, and one whose shown records are copied out of it;
// each written just before it is opened (the kernel's count of writes tells the change) and an hour
// before (its times do).
TEST(KeptRowReadTest, ARecordRewrittenBetweenTheRowsCheckAndItsReadIsNotShownAsTheRows) {
    for (const int records : {200, 120'000}) {
        for (const bool aged : {false, true}) {
            SCOPED_TRACE(std::to_string(records) + (aged ? " records, written an hour before" : " records"));
            TestDirectory dir;
            writeStandard(dir);
            const QString path = dir.file(QStringLiteral("tel.DBF"));
            replaceFile(path, telBytes(subscribers(records, QStringLiteral("ПЕРВЫЙ"))));
            if (aged)
                ageByAnHour(path);
            QueryRunner runner(dir.path());
            db::TQuery query(nullptr, QStringLiteral("Query1"));
            query.setDatabase(&runner.database());
            query.setSQL({QStringLiteral("select fm, nom from tel")});
            QStringList failures;
            QObject::connect(&query, &db::TQuery::readFailed, [&](const QString& m) { failures << m; });
            query.Open();
            query.fetchAll();
            ASSERT_EQ(query.fetchedRowCount(), records);

            auto seam = std::make_unique<RewriteBeforeRead>(path, telBytes(subscribers(records, "ВТОРОЙ")));
            const RewriteBeforeRead* rewrite = seam.get();
            auto previous = db::TableReadEvents::set(std::move(seam));
            const QString shown = query.columnValue(0, 0).toString();
            db::TableReadEvents::set(std::move(previous));

            ASSERT_TRUE(rewrite->done());
            EXPECT_TRUE(shown == QStringLiteral("ПЕРВЫЙ") || (shown.isEmpty() && !failures.isEmpty()))
                << shown.toStdString();
            for (const QString& failure : failures)
                EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
        }
    }
}

} // namespace
