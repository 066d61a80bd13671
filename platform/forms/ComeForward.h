#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

class QWidget;

namespace forms {

// A second start of the program asks the running copy's main window to come forward: an X client
// message of the program's own type, sent to that window (found by the window search). X delivers
// a message sent with no event mask to the client that created the window, mapped or not, so it
// reaches a window hidden in the tray as well.

// Sends the request to `window`, over a connection of its own to the X display `display`. A
// window that went away meanwhile, or a display that cannot be opened, makes it do nothing.
void askToComeForward(const QByteArray& display, quint32 window);

// Emits asked() each time a request reaches `window`, a top-level window of this program. Does
// nothing where the platform is not X11.
class ComeForwardRequests : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ComeForwardRequests(QWidget* window);
    ~ComeForwardRequests() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void asked();

private:
    QWidget* window_;
    quint32 requestType_ = 0;
};

} // namespace forms
