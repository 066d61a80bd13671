#include "FirstPlace.h"

#include <QEvent>
#include <QWidget>

namespace forms {

FirstPlace::FirstPlace(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
}

// Qt places a dialog in its own show event, after this filter saw the event; so the place of the
// first opening is taken when the window is first hidden, where the window manager had put it, and
// a move made on a later showing, before the window reaches the screen, spares it Qt's placing.
bool FirstPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && !event->spontaneous()) {
        if (event->type() == QEvent::Hide && !placed_) {
            place_ = window_->pos();
            placed_ = true;
        } else if (event->type() == QEvent::Show && placed_) {
            window_->move(place_);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace forms
