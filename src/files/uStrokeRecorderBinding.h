#pragma once
// Binds the engine's recording hooks to a stroke recorder: the paper's moves ("P", "p"), the brush
// loading's wetness ("w"), the stroke events (the spine frame at each stroke start, "e"), the
// module's layer operations ("L"), the colour and paper panels' deposition sliders ("d" 0 and "d" 1,
// when the composition root is given), and the values a recording starts with (w, B, e, k and the
// colour-loading nodes of the base gradient). The recorder appends only while it is recording.
// The binding lives no longer than the module's simulation objects; its end unbinds the hooks.
// Main thread only.
namespace lw {

class TModPaintSim;
class TSimComposition;
class TStrokeRecorder;

class TStrokeRecorderBinding {
public:
    // The module's simulation objects must exist (CreateSimulationObjects has run).
    // The composition root (its panel values) must outlive the binding when given.
    TStrokeRecorderBinding(TStrokeRecorder& recorder, TModPaintSim& sim, TSimComposition* composition = nullptr);
    ~TStrokeRecorderBinding();
    TStrokeRecorderBinding(const TStrokeRecorderBinding&) = delete;
    TStrokeRecorderBinding& operator=(const TStrokeRecorderBinding&) = delete;

private:
    TStrokeRecorder& FRecorder;
    TModPaintSim& FSim;
    TSimComposition* FComposition;
};

} // namespace lw
