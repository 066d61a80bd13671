// What the operator meets in the dialogs Qt makes: the notice box's title, Qt's own texts in
// Russian, and a save dialog that never reads the files it lists.
#include "WidgetTestMain.h"
#include "forms/NameOnlyIconProvider.h"
#include "forms/RussianQtTexts.h"
#include "forms/Services.h"
#include "forms/TitleRoom.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The size and title of the box that `show` opens, taken while it is open; then it is closed.
struct SeenBox {
    QString title;
    int width = 0;
};

template <class Show> SeenBox showAndMeasure(Show show) {
    SeenBox seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen = {box->windowTitle(), box->width()};
        box->accept();
    });
    timer.start(20);
    show();
    return seen;
}

} // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { forms::Services::setMessageBoxes(nullptr); }

    // A window manager shows the title beside the box's icon and buttons: a box as narrow as a
    // short notice is widened so that the whole title fits.
    void aNoticeBoxIsWideEnoughForItsTitle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("no data") << "Нет данных!!!" << false;
        QTest::newRow("disk") << "Disk is not access" << false;
        QTest::newRow("printers") << "You not have Printers" << false;
        QTest::newRow("empty error") << "" << true;
    }

    void aNoticeBoxIsWideEnoughForItsTitle() {
        QFETCH(QString, text);
        QFETCH(bool, error);
        const SeenBox seen = showAndMeasure([&] {
            if (error)
                forms::Services::messageBoxes().showError(text);
            else
                forms::ShowMessage(text);
        });
        QCOMPARE(seen.title, QString("Кварсель"));
        QVERIFY2(seen.width >= forms::titleRoomWidth(seen.title),
                 qPrintable(QString("%1 px for a title needing %2")
                                .arg(seen.width)
                                .arg(forms::titleRoomWidth(seen.title))));
        QFont bold = QApplication::font();
        bold.setBold(true);
        QVERIFY(forms::titleRoomWidth(seen.title) > QFontMetrics(bold).horizontalAdvance(seen.title) + 80);
    }

    void qtsOwnTextsAreRussian() {
        forms::installRussianQtTexts(*qApp);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QString("Сохранить как"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QString("&Копировать"));
    }

    // A file whose name says nothing about it is not opened to find out: its content would say PDF.
    void theSaveDialogTellsFilesByTheirNamesAlone() {
        QTemporaryDir dir;
        QFile file(dir.filePath("report"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        file.close();
        QFile named(dir.filePath("report.pdf"));
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.close();

        const QFileIconProvider qtsOwn;
        const forms::NameOnlyIconProvider nameOnly;
        QCOMPARE(qtsOwn.type(QFileInfo(file.fileName())), qtsOwn.type(QFileInfo(named.fileName())));
        QVERIFY(nameOnly.type(QFileInfo(file.fileName())) != nameOnly.type(QFileInfo(named.fileName())));
        QCOMPARE(nameOnly.type(QFileInfo(named.fileName())), qtsOwn.type(QFileInfo(named.fileName())));
        QCOMPARE(nameOnly.type(QFileInfo(dir.path())), qtsOwn.type(QFileInfo(dir.path())));
        QVERIFY(!nameOnly.icon(QFileInfo(file.fileName())).isNull());
        QVERIFY(!nameOnly.icon(QFileInfo(dir.path())).isNull());
    }
};

KV_WIDGET_TEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
