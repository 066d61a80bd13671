#include "PhoneListFixture.h"
#include "report/ReportError.h"
#include "report/RtfWriter.h"
#include "report/TfrxRTFExport.h"

#include <QDir>
#include <QFile>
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
    report::RtfWriter::appendText(out, GetParam().text);
    EXPECT_EQ(out, GetParam().rtf);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RtfTextTest,
    ::testing::Values(
        EscapeCase{"ascii", "Abc 12.", "Abc 12."}, EscapeCase{"rtfSpecials", R"({\par}\)", R"(\{\\par\}\\)"},
        EscapeCase{"cyrillic", "Яя", R"(\u1071\'df\u1103\'ff)"},
        EscapeCase{"ukrainian", "ЇїІіЄєҐґ",
                   R"(\u1031\'af\u1111\'bf\u1030\'b2\u1110\'b3\u1028\'aa\u1108\'ba\u1168\'a5\u1169\'b4)"},
        EscapeCase{"digitAfterLetter", "Б1", R"(\u1041\'c11)"},
        EscapeCase{"noWindows1251Byte", QString::fromUtf8("中"), R"(\u20013?)"},
        EscapeCase{"aboveSignedRange", QString(QChar(0xFFFD)), R"(\u-3?)"},
        EscapeCase{"lineBreakAndTab", "a\nb\tc", R"(a\line b\tab c)"},
        EscapeCase{"controlCharactersDropped", QString("a") + QChar(1) + QChar(0x1F) + "b", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class RtfExportTest : public ::testing::Test {
protected:
    void exportTo(const QString& path, int rows = 60) {
        PhoneListFixture fixture(rows);
        fixture.layout();
        report::TfrxRTFExport rtf(QStringLiteral("frxRTFExport1"));
        rtf.setFileName(path);
        fixture.report.Export(rtf);
    }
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
    EXPECT_TRUE(rtf.contains(R"(\paperw16838\paperh11906\margl1134\margr567\margt567\margb567\landscape)"));
    EXPECT_EQ(
        rtf.count(
            R"(\sectd\sbkpage\pgwsxn16838\pghsxn11906\marglsxn1134\margrsxn567\margtsxn567\margbsxn567\lndscpsxn)"),
        3);
    EXPECT_EQ(rtf.count(R"(\sect)") - rtf.count(R"(\sectd)"), 2);
    EXPECT_TRUE(rtf.contains(R"(\trrh-340)")); // a row: 6 mm, 22.68 units, 340 twips
    for (const char c : rtf) {
        ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "the document is 7-bit text";
    }
}

TEST_F(RtfExportTest, EmptyFileNameWritesNothing) {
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

// A disk that fills up while the document is written: the file size limit stands in for it.
TEST_F(RtfExportTest, FailedWriteKeepsTheExistingFile) {
    const QString path = dir.filePath("phone_list.rtf");
    ASSERT_TRUE(writeFile(path, "the earlier list"));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(exportTo(path, 2000), report::ReportError);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(path), "the earlier list");
    EXPECT_EQ(folderEntries(), QStringList{"phone_list.rtf"});
}

} // namespace
