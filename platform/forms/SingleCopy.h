#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace forms {

class SessionLock;

// The one copy of the program on a desktop session, X11 or Wayland alike. Two checks, in this
// order: the session's claim (SessionLock), which only one process can hold, so that two starts at
// the same instant cannot both run; then the search of the X display for a window of the class and
// title a running copy shows, which also finds a copy the claim cannot see (another user's on the
// same display, or the claim unavailable for want of a runtime folder).
class SingleCopy : public QObject {
    Q_OBJECT
public:
    // Call once the application object exists. Nullptr when a copy already runs on this desktop:
    // it has been asked to come forward, and this process should end.
    static std::unique_ptr<SingleCopy> claim(const QByteArray& wmClass, const QString& title);
    ~SingleCopy() override;

signals:
    // A later start asked this copy to come forward.
    void asked();

private:
    SingleCopy();

    std::unique_ptr<SessionLock> lock_;
};

} // namespace forms
