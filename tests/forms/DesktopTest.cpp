// Runs on a real X server (xvfb-run): the window search over the X tree and real key events
// from xdotool reaching the edits and the grid.
#include "TestDirectory.h"
#include "TestServices.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "forms/Application.h"
#include "forms/TDBGrid.h"
#include "forms/TEdit.h"
#include "forms/WindowSearch.h"

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <xcb/xcb.h>

namespace {

const QByteArray mainClass = "TForm1";
const QString mainTitle = QStringLiteral("Ведара");

// A window made by another X client, never mapped, with the naming properties given.
class ForeignWindow {
public:
    // The test fills this by position in braces, so the order of the fields matters. wmNameType is
    // a borrowed pointer that is read only while the ForeignWindow is being constructed.
    struct Naming {
        QByteArray wmClass;                // instance NUL class NUL
        QByteArray netWmName;              // UTF-8; none when empty
        QByteArray wmName;                 // bytes of WM_NAME; none when empty
        const char* wmNameType = "STRING"; // STRING, UTF8_STRING or COMPOUND_TEXT
        bool insideAFrame = false;         // a child of another window, as under a window manager
    };

    // Creates the window under the root, or under a frame that is itself a child of the root, and
    // then sets its properties. The connection is borrowed: it must stay open until the destructor
    // has run.
    ForeignWindow(xcb_connection_t* c, const Naming& naming) : c_(c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_window_t parent = root;
        if (naming.insideAFrame) {
            frame_ = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, frame_, root, 0, 0, 200, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            parent = frame_;
        }
        window_ = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, parent, 0, 0, 100, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, naming.wmClass);
        if (!naming.netWmName.isEmpty())
            set(atom("_NET_WM_NAME"), atom("UTF8_STRING"), naming.netWmName);
        if (!naming.wmName.isEmpty())
            set(XCB_ATOM_WM_NAME, atom(naming.wmNameType), naming.wmName);
        // xcb keeps requests in a buffer. Without the flush the last property could stay on this
        // side, unseen by a search made over another connection.
        xcb_flush(c);
    }
    ~ForeignWindow() {
        // Destroying the frame destroys the window inside it too, so one request is enough in both
        // cases.
        xcb_destroy_window(c_, frame_ ? frame_ : window_);
        xcb_flush(c_);
        // The server handles the requests of one client in order, so once this reply is here the
        // window is gone, and a search made next cannot still find it. The reply is allocated by
        // xcb and has to be freed.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); // a round trip
    }

private:
    xcb_atom_t atom(const char* name) {
        // The 0 lets the server create an atom that does not exist yet. Waiting for the reply also
        // sends whatever was buffered before it.
        auto* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        free(reply);
        return atom;
    }
    // The values are written in units of 8 bits, so the length passed is the size in bytes, and
    // NULs inside the value are kept.
    void set(xcb_atom_t property, xcb_atom_t type, const QByteArray& value) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, property, type, 8, uint32_t(value.size()),
                            value.constData());
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_window_t frame_ = 0;
};

// Both strings end in a NUL, which a plain C string could not carry inside it. For "TForm1" the
// value has 15 bytes: 7 and a NUL for the instance, then 6 and a NUL for the class.
QByteArray wmClass(const QByteArray& className) {
    return "kvarsel" + QByteArray(1, '\0') + className + '\0';
}

// Without a window manager nobody activates a new window: ask for it.
void showActive(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void xdotool(const QStringList& arguments) {
    // This returns when xdotool has ended, which says nothing of whether the window has handled
    // the keys yet. The tests therefore check the outcome with QTRY_COMPARE.
    QCOMPARE(QProcess::execute("xdotool", arguments), 0);
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The null name takes the display from DISPLAY. xcb_connect returns a connection object
        // even when it fails, so the error has to be asked for separately.
        connection_ = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection_));
        // A Ukrainian layout beside the Latin one, so that xdotool types Cyrillic through keys
        // the keymap already has instead of remapping a spare key for each letter.
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us,ua"}), 0);
        QTest::qWait(200);
    }
    void cleanupTestCase() { xcb_disconnect(connection_); }

    // Each row gives one window's properties and whether the search should find it. The first five
    // rows vary where and how the title is stored; the last three each spoil one condition.
    void findsAnUnmappedWindowByClassAndTitle_data() {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArray>("netWmName");
        QTest::addColumn<QByteArray>("wmName");
        QTest::addColumn<QByteArray>("wmNameType");
        QTest::addColumn<bool>("insideAFrame");
        QTest::addColumn<bool>("found");
        const QByteArray utf8 = mainTitle.toUtf8();
        QTest::newRow("_NET_WM_NAME")
            << mainClass << utf8 << QByteArray() << QByteArray("STRING") << false << true;
        QTest::newRow("WM_NAME in UTF-8")
            << mainClass << QByteArray() << utf8 << QByteArray("UTF8_STRING") << false << true;
        QTest::newRow("WM_NAME STRING holding UTF-8")
            << mainClass << QByteArray() << utf8 << QByteArray("STRING") << false << true;
        QTest::newRow("WM_NAME in compound text")
            << mainClass << QByteArray() << QByteArray("\x1b-L\xb2\xd5\xd4\xd0\xe0\xd0")
            << QByteArray("COMPOUND_TEXT") << false << true;
        QTest::newRow("inside a frame")
            << mainClass << utf8 << QByteArray() << QByteArray("STRING") << true << true;
        // This title begins with the one searched for, so a match on the beginning alone would
        // fail this row.
        QTest::newRow("another title") << mainClass << QString("Ведара 2").toUtf8() << QByteArray()
                                       << QByteArray("STRING") << false << false;
        QTest::newRow("another class")
            << QByteArray("TForm2") << utf8 << QByteArray() << QByteArray("STRING") << false << false;
        // "x" is never written to a window: the test replaces it with a property that has the
        // searched name as instance and "Other" as class.
        QTest::newRow("class as the instance only")
            << QByteArray("x") << utf8 << QByteArray() << QByteArray("STRING") << false << false;
    }

    void findsAnUnmappedWindowByClassAndTitle() {
        QFETCH(QByteArray, className);
        QFETCH(QByteArray, netWmName);
        QFETCH(QByteArray, wmName);
        QFETCH(QByteArray, wmNameType);
        QFETCH(bool, insideAFrame);
        QFETCH(bool, found);
        const QByteArray classProperty =
            className == "x" ? mainClass + '\0' + "Other" + '\0' : wmClass(className);
        {
            // The block ends the window's life before the last check. That check shows that the
            // hit came from this window, and that no leftover can affect the next row.
            ForeignWindow window(connection_,
                                 {classProperty, netWmName, wmName, wmNameType.constData(), insideAFrame});
            QCOMPARE(forms::topLevelWindowExists(mainClass, mainTitle), found);
        }
        QVERIFY(!forms::topLevelWindowExists(mainClass, mainTitle));
    }

    void findsAQtWindowCreatedShownAndHidden() {
        QWidget window;
        window.setWindowTitle(mainTitle);
        // Asking for the id makes Qt create the native window without showing it, so the search
        // meets a window that has never been mapped.
        window.winId();
        // Makes sure the X server has received what Qt has sent so far, before the search looks at
        // the server's windows.
        QGuiApplication::sync();
        QVERIFY(forms::topLevelWindowExists(mainClass, mainTitle));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.hide();
        QGuiApplication::sync();
        QVERIFY(forms::topLevelWindowExists(mainClass, mainTitle));
    }

    void findsNothingWithoutADisplay() {
        // DISPLAY is put back before anything is verified: a failing QVERIFY returns at once and
        // would leave the later tests without a display.
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        const bool withoutDisplay = forms::topLevelWindowExists(mainClass, mainTitle);
        qputenv("DISPLAY", ":4093");
        const bool withoutServer = forms::topLevelWindowExists(mainClass, mainTitle);
        qputenv("DISPLAY", display);
        QVERIFY(!withoutDisplay);
        QVERIFY(!withoutServer);
    }

    void realKeysReachTheEditsHandlerAsCharacters() {
        QWidget window;
        auto* edit = new forms::TEdit(&window);
        edit->setCharCase(forms::CharCase::Upper);
        (new QVBoxLayout(&window))->addWidget(edit);
        QString keys;
        // The handler gets the character by reference and may replace it. It is recorded first, so
        // `keys` holds what was typed and the edit holds what became of it: U+0406 is recorded but
        // enters the text as a Latin "I".
        connect(edit, &forms::TEdit::keyPress, [&](QChar& key) {
            keys += key;
            if (key == QChar(0x0406))
                key = 'I';
        });
        showActive(window);
        edit->setFocus();

        xdotool({"type", "--delay", "50", "Іва1"});
        QTRY_COMPARE(edit->text(), QString("IВА1"));
        // BackSpace and Ctrl+A reach the handler as characters 8 and 1. BackSpace removes the "1",
        // which leaves three letters, and Ctrl+A selects them.
        xdotool({"key", "--delay", "50", "BackSpace", "ctrl+a", "Return"});
        QTRY_COMPARE(keys, QString("Іва1") + QChar(8) + QChar(1));
        QCOMPARE(edit->text(), QString("IВА"));
        QCOMPARE(edit->selectedText(), QString("IВА"));
    }

    void theReleaseOfEnterThatMovedTheFocusToTheGridReachesTheGrid() {
        kvtest::TestDirectory folder;
        folder.writeTable("people", {{"NOM", 'N', 7}}, {{1}, {2}, {3}});
        auto query = folder.query("select nom from people order by nom");
        db::TDataSource source(nullptr, "DataSource1");
        source.setDataSet(query.get());
        QWidget window;
        auto* edit = new forms::TEdit(&window);
        auto* grid = new forms::TDBGrid(&window);
        grid->setColumns({{"NOM", "Номер", 65}});
        grid->setDataSource(&source);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(grid);
        // This runs while Enter is still down. The focus moves to the grid between the press and
        // the release, so the edit gets the first and the grid the second.
        connect(edit, &QLineEdit::returnPressed, [&] {
            query->Open();
            grid->setFocus();
        });
        // Each handler stores the record number at the moment of its signal, which shows whether
        // the signal came before or after the row changed.
        QList<qint64> downs, ups;
        QList<int> upKeys;
        connect(grid, &forms::TDBGrid::keyDown, [&](int, Qt::KeyboardModifiers) { downs << query->RecNo(); });
        connect(grid, &forms::TDBGrid::keyUp, [&](int key, Qt::KeyboardModifiers) {
            ups << query->RecNo();
            upKeys << key;
        });
        showActive(window);
        edit->setFocus();

        xdotool({"key", "Return"});
        QTRY_COMPARE(upKeys, QList<int>{Qt::Key_Return});
        // The press stayed with the edit, so the grid reports a release with no key down before
        // it, on row 0 of the freshly opened query.
        QVERIFY(downs.isEmpty());
        QCOMPARE(ups, QList<qint64>{0});

        // Press and release are sent apart so that the move can be seen between them: keyDown
        // still sees row 0, the row then becomes 1, and keyUp sees row 1.
        xdotool({"keydown", "Down"});
        QTRY_COMPARE(downs, QList<qint64>{0});
        QTRY_COMPARE(query->RecNo(), 1);
        xdotool({"keyup", "Down"});
        QTRY_COMPARE(ups, QList<qint64>({0, 1}));
    }

private:
    // Opened in initTestCase, shared by the ForeignWindow objects of all data rows, and closed in
    // cleanupTestCase.
    xcb_connection_t* connection_ = nullptr;
};

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QString::fromLatin1(mainClass)); // the WM_CLASS class of Qt windows
    forms::Application app(argc, argv);
    DesktopTest test;
    // The result is 0 only when no test failed, and it becomes the exit code of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "DesktopTest.moc"
