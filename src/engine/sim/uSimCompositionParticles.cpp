// The ink drops' part of the composition root: the brush panel's sprayer controls, when the sprayer
// and the dripper shoot, and one frame of the drops before every simulation step.
#include "uBrushHead.h"
#include "uDripper.h"
#include "uPaintSim.h"
#include "uPaintSimParticles.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimStepper.h"

namespace lw {

void TSimComposition::BindParticles() {
    TModPaintSim& sim = FSim;
    TSimParticles* ps = sim.Particles();
    if (!ps) return;
    TSettingsModel& m = sim.Settings;
    if (SimStepper.Module == &sim) {
        TSimStepperHost& s = SimStepper.Host;
        s.ParticleProgress = [ps](double dt) { ps->Progress(dt); };
        // The deposition passes run every frame while either kind of drop may be falling, so that
        // drops landing after the stroke still deposit.
        s.SprayerMode = [] {
            return BrushHead && (BrushHead->IsInSprayerMode() || BrushHead->IsInDripperMode());
        };
    }
    // Until the main window's sprayer controls exist, a brush in sprayer (dripper) mode shoots
    // while it is pressed, as the main window does for a pointer without a pen.
    ps->Host.SprayerShooting = [] {
        return BrushHead && BrushHead->IsInSprayerMode() && BrushHead->Pressure() > 0.0f;
    };
    ps->Host.DripperDripping = [] {
        return BrushHead && BrushHead->IsInDripperMode() && BrushHead->Pressure() > 0.0f;
    };

    // The brush panel's sprayer group.
    auto apply = [&m](TSettingId id) {
        if (!Sprayer) return;
        if (id == TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Dispersion))
            Sprayer->SetDispersion(m.Float(id));
        else if (id == TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Emission))
            Sprayer->SetEmission(m.Float(id));
        else if (id == TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Size_Variation))
            Sprayer->SetSizeVariation(m.Float(id));
        else if (id == TSettingId(TBrushCtl::SpdBtn_Sprayer_Gaussian))
            Sprayer->SetGaussian(m.Bool(id));
    };
    if (FParticlesBound) return;
    FParticlesBound = true;
    for (TSettingId id : {TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Dispersion),
                          TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Emission),
                          TSettingId(TBrushCtl::FrameImageSlider_Sprayer_Size_Variation),
                          TSettingId(TBrushCtl::SpdBtn_Sprayer_Gaussian)}) {
        FTokens.push_back(m.OnChange(id, apply));
        apply(id);
    }
}

void TSimComposition::AppendEmptyParticleHooks(std::vector<std::string>& empty) const {
    const TSimParticles* ps = FSim.Particles();
    if (!ps) return;
    const TSimParticleHost& h = ps->Host;
    auto add = [&empty](bool bound, const char* name) {
        if (!bound) empty.push_back(std::string("TSimParticleHost.") + name);
    };
    add(bool(h.SprayerShooting), "SprayerShooting");
    add(bool(h.DripperDripping), "DripperDripping");
    add(bool(h.PenInProximity), "PenInProximity");
    add(bool(h.ShadowRendering), "ShadowRendering");
    add(bool(h.ShadowColor), "ShadowColor");
    if (SimStepper.Module == &FSim && !SimStepper.Host.ParticleProgress)
        empty.push_back("TSimStepperHost.ParticleProgress");
}

} // namespace lw
