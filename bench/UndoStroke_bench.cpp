// A brush stroke's undo save (stroke-down part and the stroke's rectangle at stroke-up) and one
// undo of it, on a 1024 x 768 paper (dry masks 2048 x 1536) on a headless GL context. Each case
// fills the history first, so the figures are those of a painting session, not of its first strokes.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "../tests/engine/paper/uUndoTestWorld.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
// The stroke's bounding rectangle in dry-mask texels.
constexpr lw::TMyRect kStrokeRect{600, 400, 856, 656};

lw::TUndoOperation StrokeDown() {
    return lw::MakeUndoOperation(lw::uaActiveLayer, lw::TMyRect{0, 0, 0, 0}, false, lw::qtUndefined, 0);
}

// The paper and its history, with as many strokes saved as the history keeps.
struct TStrokeHistory {
    lw::undotest::World W{kW, kH};
    lw::TUndoManager M{W.Set(), &W.LM(), &W.Overlay, &W.Underlay};
    TStrokeHistory() {
        W.FillAllShared(glm::vec4(0.25f));
        for (int i = 0; i < M.LevelOfUndo(); ++i)
            SaveStroke();
        glFinish();
    }
    void SaveStroke() {
        M.SaveToUndo(true, StrokeDown(), false);
        M.SaveToUndoPart2(kStrokeRect);
    }
};

void BM_StrokeUndoSave(benchmark::State& st) {
    TStrokeHistory h;
    for (auto _ : st) {
        h.SaveStroke();
        glFinish();
    }
    st.counters["slotMB"] = static_cast<double>(h.M.UndoStack.Peek()->GetMemoryBytes()) / (1024.0 * 1024.0);
}

// The two halves on their own: the stroke-down save (wet copies, dry masks into the viewers) and
// the stroke-up part (the stroke's rectangle cut into the slot).
void BM_StrokeDownSave(benchmark::State& st) {
    TStrokeHistory h;
    for (auto _ : st) {
        h.M.SaveToUndo(true, StrokeDown(), false);
        glFinish();
        st.PauseTiming();
        h.M.SaveToUndoPart2(kStrokeRect);
        glFinish();
        st.ResumeTiming();
    }
}

void BM_StrokeUpPart(benchmark::State& st) {
    TStrokeHistory h;
    for (auto _ : st) {
        st.PauseTiming();
        h.M.SaveToUndo(true, StrokeDown(), false);
        glFinish();
        st.ResumeTiming();
        h.M.SaveToUndoPart2(kStrokeRect);
        glFinish();
    }
}

void BM_StrokeUndo(benchmark::State& st) {
    TStrokeHistory h;
    for (auto _ : st) {
        st.PauseTiming();
        h.SaveStroke();
        glFinish();
        st.ResumeTiming();
        if (!h.M.UserUndo()) st.SkipWithError("undo refused");
        glFinish();
    }
}

BENCHMARK(BM_StrokeUndoSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeDownSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeUpPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeUndo)->Unit(benchmark::kMillisecond);

} // namespace
