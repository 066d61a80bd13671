#pragma once

#include <QObject>
#include <initializer_list>

class QAction;
class QActionGroup;

// Radio items of one menu group whose check marks change only when a handler checks an item.
// Qt toggles a checkable action before its triggered() signal; here the marks are put back first,
// so the item's handler still sees the state it is about to leave.
class RadioMenuItems : public QObject {
    Q_OBJECT
public:
    RadioMenuItems(QObject* parent, std::initializer_list<QAction*> items, QAction* checked);

    // Checks the item; the others of the group lose their mark.
    void check(QAction* item);

private:
    void restore();

    QActionGroup* group_;
    QAction* checked_;
};
