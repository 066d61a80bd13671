#pragma once

#include "Template.h"

#include <QFont>
#include <QStringView>

class QPaintDevice;

namespace report {

// The family that stands in for `font` on this system: its own family when installed, else the
// first installed fallback, else the family itself (left to the font matcher).
QString resolvedFamily(const TextFont& font);

// A Qt font that is `font.pointSize` points tall when drawn on `device` through a painter whose
// coordinates are report units: the point size is corrected for the device's resolution so the
// painter's scale alone decides the size. Hinting is off so that text measures the same at every
// zoom and on paper.
QFont deviceFont(const TextFont& font, const QPaintDevice* device);

// The advance of one line of text in report units.
double lineWidth(const TextFont& font, QStringView line);

} // namespace report
