#pragma once
// Counts heap allocations: replaces the global operator new/delete with malloc/free and counts every
// operator new while lw::test::alloc::Counting is set.
//
// A replaced operator new must be defined once per program: include this header in exactly ONE .cpp
// of a test program (its *_test.cpp); a second one fails to link (multiple definition).
#include <atomic>
#include <cstdlib>
#include <new>

namespace lw::test::alloc {
inline std::atomic<bool> Counting{false};
inline std::atomic<long> Count{0};
} // namespace lw::test::alloc

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (lw::test::alloc::Counting.load(std::memory_order_relaxed))
        lw::test::alloc::Count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

#pragma GCC diagnostic pop
