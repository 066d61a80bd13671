#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace forms {

// Opens a window that is shown again and again (a modal window hidden between its uses) where it
// opened the first time. Qt places such a window anew at every showing, and once a window manager
// has framed it, the frame it then knows of shifts the window down by the height of its title bar.
class FirstPlace : public QObject {
    Q_OBJECT
public:
    // Watches `window`, whose child it becomes.
    explicit FirstPlace(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPoint place_;
    bool placed_ = false;
};

} // namespace forms
