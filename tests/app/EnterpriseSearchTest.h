#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

// The enterprises view: its search over pred_tel, the order of its result, its details panel,
// the guard, the reset and the view switches.
class EnterpriseSearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsByEachCriterion_data();
    void findsByEachCriterion();
    void ordersByNumberNameOrStreet_data();
    void ordersByNumberNameOrStreet();
    void detailsFollowTheSearchAndTheGrid();
    void refusesWithoutCriteria();
    void nothingFoundLeavesThePanelEmptyWithoutAMessage();
    void resetAndViewSwitchesEmptyThePanel();
    void aViewSwitchFocusesTheFirstCriterion();

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
};
