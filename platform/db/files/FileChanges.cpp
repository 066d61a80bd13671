#include "FileChanges.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>

namespace db {
namespace {

std::atomic<unsigned> signalled{0}; // SIGIO raised so far

void onEvents(int) {
    signalled.fetch_add(1, std::memory_order_relaxed);
}

struct Events {
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::unordered_map<int, std::uint64_t> writes; // by watch
    unsigned drainedAt = 0;                        // `signalled` when the events were last taken in
    bool signalling = false;                       // events raise SIGIO

    Events() {
        if (fd < 0)
            return;
        struct sigaction action {};
        action.sa_handler = &onEvents;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        signalling = sigaction(SIGIO, &action, nullptr) == 0 && ::fcntl(fd, F_SETOWN, ::getpid()) == 0 &&
                     ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_ASYNC) == 0;
    }

    ~Events() {
        if (fd >= 0)
            ::close(fd);
    }
    // Takes in every event the kernel has queued; nothing to do while no SIGIO came.
    void update() {
        const unsigned now = signalled.load(std::memory_order_relaxed);
        if (signalling && now == drainedAt)
            return;
        drainedAt = now; // a signal during the draining below makes the next call drain again
        drain();
    }
    void drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return; // EAGAIN: nothing more
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // A watch the kernel dropped (its file is gone) may be given to another file: its count
                // moves on, so nothing that counted before mistakes the new file for the old.
                ++writes[event->wd];
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }
};

Events& events() {
    static Events instance;
    return instance;
}

} // namespace

int FileChanges::watch(int fd) {
    Events& e = events();
    if (e.fd < 0 || fd < 0)
        return -1;
    e.update();
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::inotify_add_watch(e.fd, self.c_str(), IN_MODIFY);
}

std::uint64_t FileChanges::writes(int watch) {
    if (watch < 0)
        return 0;
    Events& e = events();
    e.update();
    return e.writes[watch];
}

} // namespace db
