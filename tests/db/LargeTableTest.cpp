// A table too large for the small-table indexes: its searches run as scans over the records and
// over column caches. Each pushed statement must give what the engine itself computes from the
// same statement with the conditions hidden from the table (fm || '' and nom + 0 cannot be pushed).

#include "QueryRunner.h"
#include "StandardDirectory.h"

#include <algorithm>
#include <gtest/gtest.h>

using kvtest::RandomSubscribers;
using kvtest::randomSubscribers;
using kvtest::TestDirectory;

namespace {

// Runs pairs of SELECT statements over tel and compares their row lists, order included, so few
// expected values are written by hand. Two tests share a table generated once for the suite; the
// third writes its own, in which the surnames looked for are rare. Each opens a QueryRunner once
// its table is written, runs both texts of a pair with the same parameters and hands the lists to
// one comparison that reports the first difference.
constexpr int kRecords = 120'000; // past the small-table limit of 100,000

// Many names are starts of others or differ in one letter: ИВ begins ИВАНОВ, which begins ИВАНОВА,
// and ПЕТРУК differs from ПЕТРИК just where the _ of ПЕТР_К% stands. Matching a little too widely
// or too narrowly therefore changes a count. Lower case, Ukrainian letters and Latin ABC add
// differences of case and alphabet.
const QStringList kSurnames = {"ИВАНОВ", "ИВАНЕНКО", "иванюк",    "ІВАНІВ", "ЇЖАК",     "ЄРМАК",
                               "ЁЛКИН",  "ЕЛКИН",    "ПЕТРИК",    "ПЕТРУК", "ПЕТРЕНКО", "ИВ",
                               "И",      "ABC",      "ИВАН ИВАН", "ИВАНОВА"};

class LargeTableTest : public ::testing::Test {
protected:
    // Writes the 120,000 records once rather than before each test. The tests share them, so none
    // may change the files.
    static void SetUpTestSuite() {
        directory = new TestDirectory;
        writeStandard(*directory);
        // The fixed seed makes a failing row easy to find again. The first test's expected count
        // of all records repeats the deletedStep of 101, so the two must change together.
        directory->writeTel(randomSubscribers({.count = kRecords,
                                               .seed = 17,
                                               .surnames = kSurnames,
                                               .numbers = RandomSubscribers::Numbers::Sequential,
                                               .blankNumberStep = 97,
                                               .deletedStep = 101}));
    }
    static void TearDownTestSuite() {
        delete directory;
        directory = nullptr;
    }
    static TestDirectory* directory;
};

TestDirectory* LargeTableTest::directory = nullptr;

// Equal row lists; on a difference only its place is reported, not a hundred thousand rows.
void expectSameRows(const std::vector<QStringList>& actual, const std::vector<QStringList>& expected,
                    const std::string& label) {
    EXPECT_EQ(actual.size(), expected.size()) << label;
    // This form of std::mismatch takes as many rows from the second list as the first range holds,
    // so the range is cut to the shorter length. With 5 actual and 3 expected rows, three are
    // compared; uncut, it would read past the end of expected.
    const auto difference = std::mismatch(
        actual.begin(), actual.begin() + std::min(actual.size(), expected.size()), expected.begin());
    // Reaching the end of the common part means it holds no difference; if one list merely goes on
    // longer, the size check alone reports it. Otherwise both iterators point at real rows.
    if (difference.first != actual.begin() + std::min(actual.size(), expected.size()))
        ADD_FAILURE() << label << ": row " << (difference.first - actual.begin()) << " is "
                      << difference.first->join('|').toStdString() << ", expected "
                      << difference.second->join('|').toStdString();
}

struct Pair {
    const char* pushed;
    const char* hidden;
    // Bound to both statements alike; empty where a loop supplies the pattern.
    std::vector<QVariant> params;
};

TEST_F(LargeTableTest, PushedConditionsAgreeWithTheEngine) {
    QueryRunner runner(directory->path());
    // Adding '' or 0 keeps the value but makes it an expression, which the engine must evaluate
    // itself. The joins wrap n_ul on both sides, or the join condition could still reach a table.
    // An expression has no collation of its own, so the hidden ORDER BY clauses on fm name kvtext;
    // without it the engine would sort by bytes.
    const Pair pairs[] = {
        {"select count(*), sum(nom) from tel where fm like ?",
         "select count(*), sum(nom) from tel where fm || '' like ?",
         {"ИВАН%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"иван%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"И%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"ИВ"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"ИВАН ИВ%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"ІВ%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"ё%"}},
        // the Latin I of the window's key filter finds the Cyrillic І of the table
        {"select count(*), sum(nom) from tel where fm like ?",
         "select count(*), sum(nom) from tel where fm || '' like ?",
         {"IВАНIВ%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"iв%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"%НКО"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"_ВАН%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"ПЕТР_К%"}},
        {"select count(*) from tel where fm like ?",
         "select count(*) from tel where fm || '' like ?",
         {"abc"}},
        {"select count(*) from tel where fm = ?", "select count(*) from tel where fm || '' = ?", {"ИВАНОВ"}},
        {"select count(*) from tel where fm = ?", "select count(*) from tel where fm || '' = ?", {"И"}},
        {"select count(*) from tel where dom = ? and kb = ?",
         "select count(*) from tel where dom || '' = ? and kb + 0 = ?",
         {"7", 12}},
        {"select nom, fm from tel where nom = ?", "select nom, fm from tel where nom + 0 = ?", {1000500}},
        {"select count(*) from tel where nom = ?", "select count(*) from tel where nom + 0 = ?", {1000097}},
        {"select count(*) from tel where n_ul = ? and fm like ?",
         "select count(*) from tel where n_ul + 0 = ? and fm || '' like ?",
         {3, "П%"}},
        {"select count(*) from tel t, ulica u where t.n_ul = u.n_ul and u.n_ul = ? order by t.fm",
         "select count(*) from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and u.n_ul + 0 = ?",
         {1}},
        {"select count(*) from tel t, ulica u where t.n_ul = u.n_ul and t.fm like ?",
         "select count(*) from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.fm || '' like ?",
         {"ИВАН%"}},
        // Orders the table gives (one column) against orders the engine sorts itself.
        {"select fm from tel where fm like ? order by fm",
         "select fm from tel where fm || '' like ? order by fm || '' collate kvtext",
         {"И%"}},
        {"select fm from tel where n_ul = ? order by fm desc",
         "select fm from tel where n_ul + 0 = ? order by fm || '' collate kvtext desc",
         {5}},
        {"select nom from tel where n_ul = ? order by nom desc",
         "select nom from tel where n_ul + 0 = ? order by nom + 0 desc",
         {4}},
        {"select nom from tel where fm = ? order by nom",
         "select nom from tel where fm || '' = ? order by nom + 0",
         {"ИВАН ИВАН"}},
        {"select t.fm from tel t, ulica u where t.n_ul = u.n_ul and t.fm like ? order by t.fm",
         "select t.fm from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.fm || '' like ? "
         "order by t.fm || '' collate kvtext",
         {"ПЕТР%"}},
        {"select t.nom, u.name from tel t, ulica u where t.n_ul = u.n_ul and t.nom = ?",
         "select t.nom, u.name from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.nom + 0 = ?",
         {1000777}},
    };
    for (const Pair& pair : pairs) {
        const auto pushed = runner.rows(QString::fromUtf8(pair.pushed), pair.params);
        expectSameRows(pushed, runner.rows(QString::fromUtf8(pair.hidden), pair.params),
                       std::string(pair.pushed) + " with " + pair.params[0].toString().toStdString());
        // A count(*) gives a row even when nothing matches, so this matters for the pairs that
        // list records: two empty results there would agree without testing anything.
        EXPECT_FALSE(pushed.empty());
    }
    EXPECT_EQ(runner.column("select count(*) from tel where fm like ?", {"IВАНIВ"}),
              runner.column("select count(*) from tel where fm like ?", {"ІВАНІВ"}));
    // Only nom is selected, so records with equal or blank numbers look alike and no second sort
    // key is needed.
    expectSameRows(runner.rows("select nom from tel order by nom desc"),
                   runner.rows("select nom from tel order by nom + 0 desc"), "all numbers");
    // Rounds the deleted records up, one for each started group of 101: (120000 + 100) / 101 is
    // 1189 in whole numbers, which leaves 118811. Plain division would give 1188 and miss the
    // last, incomplete group.
    EXPECT_EQ(runner.column("select count(*) from tel"),
              QStringList{QString::number(kRecords - (kRecords + 100) / 101)});
}

// A pattern of a literal start and '%' is answered from the surname order alone when the start's
// characters are each a weight of the order and nothing else; letters that share a weight but not
// a LIKE key (Е and Ё, Latin I and Cyrillic І) must still be told apart by the records.
TEST_F(LargeTableTest, LiteralStartsAgreeWithTheEngineInEveryOrder) {
    QueryRunner runner(directory->path());
    // Where the pushed form sorts, the hidden one adds rowid as its last key: the table must give
    // ties in record order unasked. That holds for desc too, where surnames run backwards but the
    // rowids of equal ones still go up. The forms without ORDER BY must also agree in order, since
    // lists are compared row by row.
    const Pair forms[] = {
        {"select fm, rowid from tel where fm like ? order by fm",
         "select fm, rowid from tel where fm || '' like ? order by fm || '' collate kvtext, rowid",
         {}},
        {"select fm, rowid from tel where fm like ? order by fm desc",
         "select fm, rowid from tel where fm || '' like ? order by fm || '' collate kvtext desc, rowid",
         {}},
        {"select rowid, nom from tel where fm like ?",
         "select rowid, nom from tel where fm || '' like ?",
         {}},
        {"select rowid from tel where fm like ? and n_ul = 3",
         "select rowid from tel where fm || '' like ? and n_ul + 0 = 3",
         {}},
        {"select t.fm, u.name from tel t, ulica u where t.n_ul = u.n_ul and t.fm like ? order by t.fm",
         "select t.fm, u.name from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.fm || '' like ? "
         "order by t.fm || '' collate kvtext, t.rowid",
         {}},
    };
    // ИВАНОВ% also takes in ИВАНОВА, иванО% mixes cases, ИВАН И% holds a space and ИВАН%% has a
    // second wildcard. Each of the 13 patterns runs through the five forms, 65 comparisons in all.
    for (const char* pattern : {"ЕЛ%", "ёл%", "ЁЛКИН%", "ИВАНОВ%", "иванО%", "ИВАН И%", "ИВАН%%", "ІВАН%",
                                "IВАН%", "И%", "ИВ%", "ПЕТРЕНКО%", "ЇЖ%"}) {
        for (const Pair& form : forms) {
            const std::vector<QVariant> params{QString::fromUtf8(pattern)};
            expectSameRows(runner.rows(QString::fromUtf8(form.pushed), params),
                           runner.rows(QString::fromUtf8(form.hidden), params),
                           std::string(form.pushed) + " with " + pattern);
        }
    }
}

// A scattered few of a large table's records are copied out of the file rather than read in the
// mapping: searches over them must give the same rows in the same order, ties in record order.
TEST(GatheredRecordsTest, AFewScatteredRecordsAgreeWithTheEngineInEveryOrder) {
    // Two of the 200 entries are looked for, so about 600 of the 120,000 records carry each and
    // about 1,200 match РЕДЬК%, before deletions. The other 198 repeat one surname and keep the
    // matches far apart.
    QStringList surnames(198, QStringLiteral("ОБЫЧНЫЙ"));
    surnames << QStringLiteral("РЕДЬКО") << QStringLiteral("РЕДЬКИН"); // 0.5% of the records each
    TestDirectory directory;
    writeStandard(directory);
    directory.writeTel(randomSubscribers({.count = kRecords,
                                          .seed = 5,
                                          .surnames = surnames,
                                          .numbers = RandomSubscribers::Numbers::WithTies,
                                          .blankNumberStep = 89,
                                          .deletedStep = 83}));
    QueryRunner runner(directory.path());
    // Each sorted hidden form ends in rowid, so record order is expected among equal surnames or
    // numbers, and the pushed text has to produce it without asking. The single-table forms also
    // select rowid, so a swap of two tied records shows up; the joins select t.nom instead.
    const Pair forms[] = {
        {"select fm, nom, dom, rowid from tel where fm like ? order by fm",
         "select fm, nom, dom, rowid from tel where fm || '' like ? order by fm || '' collate kvtext, rowid",
         {"РЕДЬК%"}},
        {"select fm, nom, rowid from tel where fm like ? order by fm desc",
         "select fm, nom, rowid from tel where fm || '' like ? order by fm || '' collate kvtext desc, rowid",
         {"РЕДЬК%"}},
        {"select nom, fm, rowid from tel where fm like ? order by nom",
         "select nom, fm, rowid from tel where fm || '' like ? order by nom + 0, rowid",
         {"РЕДЬКИН%"}},
        {"select rowid, kb from tel where fm like ? and dom = '7'",
         "select rowid, kb from tel where fm || '' like ? and dom || '' = '7'",
         {"РЕДЬК%"}},
        {"select fm, rowid from tel where nom = ? order by fm",
         "select fm, rowid from tel where nom + 0 = ? order by fm || '' collate kvtext, rowid",
         {700}},
        {"select t.fm, t.nom, u.name from tel t, ulica u where t.n_ul = u.n_ul and t.fm like ? order by t.fm",
         "select t.fm, t.nom, u.name from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.fm || '' like ? "
         "order by t.fm || '' collate kvtext, t.rowid",
         {"РЕДЬК%"}},
        {"select t.fm, t.nom, u.name from tel t, ulica u where t.n_ul = u.n_ul and t.fm like ? order by t.fm "
         "desc",
         "select t.fm, t.nom, u.name from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and t.fm || '' like ? "
         "order by t.fm || '' collate kvtext desc, t.rowid",
         {"РЕДЬКО%"}},
    };
    for (const Pair& form : forms) {
        const auto pushed = runner.rows(QString::fromUtf8(form.pushed), form.params);
        expectSameRows(pushed, runner.rows(QString::fromUtf8(form.hidden), form.params), form.pushed);
        // None of these statements is an aggregate, so an empty list would mean that no rare
        // record was found and nothing was compared.
        EXPECT_FALSE(pushed.empty()) << form.pushed;
    }
}

} // namespace
