/*
 * Declares the Qt Test class for what the criteria fields accept and how they are emptied; a slot
 * ending in _data supplies the rows for the slot named before that ending.
 */
#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

class InputRulesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void numberFilter_data();
    void numberFilter();
    void numberFilterServesItsFields_data();
    void numberFilterServesItsFields();
    void numberFilterRefusesControlCharactersButBackspace();
    void nameFilter_data();
    void nameFilter();
    void enteringTheNumberFieldEmptiesTheOtherCriteria_data();
    void enteringTheNumberFieldEmptiesTheOtherCriteria();
    void resetEmptiesCriteriaDetailsAndResult();
    void escapeResetsAndKeepsTheFocus();
    void resetInEnterprisesLeavesTheApartmentFields();

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
    /* Has a street with key 0, the key the lookup is set to when the criteria are emptied. */
    std::unique_ptr<kvtest::TestDirectory> withStreetZero_;
};
