#include "Streets.h"

#include "NamePools.h"

namespace dbfgen {
namespace {

constexpr int kNameWidth = 40;

// The street names with one ordinal: none for 0 ("САДОВАЯ УЛ."), else "2-Я САДОВАЯ УЛ.",
// "2-Й ГОГОЛЯ ПЕР." and so on, as cities number the streets that share a name.
std::vector<Street> namesWithOrdinal(int ordinal) {
    const StreetWords& w = streetWords();
    std::vector<Street> out;
    const auto add = [&](const QString& name, const StreetKind& kind, const char* ordinalSuffix) {
        const QString prefix =
            ordinal == 0 ? QString() : QString::number(ordinal) + QString::fromUtf8(ordinalSuffix) + u' ';
        const QString full = prefix + name + u' ' + kind.abbreviation;
        if (full.size() <= kNameWidth)
            out.push_back({full, kind.word});
    };
    for (const QString& a : w.russianAdjectives)
        add(a, w.russianStreet, "-Я");
    for (const QString& a : w.ukrainianAdjectives)
        add(a, w.ukrainianStreet, "-А");
    for (const QString& d : w.dedications) {
        add(d, w.russianStreet, "-Я");
        for (const StreetKind& kind : w.otherKinds)
            add(d, kind, "-Й");
    }
    return out;
}

template <typename T> void shuffle(std::vector<T>& items, Random& random) {
    for (std::size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[std::size_t(random.below(int(i)))]);
}

} // namespace

std::vector<Street> makeStreets(int count, Random& random) {
    std::vector<Street> streets;
    // Plain names are used up before numbered ones, so that a small directory looks like a city.
    for (int ordinal = 0; int(streets.size()) < count; ++ordinal) {
        std::vector<Street> level = namesWithOrdinal(ordinal);
        shuffle(level, random);
        level.resize(std::min(level.size(), std::size_t(count) - streets.size()));
        streets.insert(streets.end(), level.begin(), level.end());
    }
    shuffle(streets, random);
    return streets;
}

} // namespace dbfgen
