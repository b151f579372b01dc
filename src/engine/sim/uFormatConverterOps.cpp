/*
 * Converts stored layer textures of older artworks by drawing a conversion program over them. The
 * single-texture operations choose a program, a mode, parameters and sources and hand them to one
 * shared helper, which fills the record and draws. The operations over the whole artwork find the
 * textures through the paper's layer manager and do nothing while it is not initialised. They
 * treat the active layer apart, because its maps are reached through the ping-pong sets and not
 * through the layer object.
 */
#include "uFormatConverterOps.h"

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uPaintSim.h"
#include "uPaper.h"

namespace lw {

namespace {

// The sources go in by position, so their order at the call is part of each conversion. inPlace
// must be true when the target is also one of the sources.
void Run(TModPaintSim& sim, const char* shader, int32_t mode, std::array<float, 4> param,
         std::vector<TGLTexture*> sources, TGLTexture& target, bool inPlace) {
    if (!TexOp) throw ELumiwash("The texture operations are not initialised");
    TFormatConverter in;
    in.FConvertFormatMode = mode;
    in.FConvertFormatParam = param;
    in.FConvertFormatSource = std::move(sources);
    in.FConvertFormatTarget = {&target};
    TexOp->ProcessTexture(target, sim.Sh(shader), inPlace, in);
}

void Log(TModPaintSim&, const char* text) {
    if (Console) Console->Display(text);
}

} // namespace

void ConvertFormatTo14(TModPaintSim& sim, TGLTexture& oldFlow, TGLTexture& oldMask, TGLTexture& flowMap) {
    Log(sim, "ConvertFormatTo14 as FlowMap");
    // The caller may pass one of the old textures as the flow map, so the in-place flag is worked
    // out by comparing addresses.
    Run(sim, "ShConvertFormat", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {&oldFlow, &oldMask}, flowMap,
        &flowMap == &oldFlow || &flowMap == &oldMask);
}

void FixDryMaskVersion15(TModPaintSim& sim, TGLTexture& dryMask, TGLTexture& dryPaint) {
    Log(sim, "FixDryMaskVersion15");
    Run(sim, "ShConvertFormatHD", 1, {0.0f, 0.0f, 0.0f, 0.0f}, {&dryMask, &dryPaint}, dryMask, true);
}

void DryMaskConvertFormatMode2(TModPaintSim& sim, TGLTexture& dryMask, std::array<float, 4> param) {
    Log(sim, "DryMaskConvertFormat mode 2");
    Run(sim, "ShConvertFormatHD", 2, param, {&dryMask}, dryMask, true);
}

void ConvertDryAttribMapMergeSP_WetIntoSP_FB(TModPaintSim& sim, TGLTexture& dryMask) {
    Log(sim, "Merging SP_Wet to SP_FB...");
    Run(sim, "ShConvertFormatHD", 3, {0.0f, 0.0f, 0.0f, 0.0f}, {&dryMask}, dryMask, true);
}

void ConvertDryAttribMapMergeSP_WetIntoSP_FB_All(TModPaintSim& sim) {
    if (!Paper || !Paper->LayerManager->Initialized()) return;
    Log(sim, "Merging SP_Wet to SP_FB for all layers...");
    TLayerManager& lm = *Paper->LayerManager;
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    if (s.DryPaint) {
        const int32_t i = s.DryPaint->IndexOf("DryMaskMap");
        ConvertDryAttribMapMergeSP_WetIntoSP_FB(sim, *s.DryPaint->PingTex(i));
        // The conversion wrote the ping alone; the copy gives the pong the same merged content.
        s.DryPaint->CopyPingToPong(i);
    }
    if (lm.Services.UsePackedDryMask()) return;
    for (int32_t k = 0; k < lm.Count(); ++k) {
        // The active layer was converted above through its set, so the loop passes over it.
        if (k == lm.ActiveLayerIndex()) continue;
        TGLTexture* dm = lm.Layer(k).DryMaskMap();
        if (dm && dm->Width() > 0) ConvertDryAttribMapMergeSP_WetIntoSP_FB(sim, *dm);
    }
}

void ConvertToUseDryAttribMap(TModPaintSim& sim) {
    if (!Paper || !Paper->LayerManager->Initialized()) return;
    if (!TexOp) throw ELumiwash("The texture operations are not initialised");
    Log(sim, "ConvertToUseDryAttribMap...");
    TLayerManager& lm = *Paper->LayerManager;
    TGLMaterialLibrary temp{"MLConvertTemp"};
    // One scratch texture serves all the layers in turn and goes away with the local library at
    // the end of the function.
    TGLTexture& clone = temp.Add("Temp").Texture;
    for (int32_t k = 0; k < lm.Count(); ++k) {
        if (k == lm.ActiveLayerIndex()) continue;
        TGLTexture* dm = lm.Layer(k).DryMaskMap();
        if (!dm || dm->Width() <= 0) continue;
        TexOp->CloneTex(clone, *dm);
        // The mask (0, 0, 1, 1) selects z and w for clearing. The clone made just before supplies
        // x and y, since the target cannot be its own source while it is written.
        TexOp->ClearTexture(*dm, glm::vec4(0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 1.0f), &clone);
    }
}

void ConvertToApartDefaultValue(TModPaintSim& sim, TGLTexture& dryMask, float newValue, float oldValue) {
    Log(sim, "ConvertFormatToUseDefaultApart...");
    sim.DefaultApartValue = newValue;
    // Mode 2 turns param[1] into param[0], so the new value goes first.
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
    // Stored version 1 or 5 leaves here untouched; 3 and 4 get the layer conversion alone, and 2
    // gets the channel swap after it.
    if (storedVersion < 2 || storedVersion > 4) return;
    sim.ConvertOldLayerFormat();
    if (storedVersion == 2) DryMaskConvertFormat(sim);
}

} // namespace lw
