/*
 * Fills Memo1 once, in the constructor, and lets OKButton accept the dialog; nothing here rewrites
 * the text later.
 */
#include "Help.h"
#include "ui_Help.h"

#include "forms/FirstPlace.h"

THelp1::THelp1(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::THelp1>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    new forms::FirstPlace(this);
    ui->Memo1->setPlainText(QString(24, u' ') + QStringLiteral("Помощь\n") + QString(20, u' ') +
                            QStringLiteral("Версия 0.0.1\n\n\n") + QString(3, u' ') +
                            QStringLiteral("Эта программа создана для поиска абонентов в г.Тарвинск."));
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Defined here because the unique_ptr needs the complete Ui::THelp1, which the header only
// declares.
THelp1::~THelp1() = default;
