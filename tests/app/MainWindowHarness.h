#pragma once

#include "TestServices.h"

#include <QStringList>
#include <memory>

class QAction;
class QPushButton;
class QWidget;
class TDM1;
class TForm1;
namespace forms {
class TDBGrid;
class TDBLookupComboBox;
class TEdit;
} // namespace forms
namespace kvtest {
class TestDirectory;
}

namespace apptest {

// The main window over a fixture directory, shown and active, with the test doubles of the
// message boxes, the beep and the clock installed. Everything a test does goes through the
// window's own controls.
class MainWindowHarness {
public:
    explicit MainWindowHarness(kvtest::TestDirectory& directory);
    ~MainWindowHarness();

    TForm1& window() { return *window_; }
    TDM1& dataModule() { return *dataModule_; }
    kvtest::ScopedServices& services() { return services_; }

    forms::TEdit* edit(const char* name) const;
    QPushButton* button(const char* name) const;
    QWidget* widget(const char* name) const;
    forms::TDBGrid* grid() const;
    forms::TDBLookupComboBox* lookup() const;
    QAction* action(const char* name) const;
    QString statusText() const;

    // Operator input: characters typed one at a time into the focused control, keys pressed and
    // released through the window (each goes to whatever control has the focus at that moment),
    // clicks and menu choices.
    void type(QWidget* control, const QString& text);
    void pressAndRelease(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void click(QWidget* control);
    void chooseStreet(const QString& name);
    void choose(const char* menuItem);

    // The texts of the eight details fields, Edit6 to Edit13.
    QStringList details() const;
    // One column of the whole result, or empty when Query1 is closed.
    QStringList resultColumn(const char* field) const;
    bool resultOpen() const;
    int beeps();
    QStringList messages();
    QStringList errors();

private:
    kvtest::ScopedServices services_;
    std::unique_ptr<TDM1> dataModule_;
    std::unique_ptr<TForm1> window_;
};

} // namespace apptest
