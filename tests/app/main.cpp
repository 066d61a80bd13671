// The main window's widget tests: each class drives the window through its own controls over a
// small fixture directory.
#include "EnterpriseSearchTest.h"
#include "InputRulesTest.h"
#include "ReadabilityTest.h"
#include "SearchTest.h"
#include "ShellTest.h"
#include "ViewSortTest.h"

#include "WidgetTestMain.h"

int main(int argc, char** argv) {
    kvtest::preferOffscreenPlatform();
    forms::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failed = 0;
    {
        SearchTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        InputRulesTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        ViewSortTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        ShellTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        ReadabilityTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        EnterpriseSearchTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
