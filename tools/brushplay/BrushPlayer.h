#pragma once
// Plays scripted brush poses through the brush head and the simulation on a headless GL context:
// each pose moves the head (tufts solved, skins, footprints), then one simulation step deposits
// from the head's link mesh and lets the paint flow. Shared by the developer tool and the benchmark.
#include <memory>
#include <vector>

#include "uBrushHead.h"
#include "uGradientRamp.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"

namespace lw {

// One scripted pose, in the order of a recorded brush pose: the tip position (x, y, z; y is not
// used: the height follows the pressure), pitch, roll and turn in degrees, pressure 0..1.
struct TPoseSample {
    float X = 0, Y = 0, Z = 0;
    float Pitch = 0, Roll = 0, Turn = 0;
    float Pressure = 0;
};

// The stroke of the tool: hover, press over 5 frames, drag `texels` texels along +x with the brush
// pitched by 25 degrees, lift over 4 frames, hover.
std::vector<TPoseSample> ScriptedStroke(int paperTexels, int texels, int dragFrames);

class TBrushPlayer {
public:
    explicit TBrushPlayer(int paperTexels);
    ~TBrushPlayer();

    // Applies the pose (stroke down at the first pressed pose, up at the first released one) and
    // runs one simulation step.
    void Play(const TPoseSample& p);
    void Steps(int n);

    TBrushHead& Head() { return *FHead; }
    TModPaintSim& Sim() { return *FSim; }
    TTuftMesh& MainMesh() { return FMainMesh; }
    TTuftMesh& LinkMesh() { return FLinkMesh; }
    int PaperTexels() const { return FSize; }
    static constexpr float PaperScene = 10.0f; // the paper plane's side in scene units

private:
    int FSize;
    TSettingsModel FSettings;
    std::unique_ptr<TModPaintSim> FSim;
    std::unique_ptr<TSimDeposition> FDep;
    std::unique_ptr<TSimFlowPasses> FFlow;
    TSimStepper FStepper;
    std::unique_ptr<TModuleFramePasses> FPasses;
    TTuftMesh FMainMesh{"TuftMesh"}, FLinkMesh{"TuftLinkMesh"};
    TGradientRamp FGradient, FGradientBase; // the colour panel's gradients
    std::unique_ptr<TBrushHead> FHead;
    bool FDown = false;
};

} // namespace lw
