// kvarsel-sql run as a process: its output format and its exit codes.

#include "TestDirectory.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct ConsoleRun {
    int exitCode = -1;
    bool crashed = false;
    QString out, err;
};

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() { dir.writeStandard(); }
    ConsoleRun runConsole(const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KVARSEL_SQL_PATH), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.exitStatus() == QProcess::CrashExit,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    TestDirectory dir;
};

TEST_F(ConsoleTest, WritesAHeaderAndTabSeparatedRows) {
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
    const ConsoleRun r =
        runConsole({dir.path(), "select nom, kb, ?, ? / 4, ?, 1e20, ? from tel where fm = ?", "float:2250003",
                    "float:10", "text:a\tb\\c\nd", "int:-5", "text:ЗАЙЦЕВ"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 3); // header, one row, the empty rest after the last line feed
    EXPECT_EQ(lines[1], "\\N\t\\N\t2250003\t2.5\ta\\tb\\\\c\\nd\t1e+20\t-5");
}

TEST_F(ConsoleTest, EscapesEveryControlCharacter) {
    const ConsoleRun r = runConsole(
        {dir.path(), "select 'a' || char(1) || 'b', char(0), char(127) || char(31), ?", "text:x\x1by"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split('\n').value(1), "a\\x01b\t\\0\t\\x7F\\x1F\tx\\x1By");
}

TEST_F(ConsoleTest, HelpDescribesTheLikeRules) {
    const ConsoleRun r = runConsole({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the Latin I and\nthe Cyrillic І (i, і) are one letter")))
        << r.err.toStdString();
}

TEST_F(ConsoleTest, FindsAnAliasInTheAliasTable) {
    const QString ini = dir.file("engine.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[DIRECTORY]\npath=" + dir.path() + "\n").toUtf8());
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVARSEL_ENGINE_CONFIG", ini);
    const ConsoleRun r =
        runConsole({"DIRECTORY", "select count(*) as n from kod_vrm where kod_o = :code", "text:032"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "n\n2\n");
    const ConsoleRun unknown = runConsole({"NOWHERE", "select 1"}, env);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("NOWHERE"));
}

struct Failure {
    const char* name;
    QStringList args; // after the folder, which comes first unless the list starts with "-"
    const char* message;
};

class ConsoleFailure : public ConsoleTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ConsoleFailure, SaysWhyOnStandardErrorAndExitsWithOne) {
    QStringList args = GetParam().args;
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
    head.start(QStringLiteral("head"), {"-c", "10"});
    console.start(
        QStringLiteral(KVARSEL_SQL_PATH),
        {dir.path(),
         "with recursive c(x) as (select 1 union all select x + 1 from c where x < 300000) select x from c"});
    ASSERT_TRUE(console.waitForFinished(60000));
    ASSERT_TRUE(head.waitForFinished(60000));
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(console.exitCode(), 1);
    EXPECT_TRUE(console.readAllStandardError().contains("standard output"));
}

} // namespace
