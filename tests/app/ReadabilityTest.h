#pragma once

#include "SearchDirectories.h"

#include <QObject>
#include <memory>

// What the operator reads and what a screen reader announces: texts that fit their boxes, long
// details shown from their start, and controls named after their labels.
class ReadabilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void detailsShowTheStartOfALongText();
    void criteriaFitTheLongestTextTheyTake_data();
    void criteriaFitTheLongestTextTheyTake();
    void captionsAndButtonsFitTheirBoxes();
    void controlsAreNamedAfterTheirLabels_data();
    void controlsAreNamedAfterTheirLabels();

private:
    std::unique_ptr<kvtest::TestDirectory> directory_;
};
