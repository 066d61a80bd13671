/*
 * Writes a small directory to disk for tests: four DBF tables and the alias file that names their
 * folder. The constructor does all the writing, and use() then points the engine at the result, so
 * it has to be called before a data module is created. The sample rows are chosen to hit edge
 * cases such as blank numbers, missing streets and look-alike letters.
 */
#include "DirectoryFixture.h"

#include "DbfWriter.h"
#include "TelTable.h"

#include <QFile>

namespace apptest {
namespace {

using dbfgen::DbfWriter;

void writeStreets(const QString& folder, const std::vector<Street>& streets) {
    DbfWriter table(dbfgen::ulicaFields());
    for (const Street& street : streets)
        table.addRecord({street.key, street.name, QString()});
    table.write(folder + QStringLiteral("/ulica.DBF"));
}

// The values go in by position, in the order of telFields(). The table always holds one record
// more than the list, the deleted one.
void writeSubscribers(const QString& folder, const std::vector<Subscriber>& subscribers) {
    // VECH two wide, so that it holds the -1 of a subscriber the window must show as it is.
    DbfWriter table(dbfgen::withWidth(dbfgen::telFields(), QStringLiteral("VECH"), 2));
    for (const Subscriber& s : subscribers)
        table.addRecord({s.number, s.surname, s.firstName, s.patronymic, s.building, s.house, s.apartment,
                         s.account, s.evening, s.streetKey, QVariant()});
    // A deleted row is never found.
    table.addRecord({210099.0, QStringLiteral("УДАЛЕННЫЙ"), QString(), QString(), QString(),
                     QStringLiteral("12"), 5, QString(), 1, 1, QVariant()},
                    true);
    table.write(folder + QStringLiteral("/tel.DBF"));
}

// The codes table is the same single row in every fixture.
void writeCodes(const QString& folder) {
    DbfWriter table(dbfgen::kodVrmFields());
    table.addRecord({QStringLiteral("ЛЬВОВСКАЯ"), QStringLiteral("ЛЬВОВ"), QStringLiteral("032"),
                     QStringLiteral("2"), QStringLiteral("09")});
    table.write(folder + QStringLiteral("/kod_vrm.DBF"));
}

void writeEnterprises(const QString& folder, const std::vector<Enterprise>& enterprises) {
    DbfWriter table(dbfgen::predTelFields());
    for (const Enterprise& e : enterprises)
        table.addRecord({e.number, e.name, e.department, e.place, e.streetKey, e.house});
    table.write(folder + QStringLiteral("/pred_tel.DBF"));
}

} // namespace

DirectoryFixture::DirectoryFixture(const std::vector<Street>& streets,
                                   const std::vector<Subscriber>& subscribers,
                                   const std::vector<Enterprise>& enterprises) {
    writeStreets(folder(), streets);
    writeSubscribers(folder(), subscribers);
    writeCodes(folder());
    writeEnterprises(folder(), enterprises);
    // The file is closed when ini goes out of scope at the end of the constructor, so it is
    // complete before use() can hand out its path.
    QFile ini(aliasFile());
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(aliasFile()));
    ini.write(QStringLiteral("[STANDARD1]\npath=%1\n").arg(folder()).toUtf8());
}

// The variable belongs to the whole process, so the fixture used last counts. The fixture has to
// outlive the data modules that read it, since the temporary folder is removed with it.
void DirectoryFixture::use() const {
    qputenv("KVARSEL_ENGINE_CONFIG", aliasFile().toLocal8Bit());
}

std::vector<Street> DirectoryFixture::streets() {
    // Keys out of name order, so that ordering by street name is not ordering by key.
    return {{3, QStringLiteral("ЛЕНИНА")}, {1, QStringLiteral("МИРА")}, {2, QStringLiteral("САДОВАЯ")}};
}

// The rows are out of number order, so sorting shows. House "12" is shared by 210005, 210001 and
// 210008; the first and last also share street 3 and apartment 5 and differ only in the building.
// The prefix "ИВАН" finds 210005 and 210001 but not 210007. Changing a row changes such counts.
std::vector<Subscriber> DirectoryFixture::subscribers() {
    const QVariant blank;
    return {
        {210005, "ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "", "12", 5, "LS0001", 1, 3},
        {210001, "ИВАНЕНКО", "ПЕТР", "СЕМЕНОВИЧ", "2", "12", 0, "LS0002", 0, 3},
        {210003, "ПЕТРИК", "ОЛЕГ", "ИГОРЕВИЧ", "", "7", 3, "LS0003", 2, 1},
        {210004, "ПЕТРУКОВ", "ЮРИЙ", "", "1", "7", -3, "", -1, 2},
        {210002, "ПЕТРЕНКО", "АННА", "", "", "15", blank, "", blank, 1},
        {210006, "СИДОРОВ", "", "", "", "1", 1, "", 1, 99},     // a street that ulica lacks
        {210007, "IВАНЧУК", "ОЛЬГА", "", "", "3", 8, "", 0, 2}, // a Latin I, as the name filter types it
        {210008, "ЯКОВЛЕВ", "", "", "1", "12", 5, "", 0, 3},
    };
}

// 220005 and 220001 are two phones of one enterprise, told apart by department. House "5" occurs
// on streets 1 and 2, so a house alone does not settle the street.
std::vector<Enterprise> DirectoryFixture::enterprises() {
    return {
        {220005, "ХЛЕБОЗАВОД", "ПРИЁМНАЯ", "12", 1, "5"},
        {220001, "ХЛЕБОЗАВОД", "БУХГАЛТЕРИЯ", "", 1, "5"},
        {220003, "ІСКРА", "ДИРЕКТОР", "3", 3, "10"},
        {220004, "IНТЕР", "ОТДЕЛ КАДРОВ", "7", 2, "1"},
        {220002, "МОЛОКОЗАВОД", "ПРИЁМНАЯ", "12", 2, "5"},
        {220006, "АПТЕКА", "", "", 99, "3"}, // a street that ulica lacks
    };
}

// Held by pointer because the temporary folder inside the fixture cannot be copied.
std::unique_ptr<DirectoryFixture> DirectoryFixture::standard() {
    return std::make_unique<DirectoryFixture>(streets(), subscribers());
}

// The added subscriber also starts with "ИВАН", so that prefix finds three rows here instead of
// two.
std::unique_ptr<DirectoryFixture> DirectoryFixture::withStreetZero() {
    auto streetList = streets();
    streetList.push_back({0, QStringLiteral("НЕ УКАЗАНА")});
    auto subscriberList = subscribers();
    subscriberList.push_back({210010, "ИВАНЦОВ", "", "", "", "4", 1, "", 0, 0});
    return std::make_unique<DirectoryFixture>(streetList, subscriberList);
}

} // namespace apptest
