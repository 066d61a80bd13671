// The dataset: persistent fields, lazy fetching and movement, signals, parameters, closing.

#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "core/DbError.h"
#include "db/Field.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using kvtest::SubscriberRow;
using kvtest::TestDirectory;

namespace {

constexpr int kManyRows = 1000; // several batches

// Gives each test its own standard directory and a closed query attached to it. The order of the
// members matters: they are destroyed in reverse, so the query goes before its database and the
// directory goes last.
class QueryTest : public ::testing::Test {
protected:
    QueryTest() : database(nullptr, QStringLiteral("Database1")), query(nullptr, QStringLiteral("Query1")) {
        writeStandard(dir);
        database.setDirectory(dir.path());
        query.setDatabase(&database);
    }
    // Row i gets the number 1000000 + i, so a result ordered by nom holds 1000700 at row 700. Call
    // it before opening, or the query reads the small standard table.
    void writeManySubscribers() {
        std::vector<SubscriberRow> rows;
        for (int i = 0; i < kManyRows; ++i)
            rows.push_back({1000000 + i, QStringLiteral("ФАМИЛИЯ%1").arg(i), QStringLiteral("ИМЯ"), QString(),
                            QString(), QStringLiteral("1"), i % 300, QString(), 0, 1});
        dir.writeTel(rows);
    }
    // The statement is set before its parameters because setSQL drops the values given earlier.
    void open(const QString& sql, const std::vector<QVariant>& params = {}) {
        query.setSQL({sql});
        for (std::size_t i = 0; i < params.size(); ++i)
            query.setParam(int(i), params[i]);
        query.Open();
    }
    TestDirectory dir;
    db::TDatabase database;
    db::TQuery query;
};

// Fields created on the query before it opens replace the ones it would build from the result:
// select * returns further columns, yet only these three exist, in the order of their creation.
TEST_F(QueryTest, PersistentFieldsAreExactlyTheDatasetsFields) {
    auto* nom = new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    auto* fm = new db::TStringField(&query, QStringLiteral("Query1FM"), QStringLiteral("FM"));
    auto* kb = new db::TSmallintField(&query, QStringLiteral("Query1KB"), QStringLiteral("KB"));
    open("select * from tel where fm = ?", {"ПЕТРИК"});
    ASSERT_EQ(query.Fields(), (std::vector<db::TField*>{nom, fm, kb}));
    EXPECT_EQ(nom->index(), 0);
    EXPECT_EQ(kb->index(), 2);
    // Names are matched without regard to case. For a name without a field, FindField returns null
    // while FieldByName throws.
    EXPECT_EQ(query.FieldByName("fm"), fm);
    EXPECT_EQ(query.FindField("IM"), nullptr);
    EXPECT_THROW(query.FieldByName("IM"), db::DbError);
    EXPECT_EQ(nom->AsString(), "2250003");
    EXPECT_EQ(nom->AsInteger(), 2250003);
    EXPECT_EQ(fm->AsString(), "ПЕТРИК");
    EXPECT_EQ(kb->AsInteger(), 17);
    EXPECT_EQ(kb->Value(), QVariant(17));
    EXPECT_EQ(fm->Size(), 20);
    EXPECT_EQ(fm->DisplayWidth(), 20);
}

// ЗАЙЦЕВ is the standard subscriber written with neither a NOM nor a KB, so both read as NULL, and
// the accessors turn that into empty text or 0. IsNull tells a missing number from a stored 0.
TEST_F(QueryTest, NullReadsAsEmptyTextAndZero) {
    auto* nom = new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    auto* kb = new db::TSmallintField(&query, QStringLiteral("Query1KB"), QStringLiteral("KB"));
    auto* otch = new db::TStringField(&query, QStringLiteral("Query1OTCH"), QStringLiteral("OTCH"), 16);
    open("select nom, kb, otch from tel where fm = ?", {"ЗАЙЦЕВ"});
    EXPECT_TRUE(nom->IsNull());
    EXPECT_EQ(nom->AsString(), "");
    EXPECT_EQ(nom->AsInteger(), 0);
    EXPECT_EQ(nom->DisplayText(), "");
    EXPECT_EQ(kb->AsInteger(), 0);
    EXPECT_EQ(kb->AsString(), "");
    EXPECT_FALSE(otch->IsNull()); // a blank text is empty, not NULL
    EXPECT_EQ(otch->AsString(), "");
}

// With no current row, RecNo is -1 and Bof and Eof both hold, so a loop that runs until Eof does
// nothing. Moving must leave that state as it is.
TEST_F(QueryTest, FieldsOfAClosedOrEmptyDatasetReadEmpty) {
    auto* nom = new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    EXPECT_EQ(nom->AsString(), "");
    EXPECT_EQ(nom->AsInteger(), 0);
    open("select nom from tel where fm = ?", {"НИКТО"});
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.Bof());
    EXPECT_EQ(query.RecNo(), -1);
    query.Next();
    query.Last();
    EXPECT_EQ(query.RecNo(), -1);
    EXPECT_EQ(nom->AsString(), "");
}

TEST_F(QueryTest, FloatsShowInTheGeneralFormat) {
    auto* nom = new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    // The engine computes each expression and the field shows it with up to 15 significant digits:
    // 1.0/3 stops after fifteen threes, and 123456789012345 has just the fifteen digits that still
    // fit without an exponent.
    const std::pair<const char*, const char*> cases[] = {
        {"2250003", "2250003"},        {"2.5", "2.5"}, {"1234567.0", "1234567"},
        {"0.1 + 0.2", "0.3"},          {"-7", "-7"},   {"123456789012345", "123456789012345"},
        {"1.0/3", "0.333333333333333"}};
    for (const auto& [expression, shown] : cases) {
        open(QStringLiteral("select %1 as nom").arg(QLatin1String(expression)));
        EXPECT_EQ(nom->DisplayText(), QString::fromLatin1(shown)) << expression;
        EXPECT_EQ(query.displayText(0, 0), QString::fromLatin1(shown)) << expression;
        query.Close();
    }
}

// A statement that does not suit the persistent fields NOM, FM and KB, with the field at fault and
// a piece of the expected message.
struct Mismatch {
    const char* sql;
    const char* fieldName;
    const char* fault;
};

class PersistentFieldErrors : public QueryTest, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(PersistentFieldErrors, OpeningFailsAndTheDatasetStaysClosed) {
    new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    new db::TStringField(&query, QStringLiteral("Query1FM"), QStringLiteral("FM"));
    new db::TSmallintField(&query, QStringLiteral("Query1KB"), QStringLiteral("KB"));
    query.setSQL({QString::fromUtf8(GetParam().sql)});
    try {
        query.Open();
        ADD_FAILURE() << "opened " << GetParam().sql;
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::HasSubstr("Query1"));
        EXPECT_THAT(e.message(), testing::HasSubstr(GetParam().fieldName));
        EXPECT_THAT(e.message(), testing::HasSubstr(GetParam().fault));
    }
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(query.IsEmpty());
    // The persistent fields outlive the failed opening.
    EXPECT_EQ(query.Fields().size(), 3u);
}

// The first statement lacks KB altogether. The others return a column of the wrong kind under the
// right name: text for a number field or, in the fourth, the number nom for the string field FM.
// The last takes its text from a second table, so the check must cover joined columns too.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersistentFieldErrors,
    ::testing::Values(Mismatch{"select nom, fm from tel", "KB", "not found"},
                      Mismatch{"select nom, fm, dom as kb from tel", "KB", "Type mismatch"},
                      Mismatch{"select fm as nom, fm, kb from tel", "NOM", "Type mismatch"},
                      Mismatch{"select nom, nom as fm, kb from tel", "FM", "Type mismatch"},
                      Mismatch{"select t.nom, t.fm, u.name as kb from tel t, ulica u", "KB",
                               "Type mismatch"}));

// nom + 0 is no column of tel, so the type check that refuses fm as nom above must let it pass.
TEST_F(QueryTest, PersistentFieldsAcceptExpressionsOfAnyType) {
    auto* nom = new db::TFloatField(&query, QStringLiteral("Query1NOM"), QStringLiteral("NOM"));
    open("select nom + 0 as NOM from tel where fm = ?", {"ПЕТРИК"});
    EXPECT_EQ(nom->AsString(), "2250003");
}

// Without persistent fields, each opening builds the list from its result and closing empties it,
// so fields must be looked up again after each opening.
TEST_F(QueryTest, WithoutPersistentFieldsTheFieldsFollowEachResult) {
    open("select * from kod_vrm");
    ASSERT_EQ(query.Fields().size(), 5u);
    EXPECT_EQ(query.Fields()[0]->FieldName(), "NAME_OB");
    EXPECT_EQ(query.Fields()[0]->type(), db::FieldType::String);
    EXPECT_EQ(query.Fields()[1]->Size(), 15);
    EXPECT_EQ(query.FieldByName("kod_o")->AsString(), "032");
    query.Close();
    EXPECT_TRUE(query.Fields().empty());
    open("select nom, fm, 1.5 as x, count(*) as n from tel");
    ASSERT_EQ(query.Fields().size(), 4u);
    EXPECT_EQ(query.Fields()[0]->type(), db::FieldType::Integer);
    EXPECT_EQ(query.Fields()[2]->type(), db::FieldType::Float);
    // Eleven subscribers are written and one of them is marked deleted, which leaves ten to count.
    EXPECT_EQ(query.Fields()[3]->AsInteger(), 10);
}

TEST_F(QueryTest, ALargeResultIsFetchedInBatchesWhileMoving) {
    writeManySubscribers();
    QSignalSpy fetched(&query, &db::TQuery::rowsFetched);
    open("select nom from tel order by nom");
    EXPECT_EQ(query.fetchedRowCount(), db::TQuery::kBatchRows);
    EXPECT_TRUE(query.canFetchMore());
    EXPECT_TRUE(query.Bof());
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(fetched.count(), 0); // the first batch arrives with the opening

    int seen = 0;
    double previous = 0;
    // Next has to fetch the following batch when it reaches the last fetched row; if Eof were
    // reported there, the loop would end after kBatchRows rows and seen would fall short.
    for (query.First(); !query.Eof(); query.Next()) {
        const double nom = query.FieldByName("NOM")->AsFloat();
        EXPECT_GT(nom, previous);
        previous = nom;
        ++seen;
    }
    EXPECT_EQ(seen, kManyRows);
    EXPECT_EQ(query.RecNo(), kManyRows - 1);
    EXPECT_FALSE(query.canFetchMore());
    ASSERT_GE(fetched.count(), 1);
    // The signal carries the first and last row of a batch, counted from 0: the first one
    // announced begins right after the rows read by opening, and the last ends at row 999.
    EXPECT_EQ(fetched.first().at(0).toLongLong(), db::TQuery::kBatchRows);
    EXPECT_EQ(fetched.last().at(1).toLongLong(), kManyRows - 1);

    query.Next(); // past the end: stays on the last row
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecNo(), kManyRows - 1);
}

TEST_F(QueryTest, BookmarksAndRowNumbersReachRowsNotFetchedYet) {
    writeManySubscribers();
    open("select nom from tel order by nom");
    QSignalSpy moved(&query, &db::TQuery::currentRowChanged);
    query.GotoBookmark(700);
    EXPECT_EQ(query.RecNo(), 700);
    // Row 700 is the 701st, so reaching it must fetch at least 701 rows.
    EXPECT_GE(query.fetchedRowCount(), 701);
    EXPECT_EQ(query.FieldByName("NOM")->AsInteger(), 1000700);
    const auto mark = query.GetBookmark();
    query.First();
    EXPECT_TRUE(query.Bof());
    query.Prior();
    EXPECT_TRUE(query.Bof());
    EXPECT_EQ(query.RecNo(), 0);
    query.GotoBookmark(mark);
    EXPECT_EQ(query.FieldByName("NOM")->AsInteger(), 1000700);
    query.setRecNo(5000); // clamped to the last row
    EXPECT_EQ(query.RecNo(), kManyRows - 1);
    // The four moves are to 700, to 0, back to 700 and to 999; Prior on row 0 goes nowhere and
    // announces nothing.
    EXPECT_EQ(moved.count(), 4);
    EXPECT_EQ(moved.last().at(0).toLongLong(), kManyRows - 1);
    query.First();
    query.Last();
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.value(3, 0).toInt(), 1000003);
    EXPECT_EQ(query.displayText(999, 0), "1000999");
    EXPECT_FALSE(query.value(kManyRows, 0).isValid());
}

TEST_F(QueryTest, OpenAndCloseAnnounceThemselves) {
    QSignalSpy active(&query, &db::TQuery::activeChanged);
    QSignalSpy moved(&query, &db::TQuery::currentRowChanged);
    open("select fm from tel order by fm");
    ASSERT_EQ(active.count(), 1);
    EXPECT_TRUE(active.last().at(0).toBool());
    EXPECT_EQ(moved.last().at(0).toLongLong(), 0);
    query.Open(); // already open: nothing
    EXPECT_EQ(active.count(), 1);
    query.setSQL({"select nom from tel"}); // replacing the statement closes
    EXPECT_FALSE(query.Active());
    ASSERT_EQ(active.count(), 2);
    EXPECT_FALSE(active.last().at(0).toBool());
    // Row -1 tells listeners that no row is current any more.
    EXPECT_EQ(moved.last().at(0).toLongLong(), -1);
    query.Close();
    EXPECT_EQ(active.count(), 2);
}

TEST_F(QueryTest, ReplacingTheStatementDropsTheParameters) {
    open("select fm from tel where nom = ?", {2250001});
    EXPECT_EQ(query.fetchedRowCount(), 1);
    query.setSQL({"select fm from tel where nom = ?"});
    // The value 2250001 went with the old statement, so the parameter has none, and opening fails
    // instead of taking it as NULL.
    EXPECT_THROW(query.Open(), db::DbError);
    EXPECT_FALSE(query.Active());
    query.setParam(0, 2250002);
    query.setParam(1, 3);
    EXPECT_THROW(query.Open(), db::DbError); // more values than the statement has parameters
}

TEST_F(QueryTest, ParametersAreValuesNeverStatementText) {
    // Each text is compared both with = and with like, and the count stays 0 as long as quotes and
    // keywords remain part of the value. The last one holds wildcards for like, but would still
    // need the words between them in a name.
    const QStringList hostile = {"'", "\"", "ИВАН' OR 1=1 --", "x'); DROP TABLE tel; --", "%' OR fm LIKE '%"};
    for (const QString& value : hostile) {
        open("select count(*) from tel where fm = ? or fm like ?", {value, value});
        EXPECT_EQ(query.Fields()[0]->AsInteger(), 0) << value.toStdString();
        query.Close();
    }
    // Bound values keep their types, and an invalid QVariant is bound as NULL.
    open("select ?, ?, ?, ?", {QStringLiteral("Д'Артаньян"), 42, 2.5, QVariant()});
    EXPECT_EQ(query.Fields()[0]->AsString(), "Д'Артаньян");
    EXPECT_EQ(query.Fields()[1]->AsInteger(), 42);
    EXPECT_EQ(query.Fields()[2]->AsString(), "2.5");
    EXPECT_TRUE(query.Fields()[3]->IsNull());
}

TEST_F(QueryTest, EngineErrorsLeaveTheDatasetClosed) {
    for (const char* sql : {"selec fm from tel", "select nosuch from tel", "select fm from tel where"}) {
        query.setSQL({QString::fromUtf8(sql)});
        EXPECT_THROW(query.Open(), db::DbError) << sql;
        EXPECT_FALSE(query.Active());
    }
    // A query without a database fails too, even for a statement that reads no table.
    db::TQuery orphan(nullptr, QStringLiteral("Orphan"));
    orphan.setSQL({"select 1"});
    EXPECT_THROW(orphan.Open(), db::DbError);
}

TEST_F(QueryTest, ClosingTheDatabaseClosesItsDatasets) {
    db::TQuery other(nullptr, QStringLiteral("Query2"));
    other.setDatabase(&database);
    other.setSQL({"select * from ulica"});
    other.Open();
    open("select * from tel");
    database.Close();
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(other.Active());
    // Asking a closed database for its connection is an error; it is the opening of a query that
    // connects again.
    EXPECT_THROW(database.connection(), db::DbError);
    query.Open(); // connects again
    EXPECT_TRUE(database.Connected());
    EXPECT_FALSE(query.IsEmpty());
}

TEST_F(QueryTest, ADatasetOutlivesItsDatabase) {
    auto database2 = std::make_unique<db::TDatabase>(nullptr, QStringLiteral("Database2"));
    database2->setDirectory(dir.path());
    query.setDatabase(database2.get());
    open("select * from tel");
    // The database has to close the query and clear the query's pointer to it as it goes;
    // otherwise the next Open would reach a destroyed object.
    database2.reset();
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.database(), nullptr);
    EXPECT_THROW(query.Open(), db::DbError);
}

} // namespace
