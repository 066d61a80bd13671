// The enterprise list on paper and in the RTF document: rows of the phone list's height and count
// a page, each showing the enterprise's whole name, its department and its street.
#include "FakeRows.h"
#include "PhoneListTemplate.h"
#include "report/MemoLines.h"
#include "report/PreparedPages.h"
#include "report/RtfText.h"
#include "report/TfrxDBDataset.h"
#include "report/TfrxRTFExport.h"
#include "report/TfrxReport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows of the search result as the enterprises view fills it: NOM, the name as FM, OTDEL as IM,
// MESTO as OTCH, the street's NAME, a blank N_KORP, DOM and a blank KB.
std::vector<QStringList> enterprises(const std::vector<std::pair<QString, QString>>& namesAndDepartments,
                                     const QString& street = QStringLiteral("МИРА")) {
    std::vector<QStringList> rows;
    int number = 220001;
    for (const auto& [name, department] : namesAndDepartments)
        rows.push_back({QString::number(number++), name, department, QStringLiteral("101"), street, QString(),
                        QStringLiteral("5"), QString()});
    return rows;
}

struct EnterpriseList {
    explicit EnterpriseList(std::vector<QStringList> rows) {
        link.setUserName(PhoneListTemplate::kDataSetName);
        link.setRangeBegin(report::RangeBegin::rbCurrent);
        link.setRowSource(std::make_unique<FakeRows>(std::move(rows)));
        report.setDesign(PhoneListTemplate::createEnterpriseList());
        report.addDataSet(&link);
        report.PrepareReport();
    }
    const report::PreparedPages& pages() const { return *report.PreviewPages(); }

    report::TfrxDBDataset link{QStringLiteral("frxDBDataset1")};
    report::TfrxReport report{QStringLiteral("frxReport1")};
};

int rowsOn(const report::PreparedPages& pages, int page) {
    int rows = 0;
    pages.forEachBand(page, [&](const report::PreparedPages::BandView& band) {
        rows += band.band.band->kind == report::BandKind::MasterData;
    });
    return rows;
}

TEST(EnterpriseListTest, TakesTwentyFiveRowsOnTheFirstPageAndTwentyEightOnTheOthers) {
    struct Case {
        int rows;
        std::vector<int> perPage;
    };
    for (const Case& c : {Case{25, {25}}, Case{26, {25, 1}}, Case{53, {25, 28}}, Case{54, {25, 28, 1}}}) {
        std::vector<std::pair<QString, QString>> names(
            static_cast<std::size_t>(c.rows), {QStringLiteral("ХЛЕБОЗАВОД"), QStringLiteral("ПРИЁМНАЯ")});
        const EnterpriseList list(enterprises(names));
        std::vector<int> perPage;
        for (int page = 0; page < list.pages().count(); ++page)
            perPage.push_back(rowsOn(list.pages(), page));
        EXPECT_EQ(perPage, c.perPage) << c.rows << " rows";
    }
}

// The longest names and departments the directory holds (40 and 30 characters), and letters as
// wide as they come.
const std::vector<std::pair<QString, QString>> longOnes{
    {QStringLiteral("ГОСТИНИЦА \"ЭЛЕКТРОСЕТЬ\""), QStringLiteral("АДМИНИСТРАТОР")},
    {QStringLiteral("ОТДЕЛЕНИЕ СВЯЗИ № 26"), QStringLiteral("НАЧАЛЬНИК ОТДЕЛЕНИЯ")},
    {QStringLiteral("МЕЖРАЙОННАЯ ИНСПЕКЦИЯ ФЕДЕРАЛЬНОЙ НАЛОГО"),
     QStringLiteral("ОТДЕЛ МАТЕРИАЛЬНО-ТЕХНИЧЕСКОГО")},
    {QString(40, u'Ш'), QString(30, u'Ж')},
};

TEST(EnterpriseListTest, ShowsEveryNameDepartmentAndStreetWhole) {
    const EnterpriseList list(
        enterprises(longOnes, QStringLiteral("ОСТРОВСЬКОГО ТУПИК ЗАВОДСКОЙ 2-Й ПРОВ.")));
    int checked = 0;
    list.pages().forEachText(0, [&](const report::PlacedText& placed) {
        if (placed.memo->name != "Memo6" && placed.memo->name != "Memo17" && placed.memo->name != "Memo7")
            return;
        // Wrapped into lines, at a blank or anywhere: every letter shows.
        const report::ShownText shown(*placed.memo, placed.rect.size());
        const QRegularExpression blanks(QStringLiteral("\\s"));
        EXPECT_EQ(shown(placed.text).toString().remove(blanks), placed.text.toString().remove(blanks))
            << placed.memo->name.toStdString();
        ++checked;
    });
    EXPECT_EQ(checked, 3 * static_cast<int>(longOnes.size()));
}

TEST(EnterpriseListTest, TheDocumentHoldsEveryNameAndDepartmentWhole) {
    // The names and departments of real length, each on one line of the document.
    const std::vector<std::pair<QString, QString>> real(longOnes.begin(), longOnes.end() - 1);
    EnterpriseList list(enterprises(real));
    QTemporaryDir dir;
    report::TfrxRTFExport rtf(QStringLiteral("frxRTFExport1"));
    rtf.setFileName(dir.filePath("list.rtf"));
    list.report.Export(rtf);
    QFile file(rtf.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray document = file.readAll();
    for (const auto& [name, department] : real) {
        for (const QString& text : {name, department}) {
            QByteArray encoded;
            report::rtf::appendText(encoded, text);
            EXPECT_TRUE(document.contains(encoded)) << text.toStdString();
        }
    }
    for (const char* heading : {"Предприятие", "Подразделение"}) {
        QByteArray encoded;
        report::rtf::appendText(encoded, QString::fromUtf8(heading));
        EXPECT_TRUE(document.contains(encoded)) << heading;
    }
}

} // namespace
