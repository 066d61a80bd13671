#include "PdfTools.h"
#include "PhoneListFixture.h"
#include "SampleSearch.h"

#include "EnterpriseStatement.h"
#include "report/TfrxRTFExport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

// The saved phone list as a reader no one here wrote lays it out, page for page as the preview:
// several lists are saved and LibreOffice turns them all into PDFs in one run for the whole suite;
// every test reads those PDFs and compares them with the laid-out pages.
QT_BEGIN_NAMESPACE
// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// Rows that try the document's structure: the widest surnames and street names their columns
// hold, names that wrap at a blank, house numbers and buildings with letters, blank columns, and
// text full of RTF syntax. Every row keeps its number, by which the test finds it.
const QStringList kSurnames = {QString(20, QChar(u'Ш')), QStringLiteral(R"(Гай{\page}\par\)"), QString(),
                               QStringLiteral(R"(\'e9\u1071?}{)"), QStringLiteral("Ґонта-Їжакевич Є.")};
const QStringList kStreets = {
    QString(40, QChar(u'Щ')), QStringLiteral("ВЕЛИКА ОКРУЖНА ДОРОГА ГЕРОЇВ ТАРВИНСЬКА"), QString(),
    QStringLiteral(R"(\sect\sectd\page{\*\x}\row\cell{\rtf1}})"), QStringLiteral("МИРА ПР-Т")};
const QStringList kBuildings = {QStringLiteral("12Б"), QString(), QStringLiteral("А/12"),
                                QStringLiteral("{")};
const QStringList kHouses = {QStringLiteral("145Г/2"), QStringLiteral("7/3Б"), QString(),
                             QStringLiteral("ШШШШШШШШШШ"), QStringLiteral("\\")};
const QStringList kApartments = {QStringLiteral("32767"), QString(), QStringLiteral("0")};

std::vector<QStringList> hardRows(int count) {
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        const auto pick = [i](const QStringList& values) { return values[i % values.size()]; };
        rows.push_back({QString::number(300000 + i), pick(kSurnames), QStringLiteral("Имя"),
                        QStringLiteral("Отчество"), pick(kStreets), pick(kBuildings), pick(kHouses),
                        pick(kApartments)});
    }
    return rows;
}

// The texts of hardRows() that fit their columns: the syntax and the letters beyond Russian.
const QStringList kHardLiterals = {kSurnames[1], kSurnames[3], kSurnames[4],  kStreets[1],
                                   kStreets[3],  kStreets[4],  kBuildings[0], kHouses[0]};

// What a list looks like in the preview, and the PDF LibreOffice made of its saved document.
struct SavedList {
    QString name;
    int rows = 0;
    std::vector<QStringList> numbersByPage; // the numbers of the rows each laid-out page shows
    QStringList literals;                   // texts the document shows as they are
    QStringList headings{"Номер", "ФИО", "Улица", "Корп.", "Дом", "Кв."};
    QString rtf;
    QString pdf;
};

// Lays the report out and saves it as `name`.rtf in `folder`. `literals` are the texts the document
// must show as they are; when empty, every surname and street of the list, which all fit.
SavedList save(report::TfrxReport& report, const QString& name, const QString& folder,
               QStringList literals = {}) {
    report.PrepareReport();
    const report::PreparedPages& pages = *report.PreviewPages();
    SavedList list;
    list.name = name;
    for (int page = 0; page < pages.count(); ++page) {
        list.numbersByPage.push_back(memoTexts(pages, page, QStringLiteral("Memo2")));
        list.rows += static_cast<int>(list.numbersByPage.back().size());
        if (literals.isEmpty()) {
            list.literals << memoTexts(pages, page, QStringLiteral("Memo6"))
                          << memoTexts(pages, page, QStringLiteral("Memo7"));
        }
    }
    list.literals << literals;
    list.literals.removeDuplicates();
    list.literals.removeAll(QString());
    report::TfrxRTFExport rtf;
    rtf.setFileName(QDir(folder).filePath(name + QStringLiteral(".rtf")));
    report.Export(rtf);
    list.rtf = rtf.FileName();
    return list;
}

class RtfInLibreOffice : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        workDir = new QTemporaryDir;
        lists = new std::vector<SavedList>;
        {
            SampleSearch search(QStringLiteral("К*"));
            lists->push_back(save(search.report, QStringLiteral("sampleK"), workDir->path()));
        }
        {
            SampleSearch search(QStringLiteral("*"));
            lists->push_back(save(search.report, QStringLiteral("sampleAll"), workDir->path()));
        }
        {
            EnterpriseCriteria everyEnterprise;
            everyEnterprise.name = QStringLiteral("*");
            SampleSearch search(everyEnterprise);
            // The longest name, with its quotes, its department and a street, all whole.
            SavedList enterprises =
                save(search.report, QStringLiteral("sampleEnterprises"), workDir->path(),
                     {QStringLiteral("МАГАЗИН \"ТАРВИНСЬКІ ВІСТІ\""), QStringLiteral("ОТДЕЛ СНАБЖЕНИЯ"),
                      QStringLiteral("ЖУКОВСКОГО ПЕР.")});
            enterprises.headings = {"Номер", "Предприятие", "Подразделение", "Улица", "Дом"};
            lists->push_back(enterprises);
        }
        {
            PhoneListFixture fixture(hardRows(25 + 28 + 28 + 11));
            lists->push_back(
                save(fixture.report, QStringLiteral("hardRows"), workDir->path(), kHardLiterals));
        }
        QStringList documents;
        for (const SavedList& list : *lists) {
            documents << list.rtf;
        }
        const QStringList pdfs = PdfTools::convertToPdf(documents, workDir->path(), &error);
        for (std::size_t i = 0; i < lists->size() && i < static_cast<std::size_t>(pdfs.size()); ++i) {
            (*lists)[i].pdf = pdfs[static_cast<qsizetype>(i)];
        }
    }
    static void TearDownTestSuite() {
        delete lists;
        delete workDir;
    }

    void SetUp() override {
        const auto found = std::find_if(lists->begin(), lists->end(),
                                        [](const SavedList& list) { return list.name == GetParam(); });
        ASSERT_NE(found, lists->end());
        list = &*found;
        ASSERT_FALSE(list->pdf.isEmpty()) << error.toStdString();
        pages = PdfTools::pageTexts(list->pdf);
    }

    static QTemporaryDir* workDir;
    static std::vector<SavedList>* lists;
    static QString error;

    const SavedList* list = nullptr;
    QStringList pages;
};

QTemporaryDir* RtfInLibreOffice::workDir = nullptr;
std::vector<SavedList>* RtfInLibreOffice::lists = nullptr;
QString RtfInLibreOffice::error;

// The first page takes 25 rows, every later one 28.
int expectedPages(int rows) {
    return rows <= 25 ? 1 : 1 + static_cast<int>(std::ceil((rows - 25) / 28.0));
}

TEST_P(RtfInLibreOffice, HasAnA4LandscapePageForEveryPageOfThePreview) {
    const PdfTools::Info info = PdfTools::info(list->pdf);
    EXPECT_EQ(info.pages, expectedPages(list->rows)) << list->rows << " rows";
    EXPECT_EQ(info.pages, static_cast<int>(list->numbersByPage.size()));
    EXPECT_EQ(pages.size(), info.pages);
    EXPECT_NEAR(info.pageSize.width(), 842, 1);
    EXPECT_NEAR(info.pageSize.height(), 595, 1);
}

TEST_P(RtfInLibreOffice, EveryPageShowsItsRowsHeadingsAndFooterWithItsNumber) {
    // A row's line opens with its number, which may be all the row shows.
    static const QRegularExpression rowLine(QStringLiteral(R"(^[ ]*(\d+)(?:[ ]|$))"),
                                            QRegularExpression::MultilineOption);
    const qsizetype count = std::min<qsizetype>(pages.size(), list->numbersByPage.size());
    for (qsizetype page = 0; page < count; ++page) {
        SCOPED_TRACE(QStringLiteral("page %1").arg(page + 1).toStdString());
        const QString& content = pages[page];
        QStringList numbers;
        for (auto match = rowLine.globalMatch(content); match.hasNext();) {
            numbers << match.next().captured(1);
        }
        EXPECT_EQ(numbers, list->numbersByPage[static_cast<std::size_t>(page)]);
        for (const QString& heading : list->headings) {
            EXPECT_TRUE(content.contains(heading)) << heading.toStdString();
        }
        EXPECT_EQ(content.contains(QStringLiteral("СПИСОК")), page == 0);
        EXPECT_TRUE(content.contains(QStringLiteral("Разработка: команда Кварсель")));
        EXPECT_TRUE(content.contains(QStringLiteral("v. 0.3.000")));
        // The footer is the page's last text; its last word is the page number.
        EXPECT_EQ(content.simplified().split(u' ').last(), QString::number(page + 1));
    }
}

TEST_P(RtfInLibreOffice, CentresTheTitleOnTheFirstPage) {
    const PdfTools::Info info = PdfTools::info(list->pdf);
    const std::vector<PdfTools::Word> words = PdfTools::pageWords(list->pdf, 1);
    const QStringList title = {"СПИСОК", "номеров", "телефонов", "(г.", "Тарвинск)"};
    QRectF firstLine, secondLine;
    for (const PdfTools::Word& word : words) {
        const qsizetype index = title.indexOf(word.text);
        if (index == 0) {
            firstLine |= word.box;
        } else if (index > 0) {
            secondLine |= word.box;
        }
    }
    ASSERT_FALSE(firstLine.isEmpty());
    ASSERT_FALSE(secondLine.isEmpty());
    const double centre = info.pageSize.width() / 2.0;
    EXPECT_NEAR(firstLine.center().x(), centre, 10 * kPointsPerMm);
    EXPECT_NEAR(secondLine.center().x(), centre, 10 * kPointsPerMm);
    EXPECT_LT(firstLine.bottom(), secondLine.bottom());
}

// Row text goes through the document as text, whatever RTF syntax it holds, and every letter of the
// code page reads as itself.
TEST_P(RtfInLibreOffice, ShowsTheRowsTextsAsTheyAre) {
    const QString all = pages.join(u'\n');
    for (const QString& text : list->literals) {
        EXPECT_TRUE(all.contains(text)) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, RtfInLibreOffice,
                         ::testing::Values("sampleK", "sampleAll", "sampleEnterprises", "hardRows"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
