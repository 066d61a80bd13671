#include "SingleCopy.h"

#include "ComeForward.h"
#include "ComeForwardSocket.h"
#include "DesktopSession.h"
#include "SessionLock.h"
#include "WindowSearch.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>

namespace forms {
namespace {

// How long a second start keeps trying to reach the holder of the claim, which may still be
// starting (not listening yet) or ending (not listening any more, the claim not yet let go).
constexpr int askTimeoutMs = 5000;
constexpr int askAttemptMs = 200;

void warn(const QString& text) {
    std::fprintf(stderr, "kvarsel: %s\n", text.toLocal8Bit().constData());
}

} // namespace

SingleCopy::SingleCopy() = default;
SingleCopy::~SingleCopy() = default;

std::unique_ptr<SingleCopy> SingleCopy::claim(const QByteArray& wmClass, const QString& title) {
    const DesktopSession session = DesktopSession::current();
    std::unique_ptr<SingleCopy> copy(new SingleCopy);
    if (!session.key.isEmpty()) {
        const QString folder = SessionLock::runtimeFolder();
        const QDeadlineTimer deadline(askTimeoutMs);
        copy->lock_ = SessionLock::take(folder, session.key);
        while (copy->lock_->state() == SessionLock::State::Held) {
            if (askOverSocketToComeForward(copy->lock_->socketPath(), qgetenv("XDG_ACTIVATION_TOKEN"),
                                           askAttemptMs))
                return nullptr;
            if (deadline.hasExpired()) {
                warn(QStringLiteral("a copy runs on this desktop but does not answer"));
                return nullptr;
            }
            copy->lock_ = SessionLock::take(folder, session.key);
        }
        if (copy->lock_->state() == SessionLock::State::None)
            warn(QStringLiteral("one copy per desktop is kept by the window search alone: %1")
                     .arg(copy->lock_->problem()));
    }

    if (const auto running = findTopLevelWindow(session.xDisplay, wmClass, title)) {
        askToComeForward(session.xDisplay, *running);
        return nullptr;
    }

    if (copy->lock_ && copy->lock_->state() == SessionLock::State::Taken) {
        auto* listener = new ComeForwardListener(copy.get());
        if (!listener->listen(copy->lock_->socketPath()))
            warn(QStringLiteral("a later start cannot reach this copy: %1").arg(listener->errorString()));
        SingleCopy* self = copy.get();
        connect(listener, &ComeForwardListener::asked, self, [self](const QByteArray& token) {
            // Qt's Wayland shell takes the token from here at the next activation of a window.
            if (!token.isEmpty())
                qputenv("XDG_ACTIVATION_TOKEN", token);
            emit self->asked();
        });
    }
    return copy;
}

} // namespace forms
