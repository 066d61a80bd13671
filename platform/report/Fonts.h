#pragma once

#include "Template.h"

#include <QFont>
#include <QStringView>

class QPaintDevice;

namespace report {

// Tells fontconfig which installed faces stand in for the program's fonts where the machine lacks
// them, chosen by how they draw Cyrillic: "Palatino Linotype" upright is P052 (a Palatino design),
// and in italic PT Serif Italic, since P052 Italic draws the Cyrillic "н" as "и" (the title would
// read "Тарвиинск"). Call once, after the application object exists and before the first window.
void installSubstituteFaces();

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
