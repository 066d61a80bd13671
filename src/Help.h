#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class THelp1;
}

// The Help window: a short text the operator may also type into; it is only hidden between
// openings, so what was typed stays until the program ends.
class THelp1 : public QDialog {
    Q_OBJECT
public:
    explicit THelp1(QWidget* parent = nullptr);
    ~THelp1() override;

private:
    std::unique_ptr<Ui::THelp1> ui;
};
