#pragma once

#include "forms/Application.h"

#include <QTest>

namespace kvtest {

// Widget tests draw offscreen unless the caller chose a platform (xvfb-run with xcb, say).
inline void preferOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace kvtest

// The main() of a QTest widget test, with the program's own application object so that errors
// escaping handlers reach the error box as they do in the program.
#define KV_WIDGET_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char** argv) {                                                                        \
        kvtest::preferOffscreenPlatform();                                                                   \
        forms::Application app(argc, argv);                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
