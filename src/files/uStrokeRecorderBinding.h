#pragma once
// Binds the engine's recording hooks to a stroke recorder: the paper's moves ("P", "p"), the brush
// loading's wetness ("w"), the stroke events (the spine frame at each stroke start, "e"), the
// module's layer operations ("L"), and the values a recording starts with (w, B, e, k and the
// colour-loading nodes of the base gradient). The recorder appends only while it is recording.
// The binding lives no longer than the module's simulation objects; its end unbinds the hooks.
// Main thread only.
namespace lw {

class TModPaintSim;
class TStrokeRecorder;

class TStrokeRecorderBinding {
public:
    // The module's simulation objects must exist (CreateSimulationObjects has run).
    TStrokeRecorderBinding(TStrokeRecorder& recorder, TModPaintSim& sim);
    ~TStrokeRecorderBinding();
    TStrokeRecorderBinding(const TStrokeRecorderBinding&) = delete;
    TStrokeRecorderBinding& operator=(const TStrokeRecorderBinding&) = delete;

private:
    TStrokeRecorder& FRecorder;
    TModPaintSim& FSim;
};

} // namespace lw
