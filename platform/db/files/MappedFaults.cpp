#include "MappedFaults.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace db {
namespace {

struct Watched {
    std::atomic<std::uintptr_t> begin{0}, end{0}; // end == 0: a free slot
    std::atomic<bool> cutShort{false};
};

// The slots come in chunks, chained: a process mapping more tables than a chunk holds gets another
// chunk, so every mapping is guarded however many there are. Chunks are never freed (their slots
// are taken again), so that the handler may walk the chain at any moment without a lock.
constexpr std::size_t kSlotsPerChunk = 1024;
struct Chunk {
    std::array<Watched, kSlotsPerChunk> slots;
    std::atomic<Chunk*> next{nullptr};
};

Chunk firstChunk;
struct sigaction previous {};
std::uintptr_t pageSize = 4096;
std::mutex slotsMutex; // taking and freeing slots, and adding chunks; the handler only reads

Watched& slotAt(int slot) {
    Chunk* chunk = &firstChunk;
    for (std::size_t k = std::size_t(slot) / kSlotsPerChunk; k > 0; --k)
        chunk = chunk->next.load(std::memory_order_acquire);
    return chunk->slots[std::size_t(slot) % kSlotsPerChunk];
}

// Marks the watched range that holds the address as cut short and puts zero pages over the rest of
// it: the read that faulted, and every later one, reads zeros instead of faulting again. False
// when no range holds it, or the pages cannot be put in place.
bool guarded(std::uintptr_t address) {
    for (Chunk* chunk = &firstChunk; chunk; chunk = chunk->next.load(std::memory_order_acquire)) {
        for (Watched& w : chunk->slots) {
            const std::uintptr_t begin = w.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = w.end.load(std::memory_order_acquire);
            if (end == 0 || address < begin || address >= end)
                continue;
            const std::uintptr_t from = address & ~(pageSize - 1);
            w.cutShort.store(true, std::memory_order_release);
            return ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
        }
    }
    return false;
}

// Runs in the thread that read: only async-signal-safe work (atomics and mmap).
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (guarded(address))
        return;
    // Not ours, or no way to go on: the fault keeps the effect it had before us.
    if (previous.sa_flags & SA_SIGINFO && previous.sa_sigaction) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
}

void installHandler() {
    pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = &onBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
}

} // namespace

int MappedFaults::watch(const void* begin, std::size_t size) {
    static std::once_flag installed;
    std::call_once(installed, installHandler);
    const std::lock_guard lock(slotsMutex);
    int slot = 0;
    for (Chunk* chunk = &firstChunk;; chunk = chunk->next.load(std::memory_order_relaxed)) {
        for (Watched& w : chunk->slots) {
            if (w.end.load(std::memory_order_relaxed) == 0) {
                const auto from = reinterpret_cast<std::uintptr_t>(begin);
                w.cutShort.store(false, std::memory_order_relaxed);
                w.begin.store(from, std::memory_order_release);
                w.end.store(from + size, std::memory_order_release);
                return slot;
            }
            ++slot;
        }
        if (!chunk->next.load(std::memory_order_relaxed))
            chunk->next.store(new Chunk, std::memory_order_release); // reachable for ever: not a leak
    }
}

void MappedFaults::unwatch(int slot) {
    if (slot < 0)
        return;
    const std::lock_guard lock(slotsMutex);
    Watched& w = slotAt(slot);
    w.end.store(0, std::memory_order_release);
    w.begin.store(0, std::memory_order_release);
}

bool MappedFaults::cutShort(int slot) {
    return slot >= 0 && slotAt(slot).cutShort.load(std::memory_order_acquire);
}

} // namespace db
