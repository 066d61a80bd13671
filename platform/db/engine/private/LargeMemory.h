#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace db {

// Memory of the size of a table's columns and orders, placed on boundaries of huge pages and
// offered to the kernel for them: filling a few megabytes of aids then costs a handful of page
// faults rather than one every 4 KiB, which on some virtual machines costs tens of microseconds
// each. Where huge pages are not to be had, the memory is that of any anonymous mapping.

// Anonymous zeroed memory for at least bytes, given back with releaseLarge(p, bytes); throws
// std::bad_alloc when there is none.
void* allocateLarge(std::size_t bytes);
void releaseLarge(void* p, std::size_t bytes);

// Vectors of 128 KiB and more take their memory as allocateLarge() gives it; smaller ones from the
// heap. The heap maps blocks of that size on their own too, a page fault every 4 KiB: one huge page
// costs less to fill than some thirty small ones.
template <class T> struct LargeAllocator {
    using value_type = T;
    static constexpr std::size_t kLargeBytes = std::size_t(128) << 10;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(bytes >= kLargeBytes ? allocateLarge(bytes) : ::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBytes)
            releaseLarge(p, bytes);
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;
// Record numbers of a table, as searches, indexes and orders hold them.
using RecordList = LargeVector<std::uint32_t>;

} // namespace db
