// The print dialog's output file field completes what is typed from the folders it names; its list
// tells the files by their names alone, as the save dialog does, so that a file whose reading
// blocks (/proc/kmsg) cannot freeze the window.
#include "forms/NameOnlyIconProvider.h"
#include "report/PrintDialogs.h"

#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(PrintDialogFilesTest, TheFileCompleterNeverReadsTheFilesItLists) {
    QPrinter printer;
    int models = 0;
    int protectedModels = 0;
    QTimer inspect;
    QObject::connect(&inspect, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(completer->model())) {
                ++models;
                protectedModels +=
                    dynamic_cast<const forms::NameOnlyIconProvider*>(files->iconProvider()) != nullptr;
            }
        }
        dialog->reject();
    });
    inspect.start(20);
    report::QtPrintDialogs dialogs;
    EXPECT_FALSE(dialogs.choose(nullptr, printer, 3));
    EXPECT_GE(models, 1);
    EXPECT_EQ(protectedModels, models);
}

} // namespace
