// The paper-material values' hooks.
#include "uPaperMatBinding.h"

#include "uCacheManager.h"
#include "uPaper.h"
#include "uPaperMatValues.h"
#include "uSettingsModel.h"
#include "uVisShaders.h"

namespace lw {

void BindPaperMaterialHooks(TPaperMaterialValues& values, const TSettingsModel& m) {
    // The hooks look up the global Paper and CacheManager at each call, so they follow a replaced
    // object and do nothing while there is none.
    TPaperMatHooks& h = values.Hooks;
    h.SetAbsorbance = [](float v) {
        if (Paper) Paper->Absorbance = v;
    };
    h.GetAbsorbance = nullptr; // the slider's value
    h.SetColorSeepDegree = [](float v) {
        if (Paper) Paper->SetColorSeepDegreeUserInput(v);
    };
    h.SetEvaporationBoundary = [](float v) {
        if (Paper) Paper->Evaporation.Boundary = v;
    };
    h.SetEvaporationSurface = [](float v) {
        if (Paper) Paper->Evaporation.Surface = v;
    };
    h.GetPaintMapHeight = [] { return Paper ? Paper->PaintSimDimensons.GetPaintMapDim().Height : 0; };
    h.UpdateAllCache = [] {
        if (CacheManager) CacheManager->UpdateAllCache();
    };
    h.SetDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    // A plain pointer is kept here, so the values must be unbound before they are destroyed.
    VisDisplayHost.PaperMat = &values;
    using P = TPaperMatCtl;
    h.SetAbsorbance(m.Float(P::FrameImageSlider_Absorbance));
    h.SetColorSeepDegree(m.Float(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper));
    // The evaporation hooks take the scaled value: a setting of 10 reaches the paper as 0.05. If
    // there is no paper yet, these first values are dropped.
    h.SetEvaporationBoundary(0.005f * m.Float(P::FrameSlider_EvaporBoundary));
    h.SetEvaporationSurface(0.005f * m.Float(P::FrameSlider_evapor_Surf));
}

void UnbindPaperMaterialHooks(TPaperMaterialValues& values) {
    values.Hooks = {};
    // Cleared only if it still points to these values, so unbinding an old set does not disconnect
    // a newer one.
    if (VisDisplayHost.PaperMat == &values) VisDisplayHost.PaperMat = nullptr;
}

} // namespace lw
