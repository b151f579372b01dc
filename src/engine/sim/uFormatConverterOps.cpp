#include "uFormatConverterOps.h"

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uPaintSim.h"
#include "uPaper.h"

namespace lw {

namespace {

// Sets the record for one pass and clears it again, also when the pass raises.
struct TConverterScope {
    TConverterScope(int32_t mode, std::array<float, 4> param, std::vector<TGLTexture*> sources,
                    TGLTexture* target) {
        TFormatConverter& c = FormatConverter;
        c.FConvertFormatMode = mode;
        c.FConvertFormatParam = param;
        c.FConvertFormatSource = std::move(sources);
        c.FConvertFormatTarget = {target};
    }
    ~TConverterScope() {
        TFormatConverter& c = FormatConverter;
        c.FConvertFormatMode = 0;
        c.FConvertFormatSource.clear();
        c.FConvertFormatTarget.clear();
    }
    TConverterScope(const TConverterScope&) = delete;
    TConverterScope& operator=(const TConverterScope&) = delete;
};

void Run(TModPaintSim& sim, const char* shader, int32_t mode, std::array<float, 4> param,
         std::vector<TGLTexture*> sources, TGLTexture& target, bool inPlace) {
    if (!TexOp) throw ELumiwash("The texture operations are not initialised");
    TConverterScope scope(mode, param, std::move(sources), &target);
    TexOp->ProcessTexture(target, sim.Sh(shader), inPlace);
}

void Log(TModPaintSim&, const char* text) {
    if (Console) Console->Display(text);
}

} // namespace

void ConvertFormatTo14(TModPaintSim& sim, TGLTexture& oldFlow, TGLTexture& oldMask, TGLTexture& flowMap) {
    Log(sim, "ConvertFormatTo14 as FlowMap");
    Run(sim, "ShConvertFormat", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {&oldFlow, &oldMask}, flowMap,
        &flowMap == &oldFlow || &flowMap == &oldMask);
}

void FixDryMaskVersion15(TModPaintSim& sim, TGLTexture& dryMask, TGLTexture& dryPaint) {
    Log(sim, "FixDryMaskVersion15");
    Run(sim, "ShConvertFormatHD", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {&dryMask, &dryPaint}, dryMask, true);
}

void DryMaskConvertFormatMode2(TModPaintSim& sim, TGLTexture& dryMask) {
    Log(sim, "DryMaskConvertFormat mode 2");
    Run(sim, "ShConvertFormatHD", 2, FormatConverter.FConvertFormatParam, {&dryMask}, dryMask, true);
}

void ConvertDryAttribMapMergeSP_WetIntoSP_FB(TModPaintSim& sim, TGLTexture& dryMask) {
    Log(sim, "Merging SP_Wet to SP_FB...");
    Run(sim, "ShConvertFormatHD", 3, {0.0f, 0.0f, 0.0f, 0.0f}, {&dryMask}, dryMask, true);
}

void ConvertToApartDefaultValue(TModPaintSim& sim, TGLTexture& dryMask, float newValue, float oldValue) {
    Log(sim, "ConvertFormatToUseDefaultApart...");
    sim.DefaultApartValue = newValue;
    Run(sim, "ShConvertFormatHD", 2, {newValue, oldValue, 0.0f, 0.0f}, {&dryMask}, dryMask, true);
}

void DryMaskConvertFormat(TModPaintSim& sim) {
    if (!Paper || !Paper->LayerManager->Initialized()) return;
    TLayerManager& lm = *Paper->LayerManager;
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    if (s.DryPaint) {
        TGLTexture& dm = *s.DryPaint->PingTex(s.DryPaint->IndexOf("DryMaskMap"));
        Run(sim, "ShConvertFormat", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {&dm}, dm, true);
    }
    if (TCustomPaintLayer* l = lm.FirstInactiveLayer())
        Run(sim, "ShConvertFormat", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {l->DryMaskMap()}, *l->DryMaskMap(), true);
}

void OnArtworkDataVersion(TModPaintSim& sim, int32_t currentVersion, int32_t storedVersion) {
    (void)currentVersion;
    if (storedVersion < 2 || storedVersion > 4) return;
    sim.ConvertOldLayerFormat();
    if (storedVersion == 2) DryMaskConvertFormat(sim);
}

} // namespace lw
