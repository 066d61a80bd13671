// The parts of the one-copy rule that need no display: the session's claim, the request over its
// socket, and the names of X displays.
#include "forms/ComeForwardSocket.h"
#include "forms/DesktopSession.h"
#include "forms/SessionLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using forms::ComeForwardListener;
using forms::SessionLock;

// Exercises the claim, the socket and the display names directly, with both ends of each exchange
// in this one process. The tests share one temporary folder, so each has to let go of its claims
// and listeners before the next begins; they are local objects for that reason.
class SingleCopyTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. It gives the folder back to its owner alone,
    // since one test below opens it to others and may stop before its end.
    void init() { QVERIFY(::chmod(QFile::encodeName(folder_.path()).constData(), 0700) == 0); }

    // The same process opens the lock file anew for each claim, so one claim conflicts with the
    // next exactly as another process's would.
    void theClaimIsHeldOncePerSessionUntilItsHolderLetsGo() {
        // The claim lasts as long as this object. While it lives, a second claim on ":5" is Held
        // and one on ":6" is Taken with a socket path of its own; after the reset, ":5" can be
        // taken again.
        auto first = SessionLock::take(folder_.path(), QStringLiteral("x11 :5"));
        QCOMPARE(first->state(), SessionLock::State::Taken);
        QCOMPARE(SessionLock::take(folder_.path(), QStringLiteral("x11 :5"))->state(),
                 SessionLock::State::Held);
        auto other = SessionLock::take(folder_.path(), QStringLiteral("x11 :6"));
        QCOMPARE(other->state(), SessionLock::State::Taken);
        QVERIFY(other->socketPath() != first->socketPath());
        first.reset();
        QCOMPARE(SessionLock::take(folder_.path(), QStringLiteral("x11 :5"))->state(),
                 SessionLock::State::Taken);
    }

    void aLongSessionNameStillGivesASocketPathThatFits() {
        // The key has 308 characters, while a Unix socket address on Linux has room for 108 bytes
        // including the closing NUL. The path therefore cannot simply contain the key.
        const QString longKey = QStringLiteral("wayland ") + QString(300, QLatin1Char('w'));
        auto lock = SessionLock::take(folder_.path(), longKey);
        QCOMPARE(lock->state(), SessionLock::State::Taken);
        QVERIFY(lock->socketPath().toUtf8().size() < 108);
    }

    void withoutAFolderThereIsNoClaimAndTheReasonIsGiven() {
        // A failed claim is still an object, with state None and a reason to show. For a folder
        // that does not exist the reason has to contain its name.
        auto none = SessionLock::take(QString(), QStringLiteral("x11 :5"));
        QCOMPARE(none->state(), SessionLock::State::None);
        QVERIFY(!none->problem().isEmpty());
        auto missing = SessionLock::take(folder_.filePath(QStringLiteral("gone")), QStringLiteral("x11 :5"));
        QCOMPARE(missing->state(), SessionLock::State::None);
        QVERIFY2(missing->problem().contains(QStringLiteral("gone")), qPrintable(missing->problem()));
    }

    void aRuntimeFolderOthersCanEnterIsNotUsed() {
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_.path()));
        QCOMPARE(SessionLock::runtimeFolder(), folder_.path());
        // Mode 0755 lets other users list and enter the folder, which is enough for it to be
        // refused; with 0700 it was accepted just above.
        QVERIFY(::chmod(QFile::encodeName(folder_.path()).constData(), 0755) == 0);
        // Qt then falls back to a folder of the user's own in the temporary folder.
        QVERIFY(SessionLock::runtimeFolder() != folder_.path());
        qputenv("XDG_RUNTIME_DIR", saved);
    }

    void aRequestReachesTheHolderWithItsToken_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("no token") << QByteArray() << QByteArray();
        QTest::newRow("a token") << QByteArray("gnome-shell/kvarsel/1234-0-host_TIME5678")
                                 << QByteArray("gnome-shell/kvarsel/1234-0-host_TIME5678");
        // An unsuitable token does not stop the request: the holder is still asked once, but with
        // an empty token. The next row uses the smallest size that is over the limit.
        QTest::newRow("a token with a space is not passed on") << QByteArray("two words") << QByteArray();
        QTest::newRow("an oversized token is not passed on")
            << QByteArray(ComeForwardListener::maxTokenBytes + 1, 'x') << QByteArray();
    }
    void aRequestReachesTheHolderWithItsToken() {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, received);
        ComeForwardListener listener;
        QVERIFY2(listener.listen(socketPath()), qPrintable(listener.errorString()));
        QSignalSpy asked(&listener, &ComeForwardListener::asked);
        QVERIFY(forms::askOverSocketToComeForward(socketPath(), token, 2000));
        // The listener lives in this same thread, so its signal needs a running event loop, which
        // the retrying comparison provides.
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toByteArray(), received);
    }

    void anythingElseOnTheSocketIsDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another request") << QByteArray("quit\n");
        QTest::newRow("a request without its end of line") << QByteArray("come-forward");
        // The literal is split because a hex escape takes every hex digit that follows: written
        // together, "\x01b" would be the single character 0x1b.
        QTest::newRow("a token with a control character") << QByteArray("come-forward\nactivation-token a\x01"
                                                                        "b\n");
        // 13 bytes of a valid first line and 4096 more make 4109, with no end of line after them.
        QTest::newRow("oversized") << QByteArray("come-forward\n") + QByteArray(4096, 'x');
    }
    void anythingElseOnTheSocketIsDropped() {
        QFETCH(QByteArray, bytes);
        ComeForwardListener listener;
        QVERIFY(listener.listen(socketPath()));
        QSignalSpy asked(&listener, &ComeForwardListener::asked);
        // A plain socket stands in for askOverSocketToComeForward, so that bytes that function
        // would not send can be written as they are.
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        // Nothing can be awaited when no signal is expected, so the event loop gets a fixed time
        // in which a wrong signal would show up.
        QTest::qWait(300);
        QCOMPARE(asked.count(), 0);
    }

    // A holder that ended left its socket file behind; the next one listens on it again.
    void theNextHolderListensWhereTheLastOneLeftItsSocket() {
        {
            ComeForwardListener gone;
            QVERIFY(gone.listen(socketPath()));
        }
        ComeForwardListener listener;
        QVERIFY(listener.listen(socketPath()));
    }

    void withNobodyListeningTheRequestGivesUpInTime() {
        QElapsedTimer timer;
        timer.start();
        QVERIFY(
            !forms::askOverSocketToComeForward(folder_.filePath(QStringLiteral("nobody.socket")), {}, 300));
        // The limit given is 300 ms. The check allows ten times that, so a slow machine passes
        // while a call that hangs does not.
        QVERIFY(timer.elapsed() < 3000);
    }

    // The screen number after the dot is dropped and the host "unix" counts as no host, so ":0.1"
    // and "unix:0.0" both become ":0". Any other host stays: "host:10.0" becomes "host:10".
    void xDisplayNamesThatNameOneServerAreOne_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow(":0") << QByteArray(":0") << QStringLiteral(":0");
        QTest::newRow("screen") << QByteArray(":0.1") << QStringLiteral(":0");
        QTest::newRow("unix") << QByteArray("unix:0.0") << QStringLiteral(":0");
        QTest::newRow("another host") << QByteArray("host:10.0") << QStringLiteral("host:10");
        QTest::newRow("another display") << QByteArray(":34") << QStringLiteral(":34");
    }
    void xDisplayNamesThatNameOneServerAreOne() {
        QFETCH(QByteArray, name);
        QFETCH(QString, normalized);
        QCOMPARE(forms::normalizedXDisplay(name), normalized);
    }

private:
    QString socketPath() const { return folder_.filePath(QStringLiteral("test.socket")); }

    QTemporaryDir folder_;
};

// Creates only a QCoreApplication, so the tests run without a display but still have the event
// loop the sockets need.
QTEST_GUILESS_MAIN(SingleCopyTest)

#include "SingleCopyTest.moc"
