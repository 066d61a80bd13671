/*
 * Passes event delivery through a try block, so a handler's exception ends in showErrorBox rather
 * than unwinding into Qt's event loop.
 */
#include "Application.h"

#include "ErrorBox.h"

namespace forms {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showErrorBox(&error);
    } catch (...) {
        showErrorBox(nullptr);
    }
    return false;
}

} // namespace forms
