/*
 * Carries out operations on the whole painting by passing them to the layer manager's active
 * texture set, to the stored layers and to the shared libraries, then calling whichever optional
 * callbacks are bound. Size changes are written to PaintSimDimensons first and then announced
 * through OnUpdateSimDimensons. Clearing, drying, swapping and moving layers share FIsBusy, so one
 * of them started inside another returns without effect. Shifting the painting needs
 * TranslateBegin, Translate and TranslateEnd in that order: the steps move the active layer, and
 * the end applies the last offset to what the steps left out.
 */
#include "uPaper.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLUtils.h"

namespace lw {

TPaper* Paper = nullptr;

void TPoreParameters::Init() {
    // The limits are held in radians: 108 degrees becomes about 1.885 and 30 degrees about 0.524.
    EffIncidAngleUpLimit = static_cast<float>(108.0 * std::numbers::pi / 180.0);
    EffIncidAngleLowLimit = static_cast<float>(30.0 * std::numbers::pi / 180.0);
    KineticMargin = 0.2f;
    Curvature = 0.5f;
    NegPresure = 0.00001f;
    Inclination = 0.0f;
    LiftLead = 3.0f;
}

class TPaper::TBusyScope {
public:
    // FOwns records whether the flag was free before the body sets it, so a nested scope sees true
    // and does not own it.
    explicit TBusyScope(bool& flag) : FFlag(flag), FOwns(!flag) {
        if (FOwns) FFlag = true;
    }
    ~TBusyScope() {
        // A refused scope must leave the flag alone, or it would release the operation that is
        // still running around it.
        if (FOwns) FFlag = false;
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    bool Acquired() const { return FOwns; }

private:
    bool& FFlag;
    bool FOwns;
};

TPaper::TPaper() : LayerManager(std::make_unique<TLayerManager>()) {
    PoreParameters.Init();
    // The bound callbacks capture this, which works because the paper can be neither copied nor
    // moved.
    BindArtworkInfo();
}

TPaper::~TPaper() = default;

void TPaper::Init(const TInitParams& p) {
    LayerManager->Init(p.LayerManager);
    // Passes the stored flag in again, because a SetWrapAround call made before the manager was
    // initialized stops after storing it.
    SetWrapAround(FWrapAround);
    FMLPaintMap2 = p.MLPaintMap2;
    FMLWetMask2 = p.MLWetMask2;
    LayerManager->SetLayerCount(3);
}

// ---------------------------------------------------------------------------------------------------
// Queries

TGLTexture* TPaper::SupPaintMap() const {
    if (!FMLPaintMap2) return nullptr;
    TGLLibMaterial* m = FMLPaintMap2->Find("SupPaintMap");
    return m ? &m->Texture : nullptr;
}

float TPaper::RelativeScale() const {
    const int32_t h = PaintSimDimensons.TargetPaintMapDim.Height;
    // A height of 512 is scale 1, so 1024 gives 2. Height 0 also gives 1, so callers do not get a
    // zero scale.
    return h == 0 ? 1.0f : static_cast<float>(h) / 512.0f;
}

bool TPaper::NeedRawUnit() const {
    const TDim2D d = PaintSimDimensons.TargetPaintMapDim;
    // True as soon as one side is not a multiple of 64: 1024 x 768 gives false, 1000 x 768 gives
    // true because 1000 leaves 40.
    return !(d.Width % 64 == 0 && d.Height % 64 == 0);
}

int32_t TPaper::GetActiveLayerMemoryUsage() const {
    const TCustomPaintLayer* l = ActiveLayer();
    // The two shared libraries are counted here and not in the inactive sum, so adding both
    // queries does not count them twice.
    return (l ? l->GetMemoryUsage() : 0) + GetMatLibMemoryMB(FMLPaintMap2) + GetMatLibMemoryMB(FMLWetMask2);
}

int32_t TPaper::GetInActiveLayerMemoryUsage() const {
    int32_t sum = 0;
    for (int32_t i = 0; i < LayerManager->Count(); ++i) {
        const TCustomPaintLayer& l = LayerManager->Layer(i);
        if (l.Activity() == ltInactive) sum += l.GetMemoryUsage();
    }
    return sum;
}

// ---------------------------------------------------------------------------------------------------
// Dimensions

bool TPaper::ApplyPaintSimDimensons(const TPaintSimDimensons& newDimensons) {
    const bool changed = PaintSimDimensons.Assign(newDimensons);
    // Listeners run only on a real change; the overload without arguments announces the current
    // dimensions unconditionally.
    if (changed) ApplyPaintSimDimensons();
    return changed;
}

void TPaper::ApplyPaintSimDimensons() { ApplyPaintSimDimensons(NoCropExpand); }

void TPaper::ApplyPaintSimDimensons(const TCropExpandOp& CropExpandOp) {
    // Must precede the callback, so that a listener reading the size factors gets those of the new
    // width.
    UpdateSizeFactors();
    if (OnUpdateSimDimensons) OnUpdateSimDimensons(PaintSimDimensons, CropExpandOp);
}

void TPaper::UpdateSizeFactors() {
    // Follows the width, while RelativeScale follows the height: a 2048 x 1024 paper has factor 4
    // here and scale 2 there.
    const float f = static_cast<float>(PaintSimDimensons.TargetPaintMapDim.Width) / 512.0f;
    FSizeFactorForDither = f;
    FSizeFactorForStreak = f;
}

namespace {

// Brings the two margins of one axis in line with the size the axis really gets (a side never
// shrinks below 64): the crop that could not happen is taken back, from the far side first.
void FitMargins(int32_t& nearSide, int32_t& farSide, int32_t wanted, int32_t actual) {
    int32_t excess = actual - wanted; // > 0: less was cropped than asked
    if (excess <= 0) return;
    // Only a negative margin is a crop that can be taken back; a side that expands keeps its
    // value.
    const int32_t backFar = farSide < 0 ? std::min(excess, -farSide) : 0;
    farSide += backFar;
    excess -= backFar;
    if (excess > 0 && nearSide < 0) nearSide += std::min(excess, -nearSide);
}

} // namespace

void TPaper::CropExpand(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    const TDim2D before = PaintSimDimensons.TargetPaintMapDim;
    TDim2D after = before;
    after.CropExpand(Left, Top, Right, Bottom);
    TCropExpandOp op;
    op.ResizeFlag = true;
    op.Delta.Assign(Left, Top, Right, Bottom);
    // The real change is measured from the sizes before and after, so op.Delta describes what
    // happened and not what was requested.
    FitMargins(op.Delta.Left, op.Delta.Right, Left + Right, after.Width - before.Width);
    FitMargins(op.Delta.Top, op.Delta.Bottom, Top + Bottom, after.Height - before.Height);
    // Works on a copy: if Assign rejects the size by throwing, the paper keeps its old dimensions
    // and no listener is called.
    TPaintSimDimensons dims = PaintSimDimensons;
    dims.Assign(after.Width, after.Height, dims.LBMRatio, dims.DryMaskRatio, dims.DryMaskSRRatio, dims.OutputScale);
    PaintSimDimensons = dims;
    ApplyPaintSimDimensons(op);
}

bool TPaper::RecoverToValidDim() { return ApplyPaintSimDimensons(TPaintSimDimensons::RecoveryDims()); }

// ---------------------------------------------------------------------------------------------------
// Operations

TGLTexture* TPaper::Dist0Ping(bool pong) const {
    TGLMatLibPingPong* lbm = LayerManager->ActiveMLPPSet().LBM;
    if (!lbm) return nullptr;
    const int i = lbm->IndexOf("Dist0Map");
    return pong ? lbm->PongTex(i) : lbm->PingTex(i);
}

// Flips and moves call this after changing a layer, since its distance map derives from the
// content. With no service bound it does nothing.
void TPaper::RegenerateDistanceMap(int32_t LayerIndex) {
    if (Services().RegenerateDistanceMap) Services().RegenerateDistanceMap(LayerIndex);
}

void TPaper::ClearContent(bool aClearActiveLayerOnly, TPaperClearFlagSet aClearFlagSet) {
    TBusyScope busy(FIsBusy);
    if (!busy.Acquired()) return;
    LayerManager->ActiveMLPPSet().ClearContent((aClearFlagSet & pcWetPaint) != 0,
                                               (aClearFlagSet & pcSettledPaint) != 0, Services());
    // A texture without an image (e.g. one sized only when a tool needs it) has nothing to clear.
    if (FMLPaintMap2 && TexOp)
        for (int i = 0; i < FMLPaintMap2->Count(); ++i) {
            TGLTexture& t = (*FMLPaintMap2)[i].Texture;
            if (t.Width() > 0 && t.Height() > 0) TexOp->ClearTexture(t);
        }
    if (Services().SkipStepperEarlyExit) Services().SkipStepperEarlyExit();
    SomePartIsWet = false;
    // With only the active layer cleared, other layers may still hold paint, so the content flag
    // is left as it is.
    if (!aClearActiveLayerOnly) {
        LayerManager->ClearContent();
        SetHasContent(false);
    }
}

void TPaper::ClearSupPaintMap() {
    if (TGLTexture* t = SupPaintMap()) TexOp->ClearTexture(*t, Services().GetPaintMapClearColor());
}

// Touches only Dist0Map. Unlike DryAll, it takes no busy flag, keeps SupPaintMap and leaves
// SomePartIsWet unchanged.
void TPaper::ClearSurfaceWetness() {
    TGLMatLibPingPong* lbm = LayerManager->ActiveMLPPSet().LBM;
    if (!lbm) return;
    lbm->ClearTexture(lbm->IndexOf("Dist0Map"), TVector4f(0.0f), TVector4f(0.0f, 0.0f, 1.0f, 0.0f));
}

void TPaper::DryAll() {
    TBusyScope busy(FIsBusy);
    if (!busy.Acquired()) return;
    ClearSupPaintMap();
    if (TGLMatLibPingPong* lbm = LayerManager->ActiveMLPPSet().LBM)
        lbm->ClearTexture(lbm->IndexOf("Dist0Map"), TVector4f(0.0f));
    if (Services().SkipStepperEarlyExit) Services().SkipStepperEarlyExit();
    SomePartIsWet = false;
}

void TPaper::FlipHorizontal(bool AllLayers) {
    TLayerManager& lm = *LayerManager;
    const int32_t act = lm.ActiveLayerIndex();
    if (TCustomPaintLayer* a = lm.ActiveLayer()) {
        a->FlipHorizontal();
        RegenerateDistanceMap(act);
    }
    if (!AllLayers) return;
    for (int32_t i = 0; i < lm.Count(); ++i) {
        // The active layer was flipped above; a second flip would turn it back. With three layers
        // and index 1 active, the order is 1, 0, 2.
        if (i == act) continue;
        lm.Layer(i).FlipHorizontal();
        RegenerateDistanceMap(i);
    }
}

void TPaper::FlipVertical(bool AllLayers) {
    TLayerManager& lm = *LayerManager;
    const int32_t act = lm.ActiveLayerIndex();
    if (TCustomPaintLayer* a = lm.ActiveLayer()) {
        a->FlipVertical();
        RegenerateDistanceMap(act);
    }
    if (!AllLayers) return;
    for (int32_t i = 0; i < lm.Count(); ++i) {
        // Skipped for the same reason as in FlipHorizontal: two mirrorings cancel out.
        if (i == act) continue;
        lm.Layer(i).FlipVertical();
        RegenerateDistanceMap(i);
    }
}

// Not guarded itself: the two-index form takes the busy flag.
void TPaper::SwapLayers() { SwapLayers(0, 1); }

void TPaper::SwapLayers(int32_t Index0, int32_t Index1) {
    TBusyScope busy(FIsBusy);
    if (!busy.Acquired()) return;
    // The swap needs the memory viewer this callback supplies. Without it the layers stay in
    // place, and the message appears only if a console exists.
    if (!OnGetMemViewer) {
        if (Console) Console->Display("TPaper.SwapLayers no OnGetMemViewer");
        return;
    }
    LayerManager->SwapLayers(Index0, Index1, OnGetMemViewer());
}

void TPaper::MoveLayer(int32_t SrcIndex, int32_t DstIndex) {
    TBusyScope busy(FIsBusy);
    if (!busy.Acquired()) return;
    if (!OnGetMemViewer) {
        if (Console) Console->Display("TPaper.MoveLayer() no OnGetMemViewer");
        return;
    }
    LayerManager->MoveLayer(SrcIndex, DstIndex, OnGetMemViewer());
}

void TPaper::NegateColor() {
    // Includes the active layer and, unlike the flips, requests no new distance maps.
    for (int32_t i = 0; i < LayerManager->Count(); ++i) LayerManager->Layer(i).NegateColor();
}

// ---------------------------------------------------------------------------------------------------
// Moving the painting

void TPaper::Record(char c, std::vector<float> params) {
    if (OnRecordCommand) OnRecordCommand(c, params);
}

TVector2f TPaper::SnapSceneDelta(TVector2f d, float GLPaperWidth, float GLPaperHeight, TDim2D Grid) {
    const float Dw = static_cast<float>(Grid.Width);
    const float Dh = static_cast<float>(Grid.Height);
    // Converts to texels, rounds and converts back. On a paper 2 units wide with 512 texels, 0.01
    // is 2.56 texels, rounds to 3 and returns 0.01171875; a move under half a texel becomes 0.
    // Paper and grid sizes must not be zero.
    const float dx = std::nearbyint(d.x * Dw / GLPaperWidth) / Dw * GLPaperWidth;
    const float dy = std::nearbyint(d.y * Dh / GLPaperHeight) / Dh * GLPaperHeight;
    return {dx, dy};
}

void TPaper::TranslateBegin(bool AllLayer) {
    // Kept for TranslateEnd, which decides from it whether the inactive layers follow.
    FTranslateAllLayer = AllLayer;
    FIsTranslating = true;
    const TActiveLayerMLPPSet s = LayerManager->ActiveMLPPSet();
    const bool lite = Services().IsLiteMode && Services().IsLiteMode();
    if (s.IsSet()) {
        s.DryPaint->TranslateBegin();
        s.WetMask->TranslateBegin();
        if (!lite) s.PaintMap->TranslateBegin();
    }
    // {100, 0} marks the start and the {0, 100} in TranslateEnd the end; the steps between them
    // record their snapped delta, always under 'p'.
    Record(AllLayer ? 'P' : 'p', {100.0f, 0.0f});
}

void TPaper::Translate(TVector2f SceneDelta, float GLPaperWidth, float GLPaperHeight) {
    if (!FIsTranslating) return;
    const bool lite = Services().IsLiteMode && Services().IsLiteMode();
    // Lite mode leaves the paint map out of the move, so the dry mask's grid sets the step size
    // there.
    const TDim2D grid = lite ? PaintSimDimensons.GetDryMaskDim() : PaintSimDimensons.GetPaintMapDim();
    const TVector2f d = SnapSceneDelta(SceneDelta, GLPaperWidth, GLPaperHeight, grid);
    // Becomes a fraction of the paper with y reversed: (0.5, 0.25) on a 2 x 1 paper gives (0.25,
    // -0.25). Each step replaces the value, and TranslateEnd uses the last one.
    LTexSpaceDelta = {d.x / GLPaperWidth, -d.y / GLPaperHeight};
    if (Console) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "TPaper.Translate %.4f %.4f", d.x, d.y);
        Console->DebugMsg(buf);
    }
    if (TCustomPaintLayer* a = ActiveLayer()) {
        a->Translate(LTexSpaceDelta);
        RegenerateDistanceMap(LayerManager->ActiveLayerIndex());
    }
    Record('p', {d.x, d.y});
}

void TPaper::TranslateEnd() {
    FIsTranslating = false;
    const TActiveLayerMLPPSet s = LayerManager->ActiveMLPPSet();
    const bool lite = Services().IsLiteMode && Services().IsLiteMode();
    if (s.IsSet()) {
        s.DryPaint->TranslateEnd();
        s.WetMask->TranslateEnd();
        if (!lite) s.PaintMap->TranslateEnd();
        // The steps do not touch this set, so its whole move happens here in one go.
        s.LBM->TranslateBegin();
        s.LBM->Translate(LTexSpaceDelta);
        s.LBM->TranslateEnd();
    }
    if (TGLTexture* sup = SupPaintMap()) TranslateTexture(*sup, LTexSpaceDelta, TVector4f(0.0f));
    if (FTranslateAllLayer) {
        if (Services().TranslateExtraImages) Services().TranslateExtraImages(LTexSpaceDelta);
        RegenerateDistanceMap(LayerManager->ActiveLayerIndex());
        for (int32_t i = 0; i < LayerManager->Count(); ++i) {
            TCustomPaintLayer& l = LayerManager->Layer(i);
            // The active layer has already moved during the steps; shifting it here would move it
            // twice.
            if (l.Activity() != ltInactive) continue;
            l.Translate(LTexSpaceDelta);
            RegenerateDistanceMap(i);
        }
    }
    Record(FTranslateAllLayer ? 'P' : 'p', {0.0f, 100.0f});
}

// ---------------------------------------------------------------------------------------------------
// Settings and events

void TPaper::SetColorSeepDegreeUserInput(float x) {
    FColorSeepDegreeUserInput = x;
    // Maps 0..1 to 0.001..0.25, so an input of 0 still leaves a small degree; 0.5 gives 0.1255.
    // The dry stroke value stays unscaled.
    FColorSeepDegree = x * 0.249f + 0.001f;
    FColorSeepDegreeDryStroke = x;
}

void TPaper::SetDryMaskMipmapMode(TDryMaskMipmapMode m) {
    FDryMaskMipmapMode = m;
    UpdateDryMaskMapMipmap(true);
}

void TPaper::UpdateDryMaskMapMipmap(bool doSetTextureFilter) {
    // In mmLow nothing is refreshed and OnMipMapChange is not called either.
    if (FDryMaskMipmapMode == mmLow) return;
    if (TCustomPaintLayer* a = ActiveLayer()) a->UpdateDryMaskMapMipmap(doSetTextureFilter);
    LayerManager->UpdateMipmap(doSetTextureFilter);
    if (OnMipMapChange) OnMipMapChange(this);
}

void TPaper::SetWrapAround(bool v) {
    FWrapAround = v;
    if (!LayerManager || !LayerManager->Initialized()) return;
    if (TGLMatLibPingPong* pm = LayerManager->ActiveMLPPSet().PaintMap) pm->SetWrapAround(v);
    const TGLTextureWrap wrap = v ? twRepeat : twClampToEdge;
    for (int32_t i = 0; i < LayerManager->Count(); ++i)
        if (TGLTexture* t = LayerManager->Layer(i).BufferTex(LyPaintMap)) t->SetWrap(wrap, wrap);
}

void TPaper::SetHasContent(bool v) {
    FHasContent = v;
    // Fires on every call, even when the value stays the same.
    if (OnHasContentChange) OnHasContentChange(v);
}

void TPaper::OnStrokeDown() {
    TGLMatLibPingPong* dry = LayerManager->ActiveMLPPSet().DryPaint;
    // In mmDynamic, mipmaps are switched off while a stroke is painted; OnBrushIdle switches them
    // on again.
    if (FDryMaskMipmapMode == mmDynamic && dry) dry->SetUseMipMap(false);
    if (TCustomPaintLayer* a = ActiveLayer()) {
        a->ContentFlags.SetWetLayer(true);
        a->ContentFlags.SetDryLayer(true);
    }
}

void TPaper::OnBrushIdle() {
    TGLMatLibPingPong* dry = LayerManager->ActiveMLPPSet().DryPaint;
    // The UseMipMap test makes the rebuild happen once after a stroke and not on every idle call.
    if (FDryMaskMipmapMode == mmDynamic && dry && !dry->UseMipMap()) {
        dry->SetUseMipMap(true);
        UpdateDryMaskMapMipmap(true);
    }
}

void TPaper::OnUndoRedoRestore() {
    UpdateDryMaskMapMipmap(true);
    SetHasContent(true);
}

} // namespace lw
