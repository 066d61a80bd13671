#pragma once

#include <cmath>

namespace report {

// Report units are 1/96 inch. The template's millimetres are converted with this rounded factor,
// not with 96/25.4: the layout's rows-per-page arithmetic depends on it.
inline constexpr double kUnitsPerMm = 3.77953;
inline constexpr double mm(double millimetres) {
    return millimetres * kUnitsPerMm;
}

// 1/96 inch is 15 twips (1/1440 inch).
inline constexpr double kTwipsPerUnit = 15.0;
inline int toTwips(double units) {
    return static_cast<int>(std::lround(units * kTwipsPerUnit));
}

// Character heights in the template are given in units (pixels at 96 dpi); fonts take points.
inline constexpr double pointsFromUnits(double units) {
    return units * 72.0 / 96.0;
}

} // namespace report
