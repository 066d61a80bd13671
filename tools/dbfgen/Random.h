#pragma once

#include <cstdint>
#include <vector>

namespace dbfgen {

// splitmix64: small, fast and the same on every platform and library, unlike the distributions
// of <random>, so that a seed gives the same directory everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ull;
        return mix(state_);
    }
    // Uniform in [0, n).
    int below(int n) { return int((next() >> 32) * std::uint64_t(n) >> 32); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // True with probability perMille / 1000.
    bool chance(int perMille) { return below(1000) < perMille; }
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[std::size_t(below(int(items.size())))];
    }

    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

} // namespace dbfgen
