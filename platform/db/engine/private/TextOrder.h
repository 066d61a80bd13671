#pragma once

#include "LargeMemory.h"
#include "db/dbf/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace db {

class RawLikePattern;

// One character field of every record of a table, as the collation reads it.
struct TextField {
    const char* records; // record r starts at records + r * recordLength
    std::size_t recordLength;
    std::size_t offset, length;
    CodePage codePage;

    std::string_view at(std::uint32_t record) const; // trailing blanks and NULs removed
};

// Sorts record numbers by the field as ORDER BY does (compareRawText), equal texts by record number;
// descending reverses the order of the texts, not of the records that share one. Where few texts
// repeat over many records, the distinct texts are sorted and the records placed by theirs. Texts are
// sorted by their first eight characters' first-level weights, packed into one number and
// radix-sorted, and by the whole comparison where those tie.
void sortRecordsByText(RecordList& records, const TextField& field, bool descending);

// The first-level weights that every text a LIKE pattern matches starts with, as far as the
// pattern's literal start fixes them; empty when it fixes none. Which bytes each literal place
// accepts is asked of the pattern's own matcher, so the weights follow LIKE's rules as they are.
struct LikePrefix {
    std::vector<std::uint32_t> weights;
    // The pattern matches exactly the texts that start with the weights: it is its literal start
    // and '%', and each place accepts every byte of its weight and no other.
    bool exact = false;
};
LikePrefix likePrefixWeights(const RawLikePattern& pattern, CodePage cp);

// The part of an ascending order (sortRecordsByText) whose texts start with those weights: every
// record a LIKE pattern of those weights can match lies in it (see primaryWeights).
std::span<const std::uint32_t> recordsStartingWith(std::span<const std::uint32_t> ascending,
                                                   const TextField& field,
                                                   const std::vector<std::uint32_t>& weights);

} // namespace db
