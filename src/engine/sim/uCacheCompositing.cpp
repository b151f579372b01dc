/*
 * Feeds the shaders that draw paint layers into the view caches and blend those caches together,
 * and picks the shader for a pass. BindCacheDisplay installs the apply handlers on the simulation
 * module and fills ViewCacheServices and the module's host hooks. When a shader is applied, its
 * handler reads the layer textures, the settings and CacheDisplayHost and sets the uniforms. Layer
 * passes fill the stack textures, which CompositeApply then takes through CacheStackInputs. The
 * set-up functions at the end create and size the screen and thumbnail caches that these handlers
 * serve.
 */
#include "uCacheCompositing.h"

#include <charconv>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPanelValues.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uVisShaders.h"

namespace lw {

TCacheDisplayHost CacheDisplayHost;
glm::vec4 CacheStackWindow{0.0f};

TArtworkDisplayValues ArtworkDisplay() {
    return CacheDisplayHost.Artwork ? CacheDisplayHost.Artwork() : TArtworkDisplayValues{};
}

namespace {

// An unset hook yields def. The type of def also fixes the result type, so a hook is converted to
// what the caller's default is.
template <class F, class T> T Call(const F& f, T def) {
    return f ? f() : def;
}

float SF(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Float(id);
}
bool SB(const TModPaintSim& sim, TSettingId id) {
    return sim.Settings.Bool(id);
}

// Covers both a paper that does not exist yet and one whose layers are not initialized, so callers
// need to test only one pointer.
TLayerManager* LM() {
    return Paper && Paper->LayerManager->Initialized() ? Paper->LayerManager.get() : nullptr;
}

// Looked up on every apply and not kept, because a flip of the pair changes which texture is the
// ping.
TGLTexture& Ping(TGLMatLibPingPong* p, const char* name) {
    return *p->PingTex(p->IndexOf(name));
}

bool IsExportingScreenCache() {
    return ScreenCaching && ScreenCaching->IsExporting();
}

// The alpha of layer i as the display shows it.
float LayerAlpha(const TModPaintSim& sim, int i) {
    // Lite mode is tested first, so its layers stay opaque even while the layers are snapped for
    // antialiasing, which otherwise hides them.
    if (sim.SystemMode() == smLite) return 1.0f;
    if (Call(CacheDisplayHost.LayersSnappedForAA, false)) return 0.0f;
    // The module's own query: while individual layers are written out, each shows at its toggle
    // whatever its opacity and visibility.
    return sim.GetLayerAlpha(i);
}

TVector2f Visibility(const TModPaintSim& sim) {
    return {SB(sim, TLayersCtl::Switch_Layer_VisibleActivePaint) ? 1.0f : 0.0f,
            SB(sim, TLayersCtl::Switch_Layer_VisibleSettledPaint) ? 1.0f : 0.0f};
}

float CheckerScale() {
    return Call(CacheDisplayHost.CheckerScale, 4.0f);
}

// A layer pass draws its checker only into a thumbnail; the screen cache's passes write none, so
// their checker scale (which follows the view's zoom) stays fixed: a zoom changes nothing they draw,
// and a resting layer's pass is not drawn again for it.
float LayerPassCheckerScale() {
    return IsThumbnailPass() ? CheckerScale() : 4.0f;
}

} // namespace

// ---- parameter groups (shared with the display handlers, uVisShaders.cpp)

float DisplayLayerAlpha(const TModPaintSim& sim, int i) {
    return LayerAlpha(sim, i);
}

// The fourth component carries the active layer's alpha only on request. The active layer's own
// pass leaves it at 1 and the composite asks for it, so the opacity is handed over at one stage
// and not at both.
void SetLayerBlend(TGLSLShader& s, const TModPaintSim& sim, const TArtworkDisplayValues& a, bool withAlpha) {
    const int active = LM() ? LM()->ActiveLayerIndex() : 0;
    s.SetUniform("uLayerBlend", TVector4f(a.LayerBlend, withAlpha ? LayerAlpha(sim, active) : 1.0f));
}

// The colour panel's blend for the current glaze when its separate switch is on, else the artwork's.
void SetColorPanelLayerBlend(TGLSLShader& s, const TModPaintSim& sim, const TArtworkDisplayValues& a) {
    if (SB(sim, TColorsCtl::CheckBox_CurrentGlazeSeparateBlend))
        s.SetUniform("uLayerBlend",
                     TVector4f(SF(sim, TColorsCtl::FrameImageSlider_Layer_Overall_Blend),
                               SF(sim, TColorsCtl::FrameImageSlider_Layer_Pale_Transparency),
                               SF(sim, TColorsCtl::FrameImageSlider_Pale_Color_Fade_Thres), 1.0f));
    else
        SetLayerBlend(s, sim, a, false);
}

void SetPaperHeightField(TGLSLShader& s, TModPaintSim& sim) {
    TGLTexture& hf = sim.Tex("MLInput", "PaperHeightField");
    s.SetTexture("uPaperHeight", hf);
    // Without a paper the height field's own size is used, which makes the scale 1.
    const TDim2D paint = Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : hf.Dim();
    TVector2f scale{1.0f, 1.0f};
    // A paint map 2048 wide over a height field 1024 wide gives a scale of 2. A texture with no
    // size yet keeps the scale at 1 and avoids a division by zero.
    if (hf.Width() > 0 && hf.Height() > 0)
        scale = {static_cast<float>(paint.Width) / hf.Width(),
                 static_cast<float>(paint.Height) / hf.Height()};
    s.SetUniform("uPaperTexScale", scale);
}

void SetGranulation(TGLSLShader& s, const TModPaintSim& /*sim*/, const TArtworkDisplayValues& a) {
    s.SetUniform("uGranulation", a.Granulation);
}

TVector4f ThumbPair(const TModPaintSim& sim, int layer) {
    const float thumb = IsThumbnailPass() ? 1.0f : 0.0f;
    return {thumb, DisplayHiddenLayerTest(sim, layer), 0.0f, 0.0f};
}

namespace {

// Only the alpha is ever cleared here; red, green and blue stay as the artwork gives them. The
// first two tests apply to both colours, the last one to the display colour alone, so a
// blank-looking base still counts in an export.
TVector4f FinalCompBaseColor(const TModPaintSim& sim, const TArtworkDisplayValues& a, bool isExport) {
    TVector4f c = isExport ? a.BaseColorForExport : a.BaseColorForFinalComp;
    if (IsExportingScreenCache() && ScreenCaching->IsExportingWithAlpha()) c.a = 0.0f;
    if (sim.SnapshotPreviewNeedAlpha) c.a = 0.0f;
    if (!isExport && AlphaModeMan.GetAlphaMode() != laAlphaFromRGB && a.RenderAlphaMode != 0 &&
        a.BaseColorVisuallyBlank)
        c.a = 0.0f;
    return c;
}

// ---- handlers

// The active layer's display (ShPaintVisCache, ShPaintVisCacheSP).
void PaintVisCacheApply(TModPaintSim& sim, TGLSLShader& s, bool settledFromDryPaint) {
    TLayerManager* lm = LM();
    if (!lm) return;
    const TArtworkDisplayValues a = ArtworkDisplay();
    const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    sim.SetWetDarkeningParam(s);
    SetPaperHeightField(s, sim);
    SetDisplayDryTouch(s, sim);
    SetGranulation(s, sim, a);
    s.SetUniform("uThumbFlags", ThumbPair(sim, lm->ActiveLayerIndex()));
    // The program that takes settled paint from the dry map follows the colour panel's separate
    // blend, while the shifted one uses the artwork's blend.
    if (settledFromDryPaint) {
        SetColorPanelLayerBlend(s, sim, a);
    } else {
        SetLayerBlend(s, sim, a, false);
    }
    TVector2f vis = Visibility(sim);
    // x is the active paint's visibility, so clearing it leaves the settled paint alone in this
    // pass.
    if (ScreenCaching && ScreenCaching->ActiveLayerSettledPaintOnly()) vis.x = 0.0f;
    s.SetUniform("uVisibility", vis);
    s.SetUniform("uCheckerScale", LayerPassCheckerScale());
}

void LayerRenderApply(TModPaintSim& sim, TGLSLShader& s) {
    TViewCache* cache = RenderingViewCache();
    int L = 0;
    if (!cache) {
        // The pass still goes on without a cache: it draws layer 0 with no stack below it.
        if (Console) Console->Display("ShLayerRenderApply(): CacheManager.ActiveCache is nil");
    } else {
        L = cache->CurrentLayerIndex();
    }
    TLayerManager* lm = LM();
    // False when no layer manager is ready or the cache's index lies past the manager's layers.
    // The layer textures are then not bound, and the alpha and the fourth thumb flag are sent as
    // 0.
    const bool isLayer = lm && L >= 0 && L < lm->Count();
    const TArtworkDisplayValues a = ArtworkDisplay();
    // 1: the accumulation below this layer in its stack (else the underlay image, while one exists).
    TGLTexture* below = nullptr;
    if (cache && isLayer) {
        const int stack = LayerRenderUnderlayStack(cache->ThreeStackMode(), cache->ActiveLayerIndex(), L,
                                                   cache->ThreeStackMode() ? cache->KnownLayerCount()
                                                                           : cache->LayerCount());
        below = stack >= 0 ? cache->TexLayerStack(stack) : nullptr;
    }
    SetUnderlayImageGroup(s, sim, Call(CacheDisplayHost.LayersSnappedForAA, false), below,
                          ScreenCaching && ScreenCaching->IsRenderingTopStack());
    // 2
    SetGranulation(s, sim, a);
    SetPaperHeightField(s, sim);
    SetLayerBlend(s, sim, a, false);
    sim.SetWetDarkeningParam(s);
    s.SetUniform("uVisibility", Visibility(sim));
    // 6: the layer's own textures.
    if (isLayer) {
        TCustomPaintLayer& layer = lm->Layer(L);
        if (TGLTexture* t = layer.BufferTex(LyPaintMap)) s.SetTexture("uLyPaintMap", *t);
        if (TGLTexture* t = layer.BufferTex(LyDryPaintMap)) s.SetTexture("uLyDryPaintMap", *t);
        if (TGLTexture* t = layer.BufferTex(LyFlowMap)) s.SetTexture("uLyFlowMap", *t);
    }
    // 9 (the layer program lays films over each other: the base colour and the alpha mode belong to
    // the composite)
    const float thumb = IsThumbnailPass() ? 1.0f : 0.0f;
    s.SetUniform("uThumbFlags", TVector4f(thumb, DisplayHiddenLayerTest(sim, L), sim.LiteMode() ? 1.0f : 0.0f,
                                          isLayer ? 1.0f : 0.0f));
    s.SetUniform("uLayerAlpha", isLayer ? LayerAlpha(sim, L) : 0.0f);
    s.SetUniform("uCheckerScale", LayerPassCheckerScale());
}

enum TCompositeKind { ckPlain, ckEx, ckExport, ckThumb };

// Compares addresses, so that a thumbnail cache being composited is not affected by the screen
// cache's state.
bool PicturesOnly(const TViewCache& cache) {
    return &cache == ScreenCaching && ScreenCaching->RenderingPicturesOnly();
}

void BindStacks(TGLSLShader& s, TViewCache& cache) {
    const int active = LM() ? LM()->ActiveLayerIndex() : cache.ActiveLayerIndex();
    TCacheStackInputs in = CacheStackInputs(cache, active);
    // A render of the pictures alone reads no stack (their buffers hold the view, not this render).
    if (PicturesOnly(cache)) in.Flags = {0.0f, 0.0f};
    s.SetUniform("uStackFlags", in.Flags);
    if (in.Top) s.SetTexture("uTopStack", *in.Top);
    if (in.Active) s.SetTexture("uActive", *in.Active);
    if (in.Bottom) s.SetTexture("uBotStack", *in.Bottom);
    s.SetUniform("uStackWindow", CacheStackWindow);
}

// One handler body serves four programs. kind decides the base colour, the cache whose stacks are
// read, whether the overlay may be drawn, and whether the uniforms of the Ex program are set.
void CompositeApply(TModPaintSim& sim, TGLSLShader& s, TCompositeKind kind) {
    const TArtworkDisplayValues a = ArtworkDisplay();
    const bool isExport = kind == ckExport;
    // 1 .. 6
    s.SetUniform("uPaperTint", PaperTintVector(a, sim.FDebugVisMode == 0,
                                               sim.GetAllowPaperTint() && sim.FDebugVisMode == 0));
    s.SetUniform("uAlphaMode", static_cast<float>(AlphaModeMan.GetAlphaMode()));
    // The thumbnail composite takes the export base colour too, so the display-only rule for blank
    // bases does not apply to it.
    s.SetUniform("uBaseColor", FinalCompBaseColor(sim, a, isExport || kind == ckThumb));
    s.SetUniform("uCheckerScale", CheckerScale());
    s.SetUniform("uGenThumbnail", sim.fGenThumbnail ? 1.0f : 0.0f);
    // 7: the stacks of the screen cache (the thumbnail composite: of the rendering thumbnail cache).
    TViewCache* cache = kind == ckThumb ? RenderingViewCache() : ScreenCaching;
    if (!cache) cache = RenderingViewCache();
    if (cache) BindStacks(s, *cache);
    // 8 .. 12
    SetUnderlayImageGroup(s, sim, false, nullptr, false);
    // The overlay has no plane of its own in the scene: an export that applies it draws it here as
    // the canvas does; other renders of the screen cache (previews, snap-down) leave it out.
    SetOverlayImageGroup(s, sim, isExport && !(ScreenCaching && ScreenCaching->ApplyOverlay()));
    SetLayerBlend(s, sim, a, true);
    // Has to follow SetLayerBlend, since it overwrites the same uniform. The alpha of 0 takes the
    // active layer out of a render of the pictures alone.
    if (cache && PicturesOnly(*cache)) s.SetUniform("uLayerBlend", TVector4f(a.LayerBlend, 0.0f));
    SetPaperHeightField(s, sim);
    SetGranulation(s, sim, a);
    // 13
    s.SetUniform("uRenderMode",
                 TVector4f(static_cast<float>(a.RenderAlphaMode), IsExportingScreenCache() ? 0.0f : 1.0f,
                           static_cast<float>(GetGrayMode(sim.Settings)), SF(sim, TSettingsCtl::FrameSlider_AlphaMask_Modulation)));
    // The wet-area and eraser views of the Ex composite.
    if (kind == ckEx) {
        // The flash needs drying in progress, wet darkening enabled and the blink in its on phase;
        // otherwise its strength is 0.
        const bool flash = Call(CacheDisplayHost.PaperDryerDrying, false) && !sim.WetDarkeningDisabled;
        s.SetUniform("uFlash", flash && sim.FDryingFlashOn ? SF(sim, TSettingsCtl::FrameSlider_Flash) : 0.0f);
        const bool residue =
            Call(CacheDisplayHost.BrushErasing, false) && Call(CacheDisplayHost.EraserResidueView, false);
        // The eraser's residue view wins over the wet-area view when both are on.
        const int mode = residue ? 2 : (sim.FWetAreaVisOn ? 1 : 0);
        s.SetUniform("uExMode", mode);
        if (TLayerManager* lm = LM()) s.SetTexture("uWetMask", Ping(lm->ActiveMLPPSet().WetMask, "MaskMap"));
        s.SetUniform("uWetThreshold", SF(sim, TSettingsCtl::FrameSlider_WetVisThres));
    }
}

void CacheDirectApply(TGLSLShader& s) {
    if (!ScreenCaching) return;
    // The active layer's own buffer, as the composite would take it.
    const int active = LM() ? LM()->ActiveLayerIndex() : ScreenCaching->ActiveLayerIndex();
    // Asking CacheStackInputs keeps this choice the same as the composite's: slot 1 in three-stack
    // mode, otherwise the slot of the active layer, or slot 0 if that has no texture.
    if (TGLTexture* t = CacheStackInputs(*ScreenCaching, active).Active) s.SetTexture("uCache", *t);
    s.SetUniform("uCacheSize", TVector2f(static_cast<float>(ScreenCaching->Width()),
                                         static_cast<float>(ScreenCaching->Height())));
}

void CompNewStrokeApply(TModPaintSim& sim, TGLSLShader& s) {
    s.SetTexture("uNewStrokeBG", sim.Tex("MLScreenCache", "NewStrokeBG"));
    s.SetTexture("uNewStroke", sim.Tex("MLScreenCache", "NewStroke"));
    SetLayerBlend(s, sim, ArtworkDisplay(), true);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Pure parts

TVector4f PaperTintVector(const TArtworkDisplayValues& a, bool textureFlag, bool tintFlag) {
    // White with w at 0 is the neutral value, kept when both flags are off.
    TVector4f v{1.0f, 1.0f, 1.0f, 0.0f};
    if (tintFlag) v = TVector4f(a.PaperTint, 0.0f);
    if (textureFlag) {
        // The sign of w carries a second fact: a degree of 2 gives 0.5, and -0.5 when the texture
        // shows on marks only. Code that reads w has to take its absolute value for the strength.
        v.w = static_cast<float>(static_cast<double>(a.TextureDegree) * 0.25);
        if (a.PaperTexMarkOnly) v.w = -v.w;
    }
    return v;
}

// Returns the slot that holds what lies under layer L, or -1 for none. A is the active layer, and
// a higher index lies lower in the pile.
int LayerRenderUnderlayStack(bool threeStack, int A, int L, int layerCount) {
    // With a slot per layer, L rests on slot L + 1. The chain breaks at the active layer, which
    // the composite adds itself: with 4 layers and A = 2, layers 0 to 3 get 1, -1, 3 and -1.
    if (!threeStack) return (L + 1 < layerCount && L + 1 != A) ? L + 1 : -1;
    // Layers below the active one start at the bottom and alternate between slots 2 and 3, so a
    // pass need not read the slot it fills. With 5 layers and A = 1, layer 4 gets -1, layer 3 gets
    // 2 and layer 2 gets 3. The last of them, A + 1, thus reads 3 and not 2, the slot
    // CacheStackInputs takes as Bottom.
    if (A < L) {
        if (L == layerCount - 1) return -1;
        return (A % 2) == (L % 2) ? 2 : 3;
    }
    // Layers above the active one start afresh at A - 1 and alternate between slots 0 and 3. With
    // A = 4, layers 3 to 0 get -1, 3, 0 and 3, so layer 0 reads 3 and not 0, the slot taken as
    // Top.
    if (A == L + 1) return -1;
    return L % 2 == 1 ? 0 : 3;
}

TCacheStackInputs CacheStackInputs(TViewCache& cache, int A) {
    TCacheStackInputs in;
    // Here the slots have fixed roles whatever the layer count: 0 above the active layer, 1 the
    // active layer, 2 below it.
    if (cache.ThreeStackMode()) {
        const int count = cache.KnownLayerCount();
        in.Flags = {A > 0 ? 1.0f : 0.0f, A >= count ? 0.0f : 1.0f};
        in.Top = cache.TexLayerStack(0);
        in.Active = cache.TexLayerStack(1);
        in.Bottom = cache.TexLayerStack(2);
        return in;
    }
    const int n = cache.LayerCount();
    TGLTexture* b0 = cache.TexLayerStack(0);
    // Here the active layer has its own slot. With 4 layers and A = 2, Top is slot 0, Active slot
    // 2, Bottom slot 3 and both flags are 1. With A = 0 nothing lies above, so the first flag is 0
    // although Top still points to slot 0.
    in.Flags = {A > 0 ? 1.0f : 0.0f, A + 1 < n ? 1.0f : 0.0f};
    in.Top = b0;
    // Slot 0 stands in for a missing texture, so the sampler has something bound as long as that
    // slot exists.
    in.Active = cache.TexLayerStack(A) ? cache.TexLayerStack(A) : b0;
    in.Bottom = A + 1 < n ? cache.TexLayerStack(A + 1) : b0;
    return in;
}

int ScreenCacheTargetFPS(std::string_view text) {
    int v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    auto r = std::from_chars(b, e, v);
    // The whole text must be one positive number. "30" gives 30, while an empty text, "30 fps",
    // "-5" and a number too large for int all give 20.
    if (r.ec != std::errc() || r.ptr != e || v <= 0) return 20;
    return v;
}

// ---------------------------------------------------------------------------------------------------
// Shader choice

bool GetApplyShiftedSettledPaintShader(const TModPaintSim& sim) {
    return sim.RenderMode() == rmCache && !IsThumbnailPass();
}

TGLSLShader* GetCurrentPaintVisCacheShader(TModPaintSim& sim, bool ShiftedSP) {
    if (ShiftedSP) return &sim.Sh("ShPaintVisCache");
    // Setting the mode to its present value is done for its effect on FCurrentPaintVisCacheShader,
    // which is read again on the next line.
    if (!sim.FCurrentPaintVisCacheShader) sim.SetRenderMode(sim.RenderMode());
    return sim.FCurrentPaintVisCacheShader;
}

// The order is a priority: a debug view replaces the normal display even in lite mode.
TGLSLShader* ChooseActiveLayerShader(TModPaintSim& sim) {
    if (sim.FDebugVisMode != 0) return &sim.Sh("ShPaintVis_Debug");
    if (sim.LiteMode()) return &sim.Sh("ShLayerThumb");
    return GetCurrentPaintVisCacheShader(sim, GetApplyShiftedSettledPaintShader(sim));
}

bool NeedCacheCompositePostRender(const TModPaintSim& sim) {
    return ArtworkDisplay().RenderAlphaMode != 0 || GetGrayMode(sim.Settings) > 0;
}

// The Ex program is needed for the views whose uniforms only ckEx sets, and for alpha or grey
// output, which the plain composite is not chosen for.
bool UseCacheCompositeEx(const TModPaintSim& sim) {
    return sim.FDryingFlashOn || sim.FWetAreaVisOn || Call(CacheDisplayHost.BrushErasing, false) ||
           NeedCacheCompositePostRender(sim);
}

void UpdateCacheCompositeShader(TModPaintSim& sim, bool LiteMode, bool Ex) {
    TGLLibMaterial* m = CacheDisplayHost.CacheCompositeMaterial;
    if (!m) return;
    if (LiteMode)
        m->Shader = &sim.Sh("ShCacheCompositeS");
    else if (!Ex)
        m->Shader = &sim.Sh("ShCacheComposite");
    else
        m->Shader = Call(CacheDisplayHost.ImageExportRunning, false) ? &sim.Sh("ShCacheCompositeExport")
                                                                     : &sim.Sh("ShCacheCompositeEx");
}

void UpdateCacheCompositeShader(TModPaintSim& sim) {
    UpdateCacheCompositeShader(sim, sim.LiteMode(), UseCacheCompositeEx(sim));
}

TGLSLShader* ChooseNewStrokeBGShader(TModPaintSim& sim) {
    const bool post = NeedCacheCompositePostRender(sim);
    const bool workAround = ScreenCaching && ScreenCaching->UseIntelWorkAround;
    if (post && workAround) {
        // The program has to be loaded before Sh looks it up on the next line.
        sim.LoadIntelBugWorkAroundShaderAsNeeded();
        return &sim.Sh("ShCacheCompositeExport2");
    }
    if (post || IsExportingScreenCache()) return &sim.Sh("ShCacheCompositeExport");
    return &sim.Sh("ShCacheComposite");
}

// ---------------------------------------------------------------------------------------------------
// Render-to-bitmap bracket

namespace {
// Both values belong to the outermost bracket and mean something only while the module's counter
// is above zero.
bool gSavedHiddenDebugPlane = false;
bool gFrozen = false;
} // namespace

void ScreenCacheBeforeRenderToBitmap(TModPaintSim& sim, bool fFreezeGlsceneViewer) {
    // Brackets nest, and only the outermost one changes state. If an inner one ran this block, it
    // would save the flag already forced to true, and the debug plane would stay hidden
    // afterwards.
    if (sim.FScreenCacheBeforeRenderToBitmapCounter == 0) {
        gFrozen = fFreezeGlsceneViewer && !Call(CacheDisplayHost.InUndoRedo, false);
        if (gFrozen && CacheDisplayHost.FreezeViewer) CacheDisplayHost.FreezeViewer();
        gSavedHiddenDebugPlane = Call(CacheDisplayHost.GetRenderHiddenDebugPlane, false);
        if (CacheDisplayHost.SetRenderHiddenDebugPlane) CacheDisplayHost.SetRenderHiddenDebugPlane(true);
    }
    ++sim.FScreenCacheBeforeRenderToBitmapCounter;
}

void ScreenCacheAfterRenderToBitmap(TModPaintSim& sim, bool /*fFreezeGlsceneViewer*/) {
    // An end without a begin is ignored, which keeps the counter from going negative and the next
    // begin from being taken for an inner one.
    if (sim.FScreenCacheBeforeRenderToBitmapCounter <= 0) return;
    --sim.FScreenCacheBeforeRenderToBitmapCounter;
    if (sim.FScreenCacheBeforeRenderToBitmapCounter == 0) {
        if (CacheDisplayHost.SetRenderHiddenDebugPlane)
            CacheDisplayHost.SetRenderHiddenDebugPlane(gSavedHiddenDebugPlane);
        // Follows what the outermost begin decided, not this call's own argument, so a viewer that
        // was not frozen is not melted.
        if (gFrozen && CacheDisplayHost.MeltViewer) CacheDisplayHost.MeltViewer();
        gFrozen = false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Binding

void BindCacheDisplay(TModPaintSim& sim) {
    // The handlers and services below keep this raw pointer, so the module must outlive their use.
    TModPaintSim* p = &sim;
    sim.SetApplyHandler("ShPaintVisCacheApply", [p](TGLSLShader& s) { PaintVisCacheApply(*p, s, false); });
    sim.SetApplyHandler("ShPaintVisCacheSPApply", [p](TGLSLShader& s) { PaintVisCacheApply(*p, s, true); });
    sim.SetApplyHandler("ShLayerRenderApply", [p](TGLSLShader& s) { LayerRenderApply(*p, s); });
    sim.SetApplyHandler("ShCacheCompositeApply", [p](TGLSLShader& s) { CompositeApply(*p, s, ckPlain); });
    sim.SetApplyHandler("ShCacheCompositeExApply", [p](TGLSLShader& s) { CompositeApply(*p, s, ckEx); });
    sim.SetApplyHandler("ShCacheCompositeExportApply",
                        [p](TGLSLShader& s) { CompositeApply(*p, s, ckExport); });
    sim.SetApplyHandler("ShMainThumbApply", [p](TGLSLShader& s) { CompositeApply(*p, s, ckThumb); });
    sim.SetApplyHandler("ShCacheDirectApply", [](TGLSLShader& s) { CacheDirectApply(s); });
    sim.SetApplyHandler("ShCompNewStrokeApply", [p](TGLSLShader& s) { CompNewStrokeApply(*p, s); });
    // The programs that start disabled and that the caches use are enabled once bound.
    for (const char* n : {"ShPaintVisCache", "ShPaintVisCacheSP", "ShCacheComposite", "ShCacheCompositeEx",
                          "ShCacheCompositeExport", "ShMainThumb"}) {
        TGLSLShader& s = sim.Sh(n);
        // A program without vertex source stays disabled.
        if (!s.VertexProgram().empty()) s.Enabled = true;
    }

    TViewCacheServices& v = ViewCacheServices;
    v.ActiveLayerShader = [p] { return ChooseActiveLayerShader(*p); };
    v.LayerRenderShader = [p] { return &p->Sh("ShLayerRender"); };
    // Returns true when t is one of the active layer's ping-pong textures and gives the other side
    // of its pair in twin. A pair that uses one texture for both sides has no twin, so true can
    // come with a null twin.
    v.LayerMapTwin = [](TGLTexture& t, TGLTexture*& twin) {
        twin = nullptr;
        TLayerManager* lm = LM();
        if (!lm) return false;
        const TActiveLayerMLPPSet set = lm->ActiveMLPPSet();
        for (TGLMatLibPingPong* pp : {set.PaintMap, set.LBM, set.WetMask, set.DryPaint, set.FlowMask}) {
            if (!pp) continue;
            for (int i = 0; i < pp->TextureCount(); ++i) {
                TGLTexture* a = pp->PingTex(i);
                TGLTexture* b = pp->PongTex(i);
                if (a == &t || b == &t) {
                    twin = a == &t ? b : a;
                    if (twin == &t) twin = nullptr;
                    return true;
                }
            }
        }
        return false;
    };
    // The paint displays read a map at the pixel's texture coordinates, filtered or through the
    // B-spline of the magnified view (2 texels around): 3 texels cover both.
    v.ActivePassReach = [p](TGLSLShader& s) {
        // Any other program, such as the debug view or ShLayerThumb, gets -1 in place of a texel
        // count.
        return &s == &p->Sh("ShPaintVisCache") || &s == &p->Sh("ShPaintVisCacheSP") ? 3 : -1;
    };
    v.MainThumbShader = [p] {
        return p->SystemMode() == smLite ? &p->Sh("ShLayerThumb") : &p->Sh("ShMainThumb");
    };
    v.NewStrokeShader = [p](bool sMode) {
        return &p->Sh(sMode ? "ShNewStrokeRenderS" : "ShNewStrokeRender");
    };
    v.NewStrokeBGShader = [p] { return ChooseNewStrokeBGShader(*p); };
    v.LiteMode = [p] { return p->LiteMode(); };
    v.LayerManagerActiveIndex = [] {
        TLayerManager* lm = LM();
        TViewCache* c = RenderingViewCache();
        return lm ? lm->ActiveLayerIndex() : (c ? c->ActiveLayerIndex() : 0);
    };
    v.HasMemViewer = [p] { return p->GetMemViewer() != nullptr; };
    v.BigRefToggle = [p] { return p->BigRefToggle.FValue; };
    v.ActiveLayerSPIndex = [] { return LM() ? LM()->ActiveLayerSPIndex() : -1; };
    sim.Host.UpdateCacheCompositeShader = [p] { UpdateCacheCompositeShader(*p); };
    // Caches that do not exist or are not initialized are skipped; InitThumbnailCache sizes them
    // from the same LBM dimensions when it sets them up.
    sim.Host.SizeThumbnailCaches = [](TDim2D lbm, bool) {
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c && c->Initialized()) c->SetDimension(lbm.Width, lbm.Height, 1.0f, true);
    };
    sim.Host.MarkCachesDirtyByContent = [] {
        if (CacheManager) CacheManager->SetDirtyByContent(true);
    };
    sim.Host.SetCacheSimplifiedMode = [](bool v) {
        if (CacheManager) CacheManager->SetSimplifiedMode(v);
    };
    sim.Host.SetScreenCachingEnabled = [](bool v) {
        if (ScreenCaching) ScreenCaching->SetEnabled(v);
    };
    sim.Host.SetCachesPaused = [](bool v) {
        if (!CacheManager) return;
        for (int i = 0; i < CacheManager->Count(); ++i)
            (*CacheManager)[i]->SetPaused(v);
    };
}

// ---------------------------------------------------------------------------------------------------
// Set-up

TPaperDisplayScene::TPaperDisplayScene() {
    Library.Add("PaperVis");
    Library.Add("CacheComposite");
    Plane = &Root.AddChild<TGLPlane>("GLPaperVis", 10.0f, 10.0f);
    LayPlaneOnPaper(*Plane, 0.005f);
    Plane->Material = {&Library, "PaperVis"};
}

void TPaperDisplayScene::FitToPaper(TDim2D paintDim, TGLCamera& camera) {
    const float aspect = paintDim.AspectRatio();
    // The longer side gets the full span and the other follows the aspect. A focal length of 50 at
    // scene scale 1 gives a span of 2, so a 2:1 paper becomes 2 by 1 and a 1:2 paper 1 by 2.
    const float span = 100.0f / (camera.FocalLength * camera.SceneScale);
    Plane->Width = aspect >= 1.0f ? span : span * aspect;
    Plane->Height = aspect >= 1.0f ? span / aspect : span;
}

void InitScreenCaching(TModPaintSim& sim, TScreenCache& cache, int TargetFPS, bool EmbeddedRendering,
                       bool SelfTimer, const TScreenCacheSetup& setup) {
    TModPaintSim* p = &sim;
    cache.Name = "ScreenCaching";
    cache.ViewDependent = true;
    cache.SetEnabled(true);
    cache.EmbeddedRendering = EmbeddedRendering;
    cache.SetUsingSelfTimer(SelfTimer);
    cache.Regulator->SetTargetCachingFPS(TargetFPS);
    cache.FBeforeRenderBaseLayer = [p](TViewCache& c) {
        // The distance map has to be ready before the base layer's pass, and is made only for an
        // index the cache counts as a layer.
        if (c.CurrentLayerIndex() < c.KnownLayerCount() && p->Host.GenerateDistanceMap)
            p->Host.GenerateDistanceMap(c.CurrentLayerIndex());
    };
    cache.OnAfterRenderToBitmap = [p](TViewCache&, bool freeze) {
        ScreenCacheAfterRenderToBitmap(*p, freeze);
    };
    cache.OnBeforeRenderToBitmap = [p](TViewCache&, bool freeze) {
        ScreenCacheBeforeRenderToBitmap(*p, freeze);
    };
    cache.PartialActivePass = true;
    cache.FBackgroundColorExtra = {0.67f, 0.67f, 0.67f, 1.0f}; // the application work space
    cache.FBackgroundColor = {1.0f, 1.0f, 1.0f, 1.0f};
    TScreenCacheInitParams ip;
    ip.Base.MLCacheFixed = &sim.MLScreenCache;
    ip.Base.Camera = setup.MainViewCamera ? setup.MainViewCamera : sim.GLCameraSim;
    ip.Base.MemViewer = sim.GetMemViewer();
    ip.Base.RootObject = setup.PaperPlane;
    ip.Base.LayerNamePrefix = "Layer";
    ip.Base.LayerCount = setup.LayerCount;
    ip.Base.FixedNames = {"NewStroke", "NewStrokeBG"};
    ip.Base.UseMipmap = true;
    ip.Base.Transparent = true;
    ip.Base.IncludeCheckerThumb = false;
    ip.Base.AutoRenderExtras = false;
    ip.CameraSim = sim.GLCameraSim;
    ip.RootObjectForExport = setup.SnapshotRoot ? setup.SnapshotRoot : setup.PaperPlane;
    ip.FBOBrushLayer = setup.FBOBrushLayer;
    // NewStroke, NewStrokeBG and BrushLayer must already exist in MLScreenCache, since the results
    // of Find are used unchecked.
    sim.MLScreenCache.Find("NewStroke")->Tag = 1;
    sim.MLScreenCache.Find("NewStrokeBG")->Tag = 1;
    sim.MLScreenCache.Find("BrushLayer")->Tag = 0;
    cache.Init(ip);
    // The size is set after Init has set up the cache's layers, and Ready goes up last, when the
    // extra root and its background are in place too.
    cache.SetDimension(setup.ViewerSize.Width, setup.ViewerSize.Height, 1.0f, true);
    cache.SetFBOExtraRootObject(1, ip.RootObjectForExport);
    cache.SetFBOExtraRootBackgroundColor(0, glm::vec4(0.0f));
    cache.Ready = true;
}

void ReCreateScreenCache(TModPaintSim& sim, int TargetFPS, bool EmbeddedRendering, bool SelfTimer,
                         const TScreenCacheSetup& setup) {
    if (!CacheManager) CreateGlobalViewCaches();
    if (ScreenCaching) {
        // The manager has to let go of the cache before it is deleted, or its list would hold a
        // dangling pointer. Pointers to the old cache kept elsewhere are invalid after this call.
        CacheManager->Remove(ScreenCaching);
        delete ScreenCaching;
    }
    ScreenCaching = new TScreenCache();
    // The cache joins the manager at the front of its list, before it is initialized.
    CacheManager->Insert(0, ScreenCaching);
    InitScreenCaching(sim, *ScreenCaching, TargetFPS, EmbeddedRendering, SelfTimer, setup);
    if (sim.Initialized() && Console) Console->Display("ReCreateScreenCache", 2);
}

// With the main thumbnail, the cache uses the module's MLThumbnails library and the fixed
// MainThumb entry; without it, the cache gets no fixed library and includes a checker thumbnail
// instead.
void InitThumbnailCache(TModPaintSim& sim, TThumbnailViewCache& cache, bool withMainThumb,
                        const TScreenCacheSetup& setup) {
    TViewCacheInitParams ip;
    ip.MLCacheFixed = withMainThumb ? &sim.MLThumbnails : nullptr;
    ip.Camera = sim.GLCameraSim;
    ip.MemViewer = sim.GetMemViewer();
    ip.RootObject = setup.PaperPlane;
    ip.LayerNamePrefix = "Layer";
    ip.LayerCount = setup.LayerCount;
    if (withMainThumb) ip.FixedNames = {"MainThumb"};
    ip.UseMipmap = true;
    ip.Transparent = false;
    ip.IncludeCheckerThumb = !withMainThumb;
    ip.AutoRenderExtras = true;
    cache.Init2(ip);
    // With no paper yet, 256 by 256 serves until SizeThumbnailCaches gives the real size.
    const TDim2D lbm = Paper ? Paper->PaintSimDimensons.GetLBMDim() : TDim2D{256, 256};
    cache.SetDimension(lbm.Width, lbm.Height, 1.0f, true);
}

bool WholeViewThumbnailToTexture(TModPaintSim& sim, TGLTexture& target) {
    TGLLibMaterial* thumb = sim.MLThumbnails.Find("MainThumb");
    if (!Thumbnailing || !Thumbnailing->Initialized() || !thumb || !TexOp) return false;
    // What changed since its last render is drawn now (a window that shows it keeps it up to date
    // between frames); a render of every stack would hold the window for a second.
    Thumbnailing->RenderNow(false);
    // The size is read only after the render. A thumbnail that still has none returns false before
    // target is touched.
    TGLTexture& t = thumb->Texture;
    if (t.Width() < 1 || t.Height() < 1) return false;
    target.SetFormat(tfRGBA);
    // The target is made the same size first, so the copy is one to one.
    target.SetBlankSize(t.Width(), t.Height());
    TexOp->CopyTexture(target, t);
    return true;
}

} // namespace lw
