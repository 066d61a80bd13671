/*
 * Builds the rows of the dialing-codes table from the word pools. Names too wide for their column
 * are dropped, then the region names and the codes are shuffled separately and paired by index, so
 * neither repeats a position. Draws come from the caller's Random, so an added draw changes
 * whatever is drawn after it.
 */
#include "Regions.h"

#include "NamePools.h"

#include <QSet>
#include <algorithm>

namespace dbfgen {
namespace {

constexpr int kRegionWidth = 20;
constexpr int kDistrictWidth = 15;
// Both ends are included, which gives 699 - 312 + 1 = 388 codes and so at most that many regions.
constexpr int kFirstRegionCode = 312, kLastRegionCode = 699;

struct Place {
    QString region, district; // the feminine and masculine adjectives of one stem
};

// Region and district names from every stem, plain and with a prefix ("НОВО", "ВЕРХНЕ"); the
// first is the home region of Тарвинск.
std::vector<Place> places() {
    const PlaceWords& w = placeWords();
    std::vector<Place> out;
    const auto add = [&](const std::vector<QString>& stems, const char* prefixes, const char* feminine,
                         const char* masculine) {
        for (const QString& prefix : QString::fromUtf8(prefixes).split(u' '))
            for (const QString& stem : stems) {
                // A lone "-" in the prefix list stands for no prefix, so the plain names come
                // first.
                const QString base = (prefix == u"-" ? QString() : prefix) + stem;
                out.push_back({base + QString::fromUtf8(feminine), base + QString::fromUtf8(masculine)});
            }
    };
    add(w.russianStems, "- НОВО ВЕРХНЕ НИЖНЕ", "СКАЯ", "СКИЙ");
    add(w.ukrainianStems, "- НОВО ВЕРХНЬО НИЖНЬО", "СЬКА", "СЬКИЙ");
    return out;
}

// T cannot be deduced from a nested iterator type, so callers name it, as in shuffle<int>.
template <typename T>
void shuffle(typename std::vector<T>::iterator first, typename std::vector<T>::iterator last,
             Random& random) {
    for (auto n = last - first; n > 1; --n)
        std::swap(first[n - 1], first[random.below(int(n))]);
}

QString digits(Random& random, int count) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar(u'0' + random.below(10));
    return s;
}

} // namespace

std::vector<DistrictCode> makeDistrictCodes(int regions, Random& random) {
    std::vector<QString> regionNames, districtNames;
    for (const Place& p : places()) {
        if (p.region.size() <= kRegionWidth)
            regionNames.push_back(p.region);
        if (p.district.size() <= kDistrictWidth)
            districtNames.push_back(p.district);
    }
    // Starts at the second name so that the home region stays in front.
    shuffle<QString>(regionNames.begin() + 1, regionNames.end(), random);
    std::vector<int> codes;
    for (int c = kFirstRegionCode; c <= kLastRegionCode; ++c)
        codes.push_back(c);
    shuffle<int>(codes.begin(), codes.end(), random);
    regions = std::min({regions, int(regionNames.size()), int(codes.size())});

    std::vector<DistrictCode> rows;
    for (int r = 0; r < regions; ++r) {
        // Code 312 becomes "0312", shared by all rows of the region.
        const QString code = QStringLiteral("0") + QString::number(codes[std::size_t(r)]);
        QSet<QString> districts;
        const int count = random.between(3, 8);
        // A repeated district is drawn again, so the pool must hold at least eight different names
        // for this to end.
        while (districts.size() < count) {
            const QString& district = random.pick(districtNames);
            if (districts.contains(district))
                continue;
            districts.insert(district);
            rows.push_back({regionNames[std::size_t(r)], district, code,
                            QString::number(random.between(2, 69)),
                            QStringLiteral("%1-%2-%3")
                                .arg(random.between(2, 6))
                                .arg(digits(random, 2), digits(random, 2))});
        }
    }
    return rows;
}

} // namespace dbfgen
