#include "uTuftSolvePool.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lw {

namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a thread polls before it sleeps. Helpers go to sleep almost at once: on a machine busy
// with other work a thread that sleeps is woken ahead of the others, while one that polls spends its
// share before the next run comes. The caller polls a little while the last jobs end.
constexpr auto kHelperSpin = std::chrono::microseconds(0);
constexpr auto kCallerSpin = std::chrono::microseconds(20);

// Polls until Done() holds or Spin has passed (at least one round of 64 polls); true when Done() held.
template <class F> bool SpinUntil(F Done, std::chrono::microseconds Spin) {
    const auto until = std::chrono::steady_clock::now() + Spin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (Done()) return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) return Done();
    }
}

constexpr uint64_t kNextOne = uint64_t(1) << 16;

} // namespace

TTuftSolvePool::TTuftSolvePool(int Helpers) : FHelpers(std::clamp(Helpers, 0, 15)) {}

TTuftSolvePool::~TTuftSolvePool() {
    if (FThreads.empty()) return;
    FQuit.store(true, std::memory_order_release);
    FGen.fetch_add(1, std::memory_order_acq_rel);
    FGen.notify_all();
    for (auto& t : FThreads)
        t.join();
}

int TTuftSolvePool::HelpersForThisMachine(int MaxHelpers) {
    int cpus = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
    if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cpus - 1, 0, std::max(MaxHelpers, 0));
}

void TTuftSolvePool::Start() {
    const uint32_t seen = FGen.load(std::memory_order_acquire);
    FThreads.reserve(size_t(FHelpers));
    for (int i = 0; i < FHelpers; ++i) {
        FThreads.emplace_back([this, seen] {
            uint32_t gen = seen;
            for (;;) {
                if (!SpinUntil([&] { return FGen.load(std::memory_order_acquire) != gen; }, kHelperSpin))
                    while (FGen.load(std::memory_order_acquire) == gen)
                        FGen.wait(gen, std::memory_order_acquire);
                if (FQuit.load(std::memory_order_acquire)) return;
                gen = FGen.load(std::memory_order_acquire);
                Drain(gen);
            }
        });
        pthread_setname_np(FThreads.back().native_handle(), "lw-tuftsolve");
    }
}

void TTuftSolvePool::RunJob(int Index) {
    try {
        FJob(FContext, Index);
    } catch (...) {
        std::lock_guard<std::mutex> lock(FErrorLock);
        if (FErrorIndex < 0 || Index < FErrorIndex) {
            FErrorIndex = Index;
            FError = std::current_exception();
        }
    }
}

void TTuftSolvePool::Drain(uint32_t Gen) {
    uint64_t s = FState.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(s >> 32) != Gen) return;
        const int next = int((s >> 16) & 0xFFFF);
        const int count = int(s & 0xFFFF);
        if (next >= count) return;
        if (!FState.compare_exchange_weak(s, s + kNextOne, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        // The run cannot end while this job is pending, so its job and context stay as they were
        // published.
        RunJob(next);
        if (FPending.fetch_sub(1, std::memory_order_acq_rel) == 1) FPending.notify_one();
        s = FState.load(std::memory_order_acquire);
    }
}

void TTuftSolvePool::Run(int Count, TJob Job, void* Context) {
    if (Count <= 0) return;
    Count = std::min(Count, 0xFFFF);
    FJob = Job;
    FContext = Context;
    FError = nullptr;
    FErrorIndex = -1;
    if (FHelpers == 0 || Count == 1) {
        for (int k = 0; k < Count; ++k)
            RunJob(k);
    } else {
        if (FThreads.empty()) Start();
        FPending.store(Count, std::memory_order_relaxed);
        const uint32_t gen = FGen.load(std::memory_order_relaxed) + 1;
        FState.store((uint64_t(gen) << 32) | uint64_t(Count), std::memory_order_release);
        FGen.store(gen, std::memory_order_release);
        FGen.notify_all();
        Drain(gen);
        if (!SpinUntil([&] { return FPending.load(std::memory_order_acquire) == 0; }, kCallerSpin))
            for (int p; (p = FPending.load(std::memory_order_acquire)) != 0;)
                FPending.wait(p, std::memory_order_acquire);
    }
    if (FError) {
        std::exception_ptr e = FError;
        FError = nullptr;
        std::rethrow_exception(e);
    }
}

} // namespace lw
