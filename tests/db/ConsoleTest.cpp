// kvarsel-sql run as a process: its output format and its exit codes.

#include "StandardDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using kvtest::RandomSubscribers;
using kvtest::randomSubscribers;
using kvtest::TestDirectory;

namespace {

// runConsole fills these members by position, so their order here must match its return statement.
struct ConsoleRun {
    int exitCode = -1;
    bool crashed = false;
    QString out, err;
    QByteArray outBytes; // out as written
};

// GoogleTest builds a new fixture for each test, so a test may rewrite or lock tables in its
// directory without touching the next one.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() { writeStandard(dir); }
    // asOtherUser: as root, the console runs as nobody, for whom a file of mode 0 is unreadable.
    ConsoleRun runConsole(const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          bool asOtherUser = false) {
        QProcess p;
        p.setProcessEnvironment(env);
        if (asOtherUser && ::geteuid() == 0)
            p.setChildProcessModifier([] {
                // This runs in the child before the console is loaded. The group goes first: after
                // setuid the process would no longer have the right to change it.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(127);
            });
        p.start(QStringLiteral(KVARSEL_SQL_PATH), args);
        // The output is read after the process has ended. An EXPECT rather than an ASSERT, since
        // this method returns a value and ASSERT works in void functions alone.
        EXPECT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        // The raw bytes are returned beside the decoded text because fromUtf8 turns malformed
        // bytes into U+FFFD itself, which would hide what the console really wrote.
        return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, QString::fromUtf8(out),
                QString::fromUtf8(p.readAllStandardError()), out};
    }
    TestDirectory dir;
};

TEST_F(ConsoleTest, WritesAHeaderAndTabSeparatedRows) {
    // The folder is given with a trailing slash here and without one elsewhere. The two values
    // bind to the question marks in order: the lower-case pattern has to find upper-case surnames,
    // and kb > 1 keeps the rows with 9 and 5. The empty N_KORP shows as two tabs in a row.
    const ConsoleRun r =
        runConsole({dir.path() + "/",
                    "select t.nom, t.fm, u.name, t.n_korp, t.kb from tel t, ulica u where t.n_ul = u.n_ul "
                    "and t.fm like ? and t.kb > ? order by t.fm",
                    "text:иван%", "int:1"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "NOM\tFM\tNAME\tN_KORP\tKB\n"
                     "2250011\tИВАНИШИН\tЛЕНИНА УЛ.\t\t9\n"
                     "2250001\tИВАНОВ\tЛЕНИНА УЛ.\t\t5\n");
    EXPECT_TRUE(r.err.isEmpty());
}

TEST_F(ConsoleTest, WritesNullNumbersAndAwkwardText) {
    // Five parameters fill the five question marks from left to right, and 1e20 is a literal
    // between them. So 10 is divided by 4 to give 2.5, and ЗАЙЦЕВ goes to the where clause.
    const ConsoleRun r =
        runConsole({dir.path(), "select nom, kb, ?, ? / 4, ?, 1e20, ? from tel where fm = ?", "float:2250003",
                    "float:10", "text:a\tb\\c\nd", "int:-5", "text:ЗАЙЦЕВ"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    // The count also proves the escaping: a raw line feed from the text parameter would split the
    // row and give four pieces.
    ASSERT_EQ(lines.size(), 3); // header, one row, the empty rest after the last line feed
    EXPECT_EQ(lines[1], "\\N\t\\N\t2250003\t2.5\ta\\tb\\\\c\\nd\t1e+20\t-5");
}

TEST_F(ConsoleTest, EscapesEveryControlCharacter) {
    // The C++ escape \x1b ends before the y, which is no hexadecimal digit, so the parameter holds
    // x, the byte 1B and y.
    const ConsoleRun r = runConsole(
        {dir.path(), "select 'a' || char(1) || 'b', char(0), char(127) || char(31), ?", "text:x\x1by"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A zero character has the short form \0, the others \x with two upper-case digits. value(1)
    // skips the header and gives an empty string, not a crash, if there is no row.
    EXPECT_EQ(r.out.split('\n').value(1), "a\\x01b\t\\0\t\\x7F\\x1F\tx\\x1By");
}

// Text is written as the engine gives it; a blob read as text has its malformed bytes written as
// U+FFFD, so that the output is always UTF-8.
TEST_F(ConsoleTest, WritesTextAsUtf8AndMalformedBytesAsReplacementCharacters) {
    // FF can't occur in UTF-8, so it becomes one replacement character between A and B. ED A0 80
    // would encode a surrogate, which UTF-8 forbids, and each of its three bytes is replaced.
    const ConsoleRun r =
        runConsole({dir.path(), "select ?, cast(x'41ff42' as text), cast(x'eda080' as text)", "text:Ёі"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Bytes are compared, not the decoded text, in which replacement characters made by the
    // console and by Qt look the same. The literal is broken before B because \xBD followed by B
    // would be read as one longer escape.
    EXPECT_EQ(r.outBytes.split('\n').value(1), QByteArray("\xD0\x81\xD1\x96\tA\xEF\xBF\xBD"
                                                          "B\t\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"));
}

TEST_F(ConsoleTest, HelpDescribesTheLikeRules) {
    const ConsoleRun r = runConsole({});
    EXPECT_EQ(r.exitCode, 1);
    // The expected text spans a line feed, so wrapping the help differently breaks this test.
    EXPECT_TRUE(r.err.contains(QStringLiteral("the Latin I and\nthe Cyrillic І (i, і) are one letter")))
        << r.err.toStdString();
}

TEST_F(ConsoleTest, FindsAnAliasInTheAliasTable) {
    const QString ini = dir.file("engine.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[DIRECTORY]\npath=" + dir.path() + "\n").toUtf8());
    // Closing writes out the buffered text before the console, another process, reads the file.
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVARSEL_ENGINE_CONFIG", ini);
    // The named parameter :code takes its value from the command line in the same way as a
    // question mark.
    const ConsoleRun r =
        runConsole({"DIRECTORY", "select count(*) as n from kod_vrm where kod_o = :code", "text:032"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "n\n2\n");
    // This statement needs no table, so the failure comes from looking up the alias.
    const ConsoleRun unknown = runConsole({"NOWHERE", "select 1"}, env);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("NOWHERE"));
}

TEST_F(ConsoleTest, SaysOnceWhenItFallsBackOnTheBundledSample) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All four variables are set or removed so that an alias table belonging to whoever runs the
    // tests can't be found and used instead of the sample.
    env.remove("KVARSEL_ENGINE_CONFIG");
    env.remove("XDG_CONFIG_HOME");
    env.insert("HOME", dir.file("home"));
    env.insert("XDG_CONFIG_DIRS", dir.file("system"));
    const ConsoleRun r = runConsole({"STANDARD1", "select count(*) > 0 as found from tel"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "found\n1\n");
    EXPECT_EQ(r.err.count("bundled sample"), 1) << r.err.toStdString();
    // The message has to name the user's place, the system's place and the sample folder, so that
    // a reader learns where a table could have been put.
    for (const QString& place : {dir.file("home/.config/kvarsel/engine.ini"),
                                 dir.file("system/kvarsel/engine.ini"), QString(KVARSEL_BUILD_SAMPLE_DIR)})
        EXPECT_TRUE(r.err.contains(place)) << r.err.toStdString();
}

// Permission denied is named as such, wherever on the way to the tables it happens. The item
// "locked" of each case gets mode 0.
struct Denial {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* variable; // the variable that leads to the table
    const char* value;    // its value, below the scratch folder
    const char* table;    // the alias table, below the scratch folder
    const char* folder;   // the alias's folder, below the scratch folder
    // May be the alias table itself or a folder above the table or the data; it must exist once
    // the test has made its files.
    const char* locked;
    // An @ stands for the path of the scratch folder, which isn't known until the test runs.
    const char* message;
};

class ConsoleDenial : public ConsoleTest, public ::testing::WithParamInterface<Denial> {};

TEST_P(ConsoleDenial, NamesPermissionDenied) {
    const Denial& c = GetParam();
    const QString table = dir.file(c.table);
    // Both paths are made while everything is still open; with mode 0 already set, an ordinary
    // user could not create anything below the locked folder.
    QDir().mkpath(QFileInfo(table).path());
    QDir().mkpath(dir.file(c.folder));
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[STANDARD1]\npath=" + dir.file(c.folder) + "\n").toUtf8());
    f.close();
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(dir.file(c.locked)).constData(), 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed before the insert, since a case may set this same variable. For the XDG_CONFIG_HOME
    // case, an inherited value must not lead the console elsewhere.
    env.remove("KVARSEL_ENGINE_CONFIG");
    env.insert(c.variable, dir.file(c.value));
    // Root ignores permission bits, hence the other user. That user needs mode 0755 on the scratch
    // folder to get as far as the locked item.
    const ConsoleRun r = runConsole({"STANDARD1", "select 1"}, env, true);
    ::chmod(QFile::encodeName(dir.file(c.locked)).constData(), 0755);
    // The checks come after the mode is given back, so a failed one doesn't leave a locked folder
    // that can't be cleaned up.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message).replace("@", dir.path()))) << r.err.toStdString();
}

// The wording depends on how the table was sought: one named by KVARSEL_ENGINE_CONFIG "cannot be
// read", while the user's table, derived from XDG_CONFIG_HOME by adding kvarsel/engine.ini,
// "cannot be looked for". In the last case the table is readable and the alias's folder is out of
// reach.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleDenial,
    ::testing::Values(
        Denial{"TheTableFile", "KVARSEL_ENGINE_CONFIG", "engine.ini", "engine.ini", "tables", "engine.ini",
               "Cannot read the alias table @/engine.ini: permission denied"},
        Denial{"AFolderAboveTheNamedTable", "KVARSEL_ENGINE_CONFIG", "config/engine.ini", "config/engine.ini",
               "tables", "config", "Cannot read the alias table @/config/engine.ini: permission denied"},
        Denial{"AFolderAboveTheUsersTable", "XDG_CONFIG_HOME", "config", "config/kvarsel/engine.ini",
               "tables", "config",
               "Cannot look for the alias table @/config/kvarsel/engine.ini: permission denied"},
        Denial{"AFolderAboveTheTables", "KVARSEL_ENGINE_CONFIG", "engine.ini", "engine.ini", "locked/tables",
               "locked",
               "The folder @/locked/tables of alias STANDARD1 can't be reached: permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Failure {
    const char* name;
    QStringList args; // after the folder, which comes first unless the list starts with "-"
    const char* message;
};

class ConsoleFailure : public ConsoleTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ConsoleFailure, SaysWhyOnStandardErrorAndExitsWithOne) {
    QStringList args = GetParam().args;
    // value(0) gives an empty string for an empty list, so NoStatement passes the folder alone.
    // The dash is a mark for this test and is taken off: NoArguments runs with no arguments, and
    // MissingFolder supplies its own folder.
    if (args.value(0) == "-")
        args.removeFirst();
    else
        args.prepend(dir.path());
    const ConsoleRun r = runConsole(args);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(GetParam().message))) << r.err.toStdString();
}

// Both wrong counts name parameter 2: in one case the second question mark has no value, in the
// other the second value has no question mark. 12/3 is refused as text, not worked out to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleFailure,
    ::testing::Values(Failure{"NoArguments", {"-"}, "Usage"}, Failure{"NoStatement", {}, "Usage"},
                      Failure{"MissingTable", {"select * from nosuch"}, "no file nosuch.DBF"},
                      Failure{"BadStatement", {"selec 1"}, "syntax error"},
                      Failure{"NotAWholeNumber", {"select ?", "int:12/3"}, "12/3"},
                      Failure{"NotANumber", {"select ?", "float:abc"}, "abc"},
                      Failure{"UnknownKind", {"select ?", "bool:1"}, "int:VALUE"},
                      Failure{"NoKind", {"select ?", "5"}, "int:VALUE"},
                      Failure{"TooFewParameters", {"select ?, ?", "int:1"}, "parameter 2"},
                      Failure{"TooManyParameters", {"select ?", "int:1", "int:2"}, "parameter 2"},
                      Failure{
                          "MissingFolder", {"-", "/nonexistent/folder", "select 1"}, "/nonexistent/folder"},
                      Failure{"Writing", {"delete from tel"}, "may not be modified"},
                      Failure{"OpeningFiles", {"attach 'other.db' as other"}, "Only queries"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, AClosedOutputIsAnErrorNotASignal) {
    QProcess console, head;
    console.setStandardOutputProcess(&head); // head reads a few bytes and leaves: the pipe closes
    // The pipe is set up before either process starts. The console's 300,000 rows come to nearly 2
    // MB, far more than a pipe holds by default, so it is still writing when head leaves after 10
    // bytes.
    head.start(QStringLiteral("head"), {"-c", "10"});
    console.start(
        QStringLiteral(KVARSEL_SQL_PATH),
        {dir.path(),
         "with recursive c(x) as (select 1 union all select x + 1 from c where x < 300000) select x from c"});
    ASSERT_TRUE(console.waitForFinished(60000));
    ASSERT_TRUE(head.waitForFinished(60000));
    // A process killed by SIGPIPE would be reported as CrashExit.
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 1);
    EXPECT_TRUE(console.readAllStandardError().contains("standard output"));
}

// The console ends without tearing its engine down: by then the aids its statement built while
// reading (the column of numbers, taken up row after row over a large table) must be in the cache,
// or every run would start cold.
TEST_F(ConsoleTest, LeavesTheAidsItsStatementBuiltInTheCache) {
    dir.writeTel(randomSubscribers({.count = 110'000,
                                    .seed = 5,
                                    .surnames = {"ИВАНОВ", "ПЕТРОВ"},
                                    .numbers = RandomSubscribers::Numbers::Sequential,
                                    .blankNumberStep = 89,
                                    .deletedStep = 103}));
    // A new, empty cache home means that the one file found below was written by this run.
    QTemporaryDir cacheHome;
    ASSERT_TRUE(cacheHome.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.path());
    const ConsoleRun r = runConsole({dir.path(), "select nom from tel"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QFileInfoList files = QDir(cacheHome.filePath(QStringLiteral("kvarsel")))
                                    .entryInfoList({QStringLiteral("*.aids")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(files[0].size(), 110'000 * 4) << "the numbers of NOM, four bytes each";
}

// A statement from a script that would run for ever ends at its time limit, as an error; a limit
// that is not a number of seconds is refused.
TEST_F(ConsoleTest, AStatementEndsAtItsTimeLimitAsAnError) {
    // The recursion has no end condition, and count(*) can't give a row before it ends, so no
    // output is expected.
    const QString runaway = QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
    const ConsoleRun stopped = runConsole({"--timeout", "0.2", dir.path(), runaway});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_TRUE(stopped.out.isEmpty()) << stopped.out.toStdString();
    EXPECT_TRUE(stopped.err.contains("time limit of 0.2 seconds")) << stopped.err.toStdString();

    // A generous limit must leave a quick statement's result and exit code alone.
    const ConsoleRun inTime =
        runConsole({"--timeout", "600", dir.path(), "select count(*) > 0 as found from tel"});
    EXPECT_EQ(inTime.exitCode, 0) << inTime.err.toStdString();
    EXPECT_EQ(inTime.out, "found\n1\n");

    // Number parsers such as strtod accept inf and nan, so being readable as a number isn't enough
    // for a limit.
    for (const char* bad : {"soon", "-1", "inf", "nan"}) {
        const ConsoleRun refused = runConsole({"--timeout", bad, dir.path(), "select 1"});
        EXPECT_EQ(refused.exitCode, 1) << bad;
        EXPECT_TRUE(refused.err.contains("--timeout")) << refused.err.toStdString();
    }
    // The option is the last argument here, with no value after it.
    EXPECT_EQ(runConsole({"--timeout"}).exitCode, 1);
}

} // namespace
