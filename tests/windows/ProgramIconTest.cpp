// The program's icon at the sizes a desktop asks for, and the About window's picture on a screen
// of twice the density (the test runs with QT_SCALE_FACTOR=2).
#include "ProgramIcon.h"
#include "About.h"
#include "WidgetTestMain.h"

#include <QLabel>
#include <QPixmap>

class ProgramIconTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsDrawnAtThatSize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void everySizeIsDrawnAtThatSize() {
        QFETCH(int, size);
        // The ratio 1.0 is given because the test runs at scale factor 2, where the screen's own
        // ratio would turn a request for 32 pixels into 64.
        const QPixmap pixmap = programIcon().pixmap(QSize(size, size), 1.0);
        QCOMPARE(pixmap.size(), QSize(size, size));
        // A blank or grey pixmap could have the right size too, so some pixel must have colour.
        QVERIFY(!pixmap.toImage().allGray());
    }

    void at32PixelsItIsTheSixteenColourPicture() {
        const QImage drawn =
            programIcon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // Both images are brought to one format so that pixels are compared, not ways of storing
        // them.
        const QImage picture = QImage(QStringLiteral(":/kvarsel.xpm")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn, picture);
    }

    void theAboutPictureHasTheScreensPixels() {
        TAboutBox about;
        // The sizes below hold at ratio 2: 32 logical pixels need 64 real ones, so a 32-pixel
        // image merely stretched would fail.
        QCOMPARE(about.devicePixelRatioF(), 2.0);
        const QLabel* picture = about.findChild<QLabel*>(QStringLiteral("ProgramIcon"));
        QVERIFY(picture);
        const QPixmap pixmap = picture->pixmap();
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(32, 32));
        QCOMPARE(pixmap.size(), QSize(64, 64));
    }
};

KV_WIDGET_TEST_MAIN(ProgramIconTest)
#include "ProgramIconTest.moc"
