/*
 * Runs the search prompt: it labels the buttons, maps the form's controls to plain values and
 * keeps the find button in step with the text. An empty search cannot be confirmed.
 */
#include "FindTextDialog.h"

#include "ui_FindTextDialog.h"

#include <QPushButton>

namespace report {

FindTextDialog::FindTextDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FindTextDialog>()) {
    ui->setupUi(this);
    // The standard buttons get their captions after setupUi(), which creates the button box.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Найти"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->textEdit, &QLineEdit::textChanged, this, &FindTextDialog::updateFindButton);
    // textChanged reports only later edits, so the initial state of the button is set by hand.
    updateFindButton();
}

FindTextDialog::~FindTextDialog() = default;

QString FindTextDialog::text() const {
    return ui->textEdit->text();
}

void FindTextDialog::setText(const QString& text) {
    ui->textEdit->setText(text);
    // With everything selected, typing replaces the previous search text at once.
    ui->textEdit->selectAll();
}

Qt::CaseSensitivity FindTextDialog::caseSensitivity() const {
    return ui->caseCheck->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool FindTextDialog::fromStart() const {
    return ui->fromStartCheck->isChecked();
}

void FindTextDialog::updateFindButton() {
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!ui->textEdit->text().isEmpty());
}

} // namespace report
