#include "Exit.h"
#include "ui_Exit.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
}

TForm2::~TForm2() = default;
