// One tuft solve (six segments, 30 variables, full lateral mode) of a brush pressed 0.2 of its length
// into the paper, a five-tuft frame, and one objective evaluation.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/engine/brush/BrushTestEnergy.h"

namespace {

using namespace lw;
using namespace lw::test;

struct Rig {
    std::vector<std::unique_ptr<TTestTuft>> Tufts;
    TSQPSolver Solver;
    explicit Rig(int count) : Solver(GetOptVariableCount(6, lmFull), 0, 1, count) {
        for (int i = 0; i < count; ++i) {
            Tufts.push_back(std::make_unique<TTestTuft>(6, lmFull, i == 0 ? 0.1f : 0.05f, 1.0f));
            auto& t = *Tufts.back();
            t.Spine().SetBoneLengthRatio(0.65f);
            t.Origin = TVector3f(0.03f * i, 0.8f, 0);
            BindTestObjective(*Solver.Problem(i), *t.Skeleton);
        }
    }
};

// A cold solve: the tuft starts straight every time (first frame of a stroke).
void BM_TuftSolveCold(benchmark::State& st) {
    Rig r(1);
    auto& sk = *r.Tufts[0]->Skeleton;
    auto& pr = *r.Solver.Problem(0);
    long evals = 0, iters = 0, solves = 0;
    for (auto _ : st) {
        sk.Straighten(true);
        benchmark::DoNotOptimize(SolveTuftFrame(pr, sk, LeaningFrame(0.3f), true));
        evals += pr.EvalCount;
        iters += pr.LastIttCount;
        ++solves;
    }
    st.counters["evals/solve"] = double(evals) / double(solves);
    st.counters["iters/solve"] = double(iters) / double(solves);
}
BENCHMARK(BM_TuftSolveCold)->Unit(benchmark::kMicrosecond);

// A warm solve: the brush leans a little further each frame, starting from the last shape.
void BM_TuftSolveWarm(benchmark::State& st) {
    Rig r(1);
    auto& sk = *r.Tufts[0]->Skeleton;
    auto& pr = *r.Solver.Problem(0);
    SolveTuftFrame(pr, sk, LeaningFrame(0.3f), true);
    long evals = 0, solves = 0;
    float lean = 0.3f, step = 0.002f;
    for (auto _ : st) {
        lean += step;
        if (lean > 0.5f || lean < 0.1f) step = -step;
        benchmark::DoNotOptimize(SolveTuftFrame(pr, sk, LeaningFrame(lean), false));
        evals += pr.EvalCount;
        ++solves;
    }
    st.counters["evals/solve"] = double(evals) / double(solves);
}
BENCHMARK(BM_TuftSolveWarm)->Unit(benchmark::kMicrosecond);

// The head's worst case: five tufts, each solved once.
void BM_FiveTuftFrame(benchmark::State& st) {
    Rig r(5);
    float lean = 0.3f, step = 0.002f;
    for (auto _ : st) {
        lean += step;
        if (lean > 0.5f || lean < 0.1f) step = -step;
        for (int i = 0; i < 5; ++i)
            benchmark::DoNotOptimize(
                SolveTuftFrame(*r.Solver.Problem(i), *r.Tufts[i]->Skeleton, LeaningFrame(lean), false));
    }
}
BENCHMARK(BM_FiveTuftFrame)->Unit(benchmark::kMicrosecond);

// One evaluation of the objective: skeleton update (frames, lateral points) plus the test energy.
void BM_ObjectiveEvaluation(benchmark::State& st) {
    Rig r(1);
    auto& sk = *r.Tufts[0]->Skeleton;
    sk.SetBaseFrame(LeaningFrame(0.3f));
    sk.UpdateSQPDataArray();
    TSQPDataVector g(1);
    TSQPDataVector x = sk.SQPDataArray;
    for (auto _ : st) {
        x[0] += 1e-7f;
        benchmark::DoNotOptimize(r.Solver.Problem(0)->ObjectiveFunction(g, x, false));
    }
}
BENCHMARK(BM_ObjectiveEvaluation)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
