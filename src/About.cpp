#include "About.h"
#include "ui_About.h"

#include <QApplication>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::OKButtonClick() {
    accept();
}

void TAboutBox::showEvent(QShowEvent* event) {
    // The program's icon is set after this window is created, so it is taken at each opening.
    ui->ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    QDialog::showEvent(event);
}
