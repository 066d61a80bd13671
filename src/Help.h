#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class THelp1;
}

class THelp1 : public QDialog {
    Q_OBJECT
public:
    explicit THelp1(QWidget* parent = nullptr);
    ~THelp1() override;

private:
    std::unique_ptr<Ui::THelp1> ui;
};
