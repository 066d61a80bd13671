// The real program on a private X server: a second start while a copy runs, ending through the
// exit confirmation, and a start that cannot open the directory.
#include "DirectoryFixture.h"

#include "forms/WindowSearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using apptest::DirectoryFixture;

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

QString aliasFileFor(const QTemporaryDir& dir, const QString& folder) {
    const QString path = dir.filePath(QStringLiteral("engine.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("[STANDARD1]\npath=%1\n").arg(folder).toUtf8());
    return path;
}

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
        directory_ = DirectoryFixture::standard();
        QVERIFY(config_.isValid());
        missingAlias_ = aliasFileFor(config_, config_.filePath(QStringLiteral("no-such-folder")));
    }

    void aSecondStartEndsAtOnceWithoutOpeningTheDirectory() {
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
        RunningProgram first(directory_->aliasFile());
        QVERIFY2(waitForWindow(mainTitle), "the first copy did not show its window");

        // Its alias points nowhere: had it opened the directory, it would show an error and end with 1.
        RunningProgram second(missingAlias_);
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
        RunningProgram program(missingAlias_);
        QVERIFY2(waitForWindow(boxTitle), "no error box");
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
        QVERIFY(enterUntilFinished(program.process(), boxTitle));
        QCOMPARE(program.process().exitCode(), 1);
    }

private:
    std::unique_ptr<DirectoryFixture> directory_;
    QTemporaryDir config_;
    QString missingAlias_;
};

QTEST_GUILESS_MAIN(DesktopStartTest)

#include "DesktopStartTest.moc"
