/*
 * Builds the small table sets that the window tests search, out of fixed rows. The standard row
 * lists feed directory(), which writes the tables one after another and hands the result over to
 * the caller as sole owner. standardDirectory() passes the lists on as they are, while
 * directoryWithStreetZero() first extends its own copies. The tests compare exact numbers and
 * texts from these rows, so changing a row here changes what they must expect.
 */
#include "SearchDirectories.h"

namespace apptest {

std::unique_ptr<kvtest::TestDirectory> directory(const std::vector<kvtest::StreetRow>& streets,
                                                 const std::vector<kvtest::SubscriberRow>& subscribers,
                                                 const std::vector<kvtest::EnterpriseRow>& enterprises) {
    auto dir = std::make_unique<kvtest::TestDirectory>();
    dir->writeUlica(streets);
    auto tel = subscribers;
    // The trailing true marks the row as deleted. It has house 12, apartment 5 and street 1, so
    // searches by any of these would list 210099 if deleted rows were read.
    tel.push_back({210099, "УДАЛЕННЫЙ", "", "", "", "12", 5, "", 1, 1, true});
    dir->writeTel(tel, QStringLiteral("tel.DBF"), {{QStringLiteral("VECH"), 2}});
    dir->writeKodVrm({{"ЛЬВОВСКАЯ", "ЛЬВОВ", "032", "2", "09"}});
    dir->writePredTel(enterprises);
    return dir;
}

std::vector<kvtest::StreetRow> standardStreets() {
    // Keys out of name order, so that ordering by street name is not ordering by key.
    return {{3, QStringLiteral("ЛЕНИНА")}, {1, QStringLiteral("МИРА")}, {2, QStringLiteral("САДОВАЯ")}};
}

std::vector<kvtest::SubscriberRow> standardSubscribers() {
    // A null QVariant is a blank field, which is not the same as 0: compare 210002 with the
    // apartment 0 of 210001.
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

std::vector<kvtest::EnterpriseRow> standardEnterprises() {
    return {
        {220005, "ХЛЕБОЗАВОД", "ПРИЁМНАЯ", "12", 1, "5"},
        {220001, "ХЛЕБОЗАВОД", "БУХГАЛТЕРИЯ", "", 1, "5"},
        {220003, "ІСКРА", "ДИРЕКТОР", "3", 3, "10"},
        {220004, "IНТЕР", "ОТДЕЛ КАДРОВ", "7", 2, "1"},
        {220002, "МОЛОКОЗАВОД", "ПРИЁМНАЯ", "12", 2, "5"},
        {220006, "АПТЕКА", "", "", 99, "3"}, // a street that ulica lacks
    };
}

std::unique_ptr<kvtest::TestDirectory> standardDirectory() {
    return directory(standardStreets(), standardSubscribers());
}

std::unique_ptr<kvtest::TestDirectory> directoryWithStreetZero() {
    auto streets = standardStreets();
    streets.push_back({0, QStringLiteral("НЕ УКАЗАНА")});
    auto subscribers = standardSubscribers();
    // The surname also begins with ИВАН, so only the street tells this row from 210001 and 210005.
    subscribers.push_back({210010, "ИВАНЦОВ", "", "", "", "4", 1, "", 0, 0});
    return directory(streets, subscribers);
}

} // namespace apptest
