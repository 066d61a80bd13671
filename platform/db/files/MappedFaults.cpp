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

constexpr std::size_t kSlots = 1024;
std::array<Watched, kSlots> watched;
struct sigaction previous {};
std::uintptr_t pageSize = 4096;
std::mutex slotsMutex; // taking and freeing slots; the handler only reads

// Runs in the thread that read: only async-signal-safe work (atomics and mmap).
void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Watched& w : watched) {
        const std::uintptr_t begin = w.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = w.end.load(std::memory_order_acquire);
        if (end == 0 || address < begin || address >= end)
            continue;
        const std::uintptr_t from = address & ~(pageSize - 1);
        w.cutShort.store(true, std::memory_order_release);
        // Zero pages over the rest of the mapping: the read that faulted, and every later one,
        // reads zeros instead of faulting again.
        if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED)
            return;
        break;
    }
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
    for (std::size_t i = 0; i < kSlots; ++i) {
        Watched& w = watched[i];
        if (w.end.load(std::memory_order_relaxed) != 0)
            continue;
        const auto from = reinterpret_cast<std::uintptr_t>(begin);
        w.cutShort.store(false, std::memory_order_relaxed);
        w.begin.store(from, std::memory_order_release);
        w.end.store(from + size, std::memory_order_release);
        return int(i);
    }
    return -1;
}

void MappedFaults::unwatch(int slot) {
    if (slot < 0)
        return;
    const std::lock_guard lock(slotsMutex);
    watched[std::size_t(slot)].end.store(0, std::memory_order_release);
    watched[std::size_t(slot)].begin.store(0, std::memory_order_release);
}

bool MappedFaults::cutShort(int slot) {
    return slot >= 0 && watched[std::size_t(slot)].cutShort.load(std::memory_order_acquire);
}

} // namespace db
