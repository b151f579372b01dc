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
// share before the next run comes. The caller polls while the last jobs end, up to about one tuft's
// solve: a caller that sleeps gives its processor away, and on a busy machine getting it back costs
// more than the wait (a frame 10 % shorter at a load of three threads per core than with 20 us).
constexpr auto kHelperSpin = std::chrono::microseconds(0);
constexpr auto kCallerSpin = std::chrono::microseconds(250);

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

bool TTuftSolvePool::RunJob(int Index) {
    try {
        FJob(FContext, Index);
        return true;
    } catch (...) {
        std::lock_guard<std::mutex> lock(FErrorLock);
        if (FErrorIndex < 0 || Index < FErrorIndex) {
            FErrorIndex = Index;
            FError = std::current_exception();
        }
        return false;
    }
}

bool TTuftSolvePool::RunOne(uint32_t Gen) {
    uint64_t s = FState.load(std::memory_order_acquire);
    for (;;) {
        if (uint32_t(s >> 32) != Gen) return false;
        const int next = int((s >> 16) & 0xFFFF);
        const int count = int(s & 0xFFFF);
        if (next >= count) return false;
        if (FState.compare_exchange_weak(s, s + kNextOne, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    // The run cannot end while this job is pending, so its job and context stay as they were
    // published.
    const int index = int((s >> 16) & 0xFFFF);
    const bool ok = RunJob(index);
    FEnded[size_t(index)].store((uint64_t(Gen) << 1) | (ok ? 0u : 1u), std::memory_order_release);
    // The caller may wait for any job's end, not only the last one.
    FPending.fetch_sub(1, std::memory_order_acq_rel);
    FPending.notify_one();
    return true;
}

void TTuftSolvePool::Drain(uint32_t Gen) {
    while (RunOne(Gen)) {
    }
}

void TTuftSolvePool::WaitForPending() {
    if (!SpinUntil([&] { return FPending.load(std::memory_order_acquire) == 0; }, kCallerSpin))
        for (int p; (p = FPending.load(std::memory_order_acquire)) != 0;)
            FPending.wait(p, std::memory_order_acquire);
}

void TTuftSolvePool::RunWithAfter(int Count, TJob After, uint32_t Gen) {
    std::exception_ptr afterError;
    bool stopped = false;
    auto ended = [&](int k) { return (FEnded[size_t(k)].load(std::memory_order_acquire) >> 1) == Gen; };
    for (int next = 0; next < Count;) {
        // Work that must follow in order comes first: it overlaps the solves still running.
        if (ended(next)) {
            if (!stopped) {
                if (FEnded[size_t(next)].load(std::memory_order_relaxed) & 1) {
                    stopped = true;
                } else {
                    try {
                        After(FContext, next);
                    } catch (...) {
                        afterError = std::current_exception();
                        stopped = true;
                    }
                }
            }
            ++next;
            continue;
        }
        if (RunOne(Gen)) continue;
        // Every job is claimed and job `next` runs on a helper.
        if (SpinUntil([&] { return ended(next); }, kCallerSpin)) continue;
        const int p = FPending.load(std::memory_order_acquire);
        if (!ended(next)) FPending.wait(p, std::memory_order_acquire);
    }
    // A helper marks its job ended just before it counts it off: the run ends when the count does.
    WaitForPending();
    if (afterError) {
        FError = nullptr;
        std::rethrow_exception(afterError);
    }
}

void TTuftSolvePool::Run(int Count, TJob Job, void* Context, TJob After) {
    if (Count <= 0) return;
    Count = std::min(Count, 0xFFFF);
    FJob = Job;
    FContext = Context;
    FError = nullptr;
    FErrorIndex = -1;
    if (FHelpers == 0 || Count == 1) {
        std::exception_ptr afterError;
        bool stopped = false;
        for (int k = 0; k < Count; ++k) {
            if (!RunJob(k)) stopped = true;
            if (stopped || !After) continue;
            try {
                After(Context, k);
            } catch (...) {
                afterError = std::current_exception();
                stopped = true;
            }
        }
        if (afterError) {
            FError = nullptr;
            std::rethrow_exception(afterError);
        }
    } else {
        if (FThreads.empty()) Start();
        if (FEndedSize < Count) {
            FEnded = std::make_unique<std::atomic<uint64_t>[]>(size_t(Count));
            FEndedSize = Count;
        }
        for (int k = 0; k < Count; ++k)
            FEnded[size_t(k)].store(0, std::memory_order_relaxed);
        FPending.store(Count, std::memory_order_relaxed);
        const uint32_t gen = FGen.load(std::memory_order_relaxed) + 1;
        FState.store((uint64_t(gen) << 32) | uint64_t(Count), std::memory_order_release);
        FGen.store(gen, std::memory_order_release);
        FGen.notify_all();
        if (After) {
            RunWithAfter(Count, After, gen);
        } else {
            Drain(gen);
            WaitForPending();
        }
    }
    if (FError) {
        std::exception_ptr e = FError;
        FError = nullptr;
        std::rethrow_exception(e);
    }
}

} // namespace lw
