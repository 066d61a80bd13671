// A folder of more tables than the fault guard keeps in one chunk of slots: every table is mapped
// when the folder is read, so the directory's own tables, named after the others, are mapped last.
// A table cut short under a running statement is then an error naming it, never a signal.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "core/DbError.h"
#include "db/Query.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using kvtest::plainSubscribers;
using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

constexpr int kOtherTables = 1100;

// Each table keeps its file open: the folder needs more descriptors than a shell gives by default.
bool allowDescriptors(rlim_t wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST(ManyTablesTest, ATableCutShortUnderAStatementIsAnErrorHoweverManyTablesTheFolderHolds) {
    if (!allowDescriptors(kOtherTables + 256))
        GTEST_SKIP() << "too few file descriptors allowed";
    TestDirectory dir;
    writeStandard(dir);
    const QByteArray small = telBytes(plainSubscribers(3, QStringLiteral("ПЕРВЫЙ")));
    for (int i = 0; i < kOtherTables; ++i)
        dir.writeBytes(QStringLiteral("a%1.DBF").arg(i, 4, 10, QLatin1Char('0')), small);
    const QString path = dir.file(QStringLiteral("tel.DBF"));
    replaceFile(path, telBytes(plainSubscribers(20000, QStringLiteral("ПЕРВЫЙ"))));

    QueryRunner runner(dir.path());
    db::TQuery query(nullptr, QStringLiteral("Query1"));
    query.setDatabase(&runner.database());
    query.setSQL({QStringLiteral("select fm from tel")});
    QStringList failures;
    QObject::connect(&query, &db::TQuery::readFailed, [&](const QString& m) { failures << m; });
    query.Open();
    ASSERT_TRUE(query.canFetchMore());
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 4096), 0);
    try {
        query.fetchAll();
    } catch (const db::DbError& e) {
        failures << QString::fromStdString(e.message());
    }
    ASSERT_FALSE(failures.isEmpty());
    for (const QString& failure : failures)
        EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
}

} // namespace
