// A brush stroke's undo save (stroke-down part and the stroke's rectangle at stroke-up) and one
// undo of it, on a 1024 x 768 paper (dry masks 2048 x 1536) on a headless GL context.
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

void SaveStroke(lw::TUndoManager& m) {
    m.SaveToUndo(true, StrokeDown(), false);
    m.SaveToUndoPart2(kStrokeRect);
}

void BM_StrokeUndoSave(benchmark::State& st) {
    lw::undotest::World w(kW, kH);
    w.FillAllShared(glm::vec4(0.25f));
    lw::TUndoManager m(w.Set(), &w.LM(), &w.Overlay, &w.Underlay);
    SaveStroke(m);
    glFinish();
    for (auto _ : st) {
        SaveStroke(m);
        glFinish();
    }
    st.counters["slotMB"] = static_cast<double>(m.UndoStack.Peek()->GetMemoryBytes()) / (1024.0 * 1024.0);
}

void BM_StrokeUndo(benchmark::State& st) {
    lw::undotest::World w(kW, kH);
    w.FillAllShared(glm::vec4(0.25f));
    lw::TUndoManager m(w.Set(), &w.LM(), &w.Overlay, &w.Underlay);
    for (auto _ : st) {
        st.PauseTiming();
        SaveStroke(m);
        glFinish();
        st.ResumeTiming();
        if (!m.UserUndo()) st.SkipWithError("undo refused");
        glFinish();
    }
}

BENCHMARK(BM_StrokeUndoSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrokeUndo)->Unit(benchmark::kMillisecond);

} // namespace
