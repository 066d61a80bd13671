/*
 * Declares the Qt Test slots that drive a main window through its view and sort items, over two
 * directories made before the first test and released after the last.
 */
#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

class ViewSortTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void switchingToEnterprisesResetsTheApartmentsView();
    void switchingBackResetsTheEnterprisesView();
    void choosingTheShownViewOnlyResets();
    void searchInEnterprisesSearchesTheEnterprises();
    /* Qt Test finds this by its _data suffix and runs the slot below once per row. */
    void sortOrdersRerunTheSearch_data();
    void sortOrdersRerunTheSearch();
    void sortWithoutCriteriaSearchesAllTheSame();
    void sortInEnterprisesAppliesToTheNextApartmentsSearch();

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
    std::unique_ptr<kvtest::TestDirectory> withStreetZero_;
};
