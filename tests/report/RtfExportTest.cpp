/*
 * Checks the RTF export by the bytes it leaves on disk: escaped text, page setup, fonts, page
 * height and size, and the fate of the target when writing fails. exportTo lays out a new phone
 * list and exports it; the tests then read the file back or list the folder. The failure tests
 * share one rule: the export throws and the folder keeps what it held before. Each export test
 * works in a temporary folder of its own.
 */
#include "PhoneListFixture.h"
#include "report/Fonts.h"
#include "report/ReportError.h"
#include "report/RtfText.h"
#include "report/TfrxRTFExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct EscapeCase {
    const char* name;
    QString text;
    QByteArray rtf;
};

class RtfTextTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(RtfTextTest, EscapesTextForTheDocument) {
    QByteArray out;
    report::rtf::appendText(out, GetParam().text);
    EXPECT_EQ(out, GetParam().rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfTextTest,
    ::testing::Values(EscapeCase{"ascii", "Abc 12.", "Abc 12."},
                      EscapeCase{"rtfSpecials", R"({\par}\)", R"(\{\\par\}\\)"},
                      EscapeCase{"cyrillic", "Яя", R"(\'df\'ff)"},
                      EscapeCase{"ukrainian", "ЇїІіЄєҐґ", R"(\'af\'bf\'b2\'b3\'aa\'ba\'a5\'b4)"},
                      EscapeCase{"windows1251Punctuation", "«№»—", R"(\'ab\'b9\'bb\'97)"},
                      EscapeCase{"digitAfterLetter", "Б1", R"(\'c11)"},
                      EscapeCase{"noWindows1251Byte", QString::fromUtf8("中"), R"(\u20013?)"},
                      EscapeCase{"aboveSignedRange", QString(QChar(0xFFFD)), R"(\u-3?)"},
                      EscapeCase{"lineBreakAndTab", "a\nb\tc", R"(a\line b\tab c)"},
                      EscapeCase{"controlCharactersDropped", QString("a") + QChar(1) + QChar(0x1F) + "b",
                                 "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened gives the same empty result as an empty one, so checks on its
// content fail without a crash.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening cuts off old content. The result is true only if the whole text was accepted, and the
// file is closed, and so flushed, on return.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class RtfExportTest : public ::testing::Test {
protected:
    // The layout has to come before Export, which writes the pages it prepared. The default of 60
    // rows gives three pages, and an error from the export passes through to the caller.
    void exportTo(const QString& path, int rows = 60) {
        PhoneListFixture fixture(rows);
        fixture.layout();
        report::TfrxRTFExport rtf(QStringLiteral("frxRTFExport1"));
        rtf.setFileName(path);
        fixture.report.Export(rtf);
    }
    // Files and folders are both listed, so a comparison with one name also shows that no second
    // visible file stands beside the target.
    QStringList folderEntries() const {
        return QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    }

    QTemporaryDir dir;
};

TEST_F(RtfExportTest, WritesOneLandscapeA4SectionAPageInWindows1251) {
    const QString path = dir.filePath("phone_list.rtf");
    exportTo(path);
    const QByteArray rtf = readAll(path);

    EXPECT_TRUE(rtf.startsWith(R"({\rtf1\ansi\ansicpg1251)"));
    EXPECT_TRUE(rtf.contains(R"(\fcharset204 Arial;)"));
    // These are twips, 1440 to the inch: A4 on its side is 16838 by 11906, the left margin of 1134
    // is 20 mm and the others of 567 are 10 mm.
    EXPECT_TRUE(rtf.contains(R"(\paperw16838\paperh11906\margl1134\margr567\margt567\margb567\landscape)"));
    EXPECT_EQ(
        rtf.count(
            R"(\sectd\sbkpage\pgwsxn16838\pghsxn11906\marglsxn1134\margrsxn567\margtsxn567\margbsxn567\lndscpsxn)"),
        3);
    // "\sect" is also found inside "\sectd", so the section starts are subtracted to leave the
    // breaks: three pages have two between them.
    EXPECT_EQ(rtf.count(R"(\sect)") - rtf.count(R"(\sectd)"), 2);
    // The minus sign makes the height exact; a positive value would let a reader make the row
    // taller.
    EXPECT_TRUE(rtf.contains(R"(\trrh-340)")); // a row: 6 mm, 22.68 units, 340 twips
    for (const char c : rtf) {
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "the document is 7-bit text";
    }
}

// A reader that has the template's fonts uses them; one that has not takes the family that stands
// in for them here.
TEST_F(RtfExportTest, NamesEachFontOfTheTemplateWithItsSubstitute) {
    const QString path = dir.filePath("phone_list.rtf");
    exportTo(path, 3);
    const QByteArray rtf = readAll(path);

    report::TextFont title = PhoneListTemplate::create().bands.front().memos.front().font;
    const QString substitute = report::resolvedFamily(title);
    // The \falt group is expected only when the title's family resolves to another one, so the
    // test holds with or without that font installed.
    const QByteArray expected = substitute == title.family
                                    ? QByteArray("UkrainianPragmatica;}")
                                    : "UkrainianPragmatica{\\*\\falt " + substitute.toLatin1() + "};}";
    EXPECT_TRUE(rtf.contains("{\\f0\\fnil\\fcharset204 " + expected)) << rtf.left(300).toStdString();
    EXPECT_TRUE(rtf.contains("\\fcharset204 Arial;}"));
}

// Each page's rows and the two one-point paragraphs that open and close it fill its printable
// height exactly: a reader neither runs the page over nor has room to pull the next page's rows in.
TEST_F(RtfExportTest, EachPageFillsItsPrintableHeightExactly) {
    const QString path = dir.filePath("phone_list.rtf");
    // The last page has only three rows, so the empty space above its footer has to be written as
    // row height too.
    exportTo(path, 25 + 28 + 3);
    const QList<QByteArray> sections = readAll(path).split('\n');
    std::vector<int> heights;
    static const QRegularExpression rowHeight(R"(\\trrh-(\d+))");
    for (const QByteArray& line : sections) {
        if (line.startsWith("\\sectd")) {
            heights.push_back(0);
        }
        // Only the first height in a line is read, so the sum relies on the export putting each
        // table row on its own line. Lines before the first \sectd belong to no page and are
        // skipped.
        const QRegularExpressionMatch match = rowHeight.match(QString::fromLatin1(line));
        if (match.hasMatch() && !heights.empty()) {
            heights.back() += match.captured(1).toInt();
        }
    }
    ASSERT_EQ(heights.size(), 3u);
    for (const int height : heights) {
        // A row of 340.16 twips is written as 340, which would lose about 4 twips over 28 rows;
        // the exact sum shows that the rounding is made up for within the page. Each one-point
        // paragraph adds 20 twips.
        EXPECT_EQ(height + 2 * 20, 10772); // 190 mm of 3.77953 units, 15 twips a unit
    }
}

// Rows as long as most of a directory's: a twelve-letter surname, a street of 23 characters, a
// house with a letter and a three-digit apartment.
TEST_F(RtfExportTest, TakesAtMost400BytesARow) {
    const QString path = dir.filePath("phone_list.rtf");
    constexpr int kRows = 1000;
    std::vector<QStringList> rows;
    for (int i = 0; i < kRows; ++i) {
        // A Cyrillic letter takes four bytes as \'xx, so the surname costs 48 bytes and the street
        // 20 * 4 + 3 = 83.
        rows.push_back({QString::number(200000 + i), QStringLiteral("КОТЛЯРЕВСЬКА"), QStringLiteral("Имя"),
                        QStringLiteral("Отчество"), QStringLiteral("ГЕРОЕВ ТАРВИНСКА БУЛЬВ."), QString(),
                        QStringLiteral("109В"), QStringLiteral("123")});
    }
    PhoneListFixture fixture(std::move(rows));
    fixture.layout();
    report::TfrxRTFExport rtf;
    rtf.setFileName(path);
    fixture.report.Export(rtf);
    // The division drops the remainder, so up to 400999 bytes pass. The document's header and the
    // page headings and footers are shared out among the rows.
    EXPECT_LE(QFileInfo(path).size() / kRows, 400);
}

TEST_F(RtfExportTest, EmptyFileNameWritesNothing) {
    // An empty name is no error: the export returns without throwing.
    exportTo(QString());
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(RtfExportTest, ReplacesAnExistingFile) {
    const QString path = dir.filePath("phone_list.rtf");
    ASSERT_TRUE(writeFile(path, "old text that is longer than nothing"));
    exportTo(path, 3);
    EXPECT_TRUE(readAll(path).startsWith(R"({\rtf1)"));
    EXPECT_EQ(folderEntries(), QStringList{"phone_list.rtf"});
}

struct BadTarget {
    const char* name;
    std::function<QString(const QTemporaryDir&)> prepare; // returns the target path
};

class RtfUnwritableTargetTest : public RtfExportTest, public ::testing::WithParamInterface<BadTarget> {};

// The tests may run as root, whom permissions do not stop: the targets fail for other reasons.
TEST_P(RtfUnwritableTargetTest, FailsWithAnErrorAndLeavesTheFolderAsItWas) {
    const QString target = GetParam().prepare(dir);
    // Listed after prepare has run, because prepare may itself add a file or folder.
    const QStringList before = folderEntries();
    EXPECT_THROW(exportTo(target), report::ReportError);
    EXPECT_EQ(folderEntries(), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, RtfUnwritableTargetTest,
                         ::testing::Values(BadTarget{"missingFolder",
                                                     [](const QTemporaryDir& d) {
                                                         return d.filePath("no/such.rtf");
                                                     }},
                                           BadTarget{"parentIsAFile",
                                                     [](const QTemporaryDir& d) {
                                                         writeFile(d.filePath("file"), "x");
                                                         return d.filePath("file/phone_list.rtf");
                                                     }},
                                           BadTarget{"targetIsAFolder",
                                                     [](const QTemporaryDir& d) {
                                                         QDir(d.path()).mkdir("phone_list.rtf");
                                                         return d.filePath("phone_list.rtf");
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DiskFullCase {
    const char* name;
    int rows;
    double filledAt; // the share of the document written when the disk fills up
};

class RtfDiskFullTest : public RtfExportTest, public ::testing::WithParamInterface<DiskFullCase> {};

// A disk that fills up while the document is written: the file size limit stands in for it. The
// file buffers what it is given, so the failure may come with the first bytes, in the middle, or
// only with the last bytes when the file is closed.
TEST_P(RtfDiskFullTest, FailedWriteKeepsTheExistingFile) {
    const QString path = dir.filePath("phone_list.rtf");
    // A complete export first measures the document. The same rows are exported again below, so
    // the limit falls at the chosen share: 40000 bytes with 0.5 would stop at 20000.
    exportTo(path, GetParam().rows);
    const qint64 size = QFileInfo(path).size();
    ASSERT_TRUE(writeFile(path, "the earlier list"));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. It has to be ignored before the limit is lowered, so
    // that the write returns an error for the export to throw on.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Starting from the old values keeps the hard limit, which allows the soft one to be raised
    // again afterwards.
    rlimit small = old;
    small.rlim_cur = static_cast<rlim_t>(static_cast<double>(size) * GetParam().filledAt);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // EXPECT_THROW carries on after a failure, so the limit and the handler are put back before
    // the checks below.
    EXPECT_THROW(exportTo(path, GetParam().rows), report::ReportError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(path), "the earlier list");
    EXPECT_EQ(folderEntries(), QStringList{"phone_list.rtf"});
}

// The larger document fails after far more bytes have gone out than the small one, and 0.99 leaves
// only the tail to fail on.
INSTANTIATE_TEST_SUITE_P(Documents, RtfDiskFullTest,
                         ::testing::Values(DiskFullCase{"smallAtTheStart", 60, 0.05},
                                           DiskFullCase{"smallInTheMiddle", 60, 0.5},
                                           DiskFullCase{"smallAtTheEnd", 60, 0.99},
                                           DiskFullCase{"largeInTheMiddle", 5000, 0.5},
                                           DiskFullCase{"largeAtTheEnd", 5000, 0.99}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
