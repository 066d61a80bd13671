#include "TextOrder.h"

#include "LikePattern.h"
#include "TableVersion.h"
#include "TextCollation.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {
namespace {

constexpr std::size_t kKeyCharacters = 8;

// Each byte's first-level weight as a rank from 1 up, so that eight fit one 64-bit number with 0
// standing for "no character"; empty when the code page has more than 255 weights.
std::optional<std::array<std::uint8_t, 256>> denseRanks(CodePage cp) {
    const auto& weight = primaryWeights(cp);
    std::vector<std::uint32_t> distinct(weight.begin(), weight.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() > 255)
        return std::nullopt;
    std::array<std::uint8_t, 256> rank{};
    for (std::size_t b = 0; b < 256; ++b)
        rank[b] = std::uint8_t(
            1 + (std::lower_bound(distinct.begin(), distinct.end(), weight[b]) - distinct.begin()));
    return rank;
}

using Ranks = std::optional<std::array<std::uint8_t, 256>>;

// The ranks of eight characters from `from` on, the first in the highest byte: comparing keys
// compares the texts' first-level weights over those characters, a shorter text first.
std::uint64_t keyOf(std::string_view text, const std::array<std::uint8_t, 256>& rank, std::size_t from = 0) {
    std::uint64_t key = 0;
    for (std::size_t i = from; i < from + kKeyCharacters; ++i)
        key = key << 8 | (i < text.size() ? rank[static_cast<std::uint8_t>(text[i])] : 0);
    return key;
}

struct Keyed {
    std::uint64_t key;
    std::uint32_t record;
};

// Orders a run of records whose texts share their first `from` characters' first-level weights,
// in record order now. While the texts are longer, by the key of their next eight characters (ties
// in record order); what still ties, or a code page without ranks, by the whole comparison. A run
// of equal texts stays in record order.
void sortRun(std::span<Keyed> run, const TextField& field, const Ranks& rank, std::size_t from,
             bool descending) {
    bool differ = false;
    for (std::size_t i = 1; i < run.size() && !differ; ++i)
        differ = field.at(run[i].record) != field.at(run[i - 1].record);
    if (!differ)
        return;
    if (!rank || from >= field.length) {
        std::stable_sort(run.begin(), run.end(), [&](const Keyed& a, const Keyed& b) {
            const int order = compareRawText(field.at(a.record), field.at(b.record), field.codePage);
            return descending ? order > 0 : order < 0;
        });
        return;
    }
    for (Keyed& k : run) {
        const std::uint64_t key = keyOf(field.at(k.record), *rank, from);
        k.key = descending ? ~key : key;
    }
    std::sort(run.begin(), run.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.record < b.record;
    });
    for (std::size_t first = 0; first < run.size();) {
        std::size_t last = first + 1;
        while (last < run.size() && run[last].key == run[first].key)
            ++last;
        if (last - first > 1)
            sortRun(run.subspan(first, last - first), field, rank, from + kKeyCharacters, descending);
        first = last;
    }
}

// The text's first weights against the wanted ones, a text that runs out first being less.
int comparePrefix(std::string_view text, const std::vector<std::uint32_t>& wanted,
                  const std::array<std::uint32_t, 256>& weight) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::uint32_t w = i < text.size() ? weight[static_cast<std::uint8_t>(text[i])] : 0;
        if (w != wanted[i])
            return w < wanted[i] ? -1 : 1;
    }
    return 0;
}

// Sorts ascending record numbers by the field: the first eight characters' weights packed into one
// number and radix-sorted decide most places, sortRun the rest.
void sortByKeys(RecordList& records, const TextField& field, bool descending) {
    // UTF-8 and the double-byte pages have no weight a byte: their texts are ordered by the whole
    // comparison alone.
    const Ranks rank = isSingleByte(field.codePage) ? denseRanks(field.codePage) : Ranks();
    const std::size_t n = records.size();
    LargeVector<Keyed> keyed(n), spare(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = rank ? keyOf(field.at(records[i]), *rank) : 0;
        keyed[i] = {descending ? ~key : key, records[i]};
    }
    // By the keys, a byte a pass from the lowest: each pass keeps the order of equal keys, so the
    // records of one key stay in record order. A byte that every key shares needs no pass.
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<std::size_t, 257> start{};
        for (const Keyed& k : keyed)
            ++start[((k.key >> shift) & 0xFF) + 1];
        if (std::find(start.begin() + 1, start.end(), n) != start.end())
            continue;
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const Keyed& k : keyed)
            spare[start[(k.key >> shift) & 0xFF]++] = k;
        keyed.swap(spare);
    }
    // Texts of one key differ only past its characters or at the collation's later levels.
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && keyed[last].key == keyed[first].key)
            ++last;
        if (last - first > 1)
            sortRun(std::span(keyed).subspan(first, last - first), field, rank, kKeyCharacters, descending);
        first = last;
    }
    for (std::size_t i = 0; i < n; ++i)
        records[i] = keyed[i].record;
}

// The records' texts numbered in order of first appearance, one record standing for each; empty when
// there are more than `most` texts, where numbering them would cost more than it saves.
struct DistinctTexts {
    LargeVector<std::uint32_t> textOf; // a number per record, in the order of the records
    RecordList firstRecords;           // a record of each text, by its number
};
// The numbers of distinct texts by their hashes, in open addressing, with the texts themselves
// kept side by side: table and texts stay in the processor's cache, where a node-based map cost a
// few cache misses a record (its nodes, and the first record's text somewhere in the field's copy).
class TextNumbering {
public:
    struct Hashed {
        std::string_view text;
        std::uint32_t hash = 0;
    };
    static Hashed hashed(std::string_view text) {
        return {text, std::uint32_t(std::hash<std::string_view>{}(text))};
    }
    // Asks the processor for the slot where a text of that hash is looked for first, so that a
    // later numberOf() need not wait for it.
    void prefetch(const Hashed& h) const { __builtin_prefetch(&slots_[h.hash & (slots_.size() - 1)]); }
    // The number of text: its own when it has come before, else the next one.
    std::uint32_t numberOf(const Hashed& h, bool& added) {
        const std::string_view text = h.text;
        const std::uint32_t hash = h.hash;
        const std::size_t at =
            slotFor(slots_, hash, [&](std::uint32_t number) { return textOf(number) == text; });
        added = slots_[at].number == kNone;
        if (!added)
            return slots_[at].number;
        const auto number = std::uint32_t(ends_.size());
        pool_.append(text);
        ends_.push_back(pool_.size());
        slots_[at] = {hash, number};
        if (2 * ends_.size() > slots_.size())
            grow();
        return number;
    }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    struct Slot {
        std::uint32_t hash = 0, number = kNone;
    };

    // The slot holding a text of that hash that is the same, else the free slot where it goes.
    template <class Same>
    static std::size_t slotFor(const std::vector<Slot>& table, std::uint32_t hash, Same same) {
        std::size_t at = hash & (table.size() - 1);
        while (table[at].number != kNone && !(table[at].hash == hash && same(table[at].number)))
            at = (at + 1) & (table.size() - 1);
        return at;
    }
    std::string_view textOf(std::uint32_t number) const {
        const std::size_t begin = number == 0 ? 0 : ends_[number - 1];
        return std::string_view(pool_).substr(begin, ends_[number] - begin);
    }
    void grow() {
        std::vector<Slot> wider(slots_.size() * 2);
        for (const Slot& slot : slots_)
            if (slot.number != kNone)
                wider[slotFor(wider, slot.hash, [](std::uint32_t) { return false; })] = slot;
        slots_.swap(wider);
    }

    std::vector<Slot> slots_ = std::vector<Slot>(1024); // a power of two, at most half full
    std::string pool_;                                  // the texts, one after another
    std::vector<std::size_t> ends_;                     // where each text ends in pool_
};

std::optional<DistinctTexts> numberTexts(const RecordList& records, const TextField& field,
                                         std::size_t most) {
    DistinctTexts texts;
    texts.textOf.resize(records.size());
    TextNumbering numbering;
    // The texts of the next few records are hashed and their slots fetched while this one is looked
    // up: the many surnames of a large city fill a table larger than the processor's nearest caches.
    constexpr std::size_t kAhead = 8;
    std::array<TextNumbering::Hashed, kAhead> ahead;
    const std::size_t n = records.size();
    const auto fetch = [&](std::size_t i) {
        ahead[i % kAhead] = TextNumbering::hashed(field.at(records[i]));
        numbering.prefetch(ahead[i % kAhead]);
    };
    for (std::size_t i = 0; i < std::min(n, kAhead); ++i)
        fetch(i);
    for (std::size_t i = 0; i < n; ++i) {
        const TextNumbering::Hashed current = ahead[i % kAhead];
        if (i + kAhead < n)
            fetch(i + kAhead);
        bool added = false;
        texts.textOf[i] = numbering.numberOf(current, added);
        if (added) {
            if (texts.firstRecords.size() == most)
                return std::nullopt;
            texts.firstRecords.push_back(records[i]);
        }
    }
    return texts;
}

} // namespace

std::string_view TextField::at(std::uint32_t record) const {
    return trimField(records + std::size_t(record) * recordLength + offset, length);
}

void sortRecordsByText(RecordList& records, const TextField& field, bool descending) {
    if (!std::is_sorted(records.begin(), records.end()))
        std::sort(records.begin(), records.end());
    // A column of a few names repeated over many records (surnames, street names) is sorted a name at
    // a time rather than a record at a time: reading the records' texts at random in the order of
    // their keys is most of the cost of a whole table's sort.
    const std::size_t n = records.size();
    auto texts = numberTexts(records, field, std::max<std::size_t>(n / 8, 1));
    if (!texts) {
        sortByKeys(records, field, descending);
        return;
    }
    // Each text's place among the sorted texts. No two of them share a place: the comparison ends on
    // the characters' code points, which the bytes decode to one to one.
    const RecordList& first = texts->firstRecords; // ascending: first appearances come in record order
    const std::size_t count = first.size();
    RecordList sorted = first;
    sortByKeys(sorted, field, descending);
    std::vector<std::uint32_t> placeOf(count);
    for (std::size_t k = 0; k < count; ++k)
        placeOf[std::size_t(std::lower_bound(first.begin(), first.end(), sorted[k]) - first.begin())] =
            std::uint32_t(k);
    // By place, stably: the records of one place stay in record order.
    std::vector<std::size_t> start(count + 1);
    for (const std::uint32_t t : texts->textOf)
        ++start[placeOf[t] + 1];
    for (std::size_t k = 1; k <= count; ++k)
        start[k] += start[k - 1];
    RecordList ordered(n);
    for (std::size_t i = 0; i < n; ++i)
        ordered[start[placeOf[texts->textOf[i]]]++] = records[i];
    records.swap(ordered);
}

LikePrefix likePrefixWeights(const RawLikePattern& pattern, CodePage cp) {
    constexpr std::size_t kLongestStart = 32; // places probed: more narrow a range no further in practice
    const std::string literal = pattern.literalStart();
    std::string usable;
    for (const char b : literal) {
        if (b == '%' || b == '_' || usable.size() == kLongestStart)
            break; // literal wildcards cannot be written back into a pattern of their own
        usable.push_back(b);
    }
    if (usable.empty())
        return {};
    const RawLikePattern start(decode(usable, cp) + '%', cp);
    const auto& weight = primaryWeights(cp);
    LikePrefix prefix;
    // A text shorter than the weights compares as weight 0 at the places it lacks (comparePrefix).
    bool exact = usable.size() == literal.size() && pattern.isLiteralStartThenAny();
    std::string probe = usable;
    for (std::size_t i = 0; i < usable.size(); ++i) {
        std::array<bool, 256> accepted{};
        std::optional<std::uint32_t> shared;
        bool single = true;
        for (int b = 0; b < 256; ++b) {
            probe[i] = char(b);
            accepted[std::size_t(b)] = start.matches(probe);
            if (!accepted[std::size_t(b)])
                continue;
            single = single && (!shared || *shared == weight[std::size_t(b)]);
            shared = weight[std::size_t(b)];
        }
        probe[i] = usable[i];
        if (!single || !shared) {
            exact = false;
            break; // a place that accepts characters of different weights ends the usable start
        }
        for (std::size_t b = 0; b < 256; ++b)
            exact = exact && *shared != 0 && accepted[b] == (weight[b] == *shared);
        prefix.weights.push_back(*shared);
    }
    prefix.exact = exact;
    return prefix;
}

std::span<const std::uint32_t> recordsStartingWith(std::span<const std::uint32_t> ascending,
                                                   const TextField& field,
                                                   const std::vector<std::uint32_t>& weights) {
    const auto& weight = primaryWeights(field.codePage);
    const auto first = std::partition_point(ascending.begin(), ascending.end(), [&](std::uint32_t r) {
        return comparePrefix(field.at(r), weights, weight) < 0;
    });
    const auto last = std::partition_point(first, ascending.end(), [&](std::uint32_t r) {
        return comparePrefix(field.at(r), weights, weight) == 0;
    });
    return ascending.subspan(std::size_t(first - ascending.begin()), std::size_t(last - first));
}

} // namespace db
