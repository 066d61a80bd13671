#include "PhoneNumbers.h"

#include <numeric>

namespace dbfgen {

PhoneNumbers::PhoneNumbers(int count, Random& random) {
    digits_ = 6;
    std::uint32_t first = 100000;
    while (std::uint64_t(count) * 10 > std::uint64_t(first) * 9 * 9) { // keep the plan at most 90% full
        first *= 10;
        ++digits_;
    }
    numbers_.resize(std::size_t(first) * 9);
    std::iota(numbers_.begin(), numbers_.end(), first);
    // The first `count` steps of a Fisher-Yates shuffle: a uniform sample without repeats.
    for (std::size_t i = 0; i < std::size_t(count); ++i) {
        const std::size_t j = i + std::size_t(random.below(int(numbers_.size() - i)));
        std::swap(numbers_[i], numbers_[j]);
    }
    numbers_.resize(std::size_t(count));
}

} // namespace dbfgen
