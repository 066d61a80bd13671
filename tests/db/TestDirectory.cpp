/*
 * Turns plain row structs into dBASE files in a temporary folder, for tests that query real
 * tables. The table writers pass their rows through DbfWriter to get the bytes of a whole file,
 * and writeFile puts these on disk, replacing what was there. replaceFile instead swaps in a new
 * file under the old name. Failures to create or write are thrown as std::runtime_error, so a test
 * does not go on with a table half set up.
 */
#include "TestDirectory.h"

#include "TelTable.h"

#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

using dbfgen::DbfWriter;

namespace {

// An empty string becomes a null QVariant, which the writer stores as a blank field, so row
// structs can leave a text out by giving QString().
QVariant textOrBlank(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Truncates first, so a shorter table leaves no tail of the longer one before it. The file closes
// when f goes out of scope, before a caller renames or reads it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

TestDirectory::TestDirectory() {
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder");
}

// The values have to stand in the column order of telFields. The last one is blank in each record,
// as SubscriberRow has no member for that column.
QByteArray telBytes(const std::vector<SubscriberRow>& rows) {
    DbfWriter w(dbfgen::telFields());
    for (const SubscriberRow& r : rows)
        w.addRecord({r.nom, textOrBlank(r.fm), textOrBlank(r.im), textOrBlank(r.otch), textOrBlank(r.korp),
                     textOrBlank(r.dom), r.kb, textOrBlank(r.nls), r.vech, r.nul, QVariant()},
                    r.deleted);
    return w.bytes();
}

// For a count above 0, surnames must not be empty and both steps must be nonzero, since they are
// used as divisors; their defaults of 0 have to be overridden.
std::vector<SubscriberRow> randomSubscribers(const RandomSubscribers& shape) {
    QRandomGenerator random{shape.seed};
    const auto number = [&](int place) -> QVariant {
        // The largest number here is 49999 * 7 = 349993. This branch takes a draw from the shared
        // generator and the sequential one does not, so the same seed gives other surnames and
        // houses in the two modes.
        if (shape.numbers == RandomSubscribers::Numbers::WithTies)
            return int(random.bounded(50000)) * 7;
        return 1000000 + place;
    };
    std::vector<SubscriberRow> rows;
    rows.reserve(std::size_t(shape.count));
    for (int i = 0; i < shape.count; ++i) {
        // A braced list is evaluated from left to right, which fixes the order of the draws.
        // Reordering them, or adding one, changes every table made from a given seed.
        SubscriberRow row{number(i),
                          shape.surnames[int(random.bounded(shape.surnames.size()))],
                          QStringLiteral("ИМЯ"),
                          QString(),
                          QString(),
                          QString::number(random.bounded(40)),
                          int(random.bounded(200)),
                          QString(),
                          0,
                          int(random.bounded(14))};
        // The number is blanked after it was drawn, so the step does not disturb the random
        // sequence. Place 0 is a multiple of any step: the first record is both blank in its
        // number and deleted.
        if (i % shape.blankNumberStep == 0)
            row.nom = QVariant();
        row.deleted = i % shape.deletedStep == 0;
        rows.push_back(row);
    }
    return rows;
}

void TestDirectory::writeTel(const std::vector<SubscriberRow>& rows, const QString& fileName) {
    writeFile(file(fileName), telBytes(rows));
}

// The third column gets the same text in each row, as StreetRow has no member for it.
void TestDirectory::writeUlica(const std::vector<StreetRow>& rows, const QString& fileName) {
    DbfWriter w(dbfgen::ulicaFields());
    for (const StreetRow& r : rows)
        w.addRecord({r.nul, textOrBlank(r.name), QStringLiteral("УЛИЦА")}, r.deleted);
    writeFile(file(fileName), w.bytes());
}

// The codes are passed as text, so a leading zero as in "032" is kept. These records cannot be
// marked deleted through RegionRow.
void TestDirectory::writeKodVrm(const std::vector<RegionRow>& rows, const QString& fileName) {
    DbfWriter w(dbfgen::kodVrmFields());
    for (const RegionRow& r : rows)
        w.addRecord({textOrBlank(r.ob), textOrBlank(r.raj), textOrBlank(r.kodO), textOrBlank(r.kodR),
                     textOrBlank(r.tel)});
    writeFile(file(fileName), w.bytes());
}

void TestDirectory::writePredTel() {
    DbfWriter w({{QStringLiteral("NOM"), 'N', 7},
                 {QStringLiteral("NAIM"), 'C', 40},
                 {QStringLiteral("N_UL"), 'N', 5}});
    w.addRecord({225001, QStringLiteral("ШКОЛА № 1"), 1});
    writeFile(file(QStringLiteral("pred_tel.DBF")), w.bytes());
}

// The bytes go out unchecked, which lets a test plant a damaged table.
void TestDirectory::writeBytes(const QString& fileName, const QByteArray& bytes) {
    writeFile(file(fileName), bytes);
}

// The new content is complete under a temporary name in the same folder before the target is
// touched. If the rename fails, the old table is already gone and the new one remains as ".new".
void replaceFile(const QString& target, const QByteArray& bytes) {
    const QString temporary = target + QStringLiteral(".new");
    writeFile(temporary, bytes);
    // QFile::rename does not overwrite an existing file, so the target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temporary, target))
        throw std::runtime_error("cannot replace " + target.toStdString());
}

// Tests rely on the exact rows: TableFilesTest expects 13 streets and 10 subscribers, the rows
// below less one deleted in each table. The streets are stored out of alphabetical order, so a
// missing sort shows.
void TestDirectory::writeStandard() {
    writeUlica({
        {0, QStringLiteral("")},
        {1, QStringLiteral("ЛЕНИНА УЛ.")},
        {2, QStringLiteral("ЁЛОЧНАЯ УЛ.")},
        {3, QStringLiteral("ЕЛЬЦОВСКАЯ УЛ.")},
        {4, QStringLiteral("ІВАНА ФРАНКА ВУЛ.")},
        {5, QStringLiteral("ИРТЫШСКАЯ УЛ.")},
        {6, QStringLiteral("ЄВРЕЙСЬКА ВУЛ.")},
        {7, QStringLiteral("ЖУКОВА УЛ.")},
        {8, QStringLiteral("ЇЖАКЕВИЧА ВУЛ.")},
        {9, QStringLiteral("ЙОРДАНСЬКА ВУЛ.")},
        {10, QStringLiteral("ҐАНКІВСЬКА ВУЛ.")},
        {11, QStringLiteral("ДАЛЬНЯЯ УЛ.")},
        {12, QStringLiteral("ГОРЬКОГО УЛ.")},
        {99, QStringLiteral("СТАРАЯ УЛ."), true},
    });
    // Among the rows are a street key without a street (555), a deleted record that shares house
    // 12 and kb 5 with the first one, and a record whose nom, kb and vech are null.
    writeTel({
        {2250001, QStringLiteral("ИВАНОВ"), QStringLiteral("ИВАН"), QStringLiteral("ИВАНОВИЧ"), QString(),
         QStringLiteral("12"), 5, QStringLiteral("1001"), 1, 1},
        {2250002, QStringLiteral("ИВАНЕНКО"), QStringLiteral("ПЕТРО"), QStringLiteral("ІВАНОВИЧ"),
         QStringLiteral("А"), QStringLiteral("12"), 0, QStringLiteral("1002"), 0, 1},
        {2250003, QStringLiteral("ПЕТРИК"), QStringLiteral("ОЛЕНА"), QStringLiteral("ПЕТРІВНА"), QString(),
         QStringLiteral("3А"), 17, QStringLiteral("1003"), 2, 4},
        {2250004, QStringLiteral("ПЕТРУКОВ"), QStringLiteral("ОЛЕГ"), QStringLiteral("ОЛЕГОВИЧ"), QString(),
         QStringLiteral("7"), 1, QStringLiteral("1004"), 0, 2},
        {2250005, QStringLiteral("ПЕТРЕНКО"), QStringLiteral("ІГОР"), QStringLiteral("ІГОРОВИЧ"), QString(),
         QStringLiteral("7"), 2, QStringLiteral("1005"), 0, 2},
        {2250006, QStringLiteral("ЁЛКИН"), QStringLiteral("ЁСИФ"), QStringLiteral("ЁСИФОВИЧ"), QString(),
         QStringLiteral("1"), 3, QStringLiteral("1006"), 0, 3},
        {2250007, QStringLiteral("ЄРМОЛЕНКО"), QStringLiteral("ЄВГЕН"), QStringLiteral("ПЕТРОВИЧ"), QString(),
         QStringLiteral("1"), 4, QStringLiteral("1007"), 0, 6},
        {2250008, QStringLiteral("БЕЗУЛИЧНЫЙ"), QStringLiteral("БОРИС"), QStringLiteral("БОРИСОВИЧ"),
         QString(), QStringLiteral("1"), 1, QStringLiteral("1008"), 0, 555},
        {2250009, QStringLiteral("ИВАНОВА"), QStringLiteral("АННА"), QStringLiteral("ИВАНОВНА"), QString(),
         QStringLiteral("12"), 5, QStringLiteral("1009"), 1, 1, true},
        {QVariant(), QStringLiteral("ЗАЙЦЕВ"), QStringLiteral("ЗАХАР"), QString(), QString(),
         QStringLiteral("5"), QVariant(), QString(), QVariant(), 7},
        {2250011, QStringLiteral("ИВАНИШИН"), QStringLiteral("ІВАН"), QStringLiteral("ІВАНОВИЧ"), QString(),
         QStringLiteral("12"), 9, QStringLiteral("1011"), 0, 1},
    });
    // Two rows share ob and kodO and differ in raj and kodR, so neither of the first two alone
    // picks out one row.
    writeKodVrm({
        {QStringLiteral("ЛЬВІВСЬКА"), QStringLiteral("БРОДІВСЬКИЙ"), QStringLiteral("032"),
         QStringLiteral("66"), QStringLiteral("21345")},
        {QStringLiteral("ЛЬВІВСЬКА"), QStringLiteral("ЗОЛОЧІВСЬКИЙ"), QStringLiteral("032"),
         QStringLiteral("65"), QStringLiteral("42111")},
        {QStringLiteral("ЄВРЕЙСКАЯ"), QStringLiteral("БИРОБИДЖАНСКИЙ"), QStringLiteral("42622"),
         QStringLiteral("2"), QStringLiteral("20000")},
        {QStringLiteral("ВОЛЫНСКАЯ"), QStringLiteral("КОВЕЛЬСКИЙ"), QStringLiteral("0332"),
         QStringLiteral("52"), QStringLiteral("20101")},
    });
    writePredTel();
}
