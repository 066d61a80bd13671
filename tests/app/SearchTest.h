/*
 * Declares the Qt Test class for searching and the details panel. Qt Test runs initTestCase first
 * and cleanupTestCase last, and calls a test once for each row that the slot of the same name
 * ending in _data supplies.
 */
#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsByEachCriterion_data();
    void findsByEachCriterion();
    void refusesWithoutCriteriaAndKeepsThePreviousResult();
    void listsEveryoneWhenTheStreetListStandsOnAStreet();
    void anEmptyResultLeavesPanelAndFocus();
    void showsTheFirstRowAndRefillsFromTheGrid_data();
    void showsTheFirstRowAndRefillsFromTheGrid();
    void enterSearchesAndItsReleaseRefillsFromTheGrid();
    void keyDownShowsTheRowBeforeTheMoveAndKeyUpTheRowAfter();
    void gridEventsBeforeAnySearchLeaveThePanelEmpty();
    void aNumberThatIsNotWholeIsAnError_data();
    void aNumberThatIsNotWholeIsAnError();

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
    /* Has a street of key 0, which directory_ lacks. */
    std::unique_ptr<kvtest::TestDirectory> withStreetZero_;
};
