// The statements of the subscriber search and of the codes window over a small directory.

#include "DataModule.h"
#include "QueryRunner.h"
#include "SearchStatement.h"
#include "StandardDirectory.h"
#include "core/DbError.h"

#include <gtest/gtest.h>

using kvtest::TestDirectory;

namespace {

// The statement text comes as a list of lines. The tests append conditions that begin with " and",
// so it must already end inside a where clause. Its aliases t and u are the ones those conditions
// use.
const QString kSelect = TDM1::Query1Statement().join(u'\n');

// GoogleTest builds a new fixture object for each test, so every test starts with a directory and
// a runner of its own.
class EngineTest : public ::testing::Test {
protected:
    // The runner gets the path while the folder has none of the standard tables; the body writes
    // them afterwards. Nothing may therefore rely on the tables being there when the runner is
    // constructed.
    EngineTest() : runner(dir.path()) { writeStandard(dir); }
    // `where` must be empty or start with " and", and `params` fill its question marks from left
    // to right. `order` is spliced into the text, because a bound value in "order by" would be a
    // constant and sort nothing.
    QStringList surnames(const QString& where, const std::vector<QVariant>& params,
                         const QString& order = "t.fm") {
        QStringList result;
        // Column 1 of the statement is FM, the surname; a change in the order of the selected
        // columns breaks this index.
        for (const QStringList& row : runner.rows(kSelect + where + " order by " + order, params))
            result << row[1];
        return result;
    }
    // Must stay declared before the runner: members are initialised in this order, and the
    // runner's initialiser reads the path. Destruction runs in reverse, so the runner goes before
    // the folder.
    TestDirectory dir;
    QueryRunner runner;
};

struct SurnameCase {
    const char* typed;
    QStringList expected; // in the order of the surname
};

// Joins the fixture's tables to a parameter, so each pattern runs as a separate test over fresh
// files.
class SurnameSearch : public EngineTest, public ::testing::WithParamInterface<SurnameCase> {};

// The typed text passes through namePattern and is then bound as a parameter. Quotes and
// semicolons in it are thus compared as letters and cannot change the statement.
TEST_P(SurnameSearch, FindsWhatThePatternMatches) {
    const QString typed = QString::fromUtf8(GetParam().typed);
    EXPECT_EQ(surnames(" and t.fm like ?", {namePattern(typed)}), GetParam().expected) << typed.toStdString();
}

// The pattern is open at its end: "ПЕТР?К" finds ПЕТРУКОВ as well as ПЕТРИК. "ИВАНОВ?" finds
// nothing, since '?' needs one more letter after ИВАНОВ. A typed '%' keeps its LIKE meaning, so
// "ИВАН%ОВ" finds ИВАНОВ with nothing between the two parts.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SurnameSearch,
    ::testing::Values(
        // A prefix; the deleted ИВАНОВА and the street-less БЕЗУЛИЧНЫЙ are never found.
        SurnameCase{"ИВАН", {"ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ"}},
        SurnameCase{"иван", {"ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ"}}, // Cyrillic without regard to case
        SurnameCase{"ПЕТР?К", {"ПЕТРИК", "ПЕТРУКОВ"}},           // '?' is one letter
        SurnameCase{"?ЛКИН", {"ЁЛКИН"}},                         // one Cyrillic letter is one character
        SurnameCase{"ёлкин", {"ЁЛКИН"}}, SurnameCase{"єрмоленко", {"ЄРМОЛЕНКО"}},
        SurnameCase{"*НКО", {"ЄРМОЛЕНКО", "ИВАНЕНКО", "ПЕТРЕНКО"}},
        SurnameCase{"*",
                    {"ЁЛКИН", "ЄРМОЛЕНКО", "ЗАЙЦЕВ", "ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ", "ПЕТРЕНКО", "ПЕТРИК",
                     "ПЕТРУКОВ"}},
        SurnameCase{"ИВАНОВ?", {}}, SurnameCase{"БЕЗУЛИЧНЫЙ", {}}, SurnameCase{"ИВАН' OR '1'='1", {}},
        SurnameCase{"'; DROP TABLE tel; --", {}}, SurnameCase{"ИВАН%ОВ", {"ИВАНОВ"}}));

// Uses the query class directly instead of the runner, because the column names are checked along
// with the values.
TEST_F(EngineTest, SearchByNumberGivesTheTenColumnsInTheirOrderAndNames) {
    db::TQuery query(nullptr, QStringLiteral("Query1"));
    // The database, the text and the parameter are all set before Open, which runs the statement.
    query.setDatabase(&runner.database());
    query.setSQL({kSelect + " and t.nom = ? order by t.nom"});
    // Positional parameters count from 0.
    query.setParam(0, 2250003);
    query.Open();
    EXPECT_EQ(query.columnNames(),
              QStringList({"NOM", "FM", "IM", "OTCH", "NAME", "N_KORP", "DOM", "KB", "N_LS", "VECH"}));
    // An assertion that ends the test, as the loop below reads row 0.
    ASSERT_EQ(query.fetchedRowCount(), 1);
    QStringList row;
    for (int c = 0; c < 10; ++c)
        row << cellText(query.columnValue(0, c));
    // The blank building number comes out as empty text, and the house number keeps its letter.
    EXPECT_EQ(row, QStringList({"2250003", "ПЕТРИК", "ОЛЕНА", "ПЕТРІВНА", "ІВАНА ФРАНКА ВУЛ.", "", "3А", "17",
                                "1003", "2"}));
}

TEST_F(EngineTest, SearchByStreetListsItsSubscribersInSurnameOrder) {
    EXPECT_EQ(surnames(" and u.n_ul = ?", {1}), QStringList({"ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ"}));
    // The same three subscribers in the order of their numbers: ИВАНОВ moves from last to first,
    // which shows that the order clause decides and not the street condition.
    EXPECT_EQ(surnames(" and u.n_ul = ?", {1}, "t.nom"), QStringList({"ИВАНОВ", "ИВАНЕНКО", "ИВАНИШИН"}));
    // A street number that no row has gives an empty result, not an error.
    EXPECT_EQ(surnames(" and u.n_ul = ?", {555}), QStringList());
}

// Equality on text follows other rules than LIKE: trailing blanks do not count, but leading blanks
// and the case of letters do.
TEST_F(EngineTest, HouseBuildingAndApartmentCompareExactlyButIgnoreTrailingBlanks) {
    EXPECT_EQ(surnames(" and u.n_ul = ? and t.dom = ?", {1, "12"}),
              QStringList({"ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ"}));
    EXPECT_EQ(surnames(" and u.n_ul = ? and t.dom = ?", {1, "12   "}),
              QStringList({"ИВАНЕНКО", "ИВАНИШИН", "ИВАНОВ"}));
    // The leading blank makes this a different value from "12".
    EXPECT_EQ(surnames(" and t.dom = ?", {" 12"}), QStringList());
    EXPECT_EQ(surnames(" and t.dom = ?", {"3а"}), QStringList());
    EXPECT_EQ(surnames(" and t.dom = ?", {"3А"}), QStringList({"ПЕТРИК"}));
    EXPECT_EQ(surnames(" and t.dom = ? and t.n_korp = ?", {"12", "А"}), QStringList({"ИВАНЕНКО"}));
    // Three blanks equal an empty field. Of the nine subscribers the search can show, only
    // ИВАНЕНКО has a building, so eight remain.
    EXPECT_EQ(surnames(" and t.n_korp = ?", {"   "}),
              QStringList(
                  {"ЁЛКИН", "ЄРМОЛЕНКО", "ЗАЙЦЕВ", "ИВАНИШИН", "ИВАНОВ", "ПЕТРЕНКО", "ПЕТРИК", "ПЕТРУКОВ"}));
    EXPECT_EQ(surnames(" and t.kb = ?", {17}), QStringList({"ПЕТРИК"}));
    // A number column accepts its value as text too, so what is typed in a field can be bound
    // unconverted.
    EXPECT_EQ(surnames(" and t.kb = ?", {"17"}), QStringList({"ПЕТРИК"}));
    EXPECT_EQ(surnames(" and t.nom = ?", {"2250004"}), QStringList({"ПЕТРУКОВ"}));
    // Text that is no number matches nothing; it is neither cut to 12 nor reported as an error.
    EXPECT_EQ(surnames(" and t.nom = ?", {"12/3"}), QStringList());
}

TEST_F(EngineTest, StreetListIsInTheOrderOfBothAlphabets) {
    // Ё sorts with Е, so the third letter decides between ЁЛОЧНАЯ and ЕЛЬЦОВСКАЯ: О comes before
    // Ь. Ґ is a letter after Г, which puts ГОРЬКОГО before ҐАНКІВСЬКА although А precedes О. The
    // empty name comes first.
    EXPECT_EQ(runner.column("select name from ulica order by name"),
              QStringList({"", "ГОРЬКОГО УЛ.", "ҐАНКІВСЬКА ВУЛ.", "ДАЛЬНЯЯ УЛ.", "ЁЛОЧНАЯ УЛ.",
                           "ЕЛЬЦОВСКАЯ УЛ.", "ЄВРЕЙСЬКА ВУЛ.", "ЖУКОВА УЛ.", "ИРТЫШСКАЯ УЛ.",
                           "ІВАНА ФРАНКА ВУЛ.", "ЇЖАКЕВИЧА ВУЛ.", "ЙОРДАНСЬКА ВУЛ.", "ЛЕНИНА УЛ."}));
}

TEST_F(EngineTest, SearchOrderedByAddressFollowsTheStreetNames) {
    QStringList streets;
    // The pattern "%" keeps every subscriber that the statement can show; column 4 is the street
    // name.
    for (const QStringList& row : runner.rows(kSelect + " and t.fm like ? order by u.name", {"%"}))
        streets << row[4];
    // Keeps the first occurrence of each name, so the order survives. Streets without subscribers
    // do not appear.
    streets.removeDuplicates();
    EXPECT_EQ(streets, QStringList({"ЁЛОЧНАЯ УЛ.", "ЕЛЬЦОВСКАЯ УЛ.", "ЄВРЕЙСЬКА ВУЛ.", "ЖУКОВА УЛ.",
                                    "ІВАНА ФРАНКА ВУЛ.", "ЛЕНИНА УЛ."}));
}

TEST_F(EngineTest, BlankNumbersAreNull) {
    // The runner prints NULL as \N. The blank number fields give it, while the blank character
    // field OTCH gives empty text.
    EXPECT_EQ(runner.rows("select nom, kb, vech, fm, otch from tel where fm = ?", {"ЗАЙЦЕВ"}),
              std::vector<QStringList>({{"\\N", "\\N", "\\N", "ЗАЙЦЕВ", ""}}));
    EXPECT_EQ(runner.column("select count(*) from tel where nom is null"), QStringList({"1"}));
    // Comparing with NULL is never true in SQL, so a bound NULL does not find the row that "is
    // null" finds above.
    EXPECT_EQ(runner.column("select count(*) from tel where nom = ?", {QVariant()}), QStringList({"0"}));
}

TEST_F(EngineTest, CodesByRegionCodeOrRegionName) {
    // The region code is text: "032" keeps its leading zero, and "03" further down is a different
    // code, not a prefix.
    EXPECT_EQ(runner.column("select name_raj from kod_vrm where kod_o = ?", {"032"}),
              QStringList({"БРОДІВСЬКИЙ", "ЗОЛОЧІВСЬКИЙ"}));
    EXPECT_EQ(runner.column("select name_raj from kod_vrm where name_ob = ?", {"ЛЬВІВСЬКА"}),
              QStringList({"БРОДІВСЬКИЙ", "ЗОЛОЧІВСЬКИЙ"}));
    EXPECT_EQ(
        runner.column("select name_raj from kod_vrm where kod_o = ? and name_ob = ?", {"032", "ЛЬВІВСЬКА"}),
        QStringList({"БРОДІВСЬКИЙ", "ЗОЛОЧІВСЬКИЙ"}));
    EXPECT_EQ(runner.column("select name_raj from kod_vrm where kod_o = ?", {"03"}), QStringList());
    // Both rows of the same region are listed, as nothing removes duplicates. Є sorts after В and
    // before Л.
    EXPECT_EQ(runner.column("select name_ob from kod_vrm order by name_ob"),
              QStringList({"ВОЛЫНСКАЯ", "ЄВРЕЙСКАЯ", "ЛЬВІВСЬКА", "ЛЬВІВСЬКА"}));
    const auto all = runner.rows("select * from kod_vrm where kod_o = ?", {"42622"});
    EXPECT_EQ(all, std::vector<QStringList>({{"ЄВРЕЙСКАЯ", "БИРОБИДЖАНСКИЙ", "42622", "2", "20000"}}));
}

TEST_F(EngineTest, LikeOutsideAScanFollowsTheSameRules) {
    // fm || '' cannot be handed to the table's scan, so the engine's like() decides.
    for (const char* pattern : {"иван%", "ПЕТР_К%", "_ЛКИН", "%НКО", "%", "Ё%", "є%", "І%", "%а%"}) {
        const QString p = QString::fromUtf8(pattern);
        // Runs each pattern by both routes and compares the two results, so a difference in case
        // folding or in what '_' matches shows up without a list of expected names.
        EXPECT_EQ(runner.column("select fm from tel where fm like ? order by fm", {p}),
                  runner.column("select fm from tel where fm || '' like ? order by fm", {p}))
            << pattern;
    }
    // Without an escape clause '!' is an ordinary character, which the text would need after ПЕТР.
    EXPECT_EQ(runner.column("select ? like ?", {"ПЕТР_ИК", "ПЕТР!_%"}), QStringList({"0"}));
    // With the clause, "!_" stands for a real underscore: ПЕТР_ИК has one in that place, ПЕТРИК on
    // the next line has И.
    EXPECT_EQ(runner.column("select ? like ? escape '!'", {"ПЕТР_ИК", "ПЕТР!_%"}), QStringList({"1"}));
    EXPECT_EQ(runner.column("select ? like ? escape '!'", {"ПЕТРИК", "ПЕТР!_%"}), QStringList({"0"}));
    EXPECT_EQ(runner.column("select fm from tel where fm like ? escape '!'", {"ИВАН!%"}), QStringList());
    // A NULL pattern makes the result NULL, not 0.
    EXPECT_EQ(runner.column("select ? like ?", {"abc", QVariant()}), QStringList({"\\N"}));
}

TEST_F(EngineTest, NamedParametersAreBoundByName) {
    db::TQuery query(nullptr, QStringLiteral("Query"));
    query.setDatabase(&runner.database());
    query.setSQL({"select fm from tel where dom = :dom and n_ul = :street order by fm"});
    // Names are given in another order than in the statement, once without the colon and once with
    // it and in capitals. All of these must reach the right parameter.
    query.setParam(QStringLiteral("street"), 1);
    query.setParam(QStringLiteral(":DOM"), QStringLiteral("12"));
    query.Open();
    EXPECT_EQ(query.fetchedRowCount(), 3);
}

TEST_F(EngineTest, StatementsThatWriteOrTouchFilesAreRefused) {
    // The last entry holds two harmless selects: more than one statement in a text is refused as
    // well.
    for (const char* sql : {"delete from tel", "create table x(a)", "attach 'x.db' as x",
                            "pragma cache_size = 1", "select 1; select 2"}) {
        try {
            runner.rows(QString::fromUtf8(sql));
            // Reached only when the statement did not throw. It records the failure and lets the
            // loop try the rest.
            ADD_FAILURE() << sql;
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().empty());
        }
    }
    // The delete left the table whole: nine subscribers the search shows, plus БЕЗУЛИЧНЫЙ, who has
    // no street. The deleted ИВАНОВА is not counted.
    EXPECT_EQ(runner.column("select count(*) from tel"), QStringList({"10"}));
}

} // namespace
