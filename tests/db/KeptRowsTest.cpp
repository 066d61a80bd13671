// Rows kept as record numbers read the same values as rows kept as copies, and the statements
// that qualify for it are recognised.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/engine/Connection.h"
#include "db/engine/RecordNumberColumns.h"
#include "db/engine/RecordRows.h"
#include "db/engine/Statement.h"

#include <gtest/gtest.h>

using kvtest::SubscriberRow;
using kvtest::TestDirectory;

namespace {

// Follows the keeping of rows as record numbers from SQL text to dataset values. Two parameterized
// suites look at text alone: the rewrite that adds a rowid per table, and the form that selects
// NULLs in place of values. Another test prepares rewritten statements and asks whether rows can
// be kept for them. The rest run whole datasets, one fetching everything before it reads and one
// reading each row as it arrives.
struct Rewrite {
    const char* sql;
    std::vector<std::string> tables; // empty: no rewrite
    // Null where just the table list is checked and the exact text is left open.
    const char* rewritten = nullptr;
};

class RecordNumberColumnsTest : public ::testing::TestWithParam<Rewrite> {};

TEST_P(RecordNumberColumnsTest, AppendsARecordNumberPerTableOrLeavesTheStatement) {
    const Rewrite& c = GetParam();
    const auto result = db::RecordNumberColumns::rewrite(c.sql);
    if (c.tables.empty()) {
        EXPECT_FALSE(result) << result->sql;
        return;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->tables, c.tables);
    if (c.rewritten) {
        EXPECT_EQ(result->sql, c.rewritten);
    }
}

// The rowids go right before the outer FROM, qualified by the alias where there is one, while the
// table list holds plain names: "tel t,ulica u" gives "t".rowid and "u".rowid, but tel and ulica.
// The word from also occurs in the parameter :from and inside comments, where it must not be taken
// for the keyword. GROUP BY is accepted inside a WHERE subquery but not at the top level, and
// DISTINCT is refused because an added rowid would keep equal rows apart.
INSTANTIATE_TEST_SUITE_P(
    Statements, RecordNumberColumnsTest,
    ::testing::Values(
        Rewrite{"select * from tel", {"tel"}, "select * , \"tel\".rowid from tel"},
        Rewrite{"select t.nom, u.name\nfrom tel t,ulica u where t.n_ul = u.n_ul order by t.nom",
                {"tel", "ulica"},
                "select t.nom, u.name\n, \"t\".rowid, \"u\".rowid from tel t,ulica u where t.n_ul = u.n_ul "
                "order by t.nom"},
        Rewrite{
            "SELECT fm FROM temp.tel AS \"x y\" LEFT OUTER JOIN ulica ON ulica.n_ul = \"x y\".n_ul, kod_vrm",
            {"tel", "ulica", "kod_vrm"}},
        Rewrite{"select fm from tel join ulica using (n_ul) where fm like :from", {"tel", "ulica"}},
        Rewrite{"select fm /* from x */ from [tel] -- from y", {"tel"}},
        Rewrite{"select fm from tel where nom in (select nom from tel group by nom)", {"tel"}},
        Rewrite{"select distinct fm from tel", {}}, Rewrite{"select fm, count(*) from tel group by fm", {}},
        Rewrite{"select fm from tel union select name from ulica", {}},
        Rewrite{"select (select name from ulica) from tel", {}},
        Rewrite{"select fm from (select fm from tel)", {}},
        Rewrite{"with x as (select fm from tel) select fm from x", {}},
        Rewrite{"select fm from tel indexed by i", {}},
        Rewrite{"select fm from pragma_table_info('tel')", {}}, Rewrite{"select 1", {}},
        Rewrite{"select fm from 'tel", {}}));

// Over the engine's own tables, every column of a statement that qualifies is found to be a plain
// column of one of them: the rows are kept as record numbers, not as copies.
TEST(RecordRows, AreKeptForEveryQualifyingStatementOverTheDirectory) {
    TestDirectory dir;
    writeStandard(dir);
    db::Connection connection(dir.path().toStdString());
    for (const char* sql :
         {"select * from tel", "select t.fm, u.name from tel t, ulica u where t.n_ul = u.n_ul",
          "SELECT fm FROM temp.tel AS \"x y\" LEFT OUTER JOIN ulica ON ulica.n_ul = \"x y\".n_ul"}) {
        const auto rewritten = db::RecordNumberColumns::rewrite(sql);
        ASSERT_TRUE(rewritten) << sql;
        const auto statement = connection.prepare(rewritten->sql);
        // The rowids come last, so taking off one per table leaves the columns asked for: t.fm and
        // u.name with two rowids make four, of which two are visible. The prepared statement does
        // the counting because the text does not tell the width of a *.
        const int visible = statement->columnCount() - int(rewritten->tables.size());
        EXPECT_TRUE(
            db::RecordRows::forStatement(statement->handle(), visible, rewritten->tables,
                                         [&](const std::string& t) { return connection.tableVersion(t); }))
            << sql;
    }
}

// The form run without values: NULL in place of each shown column, unless ORDER BY may name a
// result column, whose values it would then lack.
struct WithoutValues {
    const char* sql;
    // How many NULLs to select, given by hand since a * does not tell.
    int visible;
    const char* expected; // empty: no such form
};

class WithoutValuesTest : public ::testing::TestWithParam<WithoutValues> {};

TEST_P(WithoutValuesTest, SelectsNullsAndRecordNumbersOrNothing) {
    const WithoutValues& c = GetParam();
    const auto result = db::RecordNumberColumns::rewrite(c.sql);
    // Each statement must qualify for the rewrite itself, so an empty text below refuses just the
    // form without values.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->withoutValues(c.visible), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, WithoutValuesTest,
    ::testing::Values(
        WithoutValues{"select t.nom, u.name from tel t, ulica u where t.n_ul = u.n_ul order by t.nom", 2,
                      "SELECT NULL, NULL, \"t\".rowid, \"u\".rowid from tel t, ulica u where t.n_ul = u.n_ul "
                      "order by t.nom"},
        WithoutValues{"select * from tel where fm like ? limit 20", 3,
                      "SELECT NULL, NULL, NULL, \"tel\".rowid from tel where fm like ? limit 20"},
        WithoutValues{"select fm as surname from tel order by surname", 1, ""},
        WithoutValues{"select fm, nom from tel order by 2 desc", 2, ""}));

// The same statements through a dataset that keeps record numbers where it can, and through one
// that reads front to back and keeps copies: every value agrees.
class KeptRowsTest : public ::testing::TestWithParam<const char*> {
protected:
    KeptRowsTest() { writeStandard(dir); }
    TestDirectory dir;
};

// Fetches to the end before reading the first value, so the cursor has passed every row by then
// and a qualifying statement has to get its values from the records.
std::vector<QStringList> keptRows(db::TDatabase& database, const QString& sql) {
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setDatabase(&database);
    query.setSQL({sql});
    query.Open();
    query.fetchAll();
    std::vector<QStringList> rows;
    for (qint64 r = 0; r < query.fetchedRowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < int(query.columnNames().size()); ++c)
            row << cellText(query.columnValue(r, c));
        rows.push_back(row);
    }
    return rows;
}

std::vector<QStringList> streamedRows(db::TDatabase& database, const QString& sql) {
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setUniDirectional(true);
    query.setDatabase(&database);
    query.setSQL({sql});
    query.Open();
    std::vector<QStringList> rows;
    for (qint64 r = 0;; ++r) {
        // Open may already have fetched a batch, so another row is asked for only when r reaches
        // the count; if the count then stays the same, the rows have run out. Row r is read before
        // any later fetch, which could let its batch go.
        if (r >= query.fetchedRowCount())
            query.fetchMore(1);
        if (r >= query.fetchedRowCount())
            break;
        QStringList row;
        for (int c = 0; c < int(query.columnNames().size()); ++c)
            row << cellText(query.columnValue(r, c));
        rows.push_back(row);
    }
    return rows;
}

TEST_P(KeptRowsTest, ReadTheValuesTheEngineGave) {
    db::TDatabase database(nullptr, QStringLiteral("Database"));
    database.setDirectory(dir.path());
    const QString sql = QString::fromUtf8(GetParam());
    const std::vector<QStringList> streamed = streamedRows(database, sql);
    // Two empty lists would be equal and prove nothing.
    EXPECT_FALSE(streamed.empty());
    EXPECT_EQ(keptRows(database, sql), streamed);
}

// Statements that cannot keep record numbers, such as those with GROUP BY, DISTINCT or UNION, must
// agree as well. The left joins give rows with no record on the right: with u.n_ul > 3 in the join
// condition, a tel row whose n_ul is 3 stays but has a NULL u.name. The self-join takes two
// records of one table for each row, told apart by the aliases a and b.
INSTANTIATE_TEST_SUITE_P(
    Statements, KeptRowsTest,
    ::testing::Values(
        "select * from tel", "select * from kod_vrm order by name_ob", "select fm from tel order by 1 desc",
        "select t.nom, t.fm, t.im, t.otch, u.name, t.n_korp, t.dom, t.kb, t.n_ls, t.vech from tel t, ulica u "
        "where t.n_ul = u.n_ul order by u.name",
        "select t.fm, u.name, t.kb from tel t left join ulica u on u.n_ul = t.n_ul and u.n_ul > 3 order by "
        "t.nom",
        "select u.name, t.fm from ulica u left join tel t on t.n_ul = u.n_ul order by u.name, t.fm",
        "select fm, nom * 2, upper(im) from tel", "select fm, count(*) from tel group by fm",
        "select distinct dom from tel order by dom", "select fm from tel union select name from ulica",
        "select (select name from ulica where n_ul = 1), name from ulica u",
        "select a.fm, b.im from tel a, tel b where a.nom = b.nom", "select rowid, fm from tel",
        "select fm from tel where nom in (select nom from tel where kb > 2)",
        "select fm, nom from tel limit 3 offset 2",
        "select fm as surname, nom from tel order by surname desc",
        "select fm, nom from tel order by 2 desc, 1"));

// Rows keep their numbers after their batch is dropped, so fetchedRowCount tells how many have
// been passed, not how many can still be read.
TEST(OneDirectionalDataset, KeepsOnlyItsLastBatch) {
    TestDirectory dir;
    writeStandard(dir);
    std::vector<SubscriberRow> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({1000000 + i, QStringLiteral("Ф%1").arg(i), QString(), QString(), QString(), QString(),
                        1, QString(), 0, 1});
    dir.writeTel(many);
    db::TDatabase database(nullptr, QStringLiteral("Database"));
    database.setDirectory(dir.path());
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setDatabase(&database);
    query.setUniDirectional(true);
    query.setSQL({QStringLiteral("select nom from tel")});
    query.Open();
    ASSERT_EQ(query.fetchedRowCount(), db::TQuery::kBatchRows);
    EXPECT_EQ(query.columnValue(0, 0), QVariant(qlonglong(1000000)));
    query.fetchMore(10);
    EXPECT_EQ(query.fetchedRowCount(), db::TQuery::kBatchRows + 10);
    EXPECT_FALSE(query.columnValue(0, 0).isValid()); // let go with the first batch
    // The last row fetched so far: with a batch of 256 its index is 265, hence 1000265. The
    // literal ties the test to that batch size.
    EXPECT_EQ(query.columnValue(db::TQuery::kBatchRows + 9, 0), QVariant(qlonglong(1000000 + 265)));
    query.fetchAll();
    EXPECT_EQ(query.fetchedRowCount(), 1000);
    EXPECT_EQ(query.columnValue(999, 0), QVariant(qlonglong(1000999)));
}

} // namespace
