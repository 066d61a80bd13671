/*
 * Doubles stand in for the program's message boxes, beeper, clock and file dialogs while a
 * ScopedServices lives, and record what the program asked of them.
 */
#include "TestServices.h"

namespace kvtest {

QStringList RecordingMessageBoxes::textsOf(Kind kind) const {
    QStringList texts;
    for (const Box& box : boxes) {
        if (box.kind == kind)
            texts.append(box.text);
    }
    return texts;
}

std::optional<QString> ScriptedFileDialogs::getSaveFileName(QWidget* parent,
                                                            const forms::SaveDialogOptions& options) {
    // Recorded before the answer is chosen, so cancelled dialogs are listed too.
    shown.append(options);
    parents.append(parent);
    return answers.isEmpty() ? std::nullopt : answers.dequeue();
}

namespace {
// Hands a fresh double to the seam and keeps a pointer to it for the test.
template <class Double, class Seam>
std::unique_ptr<Seam> install(Double*& keep, std::unique_ptr<Seam> (*set)(std::unique_ptr<Seam>)) {
    auto fresh = std::make_unique<Double>();
    // Taken before the move below, which leaves fresh empty.
    keep = fresh.get();
    return set(std::move(fresh));
}
} // namespace

// Each install() fills the raw pointer and returns the implementation it displaced.
ScopedServices::ScopedServices()
    : previousMessageBoxes_(install(messageBoxes_, &forms::Services::setMessageBoxes)),
      previousBeeper_(install(beeper_, &forms::Services::setBeeper)),
      previousClock_(install(clock_, &forms::Services::setClock)),
      previousFileDialogs_(install(fileDialogs_, &forms::Services::setFileDialogs)) {}

// Each setter hands back the double it replaces, and dropping that result destroys it; references
// from the accessors end here.
ScopedServices::~ScopedServices() {
    forms::Services::setMessageBoxes(std::move(previousMessageBoxes_));
    forms::Services::setBeeper(std::move(previousBeeper_));
    forms::Services::setClock(std::move(previousClock_));
    forms::Services::setFileDialogs(std::move(previousFileDialogs_));
}

} // namespace kvtest
