// The engine's aid cache over a table large enough to use it: whatever state the cache is in
// (missing, stale, cut short, corrupt, of another format, impossible to write), every statement
// gives what the engine computes itself with the conditions and orders hidden from the table, and
// a bad cache is written anew.

#include "AidCache.h"
#include "EnvironmentGuard.h"
#include "QueryRunner.h"
#include "StandardDirectory.h"
#include "db/dbf/DbfTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using kvtest::RandomSubscribers;
using kvtest::randomSubscribers;
using kvtest::replaceFile;
using kvtest::SubscriberRow;
using kvtest::telBytes;
using kvtest::TestDirectory;

namespace {

constexpr int kRecords = 110'000; // past the small-table limit of 100,000: scans over column caches

// Few surnames, so that long runs of equal texts test the order of ties; NULL numbers and deleted
// records throughout.
const QStringList kSurnames = {"ИВАНОВ", "ИВАНЕНКО", "иванюк", "ІВАНІВ", "ЇЖАК", "ЄРМАК",     "ЁЛКИН",
                               "ЕЛКИН",  "елкин",    "ПЕТРИК", "Петрик", "ИВ",   "ИВАН ИВАН", ""};

std::vector<SubscriberRow> subscribers(quint32 seed) {
    return randomSubscribers({.count = kRecords,
                              .seed = seed,
                              .surnames = kSurnames,
                              .numbers = RandomSubscribers::Numbers::WithTies,
                              .blankNumberStep = 89,
                              .deletedStep = 103});
}

struct Pair {
    const char* served; // what the table's aids answer
    const char* plain;  // the same computed by the engine alone
    std::vector<QVariant> params;
};

// Ties come in record order from the table; the engine alone is told so with rowid.
const Pair kPairs[] = {
    {"select nom, rowid from tel order by nom", "select nom, rowid from tel order by nom + 0, rowid", {}},
    {"select nom, rowid from tel order by nom desc",
     "select nom, rowid from tel order by nom + 0 desc, rowid",
     {}},
    {"select fm, rowid from tel order by fm",
     "select fm, rowid from tel order by fm || '' collate kvtext, rowid",
     {}},
    {"select fm, rowid from tel order by fm desc",
     "select fm, rowid from tel order by fm || '' collate kvtext desc, rowid",
     {}},
    {"select fm, rowid from tel order by fm limit 20",
     "select fm, rowid from tel order by fm || '' collate kvtext, rowid limit 20",
     {}},
    {"select fm, rowid from tel where fm like ? order by fm",
     "select fm, rowid from tel where fm || '' like ? order by fm || '' collate kvtext, rowid",
     {"иван%"}},
    {"select fm, rowid from tel where fm like ?",
     "select fm, rowid from tel where fm || '' like ? order by rowid",
     {"ИВ%"}},
    {"select fm, rowid from tel where fm like ?",
     "select fm, rowid from tel where fm || '' like ? order by rowid",
     {"Е%"}},
    {"select fm, rowid from tel where fm like ?",
     "select fm, rowid from tel where fm || '' like ? order by rowid",
     {"і%"}},
    // Filters that keep much of the table, or all of it: the records kept are picked out of the
    // cached order, or the order serves as it is.
    {"select nom, rowid from tel where fm like ? order by nom",
     "select nom, rowid from tel where fm || '' like ? order by nom + 0, rowid",
     {"%%"}},
    {"select nom, rowid from tel where fm like ? order by nom desc",
     "select nom, rowid from tel where fm || '' like ? order by nom + 0 desc, rowid",
     {"%к%"}},
    {"select fm, rowid from tel where fm like ? order by fm desc",
     "select fm, rowid from tel where fm || '' like ? order by fm || '' collate kvtext desc, rowid",
     {"%К%"}},
    // A join over the whole table: its key is read for every record, its values when shown.
    {"select t.nom, u.name, t.kb, t.rowid from tel t, ulica u where t.n_ul = u.n_ul order by t.nom, t.rowid",
     "select t.nom, u.name, t.kb, t.rowid from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 "
     "order by t.nom + 0, t.rowid",
     {}},
    {"select nom, fm, rowid from tel where nom = ?",
     "select nom, fm, rowid from tel where nom + 0 = ? order by rowid",
     {700}},
    {"select t.fm, u.name from tel t, ulica u where t.n_ul = u.n_ul and u.n_ul = ? order by t.fm",
     "select t.fm, u.name from tel t, ulica u where t.n_ul + 0 = u.n_ul + 0 and u.n_ul + 0 = ? "
     "order by t.fm || '' collate kvtext",
     {3}},
};

class AidCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory = new TestDirectory;
        writeStandard(*directory);
        directory->writeTel(subscribers(5));
    }
    static void TearDownTestSuite() {
        delete directory;
        directory = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(cacheHome.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
    }

    QString telPath() const { return directory->file(QStringLiteral("tel.DBF")); }
    QString cacheFile() const {
        return QString::fromStdString(db::AidCache::fileFor(telPath().toStdString(), db::CodePage::Cp1251));
    }

    static db::AidKey keyOf(const QString& path) {
        const auto table = db::DbfTable::open(path.toStdString());
        return {table->identity(), table->codePage(), table->recordCount(),
                std::uint32_t(table->recordLength()), std::string(table->header())};
    }

    // What the engine alone computes for a pair on the suite's table; the same whatever the cache.
    static const std::vector<QStringList>& plainRows(const Pair& pair) {
        static std::map<const Pair*, std::vector<QStringList>> computed;
        auto [it, added] = computed.try_emplace(&pair);
        if (added)
            it->second = QueryRunner(directory->path()).rows(QString::fromUtf8(pair.plain), pair.params);
        return it->second;
    }

    // Every pair, each in a connection of its own, as separate processes would run them.
    void expectEveryPairAgrees(const std::string& label) {
        for (const Pair& pair : kPairs) {
            const auto served =
                QueryRunner(directory->path()).rows(QString::fromUtf8(pair.served), pair.params);
            const auto& plain = plainRows(pair);
            EXPECT_FALSE(served.empty()) << label << ": " << pair.served;
            EXPECT_TRUE(served == plain) << label << ": " << pair.served << " gives " << served.size()
                                         << " rows, the engine alone " << plain.size();
        }
    }

    // The cache names an order of fm and the values and index of nom, each readable.
    void expectCacheComplete(const std::string& label) {
        const db::AidCache cache(telPath().toStdString(), keyOf(telPath()));
        EXPECT_TRUE(cache.readRecords(db::AidKind::Order, 1)) << label; // FM
        EXPECT_TRUE(cache.readRecords(db::AidKind::Order, 0)) << label; // NOM
        EXPECT_TRUE(cache.read(db::AidKind::NumberValues, 0)) << label;
        EXPECT_TRUE(cache.readRecords(db::AidKind::NumberIndex, 0)) << label;
    }

    static TestDirectory* directory;
    EnvironmentGuard environment{{"XDG_CACHE_HOME"}};
    QTemporaryDir cacheHome;
};

TestDirectory* AidCacheTest::directory = nullptr;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(AidCacheTest, AnEmptyCacheIsFilledAndServesTheSameResults) {
    expectEveryPairAgrees("empty cache");
    ASSERT_TRUE(QFile::exists(cacheFile()));
    expectCacheComplete("after the first statements");
    expectEveryPairAgrees("warm cache");
    EXPECT_TRUE(QDir(directory->path()).entryList(QDir::Files).filter(QStringLiteral(".aids")).isEmpty())
        << "the directory's folder is never written to";
}

// A column of values built while the console reads rows (a key read row after row, and nothing
// else) is kept as well.
TEST_F(AidCacheTest, ValuesBuiltWhileRowsAreReadAreKept) {
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.path());
    console.setProcessEnvironment(env);
    console.start(QStringLiteral(KVARSEL_SQL_PATH),
                  {directory->path(), QStringLiteral("select n_ul from tel")});
    ASSERT_TRUE(console.waitForFinished(60000));
    ASSERT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString();
    const db::AidCache cache(telPath().toStdString(), keyOf(telPath()));
    EXPECT_TRUE(cache.read(db::AidKind::NumberValues,
                           db::DbfTable::open(telPath().toStdString())->fieldIndex("N_UL")));
}

struct Damage {
    const char* name;
    std::function<QByteArray(QByteArray)> apply;
    // Whether the file is refused as a whole, and so written anew at once; bytes damaged inside a
    // section are refused when a statement reads them, and only a statement that reads them
    // all (not a search that reads a few blocks) builds that aid again.
    bool refusesTheFile = true;
};

TEST_F(AidCacheTest, ABadCacheNeverChangesAResultAndIsWrittenAnew) {
    expectEveryPairAgrees("filling the cache");
    const QByteArray good = readAll(cacheFile());
    ASSERT_GT(good.size(), 1000);
    const Damage damages[] = {
        {"cut short", [](QByteArray b) { return b.left(b.size() / 2); }},
        {"cut inside its header", [](QByteArray b) { return b.left(40); }},
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"corrupt in a section",
         [](QByteArray b) {
             for (qsizetype i = b.size() / 2; i < b.size() / 2 + 64; ++i)
                 b[i] = char(b[i] ^ 0x5A);
             return b;
         },
         false},
        {"corrupt at its last byte",
         [](QByteArray b) {
             b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
             return b;
         },
         false},
        {"of another format version",
         [](QByteArray b) {
             b[12] = char(b[12] + 1);
             return b;
         }},
        {"of another file (inode)",
         [](QByteArray b) {
             b[24] = char(b[24] ^ 0x40);
             return b;
         }},
        {"of another header",
         [](QByteArray b) {
             b[80 + 40] = char(b[80 + 40] ^ 0x20);
             return b;
         }},
        {"garbage", [](QByteArray b) { return QByteArray(b.size(), '\x7F'); }},
    };
    for (const Damage& damage : damages) {
        writeAll(cacheFile(), damage.apply(good));
        expectEveryPairAgrees(damage.name);
        if (damage.refusesTheFile)
            expectCacheComplete(std::string("rebuilt after a cache ") + damage.name);
        else
            expectEveryPairAgrees(std::string("served again after a cache ") + damage.name);
    }
}

// An ordered statement reads the cached order as far as it gets; a damaged block on the way gives
// no other row, and the order is built again.
TEST_F(AidCacheTest, ADamagedBlockInAnOrderReadAsItGoesChangesNoRow) {
    expectEveryPairAgrees("filling the cache");
    const QString byFm = QStringLiteral("select fm, rowid from tel order by fm");
    // The order as the cache holds it, record numbers of four bytes: the sixth block is found
    // there by its bytes and damaged.
    const QStringList order =
        QueryRunner(directory->path()).column(QStringLiteral("select rowid from (%1)").arg(byFm));
    constexpr int kPerBlock = 1024;
    ASSERT_GT(order.size(), 6 * kPerBlock);
    QByteArray block;
    for (int i = 5 * kPerBlock; i < 6 * kPerBlock; ++i) {
        const std::uint32_t r = order[i].toUInt();
        block.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    QByteArray bytes = readAll(cacheFile());
    const qsizetype at = bytes.indexOf(block);
    ASSERT_GE(at, 0);
    bytes[at + 100] = char(bytes[at + 100] ^ 1);
    writeAll(cacheFile(), bytes);

    for (const QString& sql : {byFm + QStringLiteral(" limit 20"), byFm}) {
        const Pair* pair = std::find_if(std::begin(kPairs), std::end(kPairs),
                                        [&](const Pair& p) { return sql == QString::fromUtf8(p.served); });
        ASSERT_NE(pair, std::end(kPairs)) << sql.toStdString();
        EXPECT_TRUE(QueryRunner(directory->path()).rows(sql) == plainRows(*pair)) << sql.toStdString();
    }
    expectCacheComplete("the order built again");
}

TEST_F(AidCacheTest, AStaleCacheIsNotServedForAReplacedTable) {
    expectEveryPairAgrees("filling the cache for the first table");
    const QByteArray old = readAll(cacheFile());
    // Another table under the same name: the old cache, put back, describes a file that is gone.
    replaceFile(telPath(), telBytes(subscribers(6)));
    writeAll(cacheFile(), old);
    for (const Pair& pair : kPairs)
        EXPECT_TRUE(QueryRunner(directory->path()).rows(QString::fromUtf8(pair.served), pair.params) ==
                    QueryRunner(directory->path()).rows(QString::fromUtf8(pair.plain), pair.params))
            << "stale cache: " << pair.served;
    expectCacheComplete("rebuilt for the new table");
    replaceFile(telPath(), telBytes(subscribers(5)));
}

TEST_F(AidCacheTest, ACacheThatCannotBeWrittenOnlyCostsTime) {
    // A cache folder below a plain file cannot be made, whoever runs the test.
    QFile blocker(cacheHome.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));
    expectEveryPairAgrees("unwritable cache folder");
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

// Each block of a section is checked on its own: a damaged block fails the reads that need it, and
// only those, so that a search reading a few blocks trusts what it reads.
TEST(AidCacheBlocks, ADamagedBlockFailsOnlyTheReadsThatNeedIt) {
    EnvironmentGuard environment({"XDG_CACHE_HOME"});
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path()));
    constexpr std::size_t kBlock = 4096;
    const db::AidKey key{{1, 2, 3, 4}, db::CodePage::Cp1251, 1000, 8, std::string("HEADER\r", 7)};
    // The table exists: the cache's cleanup, which may start on a thread of its own at the first
    // write into a new folder, removes the entries of tables that are gone.
    const std::string table = home.filePath(QStringLiteral("tel.DBF")).toStdString();
    writeAll(QString::fromStdString(table), QByteArray());
    std::string body(10 * kBlock + 100, '\0'); // block k filled with 'a' + k; the last one short
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i / kBlock);
    db::AidCache written(table, key);
    written.add(db::AidKind::Order, 0, {}, body);
    written.flush();

    const QString file = QString::fromStdString(db::AidCache::fileFor(table, key.codePage));
    QByteArray bytes = readAll(file);
    const qsizetype third = bytes.indexOf(QByteArray(kBlock, 'd'));
    ASSERT_GE(third, 0);
    bytes[third + 100] = char(bytes[third + 100] ^ 1);
    writeAll(file, bytes);

    const db::AidCache cache(table, key);
    const struct {
        std::size_t at, length;
        bool readable;
    } cases[] = {
        {0, 16, true},
        {2 * kBlock + 4090, 6, true}, // ends where the damaged block starts
        {2 * kBlock + 8, 8, true},    // the same block again, another part of it
        {4 * kBlock, 16, true},
        {10 * kBlock + 84, 16, true}, // the end of the short last block
        {0, 0, true},
        {kBlock, 2 * kBlock, true},       // whole blocks
        {9 * kBlock, kBlock + 100, true}, // whole blocks to the end
        {3 * kBlock + 200, 16, false},
        {3 * kBlock, 4, false},          // the damaged block asked again
        {2 * kBlock, 2 * kBlock, false}, // whole blocks, the damaged one among them
        {2 * kBlock + 4090, 16, false},  // runs into the damaged block
        {10 * kBlock + 90, 16, false},   // past the end
    };
    for (const auto& c : cases) {
        std::string part(c.length, '\0');
        EXPECT_EQ(cache.readPart(db::AidKind::Order, 0, c.at, part), c.readable) << c.at << "+" << c.length;
        if (c.readable) {
            EXPECT_EQ(part, body.substr(c.at, c.length)) << c.at;
        }
    }
    EXPECT_FALSE(cache.read(db::AidKind::Order, 0)) << "read whole, the section holds a damaged block";
}

TEST(AidCacheFolder, FollowsXdgCacheHomeElseTheHomeFolder) {
    EnvironmentGuard environment({"XDG_CACHE_HOME", "HOME"});
    qputenv("XDG_CACHE_HOME", "/var/cache/someone");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(db::AidCache::folder(), std::string("/var/cache/someone/kvarsel"));
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    EXPECT_EQ(db::AidCache::folder(), std::string("/home/someone/.cache/kvarsel"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(db::AidCache::folder(), std::string("/home/someone/.cache/kvarsel"));
    qunsetenv("HOME");
    EXPECT_EQ(db::AidCache::folder(), std::string());
    EXPECT_EQ(db::AidCache::fileFor("/srv/dir/tel.DBF", db::CodePage::Cp1251), std::string());
}

} // namespace
