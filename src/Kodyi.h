#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TForm3;
}
class TDM1;

// The dialing codes window: a region chosen from the list or a region code typed in, "Поиск",
// and the matching rows of the codes table. Its criteria and result stay between openings unless
// it is left with "Выход" or Esc.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // The region list and the codes grid follow the data module's data sources, bound here; the
    // window's commands run on its Query5.
    void bindDataModule(TDM1& dataModule);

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
    TDM1* dataModule_ = nullptr;
};
