/*
 * Lays out the two printable lists, of subscribers' and of enterprises' phones, as report
 * templates: a page and its bands of memos, with no data in them. Each public function makes its
 * own headings and data row, and listWith puts them between the shared title and footer. The row
 * memos hold expressions that name the data set and a field, to be filled in for each record.
 * Positions are in report units, 3.77953 to the millimetre, while the page and the enterprise
 * columns are given in millimetres.
 */
#include "PhoneListTemplate.h"

namespace PhoneListTemplate {

namespace {

using report::BandKind;
using report::HAlign;
using report::TfrxBand;
using report::TfrxMemoView;
using report::VAlign;

// The title's typeface is seldom installed; P052 (a Palatino design with Cyrillic, from the URW
// base fonts) stands in for it, and DejaVu Serif where that is missing too.
report::TextFont titleFont() {
    report::TextFont font;
    font.family = QStringLiteral("UkrainianPragmatica");
    font.fallbackFamilies = {QStringLiteral("P052"), QStringLiteral("DejaVu Serif")};
    // The size is given in report units and converted, as in headingFont.
    font.pointSize = report::pointsFromUnits(21);
    return font;
}

report::TextFont headingFont() {
    report::TextFont font;
    font.pointSize = report::pointsFromUnits(19);
    return font;
}

TfrxMemoView memo(const QString& name, const QString& text, double left, double top, double width,
                  double height) {
    TfrxMemoView view;
    view.name = name;
    view.text = text;
    view.bounds = QRectF(left, top, width, height);
    return view;
}

// The width given is only the design's: autoWidth lets the memo fit its text, so a longer heading
// is not cut at that width.
TfrxMemoView heading(const QString& name, const QString& text, double left, double top, double designWidth,
                     double height) {
    TfrxMemoView view = memo(name, text, left, top, designWidth, height);
    view.font = headingFont();
    view.autoWidth = true;
    return view;
}

TfrxMemoView field(const QString& name, const QString& fieldName, double left, double width) {
    // For the field NOM the text becomes the data set's name, a dot and "NOM" in quotes, all in
    // square brackets. The name must be the one the data band carries.
    const QString expression = QStringLiteral("[%1.\"%2\"]").arg(kDataSetName, fieldName);
    // The memo starts 1 mm down and is 5 mm high: 3.77953 + 18.89765 = 22.67718, exactly the
    // height of the row band.
    return memo(name, expression, left, 3.77953, width, 18.89765);
}

report::TfrxReportPage page1() {
    report::TfrxReportPage page;
    page.name = QStringLiteral("Page1");
    page.paperSize = 9;
    // Already the landscape sizes, the longer side as the width. Less the margins of 20 and 10 mm,
    // 267 mm can be printed on, which is 1009.13451 units; the title, the page number and the
    // enterprise columns are all placed by that width.
    page.paperWidthMm = 297.0;
    page.paperHeightMm = 210.0;
    page.landscape = true;
    page.leftMarginMm = 20.0;
    page.rightMarginMm = 10.0;
    page.topMarginMm = 10.0;
    page.bottomMarginMm = 10.0;
    return page;
}

TfrxBand reportTitle() {
    // Centred on the printable width: 309.92146 + 389.29159 / 2 = 504.56726, half of 1009.13451.
    // The memo is as high as its band, so the vertical centring is that of the band.
    TfrxMemoView title =
        memo(QStringLiteral("Memo4"), QStringLiteral("СПИСОК\nномеров телефонов (г. Тарвинск)"), 309.92146,
             0.0, 389.29159, 60.47248);
    title.font = titleFont();
    title.hAlign = HAlign::Center;
    title.vAlign = VAlign::Center;
    return TfrxBand{QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 60.47248, {}, {title}};
}

TfrxBand columnHeader() {
    // The headings end with the band: 3.77953 + 30.23624 = 34.01577. Their left edges are set
    // apart from those of the row's memos, so moving a column means changing both bands.
    return TfrxBand{
        QStringLiteral("ColumnHeader1"),
        BandKind::ColumnHeader,
        34.01577,
        {},
        {heading(QStringLiteral("Memo3"), QStringLiteral("Номер"), 0.0, 3.77953, 61.44, 30.23624),
         heading(QStringLiteral("Memo11"), QStringLiteral("ФИО"), 112.70872, 3.77955, 46.24, 30.23622),
         heading(QStringLiteral("Memo12"), QStringLiteral("Улица"), 341.3624, 3.77955, 58.24, 30.23622),
         heading(QStringLiteral("Memo13"), QStringLiteral("Корп."), 719.62245, 3.77955, 51.04, 30.23622),
         heading(QStringLiteral("Memo14"), QStringLiteral("Дом"), 832.09493, 3.77955, 39.84, 30.23622),
         heading(QStringLiteral("Memo15"), QStringLiteral("Кв."), 945.58318, 3.77955, 30.08, 30.23622)}};
}

// Memo10 ends at 1027.95331, beyond the printable width of 1009.13451: the apartment column reaches
// into the right margin, and is drawn there.
TfrxBand masterData() {
    // Naming the data set ties the band to the records, one row for each; the other bands leave
    // that name empty.
    return TfrxBand{QStringLiteral("MasterData1"),
                    BandKind::MasterData,
                    22.67718,
                    kDataSetName,
                    {field(QStringLiteral("Memo2"), QStringLiteral("NOM"), 0.0, 79.37013),
                     field(QStringLiteral("Memo6"), QStringLiteral("FM"), 114.04731, 158.74026),
                     field(QStringLiteral("Memo7"), QStringLiteral("NAME"), 341.24428, 321.26005),
                     field(QStringLiteral("Memo8"), QStringLiteral("N_KORP"), 720.40198, 30.23624),
                     field(QStringLiteral("Memo9"), QStringLiteral("DOM"), 836.09493, 79.37013),
                     field(QStringLiteral("Memo10"), QStringLiteral("KB"), 948.58318, 79.37013)}};
}

TfrxBand pageFooter() {
    TfrxMemoView authorship =
        memo(QStringLiteral("Memo5"), QStringLiteral("Разработка: команда Кварсель\nv. 0.3.000"), 0.0, 0.0,
             103.68, 34.01577);
    authorship.autoWidth = true;
    // Right-aligned against the printable edge, 933.54391 + 75.5906 = 1009.13451, and resting on
    // the bottom of the band, 15.11812 + 18.89765 = 34.01577. The bracketed text is an expression,
    // replaced by the page's number.
    TfrxMemoView pageNumber =
        memo(QStringLiteral("Memo1"), QStringLiteral("[Page#]"), 933.54391, 15.11812, 75.5906, 18.89765);
    pageNumber.hAlign = HAlign::Right;
    return TfrxBand{
        QStringLiteral("PageFooter1"), BandKind::PageFooter, 34.01577, {}, {authorship, pageNumber}};
}

// Both lists: the page, the title and the footer, with their own headings and row.
report::ReportTemplate listWith(TfrxBand headings, TfrxBand row) {
    report::ReportTemplate design;
    design.page = page1();
    // The title and footer are built anew for each template, so changing one list's bands cannot
    // affect the other's.
    design.bands = {reportTitle(), std::move(headings), std::move(row), pageFooter()};
    return design;
}

} // namespace

report::ReportTemplate create() {
    return listWith(columnHeader(), masterData());
}

namespace {

// The enterprise list's columns, in millimetres from the left edge of the printable area. A memo
// that shows what the phone list's memo shows has its name.
struct EnterpriseColumn {
    QString headingMemo, heading, fieldMemo, field;
    double leftMm, widthMm;
    // Marks the columns whose text may take two lines; their row memo gets the smaller type.
    bool wraps;
};

// Columns stand 2 mm apart and fill the page: 0 to 21, 23 to 105, 107 to 169, 171 to 244 and 246
// to 267 mm, the last being the printable width. Widening one means taking the space from another.
// Both the heading band and the row are made from this table, so they stay aligned.
const EnterpriseColumn enterpriseColumns[] = {
    {QStringLiteral("Memo3"), QStringLiteral("Номер"), QStringLiteral("Memo2"), QStringLiteral("NOM"), 0.0,
     21.0, false},
    {QStringLiteral("Memo11"), QStringLiteral("Предприятие"), QStringLiteral("Memo6"), QStringLiteral("FM"),
     23.0, 82.0, true},
    {QStringLiteral("Memo16"), QStringLiteral("Подразделение"), QStringLiteral("Memo17"),
     QStringLiteral("IM"), 107.0, 62.0, true},
    {QStringLiteral("Memo12"), QStringLiteral("Улица"), QStringLiteral("Memo7"), QStringLiteral("NAME"),
     171.0, 73.0, true},
    {QStringLiteral("Memo14"), QStringLiteral("Дом"), QStringLiteral("Memo9"), QStringLiteral("DOM"), 246.0,
     21.0, false},
};

// Two lines of 7.5 pt take 5.8 mm of the row's 6: every memo spans the whole row, with no gap above
// or below, and stands in its middle.
constexpr double kWrappedPoints = 7.5;

TfrxBand enterpriseHeader() {
    TfrxBand band{QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 34.01577, {}, {}};
    for (const EnterpriseColumn& column : enterpriseColumns)
        band.memos.push_back(
            heading(column.headingMemo, column.heading, report::mm(column.leftMm), 3.77953, 60.0, 30.23622));
    return band;
}

TfrxBand enterpriseRow() {
    TfrxBand band{QStringLiteral("MasterData1"), BandKind::MasterData, 22.67718, kDataSetName, {}};
    for (const EnterpriseColumn& column : enterpriseColumns) {
        TfrxMemoView view =
            field(column.fieldMemo, column.field, report::mm(column.leftMm), report::mm(column.widthMm));
        // The top goes first because setTop keeps the bottom edge and so changes the height. The
        // other way round, the memo would be made 22.67718 high from 3.77953 down, and raising its
        // top would then stretch it to 26.4572, beyond the band.
        view.bounds.setTop(0.0);
        view.bounds.setHeight(band.height);
        view.gaps.top = 0.0;
        view.gaps.bottom = 0.0;
        view.vAlign = VAlign::Center;
        // The number and house columns keep the default size, as their text is not expected to
        // need a second line.
        if (column.wraps)
            view.font.pointSize = kWrappedPoints;
        band.memos.push_back(view);
    }
    return band;
}

} // namespace

// The result has the same kind of bands, in the same order, as create() gives; only the columns
// differ.
report::ReportTemplate createEnterpriseList() {
    return listWith(enterpriseHeader(), enterpriseRow());
}

} // namespace PhoneListTemplate
