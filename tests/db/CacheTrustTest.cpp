// The aid cache is used only when its folder and its files are the user's own and nobody else can
// write them, as ssh treats ~/.ssh: a cache planted or changed by another user could change answers.
// Whatever is found in the cache's place (a folder or file of another user or writable by others,
// a link, a FIFO), it is neither read nor written into, the answers stay right, and one note on
// standard error says why.

#include "AidCache.h"
#include "EnvironmentGuard.h"
#include "StandardDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::RandomSubscribers;
using kvtest::randomSubscribers;
using kvtest::TestDirectory;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray path8(const QString& path) {
    return QFile::encodeName(path);
}

struct Place {
    QString folder, file; // the cache folder, and the aid file in it
};

struct TrustCase {
    const char* name;
    std::function<void(const Place&)> plant;
    bool folderLevel; // the folder is not used at all: nothing is written into it either
    bool needsRoot;   // only root can give a file to another user
};

void moveAsideAndLink(const QString& path) {
    const QString aside = path + QStringLiteral(".real");
    ASSERT_EQ(::rename(path8(path).constData(), path8(aside).constData()), 0);
    ASSERT_EQ(::symlink(path8(aside).constData(), path8(path).constData()), 0);
}

const TrustCase kTrustCases[] = {
    {"folder writable by its group",
     [](const Place& p) { ASSERT_EQ(::chmod(path8(p.folder).constData(), 0770), 0); }, true, false},
    {"folder writable by others",
     [](const Place& p) { ASSERT_EQ(::chmod(path8(p.folder).constData(), 0777), 0); }, true, false},
    {"folder of another user",
     [](const Place& p) { ASSERT_EQ(::chown(path8(p.folder).constData(), kNobody, kNobody), 0); }, true,
     true},
    {"folder that is a link to one of the user's own", [](const Place& p) { moveAsideAndLink(p.folder); },
     true, false},
    {"file writable by others",
     [](const Place& p) { ASSERT_EQ(::chmod(path8(p.file).constData(), 0666), 0); }, false, false},
    {"file of another user",
     [](const Place& p) { ASSERT_EQ(::chown(path8(p.file).constData(), kNobody, kNobody), 0); }, false, true},
    {"file that is a link to one of the user's own", [](const Place& p) { moveAsideAndLink(p.file); }, false,
     false},
};

// The files of a folder with their inode numbers: what a write into it would change.
std::map<QString, ino_t> contentsOf(const QString& folder) {
    std::map<QString, ino_t> contents;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        struct stat st {};
        if (::lstat(path8(info.filePath()).constData(), &st) == 0)
            contents[info.fileName()] = st.st_ino;
    }
    return contents;
}

TEST(CacheTrust, ACacheThatIsNotTheUsersOwnIsNeitherReadNorWrittenInto) {
    const std::string body(10000, 'a');
    for (const TrustCase& c : kTrustCases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue; // only root can plant a file of another user
        EnvironmentGuard environment({"XDG_CACHE_HOME"});
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_CACHE_HOME", path8(home.path()));
        const db::AidKey key{{1, 2, 3, 4}, db::CodePage::Cp1251, 1000, 8, std::string("HEADER\r", 7)};
        // The table exists, or the cleanup started by the first write would remove its entries.
        const std::string table = home.filePath(QStringLiteral("tel.DBF")).toStdString();
        QFile(QString::fromStdString(table)).open(QIODevice::WriteOnly);
        const Place place{QString::fromStdString(db::AidCache::folder()),
                          QString::fromStdString(db::AidCache::fileFor(table, key.codePage))};
        {
            db::AidCache written(table, key);
            written.add(db::AidKind::Order, 0, {}, body);
            written.flush();
            ASSERT_TRUE(db::AidCache(table, key).lists(db::AidKind::Order, 0)) << "the user's own is used";
        }
        c.plant(place);
        const std::map<QString, ino_t> before = contentsOf(QFileInfo(place.folder).canonicalFilePath());

        db::AidCache cache(table, key);
        EXPECT_FALSE(cache.lists(db::AidKind::Order, 0));
        cache.add(db::AidKind::Order, 0, {}, body);
        cache.flush();
        if (c.folderLevel) {
            EXPECT_EQ(contentsOf(QFileInfo(place.folder).canonicalFilePath()), before);
            EXPECT_FALSE(db::AidCache(table, key).lists(db::AidKind::Order, 0));
        } else {
            // The user's own folder: the file is written anew in place of what was planted.
            EXPECT_TRUE(db::AidCache(table, key).lists(db::AidKind::Order, 0));
        }
    }
}

TEST(CacheTrust, AMissingFolderIsMadeForTheUserAlone) {
    EnvironmentGuard environment({"XDG_CACHE_HOME"});
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_CACHE_HOME", path8(home.filePath(QStringLiteral("not/yet"))));
    const db::AidKey key{{1, 2, 3, 4}, db::CodePage::Cp1251, 1000, 8, std::string("HEADER\r", 7)};
    const std::string table = home.filePath(QStringLiteral("tel.DBF")).toStdString();
    db::AidCache cache(table, key);
    cache.add(db::AidKind::Order, 0, {}, "records");
    cache.flush();
    struct stat folder {
    }, file{};
    ASSERT_EQ(::stat(db::AidCache::folder().c_str(), &folder), 0);
    ASSERT_EQ(::stat(db::AidCache::fileFor(table, key.codePage).c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(file.st_mode & 07777, 0600u);
}

// The console over a table large enough to keep aids in the cache (past the small-table limit): the answer is
// the one without a cache, and standard error holds one note, however many times the process met the cache it
// refused.
class ConsoleCacheTrustTest : public ::testing::Test {
protected:
    ConsoleCacheTrustTest() {
        writeStandard(dir);
        dir.writeTel(randomSubscribers({.count = 110'000,
                                        .seed = 3,
                                        .surnames = {"ИВАНОВ", "ПЕТРОВ", "СИДОРЕНКО"},
                                        .numbers = RandomSubscribers::Numbers::WithTies,
                                        .blankNumberStep = 89,
                                        .deletedStep = 103}));
        EXPECT_TRUE(home.isValid());
        folder = home.filePath(QStringLiteral("kvarsel"));
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QByteArray out, err;
    };
    // asNobody: as root, the console runs as nobody.
    Run runConsole(bool asNobody = false) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path());
        QProcess p;
        p.setProcessEnvironment(env);
        if (asNobody)
            p.setChildProcessModifier([] {
                if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(127);
            });
        p.start(QStringLiteral(KVARSEL_SQL_PATH), {dir.path(), QString::fromUtf8(kStatement)});
        Run run;
        run.finished = p.waitForFinished(60000);
        if (!run.finished)
            p.kill();
        run.exitCode = p.exitCode();
        run.out = p.readAllStandardOutput();
        run.err = p.readAllStandardError();
        return run;
    }
    QString cacheFile() const {
        EnvironmentGuard environment({"XDG_CACHE_HOME"});
        qputenv("XDG_CACHE_HOME", path8(home.path()));
        return QString::fromStdString(
            db::AidCache::fileFor(dir.file(QStringLiteral("tel.DBF")).toStdString(), db::CodePage::Cp1251));
    }
    // The answer with a cache of the user's own, built and then served.
    QByteArray rightAnswer() {
        QDir(folder).removeRecursively();
        const Run built = runConsole(), served = runConsole();
        EXPECT_EQ(built.out, served.out);
        EXPECT_TRUE(QFile::exists(cacheFile()));
        QDir(folder).removeRecursively();
        return built.out;
    }
    void expectRefused(const Run& run, const QByteArray& answer, const char* why) {
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, answer);
        EXPECT_EQ(run.err.count("search-aid cache"), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(why)) << run.err.toStdString();
    }

    static constexpr const char* kStatement = "select nom, fm from tel order by nom";
    TestDirectory dir;
    QTemporaryDir home;
    QString folder;
};

TEST_F(ConsoleCacheTrustTest, AFolderOthersCanWriteToIsNotUsed) {
    const QByteArray answer = rightAnswer();
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(path8(folder).constData(), 0775), 0);
    expectRefused(runConsole(), answer, "others can write to it");
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(ConsoleCacheTrustTest, AFolderOfAnotherUserIsNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QByteArray answer = rightAnswer();
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(path8(folder).constData(), 0700), 0);
    ASSERT_EQ(::chown(path8(folder).constData(), kNobody, kNobody), 0);
    expectRefused(runConsole(), answer, "belongs to another user");
    EXPECT_TRUE(QDir(folder).isEmpty());

    // The other way round: root's cache, readable by all, is not nobody's to trust either.
    ASSERT_EQ(::chown(path8(folder).constData(), 0, 0), 0);
    ASSERT_EQ(runConsole().out, answer);
    ASSERT_TRUE(QFile::exists(cacheFile()));
    for (const QString& readable : {dir.path(), home.path(), folder})
        ASSERT_EQ(::chmod(path8(readable).constData(), 0755), 0);
    ASSERT_EQ(::chmod(path8(cacheFile()).constData(), 0644), 0);
    expectRefused(runConsole(true), answer, "belongs to another user");
}

TEST_F(ConsoleCacheTrustTest, ALinkPlantedAsTheFolderIsNotFollowed) {
    const QByteArray answer = rightAnswer();
    QTemporaryDir elsewhere; // the folder another user chose, of the user's own to write to
    ASSERT_TRUE(elsewhere.isValid());
    ASSERT_EQ(::symlink(path8(elsewhere.path()).constData(), path8(folder).constData()), 0);
    expectRefused(runConsole(), answer, "is a symbolic link");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(ConsoleCacheTrustTest, AFifoAtTheCacheFilesNameNeverHangs) {
    const QByteArray answer = rightAnswer();
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(path8(folder).constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(path8(cacheFile()).constData(), 0600), 0);
    expectRefused(runConsole(), answer, "is not a regular file");
    // The aids built are written in its place, and served next.
    QFileInfo written(cacheFile());
    EXPECT_TRUE(written.isFile());
    const Run served = runConsole();
    EXPECT_EQ(served.out, answer);
    EXPECT_TRUE(served.err.isEmpty()) << served.err.toStdString();
}

} // namespace
