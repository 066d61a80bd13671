/*
 * Declares the Qt Test class for start-up, hints, clock and keyboard rules. Qt Test runs the slots
 * in the order declared, between initTestCase and cleanupTestCase, and repeats a test for each row
 * of its _data slot.
 */
#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWithTitleDateAndFocus();
    void windowIsFixedWithAMinimiseButtonOnly();
    void clockIsEmptyForTheFirstSecondThenShowsTheTime();
    void longTimeFormatLosesItsZone_data();
    void longTimeFormatLosesItsZone();
    void statusHints_data();
    void statusHints();
    void statusTextStaysOverUnwiredPlaces();
    void enterprisesCaptionsReuseTheApartmentHints();
    void menuItemHintsDoNotReachTheStatusBar();
    void enterPressesSearchAndEscapeResetFromAnyControl_data();
    void enterPressesSearchAndEscapeResetFromAnyControl();
    void enterOnAFocusedResetButtonPressesIt();
    void contextMenuIsThePopupMenu();
    void programCreatesTheSixInstancesAndBindsTheWindow();
    void programThatCannotOpenTheDatabaseLeavesNothing();

private:
    /* Built once and shared; one test also makes it the standard directory for Program. */
    std::unique_ptr<kvtest::TestDirectory> directory_;
};
