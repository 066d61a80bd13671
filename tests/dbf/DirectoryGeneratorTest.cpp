/*
 * Generates a directory of four related tables from a small spec and checks that the result has
 * the shape and the awkward data that tests of the program need. The fixture writes one directory,
 * "a", before its first test, and the tests share it and read it through DbfTable, so none of them
 * may change it. The test of repeatability writes further directories beside it and compares the
 * files byte for byte. A spec that asks for no streets has to be refused with a DbError.
 */
#include "DirectoryGenerator.h"
#include "core/DbError.h"
#include "db/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::DbfTable;

namespace {

const QStringList kTables{QStringLiteral("tel.DBF"), QStringLiteral("ulica.DBF"),
                          QStringLiteral("kod_vrm.DBF"), QStringLiteral("pred_tel.DBF")};

class GeneratedDirectory : public testing::Test {
protected:
    // The spec asks for 2000 subscribers, 120 streets and 10 regions, with 5 as the seed; the
    // tests below repeat these numbers, so a change here has to be carried into them.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        dbfgen::generateDirectory(dir->filePath(QStringLiteral("a")), {2000, 120, 10, 5});
    }
    // Deleting the QTemporaryDir also removes the folder and the tables generated in it.
    static void TearDownTestSuite() { delete dir; }
    static std::shared_ptr<const DbfTable> table(const QString& name) {
        return DbfTable::open(dir->filePath(QStringLiteral("a/") + name).toStdString());
    }
    // A file that does not open gives an empty array instead of a failure, so the comparison is
    // what has to notice it.
    static QByteArray bytes(const QString& folder, const QString& name) {
        QFile f(dir->filePath(folder + u'/' + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList fieldNames(const DbfTable& t) {
        QStringList names;
        for (const auto& f : t.fields())
            names << QString::fromStdString(f.name);
        return names;
    }
    // Static because googletest runs the suite's set-up and tear-down without a fixture object,
    // while each test gets a new one.
    static QTemporaryDir* dir;
};

QTemporaryDir* GeneratedDirectory::dir = nullptr;

TEST_F(GeneratedDirectory, WritesTheFourTablesInWindows1251) {
    for (const QString& name : kTables) {
        const auto t = table(name);
        EXPECT_EQ(t->versionByte(), 0x03) << name.toStdString();
        EXPECT_EQ(t->languageDriver(), 0xC9) << name.toStdString();
        EXPECT_EQ(t->codePage(), db::CodePage::Cp1251);
    }
}

TEST_F(GeneratedDirectory, SubscribersHaveTheColumnsTheProgramReads) {
    const auto tel = table(QStringLiteral("tel.DBF"));
    // Compares just the first ten columns, so columns added after them do not break the test.
    EXPECT_EQ(fieldNames(*tel).mid(0, 10),
              (QStringList{"NOM", "FM", "IM", "OTCH", "N_KORP", "DOM", "KB", "N_LS", "VECH", "N_UL"}));
    // In the same order as the names above: the first pair belongs to NOM, the last to N_UL.
    const std::vector<std::pair<char, int>> shapes{{'N', 6},  {'C', 20}, {'C', 10}, {'C', 16}, {'C', 4},
                                                   {'C', 10}, {'N', 4},  {'C', 8},  {'N', 1},  {'N', 5}};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(tel->fields()[i].type, shapes[i].first) << i;
        EXPECT_EQ(tel->fields()[i].length, shapes[i].second) << i;
    }
    EXPECT_EQ(tel->recordCount(), 2000u);
}

TEST_F(GeneratedDirectory, SubscriberNumbersAreDistinctSixDigitNumbers) {
    const auto tel = table(QStringLiteral("tel.DBF"));
    const auto pred = table(QStringLiteral("pred_tel.DBF"));
    // One set for both tables: a number repeated within a table, or used in both, makes the set
    // smaller than the sum of the two record counts.
    QSet<int> numbers;
    for (const auto& t : {tel, pred})
        for (std::uint32_t r = 0; r < t->recordCount(); ++r) {
            const auto nom = t->number(r, 0);
            // Stops at a blank number before the lines below dereference it.
            ASSERT_TRUE(nom);
            EXPECT_GE(*nom, 100000);
            EXPECT_LE(*nom, 999999);
            numbers.insert(int(*nom));
        }
    EXPECT_EQ(numbers.size(), qsizetype(tel->recordCount() + pred->recordCount()));
}

TEST_F(GeneratedDirectory, HasDeletedRowsBlankNumbersAndPrivateHouses) {
    const auto tel = table(QStringLiteral("tel.DBF"));
    // Column 6 is KB and column 8 is VECH. A blank KB reads as nullopt, which does not equal 0.0,
    // so blanks and private houses (KB of 0) are counted apart.
    int deleted = 0, blankKb = 0, blankVech = 0, privateHouses = 0, ukrainianLetters = 0, apostrophes = 0;
    for (std::uint32_t r = 0; r < tel->recordCount(); ++r) {
        deleted += tel->isDeleted(r);
        blankKb += !tel->number(r, 6);
        blankVech += !tel->number(r, 8);
        privateHouses += tel->number(r, 6) == 0.0;
        const QString name = QString::fromStdString(tel->text(r, 1) + tel->text(r, 2) + tel->text(r, 3));
        ukrainianLetters += name.contains(QRegularExpression(QStringLiteral("[ІЇЄҐ]")));
        apostrophes += name.contains(u'\'');
    }
    // The exact counts depend on the seed; what matters is that every kind of row occurs at least
    // once.
    for (int count : {deleted, blankKb, blankVech, privateHouses, ukrainianLetters, apostrophes})
        EXPECT_GT(count, 0);
}

TEST_F(GeneratedDirectory, StreetsStartWithTheEmptyStreetAndCarryAColumnTheProgramIgnores) {
    const auto ulica = table(QStringLiteral("ulica.DBF"));
    EXPECT_EQ(fieldNames(*ulica), (QStringList{"N_UL", "NAME", "TIP"}));
    // 120 streets and the empty one in front, which has code 0 and no name.
    ASSERT_EQ(ulica->recordCount(), 121u);
    EXPECT_EQ(ulica->number(0, 0), 0.0);
    EXPECT_EQ(ulica->text(0, 1), "");
    QSet<QString> names;
    for (std::uint32_t r = 1; r < ulica->recordCount(); ++r) {
        // The code of a street equals its row index, 1 to 120, so codes have no gaps or repeats.
        EXPECT_EQ(ulica->number(r, 0), double(r));
        names.insert(QString::fromStdString(ulica->text(r, 1)));
    }
    EXPECT_EQ(names.size(), 120);
}

TEST_F(GeneratedDirectory, EveryRegionHasSeveralDistricts) {
    const auto codes = table(QStringLiteral("kod_vrm.DBF"));
    EXPECT_EQ(fieldNames(*codes), (QStringList{"NAME_OB", "NAME_RAJ", "KOD_O", "KOD_R", "TEL_SPR"}));
    QHash<QString, int> districts;
    // A region not met before starts at 0 in the hash, so this counts the rows that share a
    // NAME_OB.
    for (std::uint32_t r = 0; r < codes->recordCount(); ++r)
        ++districts[QString::fromStdString(codes->text(r, 0))];
    EXPECT_EQ(districts.size(), 10);
    for (int n : districts)
        EXPECT_GE(n, 3);
}

// Against "a", directory "b" repeats the spec, "c" changes the seed to 6, and "d" keeps the seed
// but asks for 500 subscribers.
TEST_F(GeneratedDirectory, TheSameSpecGivesTheSameBytes) {
    dbfgen::generateDirectory(dir->filePath(QStringLiteral("b")), {2000, 120, 10, 5});
    dbfgen::generateDirectory(dir->filePath(QStringLiteral("c")), {2000, 120, 10, 6});
    dbfgen::generateDirectory(dir->filePath(QStringLiteral("d")), {500, 120, 10, 5});
    for (const QString& name : kTables) {
        EXPECT_EQ(bytes(QStringLiteral("a"), name), bytes(QStringLiteral("b"), name)) << name.toStdString();
        EXPECT_NE(bytes(QStringLiteral("a"), name), bytes(QStringLiteral("c"), name)) << name.toStdString();
    }
    EXPECT_EQ(bytes(QStringLiteral("a"), QStringLiteral("ulica.DBF")),
              bytes(QStringLiteral("d"), QStringLiteral("ulica.DBF")))
        << "the streets of a seed do not depend on the number of subscribers";
}

TEST(DirectoryGenerator, RefusesASpecWithoutStreets) {
    QTemporaryDir dir;
    EXPECT_THROW(dbfgen::generateDirectory(dir.path(), {10, 0, 1, 1}), db::DbError);
}

} // namespace
