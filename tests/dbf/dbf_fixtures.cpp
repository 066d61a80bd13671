// dbf_fixtures DIR: writes small tables with the project's writer, covering the field types,
// code pages, blanks and deleted rows that the reader must agree with an independent reader on.
#include "DbfWriter.h"
#include "core/DbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>

using dbfgen::DbfWriter;
using dbfgen::FieldSpec;

namespace {

// Each write function describes its columns, appends rows whose values stand in column order, and
// has the writer put one table in the target directory, or two for the empty cases. An invalid
// QVariant gives a missing value, and true as the second argument of addRecord marks the row
// deleted. Text goes through u() as UTF-8, and the code page handed to the writer is independent
// of the language driver byte. main creates the directory first and turns a DbError into exit code
// 1; tables written before the error stay on disk.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void writeTypes(const QString& dir) {
    DbfWriter w({{u("NAME"), 'C', 24},
                 {u("AMOUNT"), 'N', 10, 2},
                 {u("COUNT"), 'N', 5},
                 {u("RATIO"), 'F', 14, 5},
                 {u("ACTIVE"), 'L', 1},
                 {u("SINCE"), 'D', 8},
                 {u("NOTE"), 'C', 300}});
    w.addRecord({u("ІВАНЕНКО Ї'Є Ґ ё"), 1234.5, 42, 0.125, true, QDate(1999, 12, 31),
                 u("довгий текст ") + QString(250, u'ж')});
    w.addRecord({u("  ведущие пробелы"), -0.75, -7, -1e-5, false, QDate(2024, 2, 29), u("")});
    w.addRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    w.addRecord({u("УДАЛЁННАЯ"), 1.0, 1, 1.0, true, QDate(2000, 1, 1), u("x")}, true);
    // 99999 fills all five places of COUNT. The tab inside NOTE has to come out of dbf_dump as
    // backslash and t, or it would look like a column boundary.
    w.addRecord({u("№ 5 «кавычки» — тире"), 99999.99, 99999, 123456.78901, QVariant(), QDate(1900, 1, 1),
                 u("tab\there")});
    w.write(dir + u("/types.DBF"));
}

// The rows are the same for every call, so the resulting files should dump alike once the right
// code page is used. KB holds both 0 and a missing value, which must stay distinct.
void writeCyrillic(const QString& dir, const QString& name, db::CodePage cp, std::uint8_t languageDriver) {
    DbfWriter w({{u("FM"), 'C', 20}, {u("IM"), 'C', 10}, {u("KB"), 'N', 4}}, cp, languageDriver);
    w.addRecord({u("ЁЛКИН"), u("ПЁТР"), 12});
    w.addRecord({u("ЄВТУШЕНКО"), u("ЇЖАК"), 0});
    w.addRecord({u("съешь ещё этих"), u("булок"), QVariant()});
    w.addRecord({u("СТЁРТЫЙ"), u("Я"), 3}, true);
    w.write(dir + u("/") + name);
}

void writeLatin(const QString& dir) {
    DbfWriter w({{u("CITY"), 'C', 20}, {u("ZIP"), 'N', 5}}, db::CodePage::Cp1252, 0x57);
    w.addRecord({u("Zürich"), 8001});
    // In Cp1252 the dash and the euro sign lie between 0x80 and 0x9F, where Latin-1 has control
    // codes, so the two encodings can be told apart.
    w.addRecord({u("São Paulo — €"), QVariant()});
    w.write(dir + u("/cp1252.DBF"));
}

void writeVisualFoxPro(const QString& dir) {
    DbfWriter w({{u("ID"), 'I', 4},
                 {u("PRICE"), 'B', 8},
                 {u("CASH"), 'Y', 8},
                 {u("QTY"), 'N', 6, 1},
                 {u("LABEL"), 'C', 12},
                 {u("OK"), 'L', 1},
                 {u("DAY"), 'D', 8}},
                db::CodePage::Cp1251, 0xC9, 0x30);
    // CASH has four decimals, the full precision of a currency column, which stores 12.3456 as the
    // integer 123456.
    w.addRecord({-2147483647, 3.14159, 12.3456, 12.5, u("ПЕРВЫЙ"), true, QDate(2010, 6, 15)});
    w.addRecord({0, -0.0625, -0.5, -3, u("второй"), false, QVariant()});
    w.addRecord({2147483647, 1e300, 12345678.9012, QVariant(), QVariant(), QVariant(), QDate(1970, 1, 1)},
                true);
    w.addRecord({77, QVariant(), QVariant(), 0, u(""), QVariant(), QDate(2038, 1, 19)});
    w.write(dir + u("/vfp.DBF"));
}

// Both tables dump as a header line alone, "A" for the first and "A", tab, "B" for the second: one
// has no records, the other has two that are skipped as deleted.
void writeEmpty(const QString& dir) {
    DbfWriter w({{u("A"), 'C', 5}});
    w.write(dir + u("/empty.DBF"));
    DbfWriter deleted({{u("A"), 'C', 5}, {u("B"), 'N', 3}});
    deleted.addRecord({u("gone"), 1}, true);
    deleted.addRecord({u("gone"), 2}, true);
    deleted.write(dir + u("/all_deleted.DBF"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program name counts as an argument, so 2 means exactly one directory.
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: dbf_fixtures DIR\n");
        return 2;
    }
    const QString dir = app.arguments()[1];
    try {
        // mkpath also succeeds when the directory already exists, so the program can be run again
        // on the same one.
        if (!QDir().mkpath(dir))
            throw db::DbError(QString(u("cannot create ") + dir).toStdString());
        writeTypes(dir);
        writeCyrillic(dir, u("cp1251_c9.DBF"), db::CodePage::Cp1251, 0xC9);
        writeCyrillic(dir, u("cp1251_no_driver.DBF"), db::CodePage::Cp1251, 0x00);
        writeCyrillic(dir, u("cp866_65.DBF"), db::CodePage::Cp866, 0x65);
        writeCyrillic(dir, u("cp866_26.DBF"), db::CodePage::Cp866, 0x26);
        // The text is Cp866 but the driver byte is the one used for cp1251_c9.DBF, so the reader
        // gets it right only when the code page is given explicitly, as dbf_dump's second argument
        // does.
        writeCyrillic(dir, u("cp866_marked_1251.DBF"), db::CodePage::Cp866, 0xC9);
        writeLatin(dir);
        writeVisualFoxPro(dir);
        writeEmpty(dir);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "dbf_fixtures: %s\n", e.what());
        return 1;
    }
    return 0;
}
