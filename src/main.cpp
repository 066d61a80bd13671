#include "Main.h"
#include "CommandLine.h"
#include "Program.h"
#include "ProgramIcon.h"

#include "forms/Application.h"
#include "forms/ErrorBox.h"
#include "forms/RussianQtTexts.h"
#include "forms/ScreenReaderName.h"
#include "forms/SingleCopy.h"
#include "report/Fonts.h"

#include <cstdio>

namespace {

int run(forms::Application& app, const forms::SingleCopy& singleCopy) {
    const Program program;
    TForm1& mainWindow = program.mainWindow();
    QObject::connect(&mainWindow, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A later start brings this window back as "Восстановить" does.
    QObject::connect(&singleCopy, &forms::SingleCopy::asked, &mainWindow, &TForm1::N18Click);
    mainWindow.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<QString> answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer->toUtf8().constData(), stdout);
        return 0;
    }
    // The application name is the main window's WM_CLASS class, by which a later start finds it.
    QApplication::setApplicationName(QStringLiteral("TForm1"));
    forms::Application app(argc, argv);
    // A copy already on this desktop: ask it to come forward, and leave before a window or the
    // directory opens. The desktop is the one the application object has just connected to.
    const std::unique_ptr<forms::SingleCopy> singleCopy =
        forms::SingleCopy::claim(QByteArrayLiteral("TForm1"), QStringLiteral("Ведара"));
    if (!singleCopy)
        return 0;
    forms::installRussianQtTexts(app);
    forms::nameTheApplicationForScreenReaders();
    report::installSubstituteFaces();
    app.setWindowIcon(programIcon());
    // The program ends when the main window closes, not when the last visible window does: the
    // main window may be hidden in the tray while a modal window closes.
    app.setQuitOnLastWindowClosed(false);

    try {
        return run(app, *singleCopy);
    } catch (const std::exception& error) {
        forms::showErrorBox(&error);
    } catch (...) {
        forms::showErrorBox(nullptr);
    }
    // A start that failed is not a success for whoever started the program.
    return 1;
}
