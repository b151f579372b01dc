#include "uSimBenchmark.h"

#include <algorithm>
#include <cmath>

#include "uClock.h"
#include "uMainWindow.h"
#include "uPaintOps.h"
#include "uPaper.h"
#include "uSimMisc.h"
#include "uSimStepper.h"

namespace lw {

TSimBenchmark::TSimBenchmark(TMainWindow& Window, TPaintOps* Paint) : FWindow(Window), FPaint(Paint) {}

int TSimBenchmark::Score(float StepsPerSecond) {
    return static_cast<int>(std::nearbyint(static_cast<double>(StepsPerSecond) * 10.0));
}

float TSimBenchmark::StepsPerSecond(int Steps, double ElapsedMs) {
    return static_cast<float>(Steps / (std::max(ElapsedMs, 1.0) / 1000.0));
}

bool TSimBenchmark::PreparePaper() {
    if (Host.PreparePaper) {
        Host.PreparePaper();
        return false;
    }
    // The clear saves the painting as an undo step first: the run's end takes it back from there.
    if (FPaint) FPaint->UserClearPaper(false, false, pcWetPaint | pcSettledPaint);
    if (PaperDryer) PaperDryer->WetWholePaper();
    return FPaint != nullptr;
}

float TSimBenchmark::RunSimulationBenchmark(int Width, int Height, bool ProgressBar, int Steps) {
    // 1: what is put back at the end, whatever happens.
    int oldW = 0, oldH = 0;
    if (Host.ClientSize) Host.ClientSize(oldW, oldH);
    struct TRestore {
        TSimBenchmark& B;
        int W, H;
        double MinDelta;
        bool Driving;
        bool Progress;
        bool NeedSave;
        bool Cleared = false;
        ~TRestore() {
            TMainWindow& w = B.FWindow;
            // The user's painting comes back as it was before the clear, and still unsaved when
            // it was: a benchmark is no reason to lose work, nor a step the user should undo.
            if (Cleared) {
                w.UserUndo();
                w.SetNeedPromptSave(NeedSave);
            }
            w.BrushDrivingEnabled = Driving;
            if (B.Host.SetClientSize && W > 0 && H > 0) B.Host.SetClientSize(W, H);
            w.GLCadencer.SetMinDeltaTime(MinDelta);
            if (Progress && B.Host.ShowProgress) B.Host.ShowProgress(false);
        }
    } restore{*this,
              oldW,
              oldH,
              FWindow.GLCadencer.MinDeltaTime(),
              FWindow.BrushDrivingEnabled,
              ProgressBar,
              FWindow.NeedPromptSave()};

    // 2: the canvas at the benchmark's size, the view reset, the brush left alone.
    if (Host.SetClientSize) Host.SetClientSize(Width, Height);
    FWindow.View.ResetView(0);
    FWindow.BrushDrivingEnabled = false;
    if (ProgressBar && Host.ShowProgress) Host.ShowProgress(true);
    if (ProgressBar && Host.SetProgress) Host.SetProgress(0);

    // 3: a clear paper, wet all over.
    restore.Cleared = PreparePaper();

    // 4-5: the timed steps.
    const int64_t start = Clock().MonotonicMs();
    for (int i = 1; i <= Steps; ++i) {
        if (Host.Step)
            Host.Step();
        else
            SimStepper.Step(0.0, true);
        if (ProgressBar && i % 50 == 0 && Host.SetProgress)
            Host.SetProgress(static_cast<int>(std::nearbyint(i * 100.0 / Steps)));
        if (Host.ProcessMessages) Host.ProcessMessages();
    }
    const double elapsed = static_cast<double>(Clock().MonotonicMs() - start);
    return StepsPerSecond(Steps, elapsed);
}

} // namespace lw
