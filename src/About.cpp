#include "About.h"
#include "ui_About.h"

#include "ProgramIcon.h"

#include "forms/FirstPlace.h"

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    new forms::FirstPlace(this);
    // As many device pixels as the screen has for its 32 pixels, so that it is sharp at any density.
    ui->ProgramIcon->setPixmap(programIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    connect(ui->OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

// Defined here because unique_ptr needs the complete Ui::TAboutBox to delete it.
TAboutBox::~TAboutBox() = default;

void TAboutBox::OKButtonClick() {
    accept();
}
