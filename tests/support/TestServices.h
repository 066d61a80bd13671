#pragma once

#include "forms/Services.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace kvtest {

// Records every notice and error box in the order shown and returns at once, as if the operator
// pressed OK.
class RecordingMessageBoxes : public forms::MessageBoxes {
public:
    enum class Kind { Message, Error };
    struct Box {
        Kind kind;
        QString text;
    };

    void showMessage(const QString& text) override { boxes.append({Kind::Message, text}); }
    void showError(const QString& text) override { boxes.append({Kind::Error, text}); }

    QStringList messages() const { return textsOf(Kind::Message); }
    QStringList errors() const { return textsOf(Kind::Error); }

    QList<Box> boxes;

private:
    QStringList textsOf(Kind kind) const;
};

class CountingBeeper : public forms::Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

class FixedClock : public forms::Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0));
};

// Answers save dialogs from a queue (an empty optional is Cancel; an exhausted queue cancels)
// and records the options of each dialog it was asked to show.
class ScriptedFileDialogs : public forms::FileDialogs {
public:
    std::optional<QString> getSaveFileName(QWidget* parent, const forms::SaveDialogOptions& options) override;

    QQueue<std::optional<QString>> answers;
    QList<forms::SaveDialogOptions> shown;
    QList<QWidget*> parents;
};

// Installs the four doubles for the lifetime of the object and puts the previous
// implementations back afterwards.
class ScopedServices {
public:
    ScopedServices();
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

    RecordingMessageBoxes& messageBoxes() { return *messageBoxes_; }
    CountingBeeper& beeper() { return *beeper_; }
    FixedClock& clock() { return *clock_; }
    ScriptedFileDialogs& fileDialogs() { return *fileDialogs_; }

private:
    RecordingMessageBoxes* messageBoxes_;
    CountingBeeper* beeper_;
    FixedClock* clock_;
    ScriptedFileDialogs* fileDialogs_;
    std::unique_ptr<forms::MessageBoxes> previousMessageBoxes_;
    std::unique_ptr<forms::Beeper> previousBeeper_;
    std::unique_ptr<forms::Clock> previousClock_;
    std::unique_ptr<forms::FileDialogs> previousFileDialogs_;
};

} // namespace kvtest
