// The real program on a private X server: a second start while a copy runs, ending through the
// exit confirmation, and a start that cannot open the directory.
#include "SearchDirectories.h"

#include "forms/WindowSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace {

const QByteArray mainClass = QByteArrayLiteral("TForm1");
const QString mainTitle = QStringLiteral("Ведара");
const QString boxTitle = QStringLiteral("Кварсель");

// The program with its alias table at `aliasFile`.
class RunningProgram {
public:
    explicit RunningProgram(const QString& aliasFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVARSEL_ENGINE_CONFIG"), aliasFile);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(KVARSEL_EXE), {});
    }
    ~RunningProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QProcess& process() { return process_; }

private:
    QProcess process_;
};

bool waitForWindow(const QString& title, int timeoutMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!forms::topLevelWindowExists(mainClass, title)) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

void xdotool(const QStringList& arguments) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

// Without a window manager nobody gives a new window the focus: the operator's click would.
void focusWindowTitled(const QString& title) {
    xdotool({"search", "--sync", "--name", QStringLiteral("^%1$").arg(title), "windowfocus", "--sync"});
}

// Enter in the window titled `title`, until the program ends: a window just shown may not have
// given its button the focus yet when the first press arrives.
bool enterUntilFinished(QProcess& process, const QString& title) {
    for (int attempt = 0; attempt < 10 && process.state() != QProcess::NotRunning; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {"search", "--name", QStringLiteral("^%1$").arg(title), "windowfocus", "--sync"});
        QProcess::execute(QStringLiteral("xdotool"), {"key", "Return"});
        process.waitForFinished(2000);
    }
    return process.state() == QProcess::NotRunning;
}

} // namespace

class DesktopStartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run under xvfb-run");
        directory_ = apptest::standardDirectory();
        missingAlias_ =
            std::make_unique<kvtest::StandardAlias>(directory_->file(QStringLiteral("no-such-folder")));
    }

    void aSecondStartEndsAtOnceWithoutOpeningTheDirectory() {
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
        RunningProgram first(directory_->aliasFile());
        QVERIFY2(waitForWindow(mainTitle), "the first copy did not show its window");

        // Its alias points nowhere: had it opened the directory, it would show an error and end with 1.
        RunningProgram second(missingAlias_->file());
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(!forms::topLevelWindowExists(mainClass, boxTitle));
        QCOMPARE(first.process().state(), QProcess::Running);

        // F10 opens the exit confirmation, whose "Ok" has the focus: Enter ends the program.
        focusWindowTitled(mainTitle);
        xdotool({"key", "F10"});
        QVERIFY(enterUntilFinished(first.process(), QStringLiteral("Выход")));
        QCOMPARE(first.process().exitCode(), 0);
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
    }

    void aStartThatCannotOpenTheDirectoryShowsTheErrorAndEndsWithOne() {
        RunningProgram program(missingAlias_->file());
        QVERIFY2(waitForWindow(boxTitle), "no error box");
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
        QVERIFY(enterUntilFinished(program.process(), boxTitle));
        QCOMPARE(program.process().exitCode(), 1);
    }

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
    std::unique_ptr<kvtest::StandardAlias> missingAlias_;
};

QTEST_GUILESS_MAIN(DesktopStartTest)

#include "DesktopStartTest.moc"
