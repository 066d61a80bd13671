#include "LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace db {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

std::uintptr_t roundUp(std::uintptr_t n, std::uintptr_t to) {
    return (n + to - 1) & ~(to - 1);
}

// Address space for size bytes at a huge-page boundary: reserved with room to spare, and the spare
// given back. nullptr when there is none.
void* reserveAligned(std::size_t size) {
    const std::size_t span = size + kHugePage;
    void* reserved = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = roundUp(begin, kHugePage);
    const std::uintptr_t end = roundUp(aligned + size, std::uintptr_t(::sysconf(_SC_PAGESIZE)));
    if (aligned > begin)
        ::munmap(reserved, aligned - begin);
    if (begin + span > end)
        ::munmap(reinterpret_cast<void*>(end), begin + span - end);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void* allocateLarge(std::size_t bytes) {
    // Whole huge pages, so that the last one is not left to small pages.
    const std::size_t size = roundUp(bytes, kHugePage);
    void* at = reserveAligned(size);
    if (!at)
        throw std::bad_alloc();
    void* data = ::mmap(at, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (data == MAP_FAILED) {
        ::munmap(at, size);
        throw std::bad_alloc();
    }
    ::madvise(data, size, MADV_HUGEPAGE);
    return data;
}

void releaseLarge(void* p, std::size_t bytes) {
    if (p)
        ::munmap(p, roundUp(bytes, kHugePage));
}

} // namespace db
