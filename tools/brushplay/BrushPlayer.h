#pragma once
// Plays scripted brush poses through the brush head and the simulation on a headless GL context,
// started as the program starts it (TSimStartup: view caches, module, paper, brush panel values):
// each pose moves the head (tufts solved, skins, footprints), then one simulation step deposits
// from the head's link mesh, and from its tuft skins while the brush dabs, and lets the paint flow.
// Shared by the developer tool and the benchmark.
#include <memory>
#include <vector>

#include "uBrushHead.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"

namespace lw {

// One scripted pose, in the order of a recorded brush pose: the tip position (x, y, z; y is not
// used: the height follows the pressure), pitch, roll and turn in degrees, pressure 0..1.
struct TPoseSample {
    float X = 0, Y = 0, Z = 0;
    float Pitch = 0, Roll = 0, Turn = 0;
    float Pressure = 0;
};

// The stroke of the tool on a paper plane `paperScene` units wide of `paperTexels` texels: hover,
// press over 5 frames, drag `texels` texels along +x in a gentle wave with the brush pitched by 25
// degrees and the pressure swelling (0.65 to 0.8) and thinning out (to 0.6), lift over 4 frames, hover.
std::vector<TPoseSample> ScriptedStroke(float paperScene, int paperTexels, int texels, int dragFrames);

class TBrushPlayer {
public:
    explicit TBrushPlayer(int paperTexels, TDim2D viewer = {1024, 768});
    // A paper of `paper` texels (its width is PaperTexels()).
    TBrushPlayer(TDim2D paper, TDim2D viewer);
    ~TBrushPlayer();

    // Applies the pose (stroke down at the first pressed pose, up once released and off the paper)
    // and runs one simulation step.
    void Play(const TPoseSample& p);
    void Steps(int n);

    TBrushHead& Head() { return *BrushHead; }
    TModPaintSim& Sim() { return *FSim; }
    TSimStartup& Startup() { return *FStartup; }
    TTuftMesh& MainMesh() { return FSim->TuftMesh(); }
    TTuftMesh& LinkMesh() { return FSim->TuftLinkMesh(); }
    int PaperTexels() const { return FSize; }
    // The paper plane's width in scene units.
    float PaperScene() const { return FSim->GLPaperSize().x; }
    // The tuft skins took part in the last step's deposition (the brush dabbed).
    bool MainMeshInUse() const;

    // A round brush's tuft shape, as the brush panel's shape curve writes it: full radius from the
    // ferrule to the belly, tapering to a fine tip.
    static void ApplyRoundTuftShape(TBrushHead& head);

private:
    int FSize;
    TSettingsModel FSettings;
    std::unique_ptr<TModPaintSim> FSim;
    std::unique_ptr<TSimStartup> FStartup;
    bool FDown = false;
};

} // namespace lw
