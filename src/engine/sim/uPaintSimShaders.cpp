// The tables of the simulation module's shader components and their program bindings (the
// components themselves: uSimShaderPrograms.cpp), the changes of system and render mode, the
// boundary condition and the lite-to-full conversion.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uLibLoading.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

// Keeps the table of shader components and the two tables that give them vertex and fragment
// programs, then drives what depends on them: loading, the switches of system and render mode, the
// boundary objects and the conversion of lite paint. The tables are joined by component name, and
// loading and binding are passed on to FShaders. FSystemMode, FRenderMode and
// FCacheCompositeSTwoLayer are the state the switches share. A change of system mode has a fixed
// order: convert the paint while the old mode is still stored, store the new one, bind the lite
// programs if needed, choose the cache shaders, then preload.
const std::vector<TSimShaderDef>& SimShaderDefs() {
    // Name, compile hook, starts disabled, tag, apply handler.
    static const std::vector<TSimShaderDef> defs = {
        // Deposition and fluid
        {"ShFootprint", true, false, 0, "ShFootprintApply"},
        {"ShFootprintS", true, false, 0, "ShFootprintSApply"},
        {"ShFootprintEx", true, false, 1, "ShFootprintApply"},
        {"ShFootprintExS", true, false, 1, "ShFootprintSApply"},
        {"ShFootprintEx2", true, false, 0, "ShFootprintEx2Apply"},
        {"ShFootprintDry", true, false, 0, "ShFootprintApply"},
        {"ShFootprintOil", true, false, 2, "ShFootprintApply"},
        {"ShFootprintErase", true, false, 0, "ShFootprintEraseApply"},
        {"ShErase2", true, false, 0, ""},
        {"ShDryMask", true, false, 0, "ShDryMaskApply"},
        {"ShDryMaskEx", true, false, 1, "ShDryMaskApply"},
        {"ShDryMaskFill", true, false, 0, "ShDryMaskFillApply"},
        {"ShMaskEvolve", true, false, 0, "ShMaskEvolveApply"},
        {"ShMaskEvolveS", true, false, 0, "ShMaskEvolveSApply"},
        {"ShMaskEvolveEx", true, false, 1, "ShMaskEvolveApply"},
        {"ShMaskDeposit", true, true, 0, "ShMaskDepositApply"},
        {"ShLBMFlow", true, true, 0, "ShLBMFlowApply"},
        {"ShLBMFlowEx", true, true, 1, "ShLBMFlowApply"},
        {"ShLBMFlowS", true, true, 0, "ShLBMFlowApply"},
        {"ShLBMFlowExS", true, true, 1, "ShLBMFlowApply"},
        {"ShLBMFlowN", true, true, 0, "ShLBMFlowApply"},
        {"ShLBMFlowExN", true, true, 1, "ShLBMFlowApply"},
        {"ShLBMDeposit", true, true, 0, "ShLBMDepositApply"},
        {"ShColorFlow", true, false, 0, "ShColorFlowApply"},
        {"ShColorFlow1", true, false, 0, "ShColorFlow1Apply"},
        {"ShColorFlow2", true, false, 0, "ShColorFlow2Apply"},
        {"ShColorFlow1Ex", true, false, 0, "ShColorFlow1ExApply"},
        {"ShColorFlow2Ex", true, false, 0, "ShColorFlow2ExApply"},
        {"ShColorFlow2NoStain", true, false, 0, "ShColorFlow2Apply"},
        {"ShColorFlow2ExNoStain", true, false, 0, "ShColorFlow2ExApply"},
        {"ShColorDeposit", true, true, 0, "ShColorDepositApply"},
        {"ShColorBlur", true, false, 0, "ShColorBlurApply"},
        {"ShColorClean", true, false, 0, "ShColorCleanApply"},
        {"ShClearSupPaint", true, false, 0, "ShClearSupPaintApply"},
        {"ShDampPaintExchange", true, false, 0, "ShDampPaintExchangeApply"},
        {"ShFlowMask1", true, false, 0, "ShFlowMask1Apply"},
        {"ShFlowMask2", true, false, 0, "ShFlowMask2Apply"},
        {"ShFlowPattern", true, false, 0, "ShFlowPatternApply"},
        {"ShFlowStreams", true, false, 0, "ShFlowStreamsApply"},
        {"ShFlowBump", true, false, 0, "ShFlowBumpApply"},
        {"ShFBMaskDryPaint", true, false, 0, "ShFBMaskDryPaintApply"},
        {"ShStainTake", true, false, 0, "ShStainTakeApply"},
        {"ShWetAreaReduce", true, false, 0, "ShWetAreaReduceApply"},
        {"ShStillnessReduce", true, false, 0, "ShStillnessReduceApply"},
        {"ShFlowGrain", true, false, 0, "ShFlowGrainApply"},
        {"ShSDFGen", true, false, 0, "ShSDFGenApply"},
        {"ShSDFExpand", false, false, 0, "ShSDFExpandApply"},
        {"ShGenApart", true, false, 0, "ShGenApartApply"},
        {"ShPaintHR1", true, false, 0, "ShPaintHR1Apply"},
        {"ShPaintHR2", true, false, 0, "ShGenApartApply"},
        {"ShSuminagashi", false, false, 0, "ShSuminagashiApply"},
        // Settle, lift, blend
        {"ShPaintSettleTo", true, false, 0, "ShPaintSettleToApply"},
        {"ShPaintSettleFr", true, false, 0, "ShPaintSettleFrApply"},
        {"ShPaintSettleFr2", true, false, 0, "ShPaintSettleFr2Apply"},
        {"ShPaintSettleFlatten", true, false, 0, "ShPaintSettleFlattenApply"},
        {"ShPaintLiftTo", true, false, 0, "ShPaintLiftToApply"},
        {"ShPaintLiftFr", true, false, 0, "ShPaintLiftFrApply"},
        {"ShPigmentAdjust", true, false, 0, "ShPigmentAdjustApply"},
        {"ShPigmentAdjustMod", true, false, 0, "ShPigmentAdjustModApply"},
        {"ShPigmentBlend", true, false, 0, "ShPigmentBlendApply"},
        {"ShPickup", true, false, 0, "ShPickupApply"},
        {"ShSmudge", true, false, 0, "ShSmudgeApply"},
        {"ShImportDryPaint", true, false, 0, "ShImportDryPaintApply"},
        {"ShOnImportDryMask", false, true, 0, "ShOnImportDryMaskApply"},
        // Format and layer data
        {"ShConvertFormat", true, true, 0, "ShConvertFormatApply"},
        {"ShConvertFormatHD", true, true, 0, "ShConvertFormatHDApply"},
        {"ShLite2Full", false, true, 0, "ShLite2FullApply"},
        {"ShLayerSave", false, false, 0, "ShLayerSaveApply"},
        {"ShLayerSaveDM", false, false, 0, "ShLayerSaveDMApply"},
        {"ShLayerLoad", false, false, 0, "ShLayerLoadApply"},
        {"ShLayerLoadDM", false, false, 0, "ShLayerLoadDMApply"},
        {"ShLayerMerge", false, false, 0, "ShLayerMergeApply"},
        {"ShLayerMergeDM", false, false, 0, "ShLayerMergeDMApply"},
        {"ShLayerRender", false, false, 0, "ShLayerRenderApply"},
        {"ShUndoDist", false, false, 0, "ShUndoDistApply"},
        // Texture operations
        {"ShTexClear", false, false, 0, "ShTexClearApply"},
        {"ShTexSimple", false, true, 0, "ShTexSimpleApply"},
        {"ShTexSampler", false, false, 0, ""},
        {"ShSimpleColor", false, false, 0, "ShSimpleColorApply"},
        {"ShOpCopyTexture", false, true, 0, "ShOpCopyTextureApply"},
        {"ShOpPaperTexture", false, true, 0, "ShOpPaperTextureApply"},
        {"ShOpDisorderMap", false, true, 0, "ShOpDisorderMapApply"},
        {"ShOpLightBox", false, false, 0, "ShOpLightBoxApply"},
        {"ShOpQuarter", false, true, 0, "ShOpQuarterApply"},
        {"ShOpSoften", true, false, 0, "ShOpSoftenApply"},
        {"ShOpMulAlpha", true, false, 0, "ShOpMulAlphaApply"},
        {"ShGenGaussian", false, true, 0, "ShGenGaussianApply"},
        {"ShEyedropperSample", true, true, 0, "ShEyedropperSampleApply"},
        // Boundary conditions
        {"ShBCLBM", false, false, 0, ""},
        {"ShBCPaintMap", false, false, 0, ""},
        // Visualization and caches
        {"ShPaintVis", true, true, 0, "ShPaintVisApply"},
        {"ShPaintVis_Debug", true, true, 0, "ShPaintVis_DebugApply"},
        {"ShPaintVisS", false, true, 0, "ShPaintVisSApply"},
        {"ShPaintVisOil", false, true, 0, "ShPaintVisOilApply"},
        {"ShOilMask", false, false, 0, ""},
        {"ShPaintVisCache", false, true, 0, "ShPaintVisCacheApply"},
        {"ShPaintVisCacheS", false, true, 0, "ShPaintVisCacheSApply"},
        {"ShPaintVisCacheSP", false, true, 0, "ShPaintVisCacheSPApply"},
        {"ShCacheComposite", false, true, 0, "ShCacheCompositeApply"},
        {"ShCacheCompositeS", false, true, 0, "ShCacheCompositeSApply"},
        {"ShCacheCompositeEx", false, true, 0, "ShCacheCompositeExApply"},
        {"ShCacheCompositeExport", false, true, 0, "ShCacheCompositeExportApply"},
        {"ShCacheCompositeExport2", false, true, 0, "ShCacheCompositeExportApply"},
        {"ShCacheDirect", false, true, 0, "ShCacheDirectApply"},
        {"ShNewStrokeRender", true, false, 0, "ShNewStrokeRenderApply"},
        {"ShNewStrokeRenderS", true, false, 0, "ShNewStrokeRenderSApply"},
        {"ShCompNewStroke", true, false, 0, "ShCompNewStrokeApply"},
        {"ShMainThumb", false, true, 0, "ShMainThumbApply"},
        {"ShLayerThumb", false, true, 0, "ShLayerThumbApply"},
        {"ShThumbMoisture", false, true, 0, "ShThumbMoistureApply"},
        {"ShSFXVis", false, true, 0, "ShSFXVisApply"},
        {"ShTexVis", true, true, 0, "ShTexVisApplyEx"},
        // Brush
        {"ShTuftVis", true, true, 0, "ShTuftVisApply"},
        {"ShTuftShadow", true, true, 0, "ShTuftShadowApply"},
        {"ShTuftSimple", false, false, 0, "ShTuftSimpleApply"},
        {"ShTuftLoadingColor", false, true, 0, "ShTuftLoadingColorApply"},
        {"ShTuftLoadingWater", false, true, 0, "ShTuftLoadingWaterApply"},
        {"ShHandleWaterVis", false, true, 0, "ShHandleWaterVisApply"},
    };
    // The static is built on the first call and lives until the program ends, so references to its
    // rows stay valid. Several rows may name one apply handler: ShFootprint (tag 0), ShFootprintEx
    // (tag 1), ShFootprintDry (tag 0) and ShFootprintOil (tag 2) all use ShFootprintApply, so a
    // change to that handler has to suit the four of them.
    return defs;
}

// Each row joins a component to its vertex and fragment program files. The first column must be
// spelled exactly as in SimShaderDefs, since the name is the only link between the tables. Many
// fragment programs share one vertex program: LBMFlow.vp serves six components, so a change to
// what it hands on must be matched in all six fragment files.
const std::vector<TSimShaderBinding>& SimShaderBindings() {
    static const std::vector<TSimShaderBinding> b = {
        {"ShDryMask", "DryMask.vp", "DryMask.fp"},
        {"ShDryMaskEx", "DryMask.vp", "DryMaskEx.fp"},
        {"ShFootprintErase", "Footprint.vp", "FootprintErase.fp"},
        {"ShFootprint", "Footprint.vp", "Footprint.fp"},
        {"ShFootprintEx", "Footprint.vp", "FootprintEx.fp"},
        {"ShFootprintEx2", "Footprint.vp", "FootprintE2.fp"},
        {"ShFootprintDry", "Footprint.vp", "FootprintDry.fp"},
        {"ShFootprintOil", "Footprint.vp", "FootprintOil.fp"},
        {"ShLayerRender", "LayerRender.vp", "LayerRender.fp"},
        {"ShSuminagashi", "LayerRender.vp", "FlowRender.fp"},
        {"ShPaintVis", "LayerRender.vp", "PaintVis.fp"},
        {"ShPaintVis_Debug", "PaintVis_Debug.vp", "PaintVis_Debug.fp"},
        {"ShSFXVis", "TexSimple.vp", "SFXVis.fp"},
        {"ShBCLBM", "TexSimple.vp", "BCLBM.fp"},
        {"ShTexVis", "TexSimple.vp", "TexVis.fp"},
        {"ShTexSimple", "TexSimple.vp", "TexSimple.fp"},
        {"ShOpPaperTexture", "TexSimple.vp", "OpPaperTexture.fp"},
        {"ShOpDisorderMap", "TexSimple.vp", "OpDisorderMap.fp"},
        {"ShTexClear", "TexSimple.vp", "OpClearTexture.fp"},
        {"ShLayerSave", "TexSimple.vp", "LayerSave.fp"},
        {"ShLayerLoad", "TexSimple.vp", "LayerLoad.fp"},
        {"ShLayerSaveDM", "TexSimple.vp", "LayerSaveDM.fp"},
        {"ShLayerLoadDM", "TexSimple.vp", "LayerLoadDM.fp"},
        {"ShTexSampler", "TexSimple.vp", "TexSampler.fp"},
        {"ShThumbMoisture", "TexSimple.vp", "ThumbMoisture.fp"},
        {"ShUndoDist", "TexSimple.vp", "UndoDist.fp"},
        {"ShDryMaskFill", "TexSimple.vp", "DryMaskFill.fp"},
        {"ShOpLightBox", "TexSimple.vp", "OpLightBox.fp"},
        {"ShColorClean", "TexSimple.vp", "ColorClean.fp"},
        {"ShStainTake", "TexSimple.vp", "StainTake.fp"},
        {"ShWetAreaReduce", "TexSimple.vp", "WetAreaReduce.fp"},
        {"ShStillnessReduce", "TexSimple.vp", "StillnessReduce.fp"},
        {"ShFlowGrain", "TexSimple.vp", "FlowGrain.fp"},
        {"ShOpMulAlpha", "TexSimple.vp", "OpMulAlpha.fp"},
        {"ShGenGaussian", "TexSimple.vp", "OpGenGaussian.fp"},
        {"ShOnImportDryMask", "TexSimple.vp", "ImportDryMask.fp"},
        {"ShConvertFormat", "TexSimple.vp", "ConvertFormat.fp"},
        {"ShConvertFormatHD", "TexSimple.vp", "ConvertFormatHD.fp"},
        {"ShLite2Full", "TexSimple.vp", "Lite2Full.fp"},
        {"ShClearSupPaint", "TexSimple.vp", "ClearSupPaint.fp"},
        {"ShMaskEvolve", "MaskEvolve.vp", "MaskEvolve.fp"},
        {"ShMaskEvolveEx", "MaskEvolve.vp", "MaskEvolveEx.fp"},
        {"ShLBMFlow", "LBMFlow.vp", "LBMFlow.fp"},
        {"ShLBMFlowEx", "LBMFlow.vp", "LBMFlowEx.fp"},
        {"ShLBMFlowS", "LBMFlow.vp", "LBMFlowS.fp"},
        {"ShLBMFlowExS", "LBMFlow.vp", "LBMFlowExS.fp"},
        {"ShLBMFlowN", "LBMFlow.vp", "LBMFlowN.fp"},
        {"ShLBMFlowExN", "LBMFlow.vp", "LBMFlowExN.fp"},
        {"ShColorFlow", "ColorFlow.vp", "ColorFlow.fp"},
        {"ShColorFlow1", "ColorFlow.vp", "ColorFlow1.fp"},
        {"ShColorFlow1Ex", "ColorFlow.vp", "ColorFlow1Ex.fp"},
        {"ShColorFlow2", "ColorFlow.vp", "ColorFlow2.fp"},
        {"ShColorFlow2Ex", "ColorFlow.vp", "ColorFlow2Ex.fp"},
        {"ShColorFlow2NoStain", "ColorFlow.vp", "ColorFlow2NoStain.fp"},
        {"ShColorFlow2ExNoStain", "ColorFlow.vp", "ColorFlow2ExNoStain.fp"},
        {"ShOpSoften", "ColorFlow.vp", "OpSoften.fp"},
        {"ShCacheComposite", "CacheComposite.vp", "CacheComposite.fp"},
        {"ShCacheCompositeEx", "CacheComposite.vp", "CacheCompositeEx.fp"},
        {"ShCacheCompositeExport", "CacheComposite.vp", "CacheCompositeExport.fp"},
        {"ShCacheCompositeExport2", "CacheComposite.vp", "CacheCompositeExport.fp"},
        {"ShMainThumb", "CacheComposite.vp", "ThumbComposite.fp"},
        {"ShCompNewStroke", "CacheComposite.vp", "CompNewStroke.fp"},
        {"ShPaintVisCache", "PaintVis.vp", "PaintVisCache.fp"},
        {"ShPaintVisCacheSP", "PaintVis.vp", "PaintVisCacheSP.fp"},
        {"ShLayerMerge", "PaintVis.vp", "LayerMerge.fp"},
        {"ShLayerMergeDM", "PaintVis.vp", "LayerMergeDM.fp"},
        {"ShNewStrokeRender", "PaintVis.vp", "NewStrokeRender.fp"},
        {"ShPaintSettleTo", "PaintVis.vp", "PaintSettleTo.fp"},
        {"ShPaintSettleFlatten", "PaintVis.vp", "PaintSettleFlatten.fp"},
        {"ShPaintSettleFr", "PaintVis.vp", "PaintSettleFr.fp"},
        {"ShPaintSettleFr2", "PaintVis.vp", "PaintSettleFr2.fp"},
        {"ShPaintLiftFr", "PaintVis.vp", "PaintLiftFr.fp"},
        {"ShPaintLiftTo", "PaintVis.vp", "PaintLiftTo.fp"},
        {"ShFBMaskDryPaint", "PaintVis.vp", "FBMaskDryPaint.fp"},
        {"ShDampPaintExchange", "PaintVis.vp", "DampPaintExchange.fp"},
        {"ShFlowPattern", "PaintVis.vp", "FlowPattern.fp"},
        {"ShPaintHR1", "PaintVis.vp", "PaintHR1.fp"},
        {"ShPaintHR2", "PaintVis.vp", "PaintHR2.fp"},
        {"ShTuftVis", "TuftVis.vp", "TuftVis.fp"},
        {"ShTuftShadow", "TuftVis.vp", "TuftShadow.fp"},
        {"ShTuftSimple", "TuftSimple.vp", "TuftSimple.fp"},
        {"ShBCPaintMap", "ColorDeposit.vp", "BCPaintMap.fp"},
        {"ShOpCopyTexture", "OpCopyTexture.vp", "OpCopyTexture.fp"},
        {"ShOpQuarter", "OpQuarter.vp", "OpQuarter.fp"},
        {"ShSDFGen", "SDFGen.vp", "SDFGen.fp"},
        {"ShSDFExpand", "SDFGen.vp", "SDFExpand.fp"},
        {"ShColorBlur", "ColorBlur.vp", "ColorBlur.fp"},
        {"ShGenApart", "ColorBlur.vp", "GenApart.fp"},
        {"ShPigmentAdjust", "Stamp2D.vp", "PigmentAdjust.fp"},
        {"ShPigmentBlend", "Stamp2D.vp", "PigmentBlend.fp"},
        {"ShPickup", "Stamp2D.vp", "Pickup.fp"},
        {"ShSmudge", "Stamp2D.vp", "Smudge.fp"},
        {"ShImportDryPaint", "ImportDryPaint.vp", "ImportDryPaint.fp"},
        {"ShTuftLoadingColor", "LoadingColor.vp", "LoadingColor.fp"},
        {"ShEyedropperSample", "LoadingColor.vp", "EyeDropperSampleVis.fp"},
        {"ShTuftLoadingWater", "Standard.vp", "LoadingWater.fp"},
        {"ShHandleWaterVis", "Standard.vp", "WaterVis.fp"},
        {"ShFlowMask1", "FlowMask.vp", "FlowMask1.fp"},
        {"ShFlowMask2", "FlowMask.vp", "FlowMask2.fp"},
        {"ShFlowStreams", "FlowMask.vp", "FlowStreams.fp"},
        {"ShFlowBump", "FlowMask.vp", "FlowBump.fp"},
    };
    // ShCacheCompositeExport and ShCacheCompositeExport2 are separate components over the same two
    // program files and the same apply handler, so an edit to CacheCompositeExport.fp changes
    // both.
    return b;
}

// The programs that are bound only when a lite mode is first entered. The components are defined
// in SimShaderDefs like the others, but none of these names has a row in SimShaderBindings, so a
// component belongs in one table or the other and not in both.
const std::vector<TSimShaderBinding>& SimLiteShaderBindings() {
    static const std::vector<TSimShaderBinding> b = {
        {"ShMaskEvolveS", "MaskEvolve.vp", "MaskEvolveS.fp"},
        {"ShFootprintS", "Footprint.vp", "FootprintS.fp"},
        {"ShFootprintExS", "Footprint.vp", "FootprintExS.fp"},
        {"ShPaintVisS", "LayerRender.vp", "PaintVisS.fp"},
        {"ShPaintVisCacheS", "PaintVis.vp", "PaintVisCacheS.fp"},
        {"ShCacheCompositeS", "CacheComposite.vp", "CacheCompositeS2.fp"},
        {"ShNewStrokeRenderS", "CacheComposite.vp", "NewStrokeRenderS.fp"},
    };
    // The row of ShCacheCompositeS is not its last word: SetCacheCompositeSTwoLayer binds that
    // component again according to its flag, and SetSystemMode calls it on every switch.
    return b;
}

// Gives a pointer, for callers that store the shader or hand it on, as InitTextures does with
// ShTexVis. Sh gives a reference, for callers that use the shader straight away.
TGLSLShader* TModPaintSim::FindShader(std::string_view name) {
    return FShaders->Find(name);
}

TGLSLShader& TModPaintSim::Sh(std::string_view name) {
    return FShaders->Sh(name);
}

// The key is the handler column of SimShaderDefs and not a component name. A handler is moved into
// the shader set, so whatever it captures must live as long as the set may call it.
void TModPaintSim::SetApplyHandler(std::string_view handlerName, TGLSLShader::TShaderEvent handler) {
    FShaders->SetApplyHandler(handlerName, std::move(handler));
}

void TModPaintSim::ShaderInitialize(TGLSLShader& shader) {
    FShaders->ShaderInitialize(shader);
}

// The sampler is set up after Load because it takes the ShTexSampler component and the current GL
// context. A context must therefore be current when this is called, and PaperSampler may be null.
void TModPaintSim::LoadShaders() {
    FShaders->Load(DefaultLayerCount());
    if (PaperSampler) PaperSampler->Init(&Sh("ShTexSampler"), TGLContext::Current());
}

// Takes the program sources from the "shaders" folder under the program folder, so edited files
// there can be picked up while the program runs.
void TModPaintSim::ReLoadShaders() {
    FShaders->Reload(std::filesystem::path(ProgramFolder()) / "shaders");
}

// Hands over the two-layer flag as it stands at this moment. SetSystemMode calls this before it
// works out the flag for the new mode, and so sets the flag right afterwards.
void TModPaintSim::LoadShadersForLiteMode() {
    FShaders->LoadLite(FCacheCompositeSTwoLayer);
}

void TModPaintSim::LoadIntelBugWorkAroundShaderAsNeeded() {
    FShaders->LoadIntelBugWorkAroundAsNeeded();
}

// SetSystemMode asks this before binding the lite programs, so that going back and forth between
// modes doesn't load them again.
bool TModPaintSim::LiteShadersLoaded() const {
    return FShaders->LiteLoaded();
}

// The flag is stored as well as bound, because LoadShadersForLiteMode passes the stored value on
// when the lite programs are loaded later.
void TModPaintSim::SetCacheCompositeSTwoLayer(bool v) {
    FCacheCompositeSTwoLayer = v;
    FShaders->BindCompositeS(v);
}

// Runs the host's frame, preview and map callbacks ahead of their normal use, each one only if it
// is set. A standard exception from any step skips the remaining steps and goes no further than
// this method: it is logged and FatalGPUError is set. Callers that need to know of a failure have
// to look at that flag.
void TModPaintSim::PreloadShaders(bool rawRender) {
    try {
        // Callers come from the panels too, where Qt may have left one of its own contexts current.
        if (TGLContext* main = TGLContext::Main()) main->MakeCurrent();
        if (Host.StepperFrameBody) Host.StepperFrameBody();
        if (rawRender) {
            // The raw preview has to run in rmRaw. SetRenderMode also changes proxy visibility,
            // screen caching and the cache shader, so the saved mode must be put back through
            // SetRenderMode and not by assigning FRenderMode.
            const TRenderCacheMode saved = FRenderMode;
            try {
                SetRenderMode(rmRaw);
                if (Host.RenderRawPreview) Host.RenderRawPreview(64);
            } catch (...) {
                // Puts the mode back on the failing path too, then rethrows so the outer handler
                // still logs the error. Without this a failed preview would leave the module in
                // rmRaw.
                SetRenderMode(saved);
                throw;
            }
            SetRenderMode(saved);
        }
        // Comes after the render mode has been put back, so the distance map and the quick stroke
        // shaders run under the caller's mode even when a raw preview was asked for.
        if (Host.GenerateDistanceMap) Host.GenerateDistanceMap(0);
        if (Host.PreloadQuickStrokeShaders) Host.PreloadQuickStrokeShaders();
    } catch (const std::exception& e) {
        // The exception text need not say which program failed, so the name of the last failing
        // shader is put in front of it.
        TUsageLog::ErrorMessage(FShaders->LastErrorShaderName() + " Error in shader: " + e.what());
        FatalGPUError = true;
    }
}

// Swaps the shaders of the two simulation materials; a material that the library doesn't have is
// skipped. A wrap-around paper has no edge to hold paint back or let it in, so it gets bcNone
// whatever the caller passes.
void TModPaintSim::SetSimShaders(TGLSLShader* paperShader, TGLSLShader* brushShader, TBoundaryCondition bc) {
    TGLMaterialLibrary& lib = PaperLib();
    if (TGLLibMaterial* m = lib.Find("PaperSim")) m->Shader = paperShader;
    if (TGLLibMaterial* m = lib.Find("TuftSim")) m->Shader = brushShader;
    SetBoundaryCondition(Paper && Paper->WrapAround() ? bcNone : bc);
}

void TModPaintSim::SetBoundaryCondition(TBoundaryCondition bc) {
    FBoundaryCondition = bc;
    // Each object comes from the host if the host has set one, otherwise from the module's own.
    // The choice is made for each object by itself, so the two sources can be mixed.
    TGLBaseSceneObject* group = Host.DCBoundaryCondition ? Host.DCBoundaryCondition : DCBoundaryCondition;
    TGLBaseSceneObject* mask = Host.DCBCMask ? Host.DCBCMask : GLBCMaskTemplate;
    TGLBaseSceneObject* lbm = Host.DCBCLBM ? Host.DCBCLBM : GLBCLBMTemplate;
    TGLBaseSceneObject* paint = Host.DCBCPaintMap ? Host.DCBCPaintMap : GLBCPaintMapTemplate;
    // The group is the main switch. For bcNone only this line has an effect and the three objects
    // below keep their flags, whereas bcBlock and bcInFlow each set all three, so nothing is left
    // over from the previous condition.
    if (group) group->Visible = bc != bcNone;
    if (bc == bcBlock) {
        mask->Visible = true;
        lbm->Visible = false;
        paint->Visible = false;
    } else if (bc == bcInFlow) {
        lbm->Visible = true;
        mask->Visible = false;
        paint->Visible = false;
    }
}

// Keeps a pointer to the cache shader so that drawing needn't look it up by name. The name comes
// from FModes, so this must run after a change of system or render mode, as both setters do. The
// host's compositing shader is chosen in the same step to keep the pair matched.
void TModPaintSim::UpdatePaintVisCacheShader() {
    FCurrentPaintVisCacheShader = &Sh(FModes->PaintVisCacheShaderName());
    if (Host.UpdateCacheCompositeShader) Host.UpdateCacheCompositeShader();
}

// Only the question about conversion depends on the mode being different. Everything after it runs
// on each call, so setting the current mode again refreshes the host, the bindings and the caches.
void TModPaintSim::SetSystemMode(TSystemMode mode) {
    const bool changed = mode != FSystemMode;
    // The question is asked only on entering smFull with paint on the active layer, and not while
    // an artwork is being loaded. Answering no doesn't cancel the switch: the paint stays as it is
    // and the mode still changes.
    if (changed && mode == smFull && !ArtworkLoading && Paper && Paper->ActiveLayer() &&
        Paper->ActiveLayer()->ContentFlags.HasContent()) {
        const int answer =
            ShowMessageBox(TMsgKind::mkConfirmation, "Lumiwash",
                           std::string(_("Artwork done in Lite Mode won't appear correctly in Full Mode.")) +
                               "\n\n" + _("Do you want to convert it into Full Mode?"),
                           {mrYes, mrNo});
        // Must come before FSystemMode is assigned. ConvertLiteToFull reads the old mode to see
        // whether layer 1 also holds lite content; with smFull already stored that test would fail
        // and layer 1 would stay unconverted.
        if (answer == mrYes) ConvertLiteToFull(true);
    }
    FSystemMode = mode;
    // The painting is saved with the mode it is painted in.
    if (Paper) Paper->ArtworkInfo.SystemMode = mode;
    if (Host.SettingsSetSystemMode) Host.SettingsSetSystemMode(mode);
    if (Host.SetCacheSimplifiedMode) Host.SetCacheSimplifiedMode(LiteMode());
    // Cached images were drawn with the programs of the old mode, so they are marked for redrawing
    // even though the paint may not have changed.
    if (Host.MarkCachesDirtyByContent) Host.MarkCachesDirtyByContent();
    // Entering a lite mode the first time binds the lite programs (before the two-layer switch,
    // which rebinds the lite compositing program).
    if (LiteMode() && !LiteShadersLoaded()) LoadShadersForLiteMode();
    SetCacheCompositeSTwoLayer(!LiteModeOnly());
    if (Host.SetBrushLiteMode) Host.SetBrushLiteMode(LiteMode());
    // Comes after the lite programs are bound and the two-layer flag is set, so the shader chosen
    // here is ready when PreloadShaders runs next.
    UpdatePaintVisCacheShader();
    PreloadShaders(false);
}

void TModPaintSim::SetRenderMode(TRenderCacheMode mode) {
    FRenderMode = mode;
    // Three modes draw through the screen cache. The proxy objects are shown in rmRaw alone, so a
    // mode outside both groups would have neither the cache nor the proxy.
    const bool cached = mode == rmCache || mode == rmOil || mode == rmNagashi;
    if (Host.GLProxyCachedObjects) Host.GLProxyCachedObjects->Visible = mode == rmRaw;
    if (Host.SetScreenCachingEnabled) Host.SetScreenCachingEnabled(cached);
    UpdatePaintVisCacheShader();
}

void TModPaintSim::SetRGBAMarkTexture(bool v) {
    FRGBAMarkTexture = v;
    if (Console) Console->Display(v ? "FRGBAMarkTexture = true" : "FRGBAMarkTexture = false");
}

// Both forms of the colour are kept and must agree, so set them here together. RGB is the
// complement of CMY on a scale of 0 to 1: (0.2, 0.5, 1) gives (0.8, 0.5, 0). There is no clamping,
// so values outside that range carry through.
void TModPaintSim::SetCalliColorCMY(float c, float m, float y) {
    FCalliColorCMY = {c, m, y};
    FCalliColorRGB = glm::vec3(1.0f) - FCalliColorCMY;
}

// Feeds the conversion pass from the ping side of the active layer's maps, while RunLite2Full
// draws into the pong side, so the pass doesn't read the texture it writes.
void TModPaintSim::ShLite2FullApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    TGLMatLibPingPong& wm = *set.WetMask;
    TGLMatLibPingPong& pm = *set.PaintMap;
    s.SetTexture("uMaskMap", *wm.PingTex(wm.IndexOf("MaskMap")));
    s.SetTexture("uPaintMap", *pm.PingTex(pm.IndexOf("PaintMap")));
    s.SetUniform("uCalliColorCMY", FCalliColorCMY);
    // The flag travels with the pass as its TFormatConverter input; without such an input the
    // default of that type applies. It goes to the shader as 1 or 0.
    s.SetUniform("uSingleColor", PassInputOrDefault<TFormatConverter>().FLiteToFullSingleColor ? 1 : 0);
}

// Splits one slider value over two numbers, each covering half of the travel. At 0 the pair is (0,
// 0.0005); at 0.5 it is (0.05, 0.0005); at 1 it is (0.05, 0.00000001).
void TModPaintSim::SetWetDarkeningParam(TGLSLShader& shader) {
    const float x = WetDarkeningDisabled ? 0.0f : SettingFloat(TSettingsCtl::FrameSlider_wetDarkening);
    // Grows up to a slider value of 0.5 and then holds: 0.25 gives 0.025, while 0.5 and 0.8 both
    // give 0.05.
    const float a = std::min(0.5f, x) * 0.1f;
    // Holds at 0.0005 up to 0.5, then falls in a straight line. The factor is slightly under
    // 0.0005 so that a slider value of 1 leaves 0.00000001 and not zero.
    const float b = 0.0005f - std::max(0.0f, x - 0.5f) * 2.0f * 4.9999e-4f;
    shader.SetUniform("uWetDarkening", glm::vec2(a, b));
}

// ---------------------------------------------------------------------------------------------------
// Lite to full

namespace {
// Renders ShLite2Full over the active paint map: ping in, pong out, then the roles swap.
void RunLite2Full(TModPaintSim& sim, const TActiveLayerMLPPSet& set, const TFormatConverter& in) {
    // The set passed in must be the active one. ShLite2FullApply fetches its source textures from
    // the active set by itself, so another set here would mix the source of one layer with the
    // target of another.
    TGLMatLibPingPong& pm = *set.PaintMap;
    const int iPaint = pm.IndexOf("PaintMap");
    TexOp2->ProcessTexture(*pm.PongTex(iPaint), sim.Sh("ShLite2Full"), false, in);
    // Until this flip the ping side still holds the lite paint. Running the pass twice on one
    // layer would convert paint that is already converted.
    pm.Flip(iPaint);
}
} // namespace

// Converts the active layer and, in smLitePlus, layer 1 as well. It changes the paint only and
// leaves FSystemMode to the caller. Without a paper, an initialized layer manager or TexOp2 it
// returns quietly and nothing is converted.
void TModPaintSim::ConvertLiteToFull(bool singleColor) {
    if (!Paper || !Paper->LayerManager->Initialized() || !TexOp2) return;
    TFormatConverter in;
    in.FLiteToFullSingleColor = singleColor;
    TGLSLShader& sh = Sh("ShLite2Full");
    // Checked before any layer is touched, so a conversion that can't run leaves the paint as it
    // was.
    if (!sh.Enabled) throw ELumiwash("ShLite2Full has no program");
    TLayerManager& lm = *Paper->LayerManager;
    const TActiveLayerMLPPSet set = lm.ActiveMLPPSet();
    RunLite2Full(*this, set, in);
    // This is the mode being left, since SetSystemMode stores the new one later. Only layers 0 and
    // 1 are dealt with.
    if (FSystemMode == smLitePlus && lm.Count() > 1) {
        // Layer 1 holds lite content too: bring it into the shared set, convert, put it back.
        lm.SwapLayers(0, 1, GetMemViewer());
        // The active set is fetched again because the swap has changed what it holds. The second
        // swap then returns both layers to their places, with the converted paint in layer 1.
        RunLite2Full(*this, lm.ActiveMLPPSet(), in);
        lm.SwapLayers(0, 1, GetMemViewer());
    }
}

} // namespace lw
