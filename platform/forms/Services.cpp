#include "Services.h"

#include "NameOnlyIconProvider.h"
#include "TitleRoom.h"

#include "core/Seam.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

namespace forms {
namespace {

QWidget* dialogParent() {
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                             : QApplication::activeWindow();
}

class QtMessageBoxes : public MessageBoxes {
public:
    void showMessage(const QString& text) override { show(QMessageBox::NoIcon, text); }
    void showError(const QString& text) override { show(QMessageBox::Critical, text); }

private:
    static void show(QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, dialogParent());
        // A box as narrow as a short notice would have its title cut to "К...".
        makeRoomForTitle(box);
        box.exec();
    }
};

class SystemBeeper : public Beeper {
public:
    void beep() override { QApplication::beep(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The list of files keeps its name column as wide as the dialog allows and sizes the other
// columns (size, type, date) to what they hold, which would otherwise be cut.
void showColumnsWhole(QFileDialog& dialog) {
    for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> getSaveFileName(QWidget* parent, const SaveDialogOptions& options) override {
        NameOnlyIconProvider icons; // outlives the dialog, which uses it to its end
        QFileDialog dialog(parent, QString(), options.initialPath, options.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The save command replaces an existing file without asking, as the directory tool always did.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(options.defaultSuffix);
        dialog.setIconProvider(&icons);
        showColumnsWhole(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

platform::Seam<MessageBoxes, QtMessageBoxes> messageBoxesSlot;
platform::Seam<Beeper, SystemBeeper> beeperSlot;
platform::Seam<Clock, SystemClock> clockSlot;
platform::Seam<FileDialogs, QtFileDialogs> fileDialogsSlot;

} // namespace

MessageBoxes& Services::messageBoxes() {
    return messageBoxesSlot.get();
}
Beeper& Services::beeper() {
    return beeperSlot.get();
}
Clock& Services::clock() {
    return clockSlot.get();
}
FileDialogs& Services::fileDialogs() {
    return fileDialogsSlot.get();
}

std::unique_ptr<MessageBoxes> Services::setMessageBoxes(std::unique_ptr<MessageBoxes> impl) {
    return messageBoxesSlot.replace(std::move(impl));
}
std::unique_ptr<Beeper> Services::setBeeper(std::unique_ptr<Beeper> impl) {
    return beeperSlot.replace(std::move(impl));
}
std::unique_ptr<Clock> Services::setClock(std::unique_ptr<Clock> impl) {
    return clockSlot.replace(std::move(impl));
}
std::unique_ptr<FileDialogs> Services::setFileDialogs(std::unique_ptr<FileDialogs> impl) {
    return fileDialogsSlot.replace(std::move(impl));
}

} // namespace forms
