#pragma once
// A few helper threads that solve the brush's tufts side by side. The calling thread takes part, so
// with no helpers (a single core) every job runs on it, in index order. Jobs are handed out in index
// order as threads come free; a job must write only what belongs to its own index, so which thread ran
// it never shows in the result. The helpers start on the first run that needs them and sleep between
// runs. A run may hand the caller a second job per index that follows in index order (Run's After):
// the work after each solve that must keep the tufts' order overlaps the solves still running. A run
// allocates nothing once the pool has seen its job count.
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lw {

class TTuftSolvePool {
public:
    using TJob = void (*)(void* Context, int Index);

    // Helpers: the number of threads besides the caller (0 .. 15).
    explicit TTuftSolvePool(int Helpers);
    ~TTuftSolvePool();
    TTuftSolvePool(const TTuftSolvePool&) = delete;
    TTuftSolvePool& operator=(const TTuftSolvePool&) = delete;

    int Helpers() const { return FHelpers; }
    // Job(Context, k) for every k in [0, Count), on the caller and the helpers; returns when every job
    // has ended. When jobs throw, the exception of the lowest index is thrown again here, after the
    // others ended. Not re-entrant: one run at a time, from one thread.
    void Run(int Count, TJob Job, void* Context) { Run(Count, Job, Context, nullptr); }
    // As above, and After(Context, k) on the calling thread for k = 0, 1, ... in order, each as soon as
    // job k and every job before it have ended, with the same result as Job then After index by index.
    // The caller runs ready After calls before it claims another job. A job that throws stops the After
    // calls at its index; an After that throws stops the later ones and its exception is the one
    // thrown (it came first in index order); either way the run waits for every claimed job first.
    void Run(int Count, TJob Job, void* Context, TJob After);

    // Helpers for a pool on this process's processors: one fewer than the processors it may run on
    // (its affinity mask), at most MaxHelpers.
    static int HelpersForThisMachine(int MaxHelpers);

private:
    void Start();
    void WorkerLoop();
    // Claims and runs the jobs of run `Gen` until none is left.
    void Drain(uint32_t Gen);
    // Claims one job of run Gen and runs it; false when none was left.
    bool RunOne(uint32_t Gen);
    // Runs job Index and keeps its exception; false when it threw.
    bool RunJob(int Index);
    void RunWithAfter(int Count, TJob After, uint32_t Gen);
    // Returns when every job of the run has been counted off.
    void WaitForPending();

    int FHelpers = 0;
    std::vector<std::thread> FThreads;
    // Run state: generation (high 32 bits), next index (bits 16..31) and job count (low 16 bits), so
    // a helper that wakes late cannot claim a job of a later run.
    std::atomic<uint64_t> FState{0};
    std::atomic<uint32_t> FGen{0};
    std::atomic<int> FPending{0};
    // Per job: the generation of the run in which it ended, times two, plus one when it threw.
    std::unique_ptr<std::atomic<uint64_t>[]> FEnded;
    int FEndedSize = 0;
    std::atomic<bool> FQuit{false};
    TJob FJob = nullptr;
    void* FContext = nullptr;
    std::mutex FErrorLock;
    std::exception_ptr FError;
    int FErrorIndex = -1;
};

} // namespace lw
