#pragma once

#include "Units.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

// The design of a report: one page, its bands and their text objects. Positions and sizes are
// in report units (1/96 inch); a band is placed relative to the printable area, a memo relative
// to its band.

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextFont {
    QString family = QStringLiteral("Arial");
    QStringList fallbackFamilies; // used in order when `family` is not installed
    double pointSize = 10.0;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
};

struct Gaps {
    double left = 2.0;
    double top = 1.0;
    double right = 2.0;
    double bottom = 1.0;
};

// A text object. Its text may hold expressions in square brackets: [Page#] is the number of the
// page the memo is on, [Dataset."FIELD"] the display text of a field in the row being printed.
struct TfrxMemoView {
    QString name;
    QRectF bounds;
    QString text;
    TextFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    // The width follows the longest line of the text plus the side gaps; the left edge stays.
    bool autoWidth = false;
    Gaps gaps;
};

enum class BandKind { ReportTitle, ColumnHeader, MasterData, PageFooter };

struct TfrxBand {
    QString name;
    BandKind kind = BandKind::MasterData;
    double height = 0.0;
    QString dataSetName; // the dataset link a master data band runs over
    std::vector<TfrxMemoView> memos;
};

struct TfrxReportPage {
    QString name = QStringLiteral("Page1");
    int paperSize = 9;           // the Windows paper code, 9 is A4
    double paperWidthMm = 210.0; // as oriented
    double paperHeightMm = 297.0;
    bool landscape = false;
    double leftMarginMm = 10.0;
    double rightMarginMm = 10.0;
    double topMarginMm = 10.0;
    double bottomMarginMm = 10.0;

    double paperWidth() const { return mm(paperWidthMm); }
    double paperHeight() const { return mm(paperHeightMm); }
    double printableLeft() const { return mm(leftMarginMm); }
    double printableTop() const { return mm(topMarginMm); }
    double printableWidth() const { return mm(paperWidthMm - leftMarginMm - rightMarginMm); }
    double printableHeight() const { return mm(paperHeightMm - topMarginMm - bottomMarginMm); }
};

struct ReportTemplate {
    QString name; // the document title of exports
    TfrxReportPage page;
    std::vector<TfrxBand> bands;

    const TfrxBand* findBand(BandKind kind) const;
};

} // namespace report
