/*
 * Keeps the valid mark in checked_: each trigger puts it back through restore(), and a handler
 * moves it with check().
 */
#include "RadioMenuItems.h"

#include <QAction>
#include <QActionGroup>

RadioMenuItems::RadioMenuItems(QObject* parent, std::initializer_list<QAction*> items, QAction* checked)
    : QObject(parent), group_(new QActionGroup(this)), checked_(checked) {
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction* item : items) {
        item->setCheckable(true);
        group_->addAction(item);
        // Connected before any handler, so it runs first.
        connect(item, &QAction::triggered, this, &RadioMenuItems::restore);
    }
    checked_->setChecked(true);
}

// setChecked() does not emit triggered(), so this call does not run restore() again.
void RadioMenuItems::check(QAction* item) {
    checked_ = item;
    item->setChecked(true);
}

void RadioMenuItems::restore() {
    checked_->setChecked(true);
}
