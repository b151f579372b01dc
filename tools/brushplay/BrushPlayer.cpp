/*
 * Turns scripted poses into brush movement and paint. ScriptedStroke computes the samples, the
 * constructor starts the simulation and shapes the tufts, and Play passes one sample to the head
 * before it runs one step. The head and the stepper are reached as BrushHead and SimStepper, which
 * are not members of the player. FDown carries the stroke state from one Play call to the next.
 */
#include "BrushPlayer.h"

#include <cmath>
#include <numbers>

#include "uPaper.h"
#include "uSimDeposition.h"
#include "uSimStepper.h"

namespace lw {

std::vector<TPoseSample> ScriptedStroke(float paperScene, int paperTexels, int texels, int dragFrames) {
    // The drag's share of the paper width, centred on x = 0: 200 of 512 texels on a paper 2 units
    // wide is about 0.78 units.
    const float len = float(texels) / float(paperTexels) * paperScene;
    const float x0 = -len / 2;
    std::vector<TPoseSample> s;
    auto add = [&](float x, float z, float p) {
        TPoseSample q;
        q.X = x;
        q.Z = z;
        q.Pitch = 25;
        q.Pressure = p;
        s.push_back(q);
    };
    // Three hover poses and five press poses come before the drag, so it starts at index 8; the
    // gallery's pressure taper counts on that.
    for (int i = 0; i < 3; ++i)
        add(x0, 0, 0);
    for (int i = 1; i <= 5; ++i)
        add(x0, 0, 0.65f * float(i) / 5);
    float z = 0, p = 0.65f;
    for (int i = 1; i <= dragFrames; ++i) {
        const float t = float(i) / float(dragFrames);
        z = 0.06f * len * std::sin(t * 2 * std::numbers::pi_v<float>);
        // Swells to 0.8 in the first third, thins out to 0.6 at the end.
        p = t < 0.33f ? 0.65f + 0.15f * t / 0.33f : 0.8f - 0.2f * (t - 0.33f) / 0.67f;
        add(x0 + len * t, z, p);
    }
    // From a last pressure of 0.6 the lift gives 0.45, 0.3, 0.15 and 0.
    for (int i = 3; i >= 0; --i)
        add(x0 + len, z, p * float(i) / 4);
    add(x0 + len, z, 0);
    return s;
}

void TBrushPlayer::ApplyRoundTuftShape(TBrushHead& head) {
    // Spine nodes from the tip (0) to the first fixed node (N - 2); the root node keeps its 0.001.
    static constexpr float kShape[] = {0.2f, 0.5f, 0.78f, 0.94f, 1.0f, 1.0f, 1.0f};
    for (int t = 0; t < head.Tufts->Count(); ++t) {
        TSpine& sp = *(*head.Tufts)[t].Skeleton->Spine;
        for (int i = 0; i < sp.NodeCount() - 1 && i < int(std::size(kShape)); ++i)
            sp.Nodes[size_t(i)].SetRadiusFactor(kShape[i]);
    }
}

TBrushPlayer::TBrushPlayer(int paperTexels, TDim2D viewer) : TBrushPlayer(TDim2D{paperTexels, paperTexels}, viewer) {}

TBrushPlayer::TBrushPlayer(TDim2D paper, TDim2D viewer) : FSize(paper.Width) {
    FSim = std::make_unique<TModPaintSim>(FSettings);
    TSimStartupOptions o;
    o.ViewerSize = viewer;
    o.PaperSize = paper;
    FStartup = std::make_unique<TSimStartup>(*FSim, o);
    if (!FStartup->Start()) throw ELumiwash("The GPU does not meet the simulation's requirement");
    SimStepper.FixedTimeStep = 1.0 / 60.0;
    TBrushHead& h = *BrushHead;
    ApplyRoundTuftShape(h);
    h.PhysicsUpdate(false);
    h.GetUpHeight(0.3f, true);
}

bool TBrushPlayer::MainMeshInUse() const {
    // The module's deposition decides it (check box, the head's dab, the stepper's threshold).
    const TSimDeposition* d = FSim->Deposition();
    return d && d->Host.MainMeshInUse && d->Host.MainMeshInUse();
}

TBrushPlayer::~TBrushPlayer() {
    // The start-up object was built on a reference to the simulation, so it goes first.
    FStartup.reset();
    FSim.reset();
}

void TBrushPlayer::Play(const TPoseSample& p) {
    TBrushHead& h = *BrushHead;
    const float y = p.Pressure > 0 ? h.GetHeightForPressure(p.Pressure) : h.UpHeight() + 0.05f;
    // The stroke opens before the head moves, so the first pressed pose already belongs to it.
    if (p.Pressure > 0 && !FDown) {
        FDown = true;
        FSim->DoStrokeDown(true);
    }
    h.SetPressure(p.Pressure);
    const T3DFrame f = BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
    const TVector3f tip(p.X, y, p.Z);
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    SimStepper.Step(0.0, true);
    // The stroke closes after the step, and only when the tufts have left the paper, which can be
    // some poses after the pressure reached 0.
    if (p.Pressure <= 0 && FDown && !h.IsTouching()) {
        FDown = false;
        FSim->DoStrokeUp();
    }
}

void TBrushPlayer::Steps(int n) {
    for (int i = 0; i < n; ++i)
        SimStepper.Step(0.0, true);
}

} // namespace lw
