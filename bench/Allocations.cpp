#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
std::atomic<std::size_t> gAllocations{0};
std::atomic<bool> gTracing{false};
std::atomic<long> gTracesLeft{0};
thread_local bool tInTrace = false;

void Trace() {
    if (tInTrace || gTracesLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
    tInTrace = true;
    void* frames[24];
    const int depth = ::backtrace(frames, 24);
    static const char kLine[] = "--- allocation\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
    ::backtrace_symbols_fd(frames, depth, 2);
    tInTrace = false;
}
} // namespace

std::size_t bench::Allocations() { return gAllocations.load(std::memory_order_relaxed); }

void bench::TraceAllocations(bool on) {
    static const long budget = [] {
        const char* text = std::getenv("HALLPASS_TRACE_ALLOCATIONS");
        return text ? std::atol(text) : 0L;
    }();
    if (on && gTracesLeft.load() == 0 && budget > 0 && !gTracing) {
        void* warm[1];
        ::backtrace(warm, 1); // loads what backtrace needs before the first traced allocation
        gTracesLeft = budget;
    }
    gTracing = on && budget > 0;
}

// --- counting allocations (this program only) ---
// The replaced operator new takes its memory from malloc, so the replaced deletes give it back with free;
// g++ cannot see that the two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTracing.load(std::memory_order_relaxed)) Trace();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The library's nothrow allocations (std::stable_sort's buffer) come here too, so that our free meets
// our malloc: AddressSanitizer's own nothrow new beside our delete is a mismatch it stops on.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return ::operator new(size, nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
