#pragma once

#include "Random.h"

#include <cstdint>
#include <vector>

namespace dbfgen {

// Distinct phone numbers of one width, drawn at random: six digits while the city has room for
// the numbers asked for, seven beyond that (a six-digit plan holds 900,000 numbers at most, and
// no real exchange fills it).
class PhoneNumbers {
public:
    PhoneNumbers(int count, Random& random);
    int digits() const { return digits_; }
    int next() { return int(numbers_[next_++]); }

private:
    int digits_;
    std::vector<std::uint32_t> numbers_;
    std::size_t next_ = 0;
};

} // namespace dbfgen
