#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TForm3;
}

// The dialing codes window: a region chosen from the list or a region code typed in, "Поиск",
// and the matching rows of the codes table. Its criteria and result stay between openings unless
// it is left with "Выход" or Esc.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    void Button2Click();
    void Button1Click();
    void Edit1KeyPress(QChar& key);
    void DBLookupComboBox1Click();
    void Edit1Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();

    std::unique_ptr<Ui::TForm3> ui;
};
