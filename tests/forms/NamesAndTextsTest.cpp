// What the desktop reads of the application: its name for screen readers beside its WM_CLASS
// class, and the Russian texts of Qt's file dialog that Qt's own translation lacks.
#include "WidgetTestMain.h"

#include "forms/NameOnlyIconProvider.h"
#include "forms/RussianQtTexts.h"
#include "forms/ScreenReaderName.h"

#include <QAccessible>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTemporaryDir>

class NamesAndTextsTest : public QObject {
    Q_OBJECT
private slots:
    void screenReadersHearTheTitleWhileTheApplicationNameStaysTForm1() {
        QCoreApplication::setApplicationName(QStringLiteral("TForm1"));
        forms::nameTheApplicationForScreenReaders();
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application);
        QCOMPARE(application->text(QAccessible::Name), QStringLiteral("Кварсель"));
        QCOMPARE(application->role(), QAccessible::Application);
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("TForm1"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("TForm1"));
    }

    void theSaveDialogNamesAFolderInRussian() {
        forms::installRussianQtTexts(*qApp);
        QTemporaryDir dir;
        const QFileInfo folder(dir.path());
        QCOMPARE(QFileIconProvider().type(folder), QStringLiteral("Папка"));
        QCOMPARE(forms::NameOnlyIconProvider().type(folder), QStringLiteral("Папка"));
        QCOMPARE(QFileIconProvider().type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Диск"));
        // What the program does not supply still comes from Qt's own translation.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Сохранить как"));
    }
};

KV_WIDGET_TEST_MAIN(NamesAndTextsTest)
#include "NamesAndTextsTest.moc"
