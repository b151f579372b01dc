#pragma once
// Counts the program's allocations: a benchmark that must allocate nothing on its hot path reads
// gAllocations before and after. Include it in one source file of a benchmark program only (it
// replaces the global operator new and delete).
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocations{0};

// The replacements stay out of line: the compiler then pairs each free with its own malloc.
__attribute__((noinline)) void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
