// The window program, started as a process, says on standard error which alias table it read, or
// that there is none, and which folder alias STANDARD1 names: an operator or an admin can tell
// which directory a desk reads.
#include "SearchDirectories.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The first line of standard error that speaks of alias STANDARD1, waiting at most 60 s for it;
// then the program is ended.
QString startNote(const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    // waitForReadyRead watches only the current read channel, so without this line text on
    // standard error would not end a wait.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(KVARSEL_PATH), QStringList());
    QString said;
    const QDeadlineTimer deadline(60000);
    // Stops at the wanted text, at the deadline, or when the program has ended by itself, so an
    // early exit does not cost the full 60 seconds. The short waits let all three be checked again
    // and again.
    while (!said.contains(QStringLiteral("alias STANDARD1")) && !deadline.hasExpired() &&
           program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(250);
        said += QString::fromUtf8(program.readAllStandardError());
    }
    program.kill();
    // Waits until the killed process is really gone, so that the QProcess is not destroyed while
    // it is running.
    program.waitForFinished();
    const QStringList lines = said.split(u'\n');
    for (const QString& line : lines)
        if (line.contains(QStringLiteral("alias STANDARD1")))
            return line;
    // No line matched: everything that was said is returned, so that the failure message of the
    // test can show it.
    return said;
}

void copyTable(const QString& from, const QString& to) {
    // QFile::copy neither creates folders nor overwrites a file, so the path is made first and the
    // target must be new.
    QVERIFY(QDir().mkpath(QFileInfo(to).path()));
    QVERIFY(QFile::copy(from, to));
}

} // namespace

class StartNoteTest : public QObject {
    Q_OBJECT
private slots:
    void saysWhichTableAndFolder_data() {
        // The place of the alias table, relative to the scratch folder; empty means that none is
        // written.
        QTest::addColumn<QString>("place");
        QTest::newRow("the user's table") << "home/.config/kvarsel/engine.ini";
        QTest::newRow("the system's table") << "system/kvarsel/engine.ini";
        QTest::newRow("the table named by the environment") << "elsewhere/engine.ini";
        QTest::newRow("no table") << "";
    }

    void saysWhichTableAndFolder() {
        QFETCH(QString, place);
        const auto directory = apptest::standardDirectory();
        QTemporaryDir scratch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Inherited values of the first two could lead the program to a table outside the scratch
        // folder. The display variables go because the window runs on the offscreen platform.
        for (const char* name : {"KVARSEL_ENGINE_CONFIG", "XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), scratch.filePath(QStringLiteral("system")));
        const QString table = place.isEmpty() ? QString() : scratch.filePath(place);
        if (!table.isEmpty())
            copyTable(directory->aliasFile(), table);
        // The other two tables are found through HOME and XDG_CONFIG_DIRS; this one lies in
        // neither place, so the variable must name it.
        if (place.startsWith(QStringLiteral("elsewhere")))
            environment.insert(QStringLiteral("KVARSEL_ENGINE_CONFIG"), table);

        const QString note = startNote(environment);
        if (table.isEmpty()) {
            QVERIFY2(note.contains(QStringLiteral("no alias table is configured")), qPrintable(note));
            // Even with no table the note must name the path in the user's home where one would be
            // looked for.
            QVERIFY2(note.contains(scratch.filePath(QStringLiteral("home/.config/kvarsel/engine.ini"))),
                     qPrintable(note));
            QVERIFY2(note.contains(QStringLiteral("names the bundled sample directory %1")
                                       .arg(QDir::cleanPath(QStringLiteral(KVARSEL_BUILD_SAMPLE_DIR)))),
                     qPrintable(note));
        } else {
            QVERIFY2(note.startsWith(QStringLiteral("kvarsel: alias table %1;").arg(table)),
                     qPrintable(note));
            // The path is cleaned before comparing, because an equal folder written differently
            // would not match as text.
            QVERIFY2(note.endsWith(QStringLiteral("alias STANDARD1 names the folder %1")
                                       .arg(QDir::cleanPath(directory->path()))),
                     qPrintable(note));
        }
    }
};

// The test itself shows no window; the program it starts is a process with its own application
// object.
QTEST_GUILESS_MAIN(StartNoteTest)
#include "StartNoteTest.moc"
