// lw_spraypaint OUTDIR: starts the simulation headless as the program does, puts the brush into
// sprayer mode through the settings (dispersion and emission at their maximum), sweeps it along a
// wave 5.5 units above the paper while it shoots for two seconds of 60 frames, lets the drops land
// and the paint flow for one more second, and writes what the screen cache shows:
//   OUTDIR/spray.png   the export render at 1024 x 768
// The spray is seeded: the picture is the same at every run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uSprayer.h"

#include "../ToolArgs.h"

using namespace lw;

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    if (!lw::tools::PrepareOutputFolder(out, "lw_spraypaint [OUTDIR]")) return 2;
    auto ctx = TGLContext::CreateHeadless();
    TSettingsModel settings;
    TModPaintSim sim(settings);
    TSimStartupOptions o;
    o.ViewerSize = {1024, 768};
    o.PaperSize = {1024, 768};
    o.LBMRatio = 1;
    o.DryMaskRatio = 4;
    TSimStartup startup(sim, o);
    if (!startup.Start() || !sim.Particles()) return 1;
    settings.SetIndex(TBrushCtl::ComboBoxEx_DepositionMode, 1);
    settings.SetFloat(TBrushCtl::FrameImageSlider_Sprayer_Dispersion, 1.0f);
    settings.SetFloat(TBrushCtl::FrameImageSlider_Sprayer_Emission, 1.0f);
    TSimParticles& ps = *sim.Particles();
    ps.Seed(2024);
    SimStepper.FixedTimeStep = 1.0 / 60.0;
    SimStepper.StepEnabled = true;

    TBrushHead& h = *BrushHead;
    const TVector2f plane = sim.GLPaperSize();
    const T3DFrame frame = BrushFrameFromAngles(0, 0, 0);
    bool shooting = true;
    ps.Host.SprayerShooting = [&shooting] { return shooting; };
    for (int i = 0; i < 180; ++i) {
        shooting = i < 120;
        const float t = std::min(i, 119) / 119.0f;
        const float x = (t - 0.5f) * plane.x * 0.7f;
        const float z = std::sin(t * 6.2831853f) * plane.y * 0.2f;
        const TVector3f tip(x, TSprayer::GetSourceHeight(1.0f), z);
        h.SetPressure(0.0f);
        h.Update(frame, tip, tip - frame.e1 * h.AbsoluteLength(), 0, false, 1, false);
        SimStepper.Step(0.0, false);
    }
    TPixels32 picture;
    if (!ScreenCaching->RenderToBitmap(1024, 768, picture, false, false, false)) {
        std::fprintf(stderr, "Export render failed: %s\n", ScreenCaching->LastRenderError.c_str());
        return 1;
    }
    if (!SaveBitmap32AsPNG(picture, out / "spray.png")) {
        std::fprintf(stderr, "Cannot write %s\n", (out / "spray.png").c_str());
        return 1;
    }
    std::printf("%s\n", (out / "spray.png").c_str());
    return 0;
}
