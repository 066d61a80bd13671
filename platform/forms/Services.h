#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace forms {

// The things tests cannot drive directly. Each has one real implementation (installed by
// default) and a test double in tests/support.

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal notice: the application title as caption, the text, one OK button.
    virtual void showMessage(const QString& text) = 0;
    // The application's error box: caption "Кварсель", stop icon, one OK button.
    virtual void showError(const QString& text) = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0; // the system's simple beep
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

struct SaveDialogOptions {
    QString initialPath; // folder and proposed name
    QString filter;      // Qt filter text, e.g. "Document Word (*.rtf)"
    QString defaultSuffix;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The confirmed full path, or empty when cancelled.
    virtual std::optional<QString> getSaveFileName(QWidget* parent, const SaveDialogOptions& options) = 0;
};

// Process-wide access to the seams. Tests replace an entry for their duration.
class Services {
public:
    static MessageBoxes& messageBoxes();
    static Beeper& beeper();
    static Clock& clock();
    static FileDialogs& fileDialogs();

    // Returns the previous implementation so that a test can put it back; nullptr puts the real
    // implementation back.
    static std::unique_ptr<MessageBoxes> setMessageBoxes(std::unique_ptr<MessageBoxes> impl);
    static std::unique_ptr<Beeper> setBeeper(std::unique_ptr<Beeper> impl);
    static std::unique_ptr<Clock> setClock(std::unique_ptr<Clock> impl);
    static std::unique_ptr<FileDialogs> setFileDialogs(std::unique_ptr<FileDialogs> impl);
};

// The application title, the caption of every notice and error box.
inline QString applicationTitle() {
    return QStringLiteral("Кварсель");
}

// ShowMessage and MessageBeep, as the windows call them.
inline void ShowMessage(const QString& text) {
    Services::messageBoxes().showMessage(text);
}
inline void MessageBeep() {
    Services::beeper().beep();
}

} // namespace forms
