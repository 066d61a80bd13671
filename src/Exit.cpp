/*
 * Wires the two buttons of the exit question: one accepts the dialog and then closes Form1, the
 * other just rejects it.
 */
#include "Exit.h"
#include "ui_Exit.h"

#include "Globals.h"
#include "Main.h"

#include "forms/FirstPlace.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm2>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    new forms::FirstPlace(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
}

TForm2::~TForm2() = default;

void TForm2::BitBtn1Click() {
    // The dialog ends first, so it is no longer showing when the main window closes.
    accept();
    Form1->close();
}

void TForm2::BitBtn2Click() {
    reject();
}
