/*
 * Keeps rendered views of the painting up to date: one for the screen, which also serves exports,
 * and two for thumbnails. A screen render goes from RenderNow through RenderContent to the layer
 * passes, and extra pass 1 then composes them into the "NewStrokeBG" texture that RenderToTarget
 * reads back. Hooks installed when the passes are created pick the shader, camera and
 * reference-image visibility just before each draw and undo the shader and visibility afterwards.
 * Exports borrow the same buffers and flags, so they save size, camera and flags first and put
 * them back before returning. TCacheManager holds plain pointers to the caches and forwards dirty
 * marks, layer changes and renders to them.
 */
#include "uCacheManager.h"

#include <algorithm>
#include <exception>

#include <cmath>

#include "uConsole.h"
#include "uGLCameraOrbit.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSimBase.h"

namespace lw {

// These four stay null until CreateGlobalViewCaches runs and become null again in
// FreeGlobalViewCaches, so code that may run outside that span has to test them.
TScreenCache* ScreenCaching = nullptr;
TThumbnailViewCache* Thumbnailing = nullptr;
TThumbnailViewCache* Thumbnailing2 = nullptr;
TCacheManager* CacheManager = nullptr;

namespace {
constexpr uint8_t kRed = 1;
// The text is dropped when no console exists, so logging works at any stage of start-up or
// shutdown.
void Log(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TScreenCache

TScreenCache::TScreenCache() = default;

// Layers are kept one by one here whatever the caller asks, because ThreeStackMode is cleared on a
// copy of the parameters before the base class sees them. FFirstTime is set again, so the next
// RenderToTarget renders twice.
void TScreenCache::Init(const TScreenCacheInitParams& p) {
    FNeedBrushLayer = false;
    FFBOBrushLayer = p.FBOBrushLayer;
    TViewCacheInitParams base = p.Base;
    base.ThreeStackMode = false;
    TViewCache::Init(base);
    FRootObjectForExport = p.RootObjectForExport;
    FGLCameraUserView = p.Base.Camera;
    FGLCameraExport = p.CameraSim;
    FFirstTime = true;
}

TGLFBORenderer& TScreenCache::CreateLayerFBO(TFBORendererList& list, const std::string& bufferName, glm::vec4 bg,
                                             bool allocate) {
    TGLFBORenderer& r = TViewCache::CreateLayerFBO(list, bufferName, bg, allocate);
    // The handler is assigned again for each layer buffer, which merely replaces an equal one. It
    // refreshes the composed background before a triggered render while an eraser stroke is in
    // progress. Regulator must already exist when a layer buffer is created.
    Regulator->OnBeforeTriggerRender = [this](TViewCacheRegulator&) {
        if (FNewStrokeMode && FNewStrokeEraserMode) RenderScreenContent(false);
    };
    return r;
}

// There is one saved set, indexed as plane, proxy, overlay. Each call must be followed by
// RestoreRefVisibility before the next one, or the second call would record the forced values as
// if they were the user's.
void TScreenCache::SaveRefVisibility(bool showOverlay, bool showBigRef) {
    TViewCacheServices& s = ViewCacheServices;
    TGLBaseSceneObject* objs[3] = {s.BigRefPlane, s.BigRefProxy, s.OverlayProxy};
    const bool show[3] = {showBigRef, showBigRef, showOverlay};
    for (int k = 0; k < 3; ++k)
        if (objs[k]) {
            FSavedRefVisible[k] = objs[k]->Visible;
            objs[k]->Visible = show[k];
        }
    if (s.ToggleBigRef) s.ToggleBigRef(showBigRef);
    if (s.ToggleBigRefForScreenCache) s.ToggleBigRefForScreenCache(showBigRef);
    if (s.ToggleGLProxyOverlay) s.ToggleGLProxyOverlay(showOverlay);
}

// The toggle callback runs before the loop, so the saved Visible flags are the last thing written
// and win over whatever the callback does to the same objects.
void TScreenCache::RestoreRefVisibility() {
    TViewCacheServices& s = ViewCacheServices;
    TGLBaseSceneObject* objs[3] = {s.BigRefPlane, s.BigRefProxy, s.OverlayProxy};
    if (s.ToggleBigRef && objs[0]) s.ToggleBigRef(FSavedRefVisible[0]);
    for (int k = 0; k < 3; ++k)
        if (objs[k]) objs[k]->Visible = FSavedRefVisible[k];
}

// Either flag is enough to select the export camera. When the selected camera is null the pass
// keeps the one it has.
void TScreenCache::SetCameraFor(TGLFBORenderer& fbo) {
    TGLCamera* cam = (FUseExportCamera || FToggleCamera) ? FGLCameraExport : FGLCameraUserView;
    if (cam) fbo.Camera = cam;
}

// Makes the same choice as SetCameraFor but only reports it; the two conditions have to stay
// alike, or a caller would be told a camera other than the one drawn with.
TGLCamera* TScreenCache::ActivePassCamera(TGLFBORenderer& fbo) {
    TGLCamera* cam = (FUseExportCamera || FToggleCamera) ? FGLCameraExport : FGLCameraUserView;
    return cam ? cam : fbo.Camera;
}

// Projects all four corners of the rectangle, since in a turned view any of them can be the
// outermost, and takes their bounds. In an 800 x 600 view, corners spanning x 100.4 to 200.2 and y
// 50.7 to 80.1 give left 98, right 203, top 48 and bottom 83, so the box is {98, 517, 105, 35}. A
// rectangle wholly beyond one side still yields a strip two pixels wide at that edge.
TGLScissorBox NewStrokeScissorBox(const TGLCamera& camera, int width, int height, const glm::vec4& sceneRect) {
    float x0 = static_cast<float>(width), y0 = static_cast<float>(height), x1 = 0.0f, y1 = 0.0f;
    for (const float x : {sceneRect.x, sceneRect.z})
        for (const float z : {sceneRect.y, sceneRect.w}) {
            const glm::vec2 p = WorldToScreen(camera, width, height, glm::vec3(x, 0.0f, z));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    // A texel's blur reaches past the region's edge: two pixels more on every side.
    const int left = std::clamp(static_cast<int>(std::floor(x0)) - 2, 0, width);
    // Using left as the lower bound keeps the width from going negative, and left itself is at
    // most width, as std::clamp requires. The vertical pair below works the same way.
    const int right = std::clamp(static_cast<int>(std::ceil(x1)) + 2, left, width);
    const int top = std::clamp(static_cast<int>(std::floor(y0)) - 2, 0, height);
    const int bottom = std::clamp(static_cast<int>(std::ceil(y1)) + 2, top, height);
    // The framebuffer's rows run up from the bottom.
    return {left, height - bottom, right - left, bottom - top};
}

// Pass 0 draws the stroke in progress and pass 1 the composed picture behind it; other indexes get
// no hooks from here.
TGLFBORenderer& TScreenCache::CreateExtraFBO(int index, const std::string& name) {
    FGLCameraUserView = FGLCamera;
    TGLFBORenderer& r = TViewCache::CreateExtraFBO(index, name);
    if (index == 0) {
        // Pass 0 draws with the camera already set on it, as the scissor box is computed from that
        // same camera. Without a scene rectangle or a camera no box is set here.
        r.OnBeforeRender = [this](TGLFBORenderer& f) {
            TGLSLShader* sh =
                ViewCacheServices.NewStrokeShader ? ViewCacheServices.NewStrokeShader(FNewStrokeSMode) : nullptr;
            SaveAndSetShader(f, sh);
            SaveRefVisibility(FApplyOverlay, FApplyBigRef);
            glm::vec4 rect;
            if (ViewCacheServices.NewStrokeSceneRect && ViewCacheServices.NewStrokeSceneRect(rect) && f.Camera)
                f.SetScissorBox(NewStrokeScissorBox(*f.Camera, f.Width > 0 ? f.Width : FWidth,
                                                    f.Height > 0 ? f.Height : FHeight, rect));
        };
    } else if (index == 1) {
        // Pass 1 selects its camera on every draw, because the same pass serves both the user's
        // view and exports.
        r.OnBeforeRender = [this](TGLFBORenderer& f) {
            TGLSLShader* sh = ViewCacheServices.NewStrokeBGShader ? ViewCacheServices.NewStrokeBGShader() : nullptr;
            SaveAndSetShader(f, sh);
            SaveRefVisibility(FApplyOverlay, FApplyBigRef);
            SetCameraFor(f);
        };
    }
    if (index == 0 || index == 1)
        r.OnAfterRender = [this](TGLFBORenderer& f) {
            RestoreRefVisibility();
            RestoreShader(f);
        };
    return r;
}

// The base hook goes first so that the camera chosen here is the one in force when the layer is
// drawn.
void TScreenCache::BeforeRenderActiveLayer(TGLFBORenderer& fbo) {
    TViewCache::BeforeRenderActiveLayer(fbo);
    SetCameraFor(fbo);
}

void TScreenCache::BeforeRenderOtherLayer(TGLFBORenderer& fbo) {
    TViewCache::BeforeRenderOtherLayer(fbo);
    SetCameraFor(fbo);
}

// Has three routes. A painting stroke redraws only extra pass 0 and leaves the layers as they are;
// an eraser stroke needs the ordinary layer render, since it changes what the layers show; outside
// a stroke the ordinary render runs too, with one more layer while panning.
void TScreenCache::RenderContent() {
    if (FNewStrokeMode) {
        if (FNewStrokeEraserMode)
            TViewCache::RenderContent();
        else if (TGLFBORenderer* r = FBOExtras.At(0)) {
            // This route bypasses the base class, so the current layer has to be set by hand
            // before the pass runs. Listeners get -1 instead of a layer index.
            FCurrentLayerIndex = FActiveLayerIndex;
            r->Render();
            if (OnPass) OnPass(*this, *r, -1);
        }
        return;
    }
    TViewCache::RenderContent();
    // While panning, per-layer mode refreshes the layer right below the active one as well.
    if (ViewCacheServices.PanViewOrContent && ViewCacheServices.PanViewOrContent() && !FThreeStackMode) {
        const int sp = ViewCacheServices.ActiveLayerSPIndex ? ViewCacheServices.ActiveLayerSPIndex() : -1;
        if (TGLFBORenderer* r = FBOLayers.At(sp)) RenderPass(*r, sp, false);
    }
}

// The layer passes alone do not update "NewStrokeBG". During a stroke it is the backdrop and
// during an export it is the image read back, so in both cases it is composed after the layers.
void TScreenCache::RenderNow(bool ForcedRender) {
    TViewCache::RenderNow(ForcedRender);
    if (FNewStrokeMode || FUseExportCamera) RenderScreenContent(false);
}

void TScreenCache::SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear) {
    TViewCache::SetDimension(newWidth, newHeight, aTexScale, doClear);
    // The base class has just sized the buffers, so the unused brush layer texture is cut back to
    // one texel to save memory.
    if (!FNeedBrushLayer)
        if (TGLLibMaterial* m = GetBrushLayerTexMat()) m->Texture.SetBlankSize(1, 1);
}

TGLLibMaterial* TScreenCache::GetBrushLayerTexMat() {
    return FMLCacheExtras ? FMLCacheExtras->Find("BrushLayer") : nullptr;
}

// Switches the brush layer between full size and a placeholder: the texture shrinks to 1 x 1 and
// its renderer to 0 x 0. The texture is cleared after each switch, so no old strokes survive it.
void TScreenCache::SetNeedBrushLayer(bool v) {
    if (v == FNeedBrushLayer) return;
    FNeedBrushLayer = v;
    TGLLibMaterial* m = GetBrushLayerTexMat();
    if (m) {
        m->Texture.SetBlankSize(v ? FWidth : 1, v ? FHeight : 1);
        if (TexOp && m->Texture.Width() > 0) TexOp->ClearTexture(m->Texture, glm::vec4(0.0f));
    }
    if (FFBOBrushLayer) FFBOBrushLayer->SetSize(v ? FWidth : 0, v ? FHeight : 0);
}

// Turning the mode on first composes the backdrop without overlay or big reference image, then
// empties the stroke texture so the new stroke starts from nothing. Turning it off changes only
// the flag.
void TScreenCache::SetNewStrokeMode(bool v) {
    FNewStrokeMode = v;
    if (!v) return;
    FApplyOverlay = false;
    FApplyBigRef = false;
    RenderScreenContent(false);
    if (FMLCacheExtras)
        if (TGLLibMaterial* m = FMLCacheExtras->Find("NewStroke"); m && m->Texture.Width() > 0 && TexOp)
            TexOp->ClearTexture(m->Texture, glm::vec4(0.0f));
}

// Gives every existing layer and extra pass the chosen camera. The cached stacks were drawn from
// the other viewpoint, so both are marked dirty even if the camera is null.
void TScreenCache::SetToggleCamera(bool v) {
    FToggleCamera = v;
    TGLCamera* cam = v ? FGLCameraExport : FGLCameraUserView;
    if (cam) {
        for (int i = 0; i < FBOLayers.Count(); ++i) FBOLayers[i].Camera = cam;
        for (int i = 0; i < FBOExtras.Count(); ++i) FBOExtras[i].Camera = cam;
    }
    FTopStackDirty = FBotStackDirty = true;
}

// Composes pass 1 with the given setting for this one call. A failure is shown to the user and
// then thrown on, after the earlier setting is back, so callers still have to handle it.
void TScreenCache::RenderScreenContent(bool ActiveLayerSettledPaintOnly) {
    const bool saved = FActiveLayerSettledPaintOnly;
    FActiveLayerSettledPaintOnly = ActiveLayerSettledPaintOnly;
    try {
        UpdateExtra(1);
    } catch (const std::exception& e) {
        FActiveLayerSettledPaintOnly = saved;
        ShowErrorBox("Lumiwash", std::string("RenderScreenContent(): ") + e.what());
        throw;
    }
    FActiveLayerSettledPaintOnly = saved;
}

// Hides the overlay around pass 0 and shows it again on success or failure. The pass's own hooks
// save and restore visibility in between, so they return to the hidden state and the final value
// is set here.
void TScreenCache::RenderNewStrokeLayer() {
    TGLBaseSceneObject* overlay = ViewCacheServices.OverlayProxy;
    const bool savedVisible = overlay && overlay->Visible;
    if (overlay) overlay->Visible = false;
    if (ViewCacheServices.ToggleGLProxyOverlay) ViewCacheServices.ToggleGLProxyOverlay(false);
    try {
        UpdateExtra(0);
    } catch (...) {
        if (overlay) overlay->Visible = savedVisible;
        throw;
    }
    if (overlay) overlay->Visible = savedVisible;
}

void TScreenCache::CheckAndFixTextureSize() {
    if (!FMLCacheExtras || FMLCacheExtras->Count() == 0) return;
    // The first texture stands for the whole library: if its width matches, nothing else is
    // checked.
    if ((*FMLCacheExtras)[0].Texture.Width() == FTexWidth) return;
    Log("CheckAndFixTextureSize: Width = 1. Resetting.", kRed);
    // Only materials tagged 1 follow the view size. They are reallocated blank, so they need a new
    // render before use.
    for (int i = 0; i < FMLCacheExtras->Count(); ++i)
        if ((*FMLCacheExtras)[i].Tag == 1) (*FMLCacheExtras)[i].Texture.SetBlankSize(FTexWidth, FTexHeight);
}

// Overwrites FSaveDim with the current size. A second call without a restore in between would save
// the export size and lose the user's.
void TScreenCache::PreSetRenderToBitmapDim(int aWidth, int aHeight) {
    FSaveDim = {FWidth, FHeight};
    ResizeBuffers(aWidth, aHeight, 1.0f, true);
}

void TScreenCache::RestoreDimBeforeRenderToBitmap() { ResizeBuffers(FSaveDim.Width, FSaveDim.Height, 1.0f, true); }

// Forces the cache on and suppresses the base layer preparation for one render, then puts both
// settings back even if the render throws.
void TScreenCache::RenderNowWithReferenceImages(bool ApplyOverlay, bool ApplyBigRef) {
    const bool savedEnabled = FEnabled, savedApply = FApplyBeforeRenderBaseLayer;
    FRenderWithReferenceImages = true;
    FEnabled = true;
    FApplyOverlay = ApplyOverlay;
    FApplyBigRef = ApplyBigRef;
    FApplyBeforeRenderBaseLayer = false;
    try {
        RenderNow(true);
    } catch (...) {
        FEnabled = savedEnabled;
        FApplyBeforeRenderBaseLayer = savedApply;
        FRenderWithReferenceImages = false;
        throw;
    }
    FEnabled = savedEnabled;
    FApplyBeforeRenderBaseLayer = savedApply;
    FRenderWithReferenceImages = false;
}

bool TScreenCache::RenderToBitmap(int aWidth, int aHeight, TPixels32& aTargetBitmap, bool WithAlpha,
                                  bool ApplyOverlay, bool ApplyBigRef) {
    return RenderToTarget(aWidth, aHeight, &aTargetBitmap, nullptr, false, WithAlpha, ApplyOverlay, ApplyBigRef);
}

bool TScreenCache::RenderToTexture(int aWidth, int aHeight, TGLTexture* aTargetTexture, bool WithAlpha,
                                   bool ApplyOverlay, bool ApplyBigRef) {
    return RenderToTarget(aWidth, aHeight, nullptr, aTargetTexture, true, WithAlpha, ApplyOverlay, ApplyBigRef);
}

// Renders at the requested size with the export camera and hands the result to a bitmap or a
// texture. Standard exceptions do not leave this method: the message goes to LastRenderError, the
// result is false and step 9 still restores the view. With toTexture false, bitmap must not be
// null.
bool TScreenCache::RenderToTarget(int aWidth, int aHeight, TPixels32* bitmap, TGLTexture* texture, bool toTexture,
                                  bool WithAlpha, bool ApplyOverlay, bool ApplyBigRef) {
    bool result = false;
    // 1, 2
    FSaveDim = {FWidth, FHeight};
    // A local copy is needed because PreSetRenderToBitmapDim writes FSaveDim again during the
    // export.
    const TDim2D restoreDim = FSaveDim;
    FIsExporting = true;
    FIsExportingWithAlpha = WithAlpha;
    const bool savedApply = FApplyBeforeRenderBaseLayer;
    FApplyBeforeRenderBaseLayer = false;
    if (OnBeforeRenderToBitmap) OnBeforeRenderToBitmap(*this, true);
    // Stacks cached from the user's camera would show the wrong view in the export.
    FTopStackDirty = FBotStackDirty = true;
    FUseExportCamera = true;
    try {
        try {
            // 3, 4
            SetToggleCamera(true);
            PreSetRenderToBitmapDim(aWidth, aHeight);
            RenderNowWithReferenceImages(ApplyOverlay, ApplyBigRef);
            // 5: the first export after Init renders twice.
            if (FFirstTime) {
                // From here the export state is fully undone, both listeners are told, and
                // everything is set up again, so the second render starts from the same state as a
                // later export would.
                FUseExportCamera = false;
                SetToggleCamera(false);
                ResizeBuffers(restoreDim.Width, restoreDim.Height, 1.0f, true);
                FIsExporting = false;
                FTopStackDirty = FBotStackDirty = true;
                if (OnAfterRenderToBitmap) OnAfterRenderToBitmap(*this, true);
                if (OnBeforeRenderToBitmap) OnBeforeRenderToBitmap(*this, true);
                FUseExportCamera = true;
                SetToggleCamera(true);
                FIsExporting = true;
                ResizeBuffers(aWidth, aHeight, 1.0f, true);
                FTopStackDirty = FBotStackDirty = true;
                RenderNowWithReferenceImages(ApplyOverlay, ApplyBigRef);
                // Cleared only after the second render has succeeded; if either one throws, the
                // next export renders twice again.
                FFirstTime = false;
            }
            // 6
            TGLLibMaterial* bg = FMLCacheExtras ? FMLCacheExtras->Find("NewStrokeBG") : nullptr;
            // This throw passes through the inner handler, which resets the camera, and ends in
            // the outer one as a false result.
            if (!bg || bg->Texture.Width() <= 0) throw ELumiwash("NewStrokeBG has no image");
            if (!toTexture) {
                *bitmap = bg->Texture.ToPixels32();
                // Texel row 0 is the bottom of the paper; a picture starts with its top row.
                for (int y = 0; y < bitmap->Height / 2; ++y)
                    std::swap_ranges(bitmap->Pixels.begin() + static_cast<ptrdiff_t>(y) * bitmap->Width,
                                     bitmap->Pixels.begin() + static_cast<ptrdiff_t>(y + 1) * bitmap->Width,
                                     bitmap->Pixels.begin() +
                                         static_cast<ptrdiff_t>(bitmap->Height - 1 - y) * bitmap->Width);
                // Fills the top byte, so 0x00336699 becomes 0xFF336699 and the picture is opaque
                // whatever the passes left in alpha.
                if (!WithAlpha)
                    for (uint32_t& p : bitmap->Pixels) p |= 0xFF000000u;
                bitmap->DrawMode = WithAlpha ? dmBlend : dmOpaque;
                // The texture's own size decides the bitmap's, so a buffer that did not reach the
                // requested size is reported as a failure.
                result = bitmap->Width == aWidth && bitmap->Height == aHeight;
                if (!result) Log("TScreenCache.RenderToTarget() FileIOManager.SaveTextureToBitmap() failed", kRed);
            } else if (texture) {
                if (!TexOp) throw ELumiwash("No texture-operation engine");
                // The rows are not swapped on this route, so the target keeps the order of the
                // source texture.
                TexOp->CopyTexture(*texture, bg->Texture);
                result = true;
            } else {
                Log("TScreenCache.RenderToTarget() aTargetTexture nil", kRed);
                result = false;
            }
        } catch (...) {
            // 7
            FUseExportCamera = false;
            // The user's camera has to be back before step 9 renders the screen again, also when
            // the export failed.
            SetToggleCamera(false);
            throw;
        }
        FUseExportCamera = false;
        SetToggleCamera(false);
    } catch (const std::exception& e) {
        // 8
        LastRenderError = e.what();
        result = false;
    }
    // 9
    FSaveDim = restoreDim;
    // FSaveDim holds the original size again by now, so the buffers return to the user's view and
    // the forced render refills them, since resizing discarded their content.
    RestoreDimBeforeRenderToBitmap();
    RenderNow(true);
    if (OnAfterRenderToBitmap) OnAfterRenderToBitmap(*this, true);
    FIsExporting = false;
    FApplyBeforeRenderBaseLayer = savedApply;
    return result;
}

// Draws only extra pass 1, straight into the caller's texture. Unlike RenderToTarget it leaves the
// layer buffers at their size, so there is no view to rebuild afterwards. Missing passes and empty
// sizes return false before any listener is called.
bool TScreenCache::RenderPicturesToTexture(int aWidth, int aHeight, TGLTexture& aTargetTexture, bool WithAlpha,
                                           bool ApplyOverlay, bool ApplyBigRef) {
    TGLFBORenderer* r = FBOExtras.At(1);
    if (!r) {
        LastRenderError = "No export pass";
        return false;
    }
    if (aWidth <= 0 || aHeight <= 0) {
        LastRenderError = "Empty picture size " + std::to_string(aWidth) + " x " + std::to_string(aHeight);
        return false;
    }
    // Everything the render changes, put back whatever happens.
    struct TSaved {
        // The two references come first because the initialisers below read through them, and
        // members are initialised in the order they are declared.
        TScreenCache& C;
        TGLFBORenderer& R;
        int Width = R.Width, Height = R.Height;
        TGLCamera* Camera = R.Camera;
        TGLFBORenderer::TSetTargetsEvent Targets = R.OnSetTextureTargets;
        bool Exporting = C.FIsExporting, WithAlpha = C.FIsExportingWithAlpha;
        bool ExportCamera = C.FUseExportCamera, Overlay = C.FApplyOverlay, BigRef = C.FApplyBigRef;
        bool WithReferenceImages = C.FRenderWithReferenceImages;
        ~TSaved() {
            // The destructor runs on every way out of the block, so pass and flags return to their
            // earlier values even after an exception.
            R.SetSize(Width, Height);
            R.Camera = Camera;
            R.OnSetTextureTargets = Targets;
            C.FRenderingPicturesOnly = false;
            C.FRenderWithReferenceImages = WithReferenceImages;
            C.FApplyOverlay = Overlay;
            C.FApplyBigRef = BigRef;
            C.FUseExportCamera = ExportCamera;
            C.FIsExportingWithAlpha = WithAlpha;
            C.FIsExporting = Exporting;
        }
    };
    bool result = false;
    {
        // Must stand before the first change, as it records the state at this point. The enclosing
        // block ends its life before OnAfterRenderToBitmap is called, so that listener sees the
        // restored state.
        TSaved saved{*this, *r};
        FIsExporting = true;
        FIsExportingWithAlpha = WithAlpha;
        if (OnBeforeRenderToBitmap) OnBeforeRenderToBitmap(*this, true);
        try {
            FUseExportCamera = true;
            FRenderWithReferenceImages = true;
            FRenderingPicturesOnly = true;
            FApplyOverlay = ApplyOverlay;
            FApplyBigRef = ApplyBigRef;
            aTargetTexture.SetFormat(tfRGBA);
            // A texture that already has the right size is reused without a new allocation.
            if (aTargetTexture.Width() != aWidth || aTargetTexture.Height() != aHeight)
                aTargetTexture.SetBlankSize(aWidth, aHeight);
            r->SetSize(aWidth, aHeight);
            // The lambda refers to the caller's texture, so it must not outlive this call; the
            // saved handler replaces it when the block ends.
            r->OnSetTextureTargets = [&aTargetTexture](TGLFBORenderer&, TGLTextureArray& t) {
                t.push_back(&aTargetTexture);
            };
            UpdateExtra(1);
            result = true;
        } catch (const std::exception& e) {
            LastRenderError = e.what();
        }
    }
    // Also runs after a failed render, so listeners see every "before" call matched by an "after"
    // call.
    if (OnAfterRenderToBitmap) OnAfterRenderToBitmap(*this, true);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// TThumbnailViewCache

TThumbnailViewCache::TThumbnailViewCache() {
    FMLCacheThumb = std::make_unique<TGLMaterialLibrary>("ThmLayers");
    IsThumbnailGenerator = true;
}

// Prepares a small and a checker thumbnail texture per layer. Each name is looked up before it is
// added, so a repeated call creates no duplicates.
void TThumbnailViewCache::Init2(const TViewCacheInitParams& p) {
    TViewCacheInitParams q = p;
    q.ThreeStackMode = false;
    Init(q);
    for (int i = 0; i < FLayerCount; ++i) {
        if (!FMLCacheSm.Find(LayerStackName(i))) FMLCacheSm.Add(LayerStackName(i)).Texture.SetFormat(tfRGBA);
        if (!FMLCacheThumb->Find(LayerThumbName(i))) FMLCacheThumb->Add(LayerThumbName(i)).Texture.SetFormat(tfRGBA);
    }
}

TGLFBORenderer& TThumbnailViewCache::CreateLayerFBO(TFBORendererList& list, const std::string& bufferName,
                                                    glm::vec4 bg, bool allocate) {
    TGLFBORenderer& r = TViewCache::CreateLayerFBO(list, bufferName, bg, allocate);
    if (&list == &FBOLayers && !FThreeStackMode) {
        // Relies on the base class having appended the new renderer, so the last index is its own.
        // The first layer becomes the active one and later ones get the other role.
        const int index = list.Count() - 1;
        if (index <= 0) {
            WireRole(r, roActive);
            FActiveLayerIndex = 0;
        } else {
            WireRole(r, roOther);
        }
    }
    return r;
}

// Whatever name is passed, the pass writes to "MainThumb".
TGLFBORenderer& TThumbnailViewCache::CreateExtraFBO(int index, const std::string& name) {
    TGLFBORenderer& r = TViewCache::CreateExtraFBO(index, name);
    r.ColorTextureName = "MainThumb";
    r.OnBeforeRender = [this](TGLFBORenderer& f) {
        SaveAndSetShader(f, ViewCacheServices.MainThumbShader ? ViewCacheServices.MainThumbShader() : nullptr);
    };
    r.OnAfterRender = [this](TGLFBORenderer& f) { RestoreShader(f); };
    return r;
}

// The base class does not know the thumbnail library, so its textures are resized here, unless
// checker thumbnails are switched off.
void TThumbnailViewCache::ResizeBuffers(int newWidth, int newHeight, float aTexScale, bool doClear) {
    TViewCache::ResizeBuffers(newWidth, newHeight, aTexScale, doClear);
    if (!FNoCheckerThumb)
        for (int i = 0; i < FMLCacheThumb->Count(); ++i) AllocateBuffer((*FMLCacheThumb)[i], doClear);
}

void TThumbnailViewCache::SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear) {
    // Once a frame has been set, the requested size is ignored and recomputed from the frame, so
    // the thumbnail keeps fitting it when the painting's proportions change.
    if (FUsingFrame) {
        const TDim2D d = GetEmbeddedDim(FFrameDim);
        newWidth = d.Width;
        newHeight = d.Height;
    }
    TViewCache::SetDimension(newWidth, newHeight, aTexScale, doClear);
}

void TThumbnailViewCache::AddLayer(int aIndex) {
    TViewCache::AddLayer(aIndex);
    // Existing textures under the layer's names are reused but cleared, so a new layer does not
    // show an old thumbnail.
    AllocateBuffer(FMLCacheSm.Find(LayerStackName(aIndex)) ? *FMLCacheSm.Find(LayerStackName(aIndex))
                                                           : FMLCacheSm.Add(LayerStackName(aIndex)),
                   true);
    TGLLibMaterial* t = FMLCacheThumb->Find(LayerThumbName(aIndex));
    AllocateBuffer(t ? *t : FMLCacheThumb->Add(LayerThumbName(aIndex)), true);
}

void TThumbnailViewCache::DeleteLayer(int aIndex) {
    TViewCache::DeleteLayer(aIndex);
    // Deletes by position and not by layer name, so the order of both libraries has to match the
    // layers. Each one is checked separately because their counts may differ.
    if (aIndex >= 0 && aIndex < FMLCacheSm.Count()) FMLCacheSm.Delete(FMLCacheSm[aIndex].Name());
    if (aIndex >= 0 && aIndex < FMLCacheThumb->Count()) FMLCacheThumb->Delete((*FMLCacheThumb)[aIndex].Name());
}

// Without a paper the frame's own size stands in for the painting's.
TDim2D TThumbnailViewCache::GetEmbeddedDim(TDim2D aFrameDim) const {
    const TDim2D paint = Paper ? Paper->PaintSimDimensons.GetPaintMapDim() : aFrameDim;
    return paint.ScaleToMax(aFrameDim);
}

void TThumbnailViewCache::SetFrameDim(int FrameWidth, int FrameHeight) {
    FFrameDim = {FrameWidth, FrameHeight};
    const TDim2D d = GetEmbeddedDim(FFrameDim);
    // The frame rule is off while the computed size is applied, then on for good: later
    // SetDimension calls use the stored frame.
    FUsingFrame = false;
    TViewCache::SetDimension(d.Width, d.Height, 1.0f, false);
    FUsingFrame = true;
}

// Returns an empty bitmap while thumbnails are not ready or a texture is absent. The scaled copy
// goes through the layer's small texture, which the next call overwrites.
TPixels32 TThumbnailViewCache::CreateBitmapFromThumb2(int i, int ThumbSize) {
    if (!FThumbReady) return {};
    TGLTexture* thumb = TexLayerThumb(i);
    TGLLibMaterial* sm = FMLCacheSm.Find(LayerStackName(i));
    if (!thumb || !sm || thumb->Width() <= 0 || thumb->Height() <= 0 || !TexOp) return {};
    const TDim2D d = thumb->Dim().ScaleToMax(ThumbSize, ThumbSize);
    // The lower limit of 1 keeps a very long, thin thumbnail from asking for a texture with no
    // rows or columns.
    TexOp->CopyTextureResize(sm->Texture, *thumb, {std::max(1, d.Width), std::max(1, d.Height)});
    TPixels32 p = sm->Texture.ToPixels32();
    p.DrawMode = dmOpaque;
    return p;
}

// Below the minimum the GPU copy is made at that minimum and reduced on the CPU: for size 32 and
// minimum 64, a 64 copy is shrunk to 32. An empty copy is returned as it is.
TPixels32 TThumbnailViewCache::CreateBitmapFromThumb2(int i, int ThumbSize, int GPUTextureMinSize) {
    if (ThumbSize >= GPUTextureMinSize) return CreateBitmapFromThumb2(i, ThumbSize);
    TPixels32 big = CreateBitmapFromThumb2(i, GPUTextureMinSize);
    if (big.Width == 0) return big;
    return DownscaleBitmap(big, ThumbSize);
}

// ---------------------------------------------------------------------------------------------------
// TCacheManager

void TCacheManager::Remove(TViewCache* c) { std::erase(FItems, c); }

// With several caches rendering, the one added first wins.
TViewCache* TCacheManager::ActiveCache() const {
    for (TViewCache* c : FItems)
        if (c->IsRendering()) return c;
    return nullptr;
}

void TCacheManager::SetDirtyByContent(bool v) {
    for (TViewCache* c : FItems) c->SetDirty(v);
}

// Panning or zooming leaves thumbnails valid, so only caches marked ViewDependent are touched; of
// the global ones that is ScreenCaching.
void TCacheManager::SetDirtyByView(bool v) {
    for (TViewCache* c : FItems)
        if (c->ViewDependent) c->SetDirty(v);
}

void TCacheManager::UpdateAllCache() {
    if (!ViewCacheServices.MainWindowShowing || !ViewCacheServices.MainWindowShowing()) return;
    SetDirtyByContent(true);
    for (TViewCache* c : FItems) c->RenderNow(false);
}

// Unlike UpdateAllCache, this marks nothing dirty and leaves the screen cache out.
void TCacheManager::UpdateFinalComposite() {
    if (!ViewCacheServices.MainWindowShowing || !ViewCacheServices.MainWindowShowing()) return;
    for (TViewCache* c : FItems)
        if (c != ScreenCaching) c->RenderNow(false);
}

void TCacheManager::OnActiveLayerIndexChange(int aActiveLayerIndex) {
    for (TViewCache* c : FItems) {
        c->SetActiveLayerIndex(aActiveLayerIndex);
        c->RenderNow(true);
    }
}

void TCacheManager::MatchLayerCount(int aLayerCount) {
    for (TViewCache* c : FItems)
        c->MatchLayerCount(aLayerCount);
}

void TCacheManager::SetSimplifiedMode(bool v) {
    FSimplifiedMode = v;
    if (ScreenCaching) ScreenCaching->SimplifiedMode = v;
}

// Applies only to exactly two caches, one of which must depend on the view and the other not. Any
// other count passes, including the three made by CreateGlobalViewCaches.
bool TCacheManager::Validate() const {
    if (FItems.size() != 2) return true;
    return FItems[0]->ViewDependent != FItems[1]->ViewDependent;
}

void TCacheManager::UpdateBrushLayerCache() {
    if (ScreenCaching && ScreenCaching->FBOBrushLayer()) ScreenCaching->FBOBrushLayer()->Render();
}

// Only resizes the screen cache, keeping the clear flag off; the last two arguments have no
// effect.
void TCacheManager::RenderArtwork(int aWidth, int aHeight, int /*aMode*/, bool /*aLayeredMode*/) {
    if (ScreenCaching) ScreenCaching->SetDimension(aWidth, aHeight, 1.0f, false);
}

// ---------------------------------------------------------------------------------------------------

void CreateGlobalViewCaches() {
    // The manager pointer doubles as the mark that everything exists, which makes a second call
    // harmless.
    if (CacheManager) return;
    ScreenCaching = new TScreenCache();
    ScreenCaching->ViewDependent = true;
    ScreenCaching->Name = "ScreenCaching";
    Thumbnailing = new TThumbnailViewCache();
    // Both thumbnail caches start disabled and have to be enabled by whoever uses them.
    Thumbnailing->SetEnabled(false);
    Thumbnailing->Name = "Thumbnailing";
    Thumbnailing2 = new TThumbnailViewCache();
    Thumbnailing2->SetEnabled(false);
    Thumbnailing2->Name = "Thumbnailing2";
    CacheManager = new TCacheManager();
    CacheManager->Add(ScreenCaching);
    CacheManager->Add(Thumbnailing);
    CacheManager->Add(Thumbnailing2);
}

void FreeGlobalViewCaches() {
    // The manager goes first because it holds plain pointers to the caches. Each pointer is
    // nulled, so this can be called twice and the set can be created again.
    delete CacheManager;
    CacheManager = nullptr;
    delete ScreenCaching;
    ScreenCaching = nullptr;
    delete Thumbnailing;
    Thumbnailing = nullptr;
    delete Thumbnailing2;
    Thumbnailing2 = nullptr;
}

} // namespace lw
