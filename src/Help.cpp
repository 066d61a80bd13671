#include "Help.h"
#include "ui_Help.h"

THelp1::THelp1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::THelp1>()) {
    ui->setupUi(this);
}

THelp1::~THelp1() = default;
