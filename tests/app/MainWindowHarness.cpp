/*
 * Runs the real main window over a fixture directory and drives it as an operator would. The
 * constructor sets the directory, creates window and data module, binds them and waits for
 * activation; from then on, tests find controls by object name, send them key and mouse events,
 * and read back texts, the rows of Query1 and what the test doubles recorded. Focus matters
 * throughout: typing sets it first, while keys sent through the window go wherever it is.
 */
#include "MainWindowHarness.h"

#include "DataModule.h"
#include "Main.h"
#include "TestDirectory.h"

#include "forms/TDBGrid.h"
#include "forms/TDBLookupComboBox.h"
#include "forms/TEdit.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace apptest {

MainWindowHarness::MainWindowHarness(kvtest::TestDirectory& directory) {
    // The directory is set before the window and the data module exist, so neither can start on
    // another one.
    directory.useAsStandard();
    window_ = std::make_unique<TForm1>();
    dataModule_ = std::make_unique<TDM1>();
    window_->bindDataModule(*dataModule_);
    window_->show();
    window_->activateWindow();
    // Keys sent through the window and checks of the focus widget depend on an active window. A
    // failure only warns, so this message explains focus failures that follow it.
    if (!QTest::qWaitForWindowActive(window_.get()))
        qWarning("the main window did not become active");
}

// The window goes first: its controls follow the data module's datasets.
MainWindowHarness::~MainWindowHarness() {
    // Both are released in the body, before the member services_ is destroyed, so the test doubles
    // outlive the window.
    window_.reset();
    dataModule_.reset();
}

forms::TEdit* MainWindowHarness::edit(const char* name) const {
    auto* found = window_->findChild<forms::TEdit*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

QPushButton* MainWindowHarness::button(const char* name) const {
    auto* found = window_->findChild<QPushButton*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

QWidget* MainWindowHarness::widget(const char* name) const {
    auto* found = window_->findChild<QWidget*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

forms::TDBGrid* MainWindowHarness::grid() const {
    return window_->findChild<forms::TDBGrid*>(QStringLiteral("DBGrid1"));
}

forms::TDBLookupComboBox* MainWindowHarness::lookup() const {
    return window_->findChild<forms::TDBLookupComboBox*>(QStringLiteral("DBLookupComboBox1"));
}

QAction* MainWindowHarness::action(const char* name) const {
    auto* found = window_->findChild<QAction*>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

QString MainWindowHarness::statusText() const {
    return window_->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage();
}

void MainWindowHarness::type(QWidget* control, const QString& text) {
    control->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void MainWindowHarness::pressAndRelease(int key, Qt::KeyboardModifiers modifiers) {
    // The event goes to the window, not to a control, so Qt routes it to the focused one. Press
    // and release are separate calls: a Tab press moves the focus, and the release then arrives at
    // the new control.
    QTest::keyPress(window_->windowHandle(), Qt::Key(key), modifiers);
    QTest::keyRelease(window_->windowHandle(), Qt::Key(key), modifiers);
}

void MainWindowHarness::click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton);
}

void MainWindowHarness::chooseStreet(const QString& name) {
    forms::TDBLookupComboBox* box = lookup();
    const int target = box->findText(name);
    Q_ASSERT(target >= 0);
    box->setFocus(Qt::OtherFocusReason);
    // Home gives a known start, the first entry; each Down moves one further. A street at index 2
    // takes Home and two Downs.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

void MainWindowHarness::choose(const char* menuItem) {
    action(menuItem)->trigger();
}

QStringList MainWindowHarness::details() const {
    QStringList texts;
    for (const char* name : {"Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12", "Edit13"})
        texts << edit(name)->text();
    return texts;
}

QStringList MainWindowHarness::resultColumn(const char* field) const {
    db::TQuery& query = *dataModule_->Query1;
    // A closed query and an open one without rows both give an empty list; resultOpen() tells them
    // apart.
    if (!query.Active())
        return {};
    // The loop below counts fetched rows only, so without this the end of a long result would be
    // missing.
    query.fetchAll();
    const int index = query.FieldByName(QLatin1String(field))->index();
    QStringList values;
    for (qint64 row = 0; row < query.fetchedRowCount(); ++row)
        values << query.displayText(row, index);
    return values;
}

bool MainWindowHarness::resultOpen() const {
    return dataModule_->Query1->Active();
}

int MainWindowHarness::beeps() {
    return services_.beeper().count;
}

QStringList MainWindowHarness::messages() {
    return services_.messageBoxes().messages();
}

QStringList MainWindowHarness::errors() {
    return services_.messageBoxes().errors();
}

} // namespace apptest
