#pragma once

#include <QObject>

class QWidget;

namespace forms {

// Reports the mouse moving over one control, with or without a button held. Over a control made
// of parts (an item view's viewport and headers) every part counts; over a container (a window's
// background) only the places that no child control covers count.
class MouseMoveNotifier : public QObject {
    Q_OBJECT
public:
    explicit MouseMoveNotifier(QWidget* control);

signals:
    void mouseMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* part);
};

// The notifier of a control, made on first use (it is a child of the control).
MouseMoveNotifier* mouseMoves(QWidget* control);

} // namespace forms
