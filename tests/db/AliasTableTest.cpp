// Where the engine finds its alias table, what the table may say, and which files it refuses.

#include "db/engine/AliasTable.h"
#include "AliasTableFiles.h"
#include "AliasTableSearch.h"
#include "EnvironmentGuard.h"
#include "QueryRunner.h"
#include "TestDirectory.h"
#include "core/DbError.h"
#include "db/Field.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <sys/stat.h>

using kvtest::TestDirectory;

namespace {

// Creates the parent folders first, so a case can name a file deep in a tree that does not exist
// yet. The file is flushed and closed when f goes out of scope, so it can be read as soon as this
// returns. A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling
// test runs on.
void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Paths of the cases below are relative to a scratch folder, written "@/..." and expanded by root().
struct LookupCase {
    const char* name;
    QStringList existing; // files (or, ending in '/', folders) made before the search
    // This and the next three fields stand for the environment and the program's path, handed to
    // the search as plain values. An empty string stays empty through root() and so means a place
    // that is not set.
    const char* engineConfig;
    const char* configHome;
    const char* configDirs;
    const char* executable;
    const char* expectedFile;   // "" when no file is chosen
    const char* expectedSample; // "" when no sample is chosen
};

// GoogleTest builds a new fixture for each case, so each has its own scratch folder and no case
// finds a file another one made.
class AliasTableLookup : public ::testing::TestWithParam<LookupCase> {
protected:
    // Replaces every "@" in the text, not only a leading one, so a list such as "@/sys-a:@/sys-b"
    // has both its folders expanded. A relative entry such as "sys-a" has no "@" and stays
    // relative.
    QString root(const char* path) const { return QString::fromUtf8(path).replace("@", scratch.path()); }
    std::string at(const char* path) const { return root(path).toStdString(); }
    TestDirectory scratch;
};

TEST_P(AliasTableLookup, ChoosesTheFirstPlaceThatHasATable) {
    const LookupCase& c = GetParam();
    // Everything is made before the search runs. Each file gets the same small valid table, even
    // CMakeCache.txt, so a case is decided by which paths exist and not by their contents.
    for (const QString& path : c.existing) {
        if (path.endsWith('/'))
            QDir().mkpath(root(path.toUtf8().constData()));
        else
            writeText(root(path.toUtf8().constData()), "[STANDARD1]\npath=.\n");
    }
    // The home folder is the same in all cases, which is why homeTable begins with
    // "@/home/.config". The values are positional and must keep the order of the fields of
    // AliasTablePlaces.
    const db::AliasTablePlaces places{at(c.engineConfig), at(c.configHome), at("@/home"), at(c.configDirs),
                                      at(c.executable)};
    const db::AliasTableChoice choice = db::findAliasTable(places);
    EXPECT_EQ(choice.file, at(c.expectedFile));
    EXPECT_EQ(choice.sampleFolder, at(c.expectedSample));
    // With no table chosen, the search must still report where it looked, since that list is what
    // an error can show the user.
    if (choice.file.empty()) {
        EXPECT_FALSE(choice.looked.empty());
    }
}

// Kept unexpanded, with the "@", so that one constant serves both as a file to make and as the
// expected answer. The test expands both against the same scratch folder.
constexpr const char* userTable = "@/xdg/kvarsel/engine.ini";
constexpr const char* homeTable = "@/home/.config/kvarsel/engine.ini";
constexpr const char* systemTableA = "@/sys-a/kvarsel/engine.ini";
constexpr const char* systemTableB = "@/sys-b/kvarsel/engine.ini";

// The cases go down the order of precedence, and most also create a table of lower rank to show
// that it loses. A file named by the variable is chosen even when missing, so a mistyped path is
// not hidden by another table. In "sys-a::@/sys-b" the relative and the empty entry are dropped
// and the third is used. For samples, "@/usr/bin/kvarsel" leads to "@/usr/share/kvarsel/sample",
// and a program in a build tree to the sample folder beside CMakeCache.txt; "@/opt/sample" has no
// such file beside it and is not taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasTableLookup,
    ::testing::Values(
        LookupCase{"TheVariableComesFirst",
                   {"@/explicit.ini", userTable, systemTableA},
                   "@/explicit.ini",
                   "@/xdg",
                   "@/sys-a",
                   "",
                   "@/explicit.ini",
                   ""},
        LookupCase{"TheVariableEvenWhenItsFileIsMissing",
                   {userTable},
                   "@/missing.ini",
                   "@/xdg",
                   "@/sys-a",
                   "",
                   "@/missing.ini",
                   ""},
        LookupCase{"ThenTheUsersConfigurationFolder",
                   {userTable, homeTable, systemTableA},
                   "",
                   "@/xdg",
                   "@/sys-a",
                   "",
                   userTable,
                   ""},
        LookupCase{"ThenDotConfigWithoutXdgConfigHome",
                   {homeTable, systemTableA},
                   "",
                   "",
                   "@/sys-a",
                   "",
                   homeTable,
                   ""},
        LookupCase{"ARelativeXdgConfigHomeIsIgnored", {homeTable}, "", "xdg", "@/sys-a", "", homeTable, ""},
        LookupCase{"ThenTheSystemFoldersInOrder",
                   {systemTableA, systemTableB},
                   "",
                   "@/xdg",
                   "@/sys-a:@/sys-b",
                   "",
                   systemTableA,
                   ""},
        LookupCase{"ASystemFolderWithoutATableIsPassed",
                   {systemTableB},
                   "",
                   "@/xdg",
                   "@/sys-a:@/sys-b",
                   "",
                   systemTableB,
                   ""},
        LookupCase{"RelativeAndEmptySystemFoldersAreIgnored",
                   {systemTableB},
                   "",
                   "@/xdg",
                   "sys-a::@/sys-b",
                   "",
                   systemTableB,
                   ""},
        LookupCase{"ThenTheInstalledSample",
                   {"@/usr/share/kvarsel/sample/", "@/usr/bin/"},
                   "",
                   "@/xdg",
                   "@/sys-a",
                   "@/usr/bin/kvarsel",
                   "",
                   "@/usr/share/kvarsel/sample"},
        LookupCase{"OrTheBuildTreesSample",
                   {"@/build/CMakeCache.txt", "@/build/sample/", "@/build/tools/kvarsel-sql/"},
                   "",
                   "@/xdg",
                   "@/sys-a",
                   "@/build/tools/kvarsel-sql/kvarsel-sql",
                   "",
                   "@/build/sample"},
        LookupCase{"NoSampleBesideAProgramElsewhere",
                   {"@/opt/bin/", "@/opt/sample/"},
                   "",
                   "@/xdg",
                   "@/sys-a",
                   "@/opt/bin/kvarsel",
                   "",
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AliasTableSearch, WithoutXdgConfigDirsTheSystemTableIsInEtcXdg) {
    // The empty fourth value stands for an unset XDG_CONFIG_DIRS, and the configuration folder is
    // one that should not exist, so only the system default is left to find.
    const db::AliasTableChoice choice = db::findAliasTable({"", "/nonexistent-home/.config", "", "", ""});
    // The search sees the real /etc/xdg of the machine running the test, which may or may not hold
    // a table. Both outcomes are accepted, as each shows that the default folder was consulted.
    if (choice.file.empty()) {
        EXPECT_NE(std::find(choice.looked.begin(), choice.looked.end(), "/etc/xdg/kvarsel/engine.ini"),
                  choice.looked.end())
            << ::testing::PrintToString(choice.looked);
    } else {
        EXPECT_EQ(choice.file, "/etc/xdg/kvarsel/engine.ini");
    }
}

// What readAliasTable refuses, and the words that must be in its message.
struct FileFault {
    const char* name;
    // A function and not a path, because the cases are set up before any test runs, while the
    // folder exists only inside the test body.
    std::function<QString(const TestDirectory&)> make; // returns the path to read
    // Each of these must occur somewhere in the message; their order does not matter.
    QStringList words;
};

class AliasTableFileFault : public ::testing::TestWithParam<FileFault> {};

TEST_P(AliasTableFileFault, IsRefusedWithTheRealCause) {
    TestDirectory dir;
    const QString path = GetParam().make(dir);
    try {
        db::readAliasTable(path.toStdString());
        // Reached only if the file was accepted. Without it a reader that refuses nothing would
        // pass.
        FAIL() << "accepted " << path.toStdString();
    } catch (const db::DbError& e) {
        // The path is added to the words of every case, so each refusal must name the file as well
        // as the cause.
        const QStringList words = QStringList(GetParam().words) << path;
        for (const QString& word : words)
            EXPECT_NE(e.message().find(word.toStdString()), std::string::npos) << e.message();
    }
}

QString withText(const TestDirectory& dir, const QByteArray& text) {
    const QString path = dir.file("engine.ini");
    writeText(path, text);
    return path;
}

// Each file has one fault only, so that the message can be tied to it. In the last case 0xCF opens
// a two-byte UTF-8 sequence, and 0xF3 cannot continue it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AliasTableFileFault,
    ::testing::Values(
        FileFault{"Missing", [](const TestDirectory& d) { return d.file("none.ini"); }, {"does not exist"}},
        FileFault{"AFolder",
                  [](const TestDirectory& d) {
                      QDir().mkpath(d.file("engine.ini"));
                      return d.file("engine.ini");
                  },
                  {"a folder"}},
        FileFault{"AFifoIsNotOpenedSoItCantHang",
                  [](const TestDirectory& d) {
                      ::mkfifo(QFile::encodeName(d.file("fifo")).constData(), 0600);
                      // Nothing ever writes to this FIFO, so a plain blocking open for reading
                      // would wait forever and hang the test instead of failing it.
                      return d.file("fifo");
                  },
                  {"a FIFO"}},
        FileFault{"ADeviceIsNotReadWithoutEnd",
                  [](const TestDirectory&) { return QString("/dev/zero"); },
                  {"a device"}},
        FileFault{"OverOneMegabyte",
                  [](const TestDirectory& d) {
                      // The two lines before the filler take 19 bytes, so the file is 19 bytes
                      // over the limit. The filler is a comment in valid UTF-8, which leaves the
                      // size as the only reason to refuse it.
                      return withText(d, "[STANDARD1]\npath=.\n" + QByteArray(db::maxAliasTableBytes, ';'));
                  },
                  {"bytes", QString::number(db::maxAliasTableBytes)}},
        FileFault{"ANulInThePath",
                  [](const TestDirectory& d) {
                      // The length is given because the constructor would otherwise stop at the
                      // NUL. The first line takes 12 bytes, "path=/srv/dir" 13, the NUL 1 and
                      // "ectory" with its newline 7, which makes 33.
                      return withText(d, QByteArray("[STANDARD1]\npath=/srv/dir\0ectory\n", 33));
                  },
                  {"NUL byte on line 2"}},
        FileFault{"NotUtf8",
                  [](const TestDirectory& d) { return withText(d, "[STANDARD1]\npath=/srv/\xcf\xf3\n"); },
                  {"not UTF-8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AliasTableFiles, ATableOfExactlyTheLimitIsRead) {
    TestDirectory dir;
    const QByteArray head = "[STANDARD1]\npath=.\n";
    // The filler is shortened by the length of head, so the total is the limit itself. Together
    // with the OverOneMegabyte case this pins the comparison: equal is accepted, more is refused.
    const QString path = withText(dir, head + QByteArray(db::maxAliasTableBytes - head.size(), ';'));
    EXPECT_EQ(db::readAliasTable(path.toStdString()).size(), std::size_t(db::maxAliasTableBytes));
}

TEST(AliasTableFiles, FolderFaultsNameTheCause) {
    TestDirectory dir;
    writeText(dir.file("file"), "x");
    // An empty string means that the folder can be used; anything else is the end of a sentence
    // about it.
    EXPECT_EQ(db::aliasFolderFault(dir.path().toStdString()), "");
    EXPECT_EQ(db::aliasFolderFault(dir.file("missing").toStdString()), "does not exist");
    EXPECT_EQ(db::aliasFolderFault(dir.file("file").toStdString()), "is not a folder");
    // Here a file stands where a parent folder should be, which the system reports differently
    // from a missing path. Only part of the wording is checked.
    EXPECT_NE(db::aliasFolderFault(dir.file("file/below").toStdString()).find("not a folder"),
              std::string::npos);
}

class AliasTableTest : public ::testing::Test {
protected:
    // Points every place that the environment can name into an empty scratch folder, so a table of
    // the user running the tests cannot answer. KVARSEL_ENGINE_CONFIG is unset because it would
    // win over all the others.
    AliasTableTest() {
        qunsetenv("KVARSEL_ENGINE_CONFIG");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path() + "/xdg"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config.path() + "/system"));
        qputenv("HOME", QFile::encodeName(config.path() + "/home"));
    }
    // Returns the text of the refusal, or an empty string when the alias resolves. An unexpected
    // success therefore fails the checks of the callers, which all look for some words.
    QString resolveMessage(const std::string& alias) {
        try {
            db::AliasTable::resolve(alias);
        } catch (const db::DbError& e) {
            // Converts by the string's length and not up to the first NUL, so a message is never
            // cut short here.
            return QString::fromStdString(e.message());
        }
        return QString();
    }
    // Being a member, it is constructed before the constructor's body changes the environment. Its
    // list must name each variable that the constructor or a test sets.
    EnvironmentGuard guard{{"KVARSEL_ENGINE_CONFIG", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"}};
    TestDirectory config, data;
};

TEST_F(AliasTableTest, TheSystemTableServesEveryUser) {
    writeText(config.file("system/kvarsel/engine.ini"), ("[STANDARD1]\npath=" + data.path() + "\n").toUtf8());
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, QDir::cleanPath(data.path()).toStdString());
    // The user's table gives the same alias another existing folder, so the answer tells which
    // table was read. It also shows that the first resolve left no remembered answer behind.
    writeText(config.file("xdg/kvarsel/engine.ini"), ("[STANDARD1]\npath=" + config.path() + "\n").toUtf8());
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder, QDir::cleanPath(config.path()).toStdString());
}

TEST_F(AliasTableTest, ElseTheBuiltInAliasPointsAtTheBuildTreesSample) {
    // No table exists at this point, so the alias comes from the program itself.
    EXPECT_EQ(db::AliasTable::resolve("STANDARD1").folder,
              QDir::cleanPath(KVARSEL_BUILD_SAMPLE_DIR).toStdString());
    // The built-in fallback covers STANDARD1 only. For another alias the error must name both the
    // alias and a place where a table could be put.
    const QString other = resolveMessage("OTHER");
    EXPECT_TRUE(other.contains("OTHER") && other.contains(config.path() + "/xdg/kvarsel/engine.ini"))
        << other.toStdString();
}

TEST_F(AliasTableTest, FaultsAreDatabaseErrorsThatSayWhatIsWrong) {
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    // Must come before the first writeText below, while the file is still missing.
    EXPECT_TRUE(resolveMessage("STANDARD1").contains(file)); // the named file does not exist

    writeText(file, ("[OTHER]\npath=" + data.path() + "\n").toUtf8());
    const QString unknown = resolveMessage("STANDARD1");
    EXPECT_TRUE(unknown.contains("STANDARD1") && unknown.contains(file)) << unknown.toStdString();

    // The table itself is valid here; the folder it names is at fault, and the message is compared
    // whole.
    writeText(file, ("[STANDARD1]\npath=" + data.path() + "/missing\n").toUtf8());
    EXPECT_EQ(resolveMessage("STANDARD1"),
              "The folder " + data.path() + "/missing of alias STANDARD1 does not exist");

    writeText(file, "[STANDARD1]\n");
    EXPECT_TRUE(resolveMessage("STANDARD1").contains("no path"));

    writeText(file, ("[STANDARD1]\npath=" + data.path() + "\ncodepage=koi8\n").toUtf8());
    EXPECT_TRUE(resolveMessage("STANDARD1").contains("koi8"));

    // The whole message comes through, not the part before the NUL.
    writeText(file, QByteArray("[STANDARD1]\npath=/srv/dir\0ectory\n", 33));
    EXPECT_TRUE(resolveMessage("STANDARD1").endsWith("NUL byte on line 2)"));
}

TEST_F(AliasTableTest, ReadsCommentsCaseAndRelativePaths) {
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    // The folder has to exist, because resolve refuses an alias whose folder is missing.
    QDir().mkpath(config.file("tables"));
    // The section and key differ in case from what is asked for, and the values carry spaces and
    // trailing comments that must be cut off: "tables   ; relative to this file" has to give
    // "tables".
    writeText(file, "; the directory\n[standard1]\nPATH = tables   ; relative to this file\n"
                    "codepage=CP866        ; optional\n# another comment\n[OTHER]\npath=/nowhere\n");
    const db::AliasTarget target = db::AliasTable::resolve("STANDARD1");
    // The relative path is taken from the folder of engine.ini, not from the working directory of
    // the process.
    EXPECT_EQ(target.folder, QDir::cleanPath(config.file("tables")).toStdString());
    EXPECT_EQ(target.codePage, db::CodePage::Cp866);
}

TEST_F(AliasTableTest, TheAliasCodePageOverridesTheLanguageDriverByte) {
    // The text is written in code page 866, but the language driver byte is 0x00, which names no
    // code page. A reader learns the encoding only from the alias.
    dbfgen::DbfWriter w({{QStringLiteral("N_UL"), 'N', 5}, {QStringLiteral("NAME"), 'C', 40}},
                        db::CodePage::Cp866, 0x00);
    w.addRecord({1, QStringLiteral("ЛЕНИНА УЛ.")});
    data.writeBytes(QStringLiteral("ulica.dbf"), w.bytes());
    const QString file = config.file("engine.ini");
    qputenv("KVARSEL_ENGINE_CONFIG", QFile::encodeName(file));
    writeText(file, ("[STANDARD1]\npath=" + data.path() + "\ncodepage=cp866\n").toUtf8());

    db::TDatabase database(nullptr, QStringLiteral("Database1"));
    database.setAliasName(QStringLiteral("STANDARD1"));
    db::TQuery query(nullptr, QStringLiteral("Query2"));
    query.setDatabase(&database);
    query.setSQL({"select name from ulica where name like ?"});
    // The pattern is in lower case and the record in upper case, so a match needs the bytes
    // decoded as 866 before the letters are compared without regard to case.
    query.setParam(0, QStringLiteral("ленина%"));
    query.Open();
    // The value is ten characters in a field of 40, and it is expected back without the padding.
    EXPECT_EQ(query.FieldByName("NAME")->AsString(), "ЛЕНИНА УЛ.");
}

} // namespace
