#pragma once

#include "PreparedPages.h"

class QPainter;

namespace report {

// Draws laid-out pages with a painter whose coordinates are report units with the paper's top
// left corner at the origin; the caller scales the painter to the device (screen zoom, printer
// resolution). The same drawing serves the preview and the printer.
class PagePainter {
public:
    static void paint(QPainter& painter, const PreparedPages& pages, int pageIndex);
    static void paintText(QPainter& painter, const PlacedText& text);
};

} // namespace report
