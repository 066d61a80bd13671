#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TForm2;
}

// The exit confirmation: "Ok" ends the program by closing the main window, "Cancel", Esc and the
// close box only close this window.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void BitBtn1Click();
    void BitBtn2Click();

private:
    std::unique_ptr<Ui::TForm2> ui;
};
