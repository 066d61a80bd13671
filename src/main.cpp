#include "Main.h"
#include "CommandLine.h"
#include "Program.h"
#include "ProgramIcon.h"

#include "forms/Application.h"
#include "forms/ComeForward.h"
#include "forms/ErrorBox.h"
#include "forms/RussianQtTexts.h"
#include "forms/WindowSearch.h"
#include "report/Fonts.h"

#include <cstdio>

namespace {

int run(forms::Application& app) {
    const Program program;
    TForm1& mainWindow = program.mainWindow();
    QObject::connect(&mainWindow, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    mainWindow.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<QString> answer = commandLineAnswer(argc, argv)) {
        std::fputs(answer->toUtf8().constData(), stdout);
        return 0;
    }
    // A copy already on this desktop: ask it to come forward, and leave before anything opens.
    if (const auto running =
            forms::findTopLevelWindow(QByteArrayLiteral("TForm1"), QStringLiteral("Ведара"))) {
        forms::askToComeForward(*running);
        return 0;
    }

    // The application name is the main window's WM_CLASS class, by which a later start finds it.
    QApplication::setApplicationName(QStringLiteral("TForm1"));
    forms::Application app(argc, argv);
    forms::installRussianQtTexts(app);
    report::installSubstituteFaces();
    app.setWindowIcon(programIcon());
    // The program ends when the main window closes, not when the last visible window does: the
    // main window may be hidden in the tray while a modal window closes.
    app.setQuitOnLastWindowClosed(false);

    try {
        return run(app);
    } catch (const std::exception& error) {
        forms::showErrorBox(&error);
    } catch (...) {
        forms::showErrorBox(nullptr);
    }
    // A start that failed is not a success for whoever started the program.
    return 1;
}
