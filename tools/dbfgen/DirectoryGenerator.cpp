/*
 * Writes the directory's four tables from a seed, each table drawing from random streams started
 * from that seed. The streets are made first; each gets a Houses object at the same position, with
 * position + 1 as its key, and subscribers choose among them through StreetPicker. One pool of
 * phone numbers serves both the subscribers and the enterprises, so no number is given out twice.
 * The rows depend on the order of draws within a stream: adding or moving one changes what follows
 * it.
 */
#include "DirectoryGenerator.h"

#include "DbfWriter.h"
#include "NamePools.h"
#include "People.h"
#include "PhoneNumbers.h"
#include "Regions.h"
#include "Streets.h"
#include "TelTable.h"
#include "core/DbError.h"

#include <QDir>
#include <algorithm>
#include <array>

namespace dbfgen {
namespace {

// Each table draws from its own stream, so that changing the number of subscribers leaves the
// streets and regions of a seed as they were.
enum Stream : std::uint64_t {
    // These values go into the stream seeds, so renumbering them or inserting one in the middle
    // changes the generated tables.
    StreetStream = 1,
    SubscriberStream,
    RegionStream,
    EnterpriseStream,
    NumberStream,
    VariationStream,
    PlaceStream
};

// The stream fills the low 8 bits and the seed sits above: seed 1 with SubscriberStream gives
// 0x102. A stream value of 256 or more would run into the seed's bits.
Random streamOf(quint32 seed, Stream s) {
    return Random(Random::mix(std::uint64_t(seed) << 8 | s));
}

QVariant blank() {
    return {};
}

// The houses of one street, derived from the street and the house number alone, so that every
// subscriber at an address sees the same house without a table of houses.
class Houses {
public:
    // hash(0) and hash(1) belong to the street itself: a weight of 1 to 20, and 5, 25 or 70
    // percent private houses. Both initialisers read seed_ and streetKey_ through hash(), so those
    // members must stay declared before weight_ and privateShare_.
    Houses(quint32 seed, int streetKey)
        : seed_(seed), streetKey_(streetKey), weight_(1 + int(hash(0) % 20)),
          privateShare_(std::array{5, 25, 70}[hash(1) % 3]) {}

    int weight() const { return weight_; }
    int count() const { return 4 + weight_ * 6; }

    struct House {
        QString number;   // "12", "12А", "5/2"
        QString building; // blank mostly
        int apartments;   // 0 for a private house
    };

    House house(int n) const {
        // The 2 keeps houses clear of the street's own hashes 0 and 1. Separate bits of this one
        // value decide the separate traits below.
        const std::uint64_t h = hash(std::uint64_t(n) + 2);
        House house;
        house.number = QString::number(n);
        // Remainders 0 to 6 add a letter, 7 to 9 a fraction from /2 to /5, and the rest leave the
        // number plain. Each n has one form, so a street with "12А" has no plain "12".
        if (h % 100 < 7)
            house.number += QStringLiteral("АБВГ")[int((h >> 8) % 4)];
        else if (h % 100 < 10)
            house.number += u'/' + QString::number(2 + int((h >> 8) % 4));
        const bool isPrivate = int((h >> 16) % 100) < privateShare_;
        house.apartments = isPrivate ? 0 : 8 + int((h >> 24) % 180);
        if (!isPrivate && int((h >> 40) % 100) < 12)
            house.building = QStringLiteral("123АБ").at(int((h >> 48) % 5));
        return house;
    }

private:
    std::uint64_t hash(std::uint64_t what) const {
        // Keys up to 99999 start at bit 20 and `what` stays far below that bit, so two houses of
        // one seed never hash the same input.
        return Random::mix(std::uint64_t(seed_) << 40 ^ std::uint64_t(streetKey_) << 20 ^ what);
    }
    quint32 seed_;
    int streetKey_;
    int weight_;
    int privateShare_;
};

// Picks a street key with the probability of its weight: big streets have more subscribers.
class StreetPicker {
public:
    explicit StreetPicker(const std::vector<Houses>& streets) {
        int total = 0;
        for (const Houses& s : streets)
            cumulative_.push_back(total += s.weight());
    }
    // Returns an index from 0; the key is one more. Weights 3, 1 and 5 give the totals 3, 4 and 9,
    // so r runs from 0 to 8: 2 picks index 0, 3 picks 1 and 4 picks 2. There must be at least one
    // street, or back() has nothing to read.
    int pick(Random& random) const {
        const int r = random.below(cumulative_.back());
        return int(std::upper_bound(cumulative_.begin(), cumulative_.end(), r) - cumulative_.begin());
    }

private:
    std::vector<int> cumulative_;
};

void writeStreets(const QString& folder, const std::vector<Street>& streets, bool varied) {
    DbfWriter w(ulicaFields());
    // The street of key 0 has no name: a search reads it as "no street chosen".
    w.addRecord({0, varied ? QStringLiteral("БЕЗ НАЗВАНИЯ") : QString(), blank()});
    for (std::size_t i = 0; i < streets.size(); ++i)
        w.addRecord({int(i) + 1, streets[i].name, streets[i].kind});
    w.write(folder + QStringLiteral("/ulica.DBF"));
}

QString numberWithDigits(Random& random, int digits) {
    QString s;
    for (int i = 0; i < digits; ++i)
        s += QChar(u'0' + random.below(10));
    return s;
}

void writeSubscribers(const QString& folder, const DirectorySpec& directory, PhoneNumbers& numbers,
                      const std::vector<Houses>& streets) {
    DbfWriter w(telFields(numbers.digits()));
    w.reserve(std::size_t(directory.subscribers));
    Random random = streamOf(directory.seed, SubscriberStream);
    Random variation = streamOf(directory.seed, VariationStream);
    // Column 1 is the surname. Joined surnames are cut to this width because addRecord() throws
    // for a value that does not fit.
    const int kSurnameWidth = telFields()[1].length;
    const StreetPicker picker(streets);
    const QDate firstInstalled(1965, 1, 1);
    // Both ends are fixed, so the dates do not depend on the day of the run. The + 1 where this is
    // used lets the last day be drawn too.
    const int installationDays = int(firstInstalled.daysTo(QDate(2023, 12, 31)));
    for (int i = 0; i < directory.subscribers; ++i) {
        Person person = makePerson(random);
        // The other shape draws from a stream of its own: the usual directory stays as it was.
        const bool noNumber = directory.varied && variation.chance(20);
        if (directory.varied && variation.chance(250))
            person.surname = (person.surname + u'-' + makePerson(variation).surname).left(kSurnameWidth);
        const int street = picker.pick(random);
        const Houses::House house =
            streets[std::size_t(street)].house(1 + random.below(streets[std::size_t(street)].count()));
        const int vech = random.below(1000);
        // The braced list is evaluated left to right, so its values are drawn in column order. Key
        // 0 replaces the street in 0.2 percent of rows, while the house still comes from the
        // picked street. random.chance(7) stands before the || so that the main stream advances
        // alike in both shapes; it deletes 0.7 percent of records, and the varied shape brings
        // that to about 7.7 percent.
        w.addRecord(
            {noNumber ? blank() : QVariant(numbers.next()), person.surname, person.name,
             random.chance(10) ? QString() : person.patronymic, house.building, house.number,
             random.chance(3) ? blank()
                              : QVariant(house.apartments == 0 ? 0 : 1 + random.below(house.apartments)),
             random.chance(10) ? blank() : QVariant(numberWithDigits(random, 8)),
             vech < 820   ? QVariant(0)
             : vech < 970 ? QVariant(1)
             : vech < 980 ? QVariant(2)
                          : blank(),
             random.chance(2) ? 0 : street + 1,
             random.chance(30) ? blank()
                               : QVariant(firstInstalled.addDays(random.below(installationDays + 1)))},
            random.chance(7) || (directory.varied && variation.chance(70)));
    }
    w.write(folder + QStringLiteral("/tel.DBF"));
}

void writeDistrictCodes(const QString& folder, const DirectorySpec& directory) {
    DbfWriter w(kodVrmFields());
    Random random = streamOf(directory.seed, RegionStream);
    for (const DistrictCode& d : makeDistrictCodes(directory.regions, random))
        w.addRecord({d.region, d.district, d.regionCode, d.districtCode, d.enquiries});
    w.write(folder + QStringLiteral("/kod_vrm.DBF"));
}

int enterpriseCount(const DirectorySpec& directory) {
    return std::max(20, directory.subscribers / 100);
}

void writeEnterprises(const QString& folder, const DirectorySpec& directory, PhoneNumbers& numbers,
                      int rows) {
    DbfWriter w(predTelFields(numbers.digits()));
    const EnterpriseWords& words = enterpriseWords();
    Random random = streamOf(directory.seed, EnterpriseStream);
    // The rooms come from a stream of their own, so that the other columns stay as they were.
    Random places = streamOf(directory.seed, PlaceStream);
    // Each pass makes one enterprise of 1 to 4 rows. The inner loop also stops at `rows`, cutting
    // the last enterprise short, because the pool holds no numbers beyond that count.
    for (int written = 0; written < rows;) {
        const QString name =
            random.chance(400)
                ? random.pick(words.numbered) + u' ' + QString::number(random.between(1, 40))
                : random.pick(words.quoted) + QStringLiteral(" \"") + random.pick(words.quoteNames) + u'"';
        const int street = 1 + random.below(std::max(1, directory.streets));
        const QString house = QString::number(random.between(1, 120));
        for (int d = random.between(1, 4); d > 0 && written < rows; --d, ++written)
            w.addRecord({numbers.next(), name, random.pick(words.departments),
                         places.chance(333) ? QString() : QString::number(places.between(1, 450)), street,
                         house});
    }
    w.write(folder + QStringLiteral("/pred_tel.DBF"));
}

} // namespace

void generateDirectory(const QString& folder, const DirectorySpec& directory) {
    if (directory.subscribers < 0 || directory.streets < 1 || directory.regions < 1 ||
        directory.streets > 99999)
        throw db::DbError(
            "A directory needs 0 or more subscribers, 1 to 99999 streets and at least one region");
    if (!QDir().mkpath(folder))
        throw db::DbError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());

    Random streetRandom = streamOf(directory.seed, StreetStream);
    const std::vector<Street> streets = makeStreets(directory.streets, streetRandom);
    std::vector<Houses> houses;
    for (int key = 1; key <= int(streets.size()); ++key)
        houses.emplace_back(directory.seed, key);

    const int enterprises = enterpriseCount(directory);
    Random numberRandom = streamOf(directory.seed, NumberStream);
    // Sized for both tables: 5000 subscribers and 50 enterprise rows ask for 5050 numbers. Some
    // stay unused when varied subscribers go without one.
    PhoneNumbers numbers(directory.subscribers + enterprises, numberRandom);

    writeStreets(folder, streets, directory.varied);
    // Subscribers take their numbers before the enterprises do; swapping the two calls would
    // change both tables.
    writeSubscribers(folder, directory, numbers, houses);
    writeDistrictCodes(folder, directory);
    writeEnterprises(folder, directory, numbers, enterprises);
}

} // namespace dbfgen
