/*
 * Checks the table writer by letting the reader, DbfTable, open what it produced, so the two have
 * to agree on widths, encodings and blanks. A DbfWriter is built from field specs, takes rows
 * through addRecord, and hands out the finished table from bytes() or puts it on disk with
 * write(). Input that does not fit has to end in a DbError, from the constructor or from
 * addRecord, whose message tells what was wrong.
 */
#include "DbfWriter.h"
#include "core/DbError.h"
#include "db/dbf/DbfTable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using db::DbfTable;
using dbfgen::DbfWriter;
using dbfgen::FieldSpec;

namespace {

std::shared_ptr<const DbfTable> reread(const DbfWriter& w) {
    return DbfTable::openBytes(w.bytes().toStdString(), "written.DBF");
}

class EveryVersion : public testing::TestWithParam<std::uint8_t> {};

TEST_P(EveryVersion, WritesWhatTheReaderReadsBack) {
    DbfWriter w({{QStringLiteral("NAME"), 'C', 12},
                 {QStringLiteral("SUM"), 'N', 9, 2},
                 {QStringLiteral("ID"), 'I', 4},
                 {QStringLiteral("CASH"), 'Y', 8},
                 {QStringLiteral("RATE"), 'O', 8},
                 {QStringLiteral("OK"), 'L', 1},
                 {QStringLiteral("DAY"), 'D', 8}},
                db::CodePage::Cp1251, 0xC9, GetParam());
    // These values show losses: 1.2345 uses all four decimals a currency field keeps, and 0.1 has
    // no exact binary form, so it compares equal only if the double returns bit for bit.
    w.addRecord({QStringLiteral("ЁЖИК Ї'Є"), -12.5, -7, 1.2345, 0.1, true, QDate(2001, 9, 11)});
    // Seven nulls in a row marked deleted: a blank number or logical has to come back as nullopt,
    // not as 0 or false.
    w.addRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}, true);
    const auto t = reread(w);
    EXPECT_EQ(t->versionByte(), GetParam());
    ASSERT_EQ(t->recordCount(), 2u);
    EXPECT_EQ(t->text(0, 0), "ЁЖИК Ї'Є");
    EXPECT_EQ(t->raw(0, 1), "-12.50");
    EXPECT_EQ(t->number(0, 2), -7.0);
    EXPECT_EQ(t->number(0, 3), 1.2345);
    EXPECT_EQ(t->number(0, 4), 0.1);
    EXPECT_EQ(t->logical(0, 5), true);
    EXPECT_EQ(t->text(0, 6), "20010911");
    EXPECT_TRUE(t->isDeleted(1));
    EXPECT_EQ(t->text(1, 0), "");
    EXPECT_EQ(t->number(1, 1), std::nullopt);
    EXPECT_EQ(t->logical(1, 5), std::nullopt);
    EXPECT_EQ(t->text(1, 6), "");
}

INSTANTIATE_TEST_SUITE_P(Versions, EveryVersion, testing::Values(0x03, 0x83, 0x30, 0x31, 0x04));

TEST(DbfWriter, WritesCharacterFieldsWiderThan255) {
    DbfWriter w({{QStringLiteral("NOTE"), 'C', 1000}});
    // 999 letters and a "!" fill the 1000 bytes exactly, at one byte per letter. The "!" stands
    // last, so a width cut short would lose it.
    const QString note = QString(999, u'я') + u'!';
    w.addRecord({note});
    const auto t = reread(w);
    EXPECT_EQ(t->fields()[0].length, 1000);
    EXPECT_EQ(t->text(0, 0), note.toStdString());
}

TEST(DbfWriter, WritesTheCodePageAndLanguageDriverAskedFor) {
    DbfWriter w({{QStringLiteral("FM"), 'C', 6}}, db::CodePage::Cp866, 0x65);
    w.addRecord({QStringLiteral("ЁЛКИН")});
    const QByteArray bytes = w.bytes();
    EXPECT_EQ(std::uint8_t(bytes[29]), 0x65);
    const auto t = reread(w);
    EXPECT_EQ(t->codePage(), db::CodePage::Cp866);
    // raw gives the stored bytes before decoding, without the padding: five letters, five cp866
    // bytes, from a field six wide.
    EXPECT_EQ(t->raw(0, 0), "\xF0\x8B\x8A\x88\x8D");
}

struct Refusal {
    const char* name;
    std::vector<FieldSpec> fields;
    std::vector<QVariant> values;
    const char* message;
};

class RefusedInput : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedInput, IsAnErrorNotACorruptTable) {
    try {
        // Both calls belong inside the try: a bad field spec can be refused before there is any
        // record, a bad value not until addRecord sees it.
        DbfWriter w(GetParam().fields);
        w.addRecord(GetParam().values);
        FAIL() << "accepted";
    } catch (const db::DbError& e) {
        EXPECT_THAT(e.message(), testing::HasSubstr(GetParam().message));
    }
}

// Each row breaks one rule. "日本" has two characters for a width of 3, so the code page is what
// refuses it; a number of width 4 with 3 decimals has no room even for "0.000".
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedInput,
    testing::Values(
        Refusal{"TextTooWide", {{QStringLiteral("FM"), 'C', 3}}, {QStringLiteral("ИВАН")}, "is wider than 3"},
        Refusal{"NumberTooWide", {{QStringLiteral("NOM"), 'N', 6}}, {1234567}, "is wider than 6"},
        Refusal{
            "NotInCodePage", {{QStringLiteral("FM"), 'C', 3}}, {QStringLiteral("日本")}, "outside cp1251"},
        Refusal{"NameTooLong", {{QStringLiteral("ELEVENCHARS"), 'C', 3}}, {QVariant()}, "1 to 10 characters"},
        Refusal{"NoName", {{QString(), 'C', 3}}, {QVariant()}, "1 to 10 characters"},
        Refusal{"UnknownType", {{QStringLiteral("M"), 'M', 10}}, {QVariant()}, "type M cannot be written"},
        Refusal{"WrongFixedWidth", {{QStringLiteral("I"), 'I', 2}}, {QVariant()}, "type I has length 4"},
        Refusal{"DecimalsTooMany", {{QStringLiteral("N"), 'N', 4, 3}}, {QVariant()}, "3 decimals"},
        Refusal{"ValueCount", {{QStringLiteral("A"), 'C', 3}}, {1, 2}, "2 values for a table of 1 fields"}),
    [](const auto& info) { return std::string(info.param.name); });

// A field descriptor takes 32 bytes and the header length is a 16-bit number. 2100 fields need
// 67200 bytes, past 65535; 2000 need 64000 and still fit.
TEST(DbfWriter, RefusesMoreFieldsThanAHeaderHolds) {
    std::vector<FieldSpec> fields;
    for (int i = 0; i < 2100; ++i)
        fields.push_back({QStringLiteral("F%1").arg(i), 'C', 1});
    EXPECT_THROW(DbfWriter{fields}, db::DbError);
    fields.resize(2000);
    EXPECT_EQ(DbfTable::openBytes(DbfWriter(fields).bytes().toStdString(), "wide.DBF")->fields().size(),
              2000u);
}

TEST(DbfWriter, WritesAFileAndReportsAFolderItCannotWriteTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DbfWriter w({{QStringLiteral("A"), 'C', 1}});
    w.addRecord({QStringLiteral("x")});
    const QString path = dir.filePath(QStringLiteral("a.DBF"));
    w.write(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), w.bytes());
    // The folder "missing" was never created, so the file cannot be opened for writing and write()
    // has to throw.
    EXPECT_THROW(w.write(dir.filePath(QStringLiteral("missing/a.DBF"))), db::DbError);
}

} // namespace
