#pragma once
// The simulation benchmark: a fixed workload of forced simulation steps on a cleared, wholly wet
// paper at a fixed canvas size, timed by the program's clock, in steps per second.
//
// Our stepper skips paper that holds no water, so on a freshly cleared paper the steps would time
// nothing: after the clear the whole paper is wetted (the dryer's wet-whole-paper state, without the
// menu action's undo step), and every step then runs the fluid passes over the whole map.
//
// Whatever happens during the run (an exception included), the canvas size, the frame clock's
// minimum step, brush driving and the progress bar are put back as they were, and the user's
// painting too: the clear's undo step is taken back and the unsaved mark is left as it was.
//
// Main thread only.
#include <functional>

namespace lw {

class TMainWindow;
class TPaintOps;

struct TSimBenchmarkHost {
    // The canvas's client size and its change (the window grows or shrinks around it).
    std::function<void(int& Width, int& Height)> ClientSize;
    std::function<void(int Width, int Height)> SetClientSize;
    // The progress bar: shown or hidden, and its position 0..100.
    std::function<void(bool Shown)> ShowProgress;
    std::function<void(int Position)> SetProgress;
    // Lets the interface breathe between steps.
    std::function<void()> ProcessMessages;
    // One forced simulation step of time step 0 (the stepper's by default).
    std::function<void()> Step;
    // Clears the paper and wets it whole (the paint operations' clear and the dryer by default).
    std::function<void()> PreparePaper;
};

class TSimBenchmark {
public:
    static constexpr int kDefaultSteps = 1000;
    // Paint may be nullptr (tests that give PreparePaper).
    TSimBenchmark(TMainWindow& Window, TPaintOps* Paint);

    TSimBenchmarkHost Host;

    // Steps per second of Steps forced steps at a Width x Height canvas; with ProgressBar the bar
    // shows and moves every 50 steps. An elapsed time under 1 ms counts as 1 ms.
    float RunSimulationBenchmark(int Width, int Height, bool ProgressBar, int Steps = kDefaultSteps);
    // The score of a result: Round(steps per second x 10).
    static int Score(float StepsPerSecond);
    // Steps per second of Steps steps in ElapsedMs (at least 1 ms).
    static float StepsPerSecond(int Steps, double ElapsedMs);

private:
    // True when the paper was cleared here (with its undo step).
    bool PreparePaper();
    TMainWindow& FWindow;
    TPaintOps* FPaint;
};

} // namespace lw
