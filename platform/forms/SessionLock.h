#pragma once

#include <QString>
#include <memory>

namespace forms {

// The claim of the one copy of the program on a desktop session: an exclusive lock on a file of
// the user's runtime folder, named after the session. The kernel holds the lock for the process
// and lets it go when the process ends however it ends, so a crashed copy never leaves a claim
// behind and two starts at the same instant cannot both get it.
class SessionLock {
public:
    enum class State {
        Taken, // this process holds the claim
        Held,  // another process of this user holds it
        None,  // no runtime folder fit for it: the claim cannot be made here
    };

    // Tries once, without waiting. `runtimeFolder` must be the user's own (see runtimeFolder()).
    static std::unique_ptr<SessionLock> take(const QString& runtimeFolder, const QString& sessionKey);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    State state() const { return state_; }
    // The local socket of the copy that holds the claim, beside the lock file.
    QString socketPath() const { return socketPath_; }
    // Why the claim could not be made (State::None).
    QString problem() const { return problem_; }

    // $XDG_RUNTIME_DIR when it is the user's own folder that nobody else can enter; without it,
    // Qt's fallback in the temporary folder, made private to the user. Empty when neither is.
    static QString runtimeFolder();

private:
    SessionLock() = default;

    State state_ = State::None;
    int fd_ = -1;
    QString socketPath_;
    QString problem_;
};

} // namespace forms
