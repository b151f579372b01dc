/*
 * Keeps the painting's layers rendered into textures so that a frame redraws just what changed.
 * Layers with an index below the active one form the top stack, those above it the bottom stack,
 * each with a dirty flag. In three-stack mode four shared textures hold top, active, bottom and a
 * spare; otherwise every layer has a texture and a renderer of its own. Render and RenderNow draw
 * dirty stacks, then the active layer, then the extras if enabled. Renderer handlers pick the
 * target textures and swap the paper material's shader for the pass. FIsRendering keeps both entry
 * points from nesting.
 */
#include "uViewCache.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "uConsole.h"
#include "uSimBase.h"

namespace lw {

// Hooks to the rest of the program, shared by all caches. Each function and object here may be
// unset, so the code below tests it before use and falls back, for example to this cache's own
// active index.
TViewCacheServices ViewCacheServices;

namespace {
constexpr uint8_t kRed = 1;
// The identity film: nothing over white paper (see docs/optics.md).
constexpr glm::vec4 kClearFilm{1.0f, 1.0f, 1.0f, 0.0f};

void Log(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// TFBORendererList

TGLFBORenderer& TFBORendererList::Add(std::string name) {
    // Items are held by pointer, so a reference handed out here stays valid when the list grows.
    FItems.push_back(std::make_unique<TGLFBORenderer>(std::move(name)));
    return *FItems.back();
}

void TFBORendererList::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    FItems.erase(FItems.begin() + i);
}

// ---------------------------------------------------------------------------------------------------
// Creation and set-up

TViewCache::TViewCache() { Regulator = std::make_unique<TViewCacheRegulator>(this); }

TViewCache::~TViewCache() {
    // Renderers refer to the libraries; free them first.
    FBOLayers.Clear();
    FBOExtras.Clear();
}

// The precision of 2 pads with zeros: 7 gives "07", 12 gives "12" and 123 stays "123". Textures
// are found again by these names, so writers and readers must build them the same way.
std::string TViewCache::LayerName(const std::string& prefix, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*d", 2, i);
    return prefix + buf;
}

// The order matters: camera, root object, mipmap choice and transparency are copied into renderers
// and buffers as they are created, so they are set before CreateExtraFBO and SetThreeStackMode.
// The layer count must also be known before the mode builds one buffer per layer. FInitialized
// comes last and opens MatchLayerCount and UpdateLayer.
void TViewCache::Init(const TViewCacheInitParams& p) {
    FMLCacheExtras = p.MLCacheFixed;
    FNoCheckerThumb = !p.IncludeCheckerThumb;
    FUseMipmap = p.UseMipmap;
    FGLCamera = p.Camera;
    FRootObject = p.RootObject;
    FTransparent = p.Transparent;
    FLayerNamePrefix = p.LayerNamePrefix;
    FBOExtras.Clear();
    FDummyMemViewer = p.MemViewer;
    FAutoRenderExtras = p.AutoRenderExtras;
    FLayerCount = p.LayerCount;
    for (int k = 0; k < static_cast<int>(p.FixedNames.size()); ++k) CreateExtraFBO(k, p.FixedNames[size_t(k)]);
    SetThreeStackMode(p.ThreeStackMode);
    FInitialized = true;
}

// A material already in the library under this name is reconfigured rather than added twice. The
// texture gets its format here but no size; AllocateBuffer does that.
TGLLibMaterial& TViewCache::AddBuffer(TGLMaterialLibrary& lib, const std::string& name) {
    TGLLibMaterial* m = lib.Find(name);
    if (!m) m = &lib.Add(name);
    m->Texture.SetFormat(tfRGBA);
    if (FTransparent) {
        m->Blending = bmTransparency;
        m->Texture.SetMinFilter(miNearest);
        m->TextureEnabled = true;
        m->Texture.SetEnabled(true);
    } else {
        m->Blending = bmOpaque;
    }
    return *m;
}

void TViewCache::AllocateBuffer(TGLLibMaterial& m, bool clear) {
    m.Texture.SetFormat(tfRGBA);
    m.Texture.SetBlankSize(FTexWidth, FTexHeight);
    // A mipmap filter needs the smaller levels to be present, while the linear filter reads the
    // base level alone.
    if (m.Texture.UsesMipmaps()) m.Texture.SetMinFilter(miLinear);
    // Before the first SetDimension the size may still be 0 x 0, and there is nothing to clear
    // then.
    if (clear && FTexWidth > 0 && FTexHeight > 0 && TexOp) TexOp->ClearTexture(m.Texture, kClearFilm);
}

// Appends a renderer, so its position in FBOLayers is the layer index the passes use later. The
// camera and root object are copied now; a later change of FGLCamera or FRootObject does not reach
// it.
TGLFBORenderer& TViewCache::CreateLayerFBO(TFBORendererList& list, const std::string& bufferName, glm::vec4 bg,
                                           bool allocate) {
    TGLFBORenderer& r = list.Add(Name + "FBO" + bufferName);
    r.ForceTextureDimensions = false;
    r.ClearOptions = coColor;
    r.BackgroundColor = bg;
    r.DepthBuffer = false;
    r.Camera = FGLCamera;
    r.RootObject = FRootObject;
    r.GenerateMipmaps = FUseMipmap;
    // The renderer just added sits at Count() - 1, which is compared with the active index to
    // choose its handlers. In three-stack mode SetThreeStackMode wires the roles itself, by fixed
    // position.
    if (&list == &FBOLayers && !FThreeStackMode)
        WireRole(r, list.Count() - 1 == FActiveLayerIndex ? roActive : roOther);
    if (allocate) r.SetSize(FTexWidth, FTexHeight);
    return r;
}

TGLFBORenderer& TViewCache::CreateExtraFBO(int /*index*/, const std::string& name) {
    TGLFBORenderer& r = CreateLayerFBO(FBOExtras, name, FBackgroundColorExtra, false);
    r.MaterialLibrary = FMLCacheExtras;
    r.ColorTextureName = name;
    return r;
}

// Replaces the three handlers, so a renderer can change role at any time. The role is captured by
// value, whereas the layer index is read from the cache when the pass runs.
void TViewCache::WireRole(TGLFBORenderer& fbo, TRole role) {
    switch (role) {
    case roTopStack:
        fbo.OnBeforeRender = [this](TGLFBORenderer& f) { BeforeRenderTopStack(f); };
        fbo.OnAfterRender = [this](TGLFBORenderer& f) { AfterRenderTopStack(f); };
        break;
    case roActive:
        fbo.OnBeforeRender = [this](TGLFBORenderer& f) { BeforeRenderActiveLayer(f); };
        fbo.OnAfterRender = [this](TGLFBORenderer& f) { AfterRenderActiveLayer(f); };
        break;
    case roOther:
        fbo.OnBeforeRender = [this](TGLFBORenderer& f) { BeforeRenderOtherLayer(f); };
        fbo.OnAfterRender = [this](TGLFBORenderer& f) { AfterRenderOtherLayer(f); };
        break;
    }
    fbo.OnSetTextureTargets = [this, role](TGLFBORenderer& f, TGLTextureArray& t) { SetTargets(f, role, t); };
}

// Builds the list of colour targets for one pass. The stack texture goes first, since
// CheckActivePass takes its size from targets[0]; the layer's thumbnail, if used, is a second
// target filled by the same pass.
void TViewCache::SetTargets(TGLFBORenderer&, TRole role, TGLTextureArray& targets) {
    auto add = [&](const std::string& name) {
        if (TGLLibMaterial* m = FMLCache.Find(name)) targets.push_back(&m->Texture);
    };
    const bool lite = ViewCacheServices.LiteMode && ViewCacheServices.LiteMode();
    auto addThumb = [&](int layer) {
        // Without a sized thumbnail texture the pass writes the stack texture alone.
        if (lite || FNoCheckerThumb || !FMLCacheThumb) return;
        if (TGLLibMaterial* m = FMLCacheThumb->Find(LayerThumbName(layer)))
            if (m->Texture.Width() > 0) targets.push_back(&m->Texture);
    };
    const int lmActive =
        ViewCacheServices.LayerManagerActiveIndex ? ViewCacheServices.LayerManagerActiveIndex() : FActiveLayerIndex;
    switch (role) {
    // Successive layers alternate between two textures, so a pass does not write the one its
    // predecessor wrote. With layer 3 active the passes for 2, 1 and 0 go to TopStack, Temp and
    // TopStack. Layer 0 is last and even, so the finished stack ends in TopStack.
    case roTopStack: add(FCurrentLayerIndex % 2 == 0 ? "TopStack" : "Temp"); break;
    case roActive:
        if (FThreeStackMode)
            add("Active");
        else {
            add(LayerStackName(FActiveLayerIndex));
            addThumb(FActiveLayerIndex);
        }
        break;
    // The same alternation, measured against the active layer's parity. With layer 1 active and
    // layers 4, 3 and 2 drawn in that order, the targets are BotStack, Temp and BotStack. The last
    // pass is the active index plus one, whose parity always differs, so the result ends in
    // BotStack.
    case roOther:
        if (FThreeStackMode)
            add((FCurrentLayerIndex % 2) == (lmActive % 2) ? "Temp" : "BotStack");
        else {
            add(LayerStackName(FCurrentLayerIndex));
            addThumb(FCurrentLayerIndex);
        }
        break;
    }
}

// Rebuilds all layer buffers and renderers for the chosen mode. FInited lets the first call
// through even when the requested mode equals the field's initial value. The new buffers hold only
// the clear film, hence both stacks become dirty.
void TViewCache::SetThreeStackMode(bool v) {
    if (v == FThreeStackMode && FInited) return;
    FThreeStackMode = v;
    FInited = true;
    if (v) {
        FBOLayers.Clear();
        FMLCache.Clear();
        for (const char* n : {"TopStack", "Active", "BotStack", "Temp"}) {
            AllocateBuffer(AddBuffer(FMLCache, n), true);
            CreateLayerFBO(FBOLayers, n, FBackgroundColor, true);
        }
        // These positions follow the creation order above, and the pass methods rely on them: 0
        // for the top stack, 1 for the active layer, 2 for the bottom stack. The renderer at 3
        // gets no role, because Temp is only reached as a target of the others.
        WireRole(FBOLayers[0], roTopStack);
        WireRole(FBOLayers[1], roActive);
        WireRole(FBOLayers[2], roOther);
    } else {
        SetMLThumbnailsLayerCount(FLayerCount);
    }
    FTopStackDirty = FBotStackDirty = true;
}

// Starts from empty lists and adds layers in index order, so that material, renderer and layer
// share one index.
void TViewCache::SetMLThumbnailsLayerCount(int count) {
    FBOLayers.Clear();
    FMLCache.Clear();
    for (int i = 0; i < count; ++i) {
        AllocateBuffer(AddBuffer(FMLCache, LayerStackName(i)), true);
        CreateLayerFBO(FBOLayers, LayerStackName(i), FBackgroundColor, true);
    }
}

// With one renderer per layer the old and new active renderers swap handlers. In three-stack mode
// the roles belong to positions, so storing the index is enough.
void TViewCache::SetActiveLayerIndex(int v) {
    if (v == FActiveLayerIndex) return;
    const int old = FActiveLayerIndex;
    FActiveLayerIndex = v;
    if (!FThreeStackMode) {
        if (TGLFBORenderer* r = FBOLayers.At(old)) WireRole(*r, roOther);
        if (TGLFBORenderer* r = FBOLayers.At(v)) WireRole(*r, roActive);
    }
}

// The renderer is appended whatever the index says, so aIndex has to be the current layer count
// for position and name to agree. In three-stack mode only the count changes, as the four textures
// serve any number of layers.
void TViewCache::AddLayer(int aIndex) {
    if (!FThreeStackMode) {
        AllocateBuffer(AddBuffer(FMLCache, LayerStackName(aIndex)), true);
        CreateLayerFBO(FBOLayers, LayerStackName(aIndex), FBackgroundColor, true);
    }
    ++FLayerCount;
}

void TViewCache::DeleteLayer(int aIndex) {
    if (!FThreeStackMode && aIndex >= 0 && aIndex < FMLCache.Count()) {
        FMLCache.Delete(FMLCache[aIndex].Name());
        FBOLayers.Delete(aIndex);
    }
    --FLayerCount;
}

// Adds and removes at the end only, which keeps the numbered names and the renderer positions in
// step. Each AddLayer or DeleteLayer call moves FLayerCount by one, and that ends the loops.
void TViewCache::MatchLayerCount(int Count) {
    if (!FInitialized || Count < 0) return;
    if (Count == FLayerCount) return;
    while (FLayerCount < Count)
        AddLayer(FLayerCount);
    while (FLayerCount > Count)
        DeleteLayer(FLayerCount - 1);
    // An active index past the end moves to the last layer, or to 0 when no layer is left. From 5
    // layers with index 4, a count of 3 gives index 2.
    if (FActiveLayerIndex >= FLayerCount) SetActiveLayerIndex(std::max(0, FLayerCount - 1));
    FTopStackDirty = FBotStackDirty = true;
}

// ---------------------------------------------------------------------------------------------------
// Size

void TViewCache::SetDimension(int newWidth, int newHeight, float aTexScale, bool doClear) {
    if (newWidth == FWidth && newHeight == FHeight) return;
    ResizeBuffers(newWidth, newHeight, aTexScale, doClear);
    FTopStackDirty = FBotStackDirty = true;
    RenderNow(true);
}

// Gives each material the current texture size. Those with Tag 1 are optional: unless forced or
// exporting they shrink to 0 x 0, which frees their storage until they are needed.
void TViewCache::ResizeLibrary(TGLMaterialLibrary& lib, bool force, bool doClear) {
    for (int i = 0; i < lib.Count(); ++i) {
        TGLLibMaterial& m = lib[i];
        if (m.Tag == 1 && !force && !FIsExporting) {
            m.Texture.SetBlankSize(0, 0);
            continue;
        }
        AllocateBuffer(m, doClear);
    }
}

// FWidth and FHeight keep the requested size, the Tex fields the scaled one used for storage.
// Those fields must be set before the loops below, which read them.
void TViewCache::ResizeBuffers(int newWidth, int newHeight, float aTexScale, bool doClear) {
    FWidth = newWidth;
    FHeight = newHeight;
    FTexScale = aTexScale;
    // Ties go to the even number: at scale 0.5 a width of 1001 gives 500.5 and becomes 500, while
    // 1003 gives 501.5 and becomes 502.
    FTexWidth = RoundHalfEven(static_cast<double>(newWidth) * aTexScale);
    FTexHeight = RoundHalfEven(static_cast<double>(newHeight) * aTexScale);
    for (int i = 0; i < FBOLayers.Count(); ++i) FBOLayers[i].SetSize(FTexWidth, FTexHeight);
    for (int i = 0; i < FBOExtras.Count(); ++i) FBOExtras[i].SetSize(FTexWidth, FTexHeight);
    ResizeLibrary(FMLCache, false, doClear);
    if (FMLCacheExtras) ResizeLibrary(*FMLCacheExtras, FExtraBufferEnabled, doClear);
    if (OnDimensionChange) OnDimensionChange(newWidth, newHeight);
}

// Takes effect at once: enabling allocates and clears the Tag 1 extras, disabling drops them to 0
// x 0. The other extras are reallocated and cleared as well, so their content must be rendered
// again.
void TViewCache::SetExtraBufferEnabled(bool v) {
    if (v == FExtraBufferEnabled) return;
    FExtraBufferEnabled = v;
    if (FMLCacheExtras) ResizeLibrary(*FMLCacheExtras, v, true);
}

// ---------------------------------------------------------------------------------------------------
// Pass handlers

TGLLibMaterial* TViewCache::PaperVisMaterial(TGLBaseSceneObject* root) {
    // Depth-first search: the node itself, then its children in order, and the first material that
    // resolves wins.
    if (!root) return nullptr;
    if (TGLLibMaterial* m = root->Material.Resolve()) return m;
    for (int i = 0; i < root->ChildCount(); ++i)
        if (TGLLibMaterial* m = PaperVisMaterial(&root->Child(i))) return m;
    return nullptr;
}

// There is one slot for the saved shader, so each call must be paired with RestoreShader before
// the next. A null sh leaves the material's own shader in use for the pass.
void TViewCache::SaveAndSetShader(TGLFBORenderer& fbo, TGLSLShader* sh) {
    TGLLibMaterial* m = PaperVisMaterial(fbo.RootObject);
    if (!m) return;
    FSavePaperVisShader = m->Shader;
    if (sh) m->Shader = sh;
}

void TViewCache::RestoreShader(TGLFBORenderer& fbo) {
    if (TGLLibMaterial* m = PaperVisMaterial(fbo.RootObject)) m->Shader = FSavePaperVisShader;
}

void TViewCache::SaveBigRefAndShow(bool show) {
    TViewCacheServices& s = ViewCacheServices;
    TGLBaseSceneObject* objs[2] = {s.BigRefPlane, s.BigRefProxy};
    for (int k = 0; k < 2; ++k)
        if (objs[k]) {
            FSavedBigRefVisible[k] = objs[k]->Visible;
            objs[k]->Visible = show;
        }
    if (s.ToggleBigRef) s.ToggleBigRef(show);
    if (s.ToggleBigRefForScreenCache) s.ToggleBigRefForScreenCache(show);
}

// The Visible flags are written after the toggle, so they end at the saved values whatever the
// toggle does to them.
void TViewCache::RestoreBigRef() {
    TViewCacheServices& s = ViewCacheServices;
    if (s.ToggleBigRef) s.ToggleBigRef(FSavedBigRefVisible[0]);
    if (s.BigRefPlane) s.BigRefPlane->Visible = FSavedBigRefVisible[0];
    if (s.BigRefProxy) s.BigRefProxy->Visible = FSavedBigRefVisible[1];
}

void TViewCache::BeforeRenderActiveLayer(TGLFBORenderer& fbo) {
    SaveAndSetShader(fbo, ViewCacheServices.ActiveLayerShader ? ViewCacheServices.ActiveLayerShader() : nullptr);
}

void TViewCache::AfterRenderActiveLayer(TGLFBORenderer& fbo) { RestoreShader(fbo); }

void TViewCache::BeforeRenderOtherLayer(TGLFBORenderer& fbo) {
    SaveAndSetShader(fbo, ViewCacheServices.LayerRenderShader ? ViewCacheServices.LayerRenderShader() : nullptr);
    // The reference objects are shown in inactive-layer passes only while the toggle value is
    // above zero; their earlier visibility is saved and put back after the pass.
    SaveBigRefAndShow(ViewCacheServices.BigRefToggle && ViewCacheServices.BigRefToggle() > 0.0f);
}

void TViewCache::AfterRenderOtherLayer(TGLFBORenderer& fbo) {
    RestoreBigRef();
    RestoreShader(fbo);
}

// This role is wired in three-stack mode only. With a renderer per layer, layers above the active
// one run through the other-layer handlers and the flag stays false.
void TViewCache::BeforeRenderTopStack(TGLFBORenderer& fbo) {
    BeforeRenderOtherLayer(fbo);
    FIsRenderingTopStack = true;
}

void TViewCache::AfterRenderTopStack(TGLFBORenderer& fbo) {
    AfterRenderOtherLayer(fbo);
    FIsRenderingTopStack = false;
}

// ---------------------------------------------------------------------------------------------------
// Renders

namespace {
TViewCache* gPassCache = nullptr;
// Marks the cache whose pass runs, for the display handlers; restores the previous one.
struct TPassScope {
    TViewCache* Saved;
    explicit TPassScope(TViewCache* c) : Saved(gPassCache) { gPassCache = c; }
    ~TPassScope() { gPassCache = Saved; }
};
} // namespace

TViewCache* RenderingViewCache() { return gPassCache; }

bool IsThumbnailPass() { return gPassCache && gPassCache->IsThumbnailGenerator; }

bool TViewCache::RenderingInactiveLayer() const {
    const TViewCache* c = gPassCache;
    return c && FCurrentLayerIndex != c->FActiveLayerIndex;
}

// The layer index is set first because SetTargets and RenderingInactiveLayer read it during the
// pass. The base-layer event runs before this cache is marked as the rendering one; OnPass still
// runs inside the mark.
void TViewCache::RenderPass(TGLFBORenderer& fbo, int layerIndex, bool raiseBaseLayerEvent) {
    FCurrentLayerIndex = layerIndex;
    if (raiseBaseLayerEvent && FApplyBeforeRenderBaseLayer && FBeforeRenderBaseLayer) FBeforeRenderBaseLayer(*this);
    TPassScope scope(this);
    fbo.Render();
    if (OnPass) OnPass(*this, fbo, layerIndex);
}

// Runs from the layer next to the active one up to layer 0, so active layer 3 gives 2, 1, 0 and
// active layer 0 gives no pass.
void TViewCache::RenderTopStackPasses(bool raise) {
    for (int L = FActiveLayerIndex - 1; L >= 0; --L) {
        TGLFBORenderer* r = FThreeStackMode ? FBOLayers.At(0) : FBOLayers.At(L);
        if (r) RenderPass(*r, L, raise);
    }
}

// Starts at the far end of the stack and finishes next to the active layer; the choice of BotStack
// in SetTargets depends on this direction.
void TViewCache::RenderBottomStackPasses(bool raise) {
    for (int L = BottomStackStart(); L > FActiveLayerIndex; --L) {
        TGLFBORenderer* r = FThreeStackMode ? FBOLayers.At(2) : FBOLayers.At(L);
        if (r) RenderPass(*r, L, raise);
    }
}

// With PartialActivePass the pass is compared with the last one recorded, then skipped, limited to
// a rectangle or drawn whole. Without it the layer is drawn whole each time.
void TViewCache::RenderActivePass() {
    TGLFBORenderer* r = FThreeStackMode ? FBOLayers.At(1) : FBOLayers.At(FActiveLayerIndex);
    if (!r) return;
    if (!PartialActivePass) {
        // This pass is not recorded, so the older record would no longer describe the texture if
        // partial passes were switched on later.
        FActiveChanges.Forget();
        RenderPass(*r, FActiveLayerIndex, false);
        return;
    }
    TGLTextureArray targets;
    int box[4] = {0, 0, 0, 0};
    TGLPlanePassChanges::TKind kind = CheckActivePass(*r, targets, box);
    // The check still runs when a whole pass is forced, so Drawn below can record it for the next
    // comparison.
    if (ForceWholeActivePass) kind = TGLPlanePassChanges::pcWhole;
    if (kind == TGLPlanePassChanges::pcNone) {
        ++FActivePassCounts.Skipped;
        return;
    }
    if (kind == TGLPlanePassChanges::pcPart) r->SetScissorBox({box[0], box[1], box[2], box[3]});
    try {
        RenderPass(*r, FActiveLayerIndex, false);
    } catch (...) {
        // After a failed pass the texture's content is unknown; forgetting the record keeps a
        // later check from skipping or trimming against it.
        FActiveChanges.Forget();
        throw;
    }
    FActiveChanges.Drawn(targets);
    ++(kind == TGLPlanePassChanges::pcPart ? FActivePassCounts.Part : FActivePassCounts.Whole);
}

// Describes the coming pass to FActiveChanges without drawing it. Fills targets and, for a partial
// result, box; any missing input makes the answer a whole pass.
TGLPlanePassChanges::TKind TViewCache::CheckActivePass(TGLFBORenderer& fbo, TGLTextureArray& targets, int box[4]) {
    const TViewCacheServices& s = ViewCacheServices;
    if (fbo.OnSetTextureTargets) fbo.OnSetTextureTargets(fbo, targets);
    TGLCamera* camera = ActivePassCamera(fbo);
    if (!ActivePassMayBePartial() || targets.empty() || !targets[0] || !camera || !fbo.RootObject ||
        !s.ActiveLayerShader) {
        FActiveChanges.Forget();
        return TGLPlanePassChanges::pcWhole;
    }
    FActiveChanges.PlaneMap = s.LayerMapTwin;
    FActiveChanges.Reach = s.ActivePassReach;
    TGLPlanePassChanges::TPass pass;
    pass.Root = fbo.RootObject;
    pass.Material = PaperVisMaterial(fbo.RootObject);
    pass.Shader = s.ActiveLayerShader();
    // A renderer with no size of its own takes that of the first target, so the camera data
    // matches the texture drawn.
    const int w = fbo.Width > 0 ? fbo.Width : targets[0]->Width();
    const int h = fbo.Height > 0 ? fbo.Height : targets[0]->Height();
    pass.Info = camera->MakeRenderInfo(w, h);
    pass.Targets = targets;
    // Settings that affect the picture but have no field of their own in the pass go into the key.
    // A new setting of this kind has to be added here, or a change in it would go unnoticed.
    PutKey(pass.Extra, FActiveLayerIndex);
    PutKey(pass.Extra, fbo.ClearOptions);
    PutKey(pass.Extra, fbo.BackgroundColor);
    PutKey(pass.Extra, fbo.DepthBuffer);
    PutKey(pass.Extra, fbo.DepthTest);
    // The program learns what it reads as the pass would apply it.
    const int saved = FCurrentLayerIndex;
    // The index and the pass mark are set as in RenderPass, so handlers that ask which layer is
    // being drawn answer the same during the check. The old index returns on both ways out.
    FCurrentLayerIndex = FActiveLayerIndex;
    TGLPlanePassChanges::TKind kind = TGLPlanePassChanges::pcWhole;
    try {
        TPassScope scope(this);
        kind = FActiveChanges.Check(pass, box);
    } catch (...) {
        FCurrentLayerIndex = saved;
        FActiveChanges.Forget();
        throw;
    }
    FCurrentLayerIndex = saved;
    return kind;
}

void TViewCache::RenderExtraPasses() {
    for (int k = 0; k < FBOExtras.Count(); ++k) {
        TPassScope scope(this);
        FBOExtras[k].Render();
        // The layer index -1 tells the listener that this pass belongs to no layer.
        if (OnPass) OnPass(*this, FBOExtras[k], -1);
    }
}

void TViewCache::RenderContent() {
    if (FTopStackDirty) {
        RenderTopStackPasses(false);
        FTopStackDirty = false;
    }
    if (FBotStackDirty) {
        RenderBottomStackPasses(false);
        FBotStackDirty = false;
    }
    RenderActivePass();
    if (FAutoRenderExtras) RenderExtraPasses();
}

// Unlike RenderNow, this raises no base-layer event and lets exceptions reach the caller. The flag
// must be cleared before rethrowing, or each later render would be refused.
void TViewCache::Render() {
    if (FIsRendering || !FEnabled) return;
    FIsRendering = true;
    try {
        RenderContent();
    } catch (...) {
        FIsRendering = false;
        throw;
    }
    FIsRendering = false;
}

// A forced render redraws both stacks whatever their dirty flags say, and also runs while the
// cache is disabled. Exceptions are logged and go no further.
void TViewCache::RenderNow(bool ForcedRender) {
    if (FIsRendering) {
        // A render from inside this cache's own passes: reported, never nested.
        if (OnRecursion) OnRecursion(*this);
        return;
    }
    const bool hasViewer = ViewCacheServices.HasMemViewer ? ViewCacheServices.HasMemViewer() : true;
    if (!(ForcedRender || (FEnabled && hasViewer))) return;
    FIsRendering = true;
    try {
        if (FTopStackDirty || ForcedRender) RenderTopStackPasses(true);
        // Cleared only after the passes succeed: an exception jumps past this line, so the stack
        // stays dirty and the next render tries again.
        FTopStackDirty = false;
        if (FBotStackDirty || ForcedRender) RenderBottomStackPasses(true);
        FBotStackDirty = false;
        RenderActivePass();
        if (FAutoRenderExtras) RenderExtraPasses();
    } catch (const std::exception& e) {
        Log(Name + " RenderNow : Exception", kRed);
        Log(e.what(), kRed);
    }
    FIsRendering = false;
}

// Redraws the bottom stack even when it is not dirty and leaves its flag as it was.
void TViewCache::RenderBottomStack() {
    if (FIsRendering || !FEnabled) return;
    FIsRendering = true;
    try {
        RenderBottomStackPasses(true);
    } catch (const std::exception&) {
        Log(Name + " RenderNow : Exception", kRed);
    }
    FIsRendering = false;
}

// The index plays no part: the bottom stack, the active layer and any automatic extras are redrawn
// whichever layer is named.
void TViewCache::UpdateLayer(int /*aLayerIndex*/) {
    if (!FInitialized) return;
    FIsRendering = true;
    try {
        RenderBottomStackPasses(true);
        RenderActivePass();
        if (FAutoRenderExtras) RenderExtraPasses();
    } catch (const std::exception&) {
        Log(Name + " UpdateLayer : Exception", kRed);
    }
    FIsRendering = false;
}

void TViewCache::UpdateExtra(int aExtraIndex) {
    if (TGLFBORenderer* r = FBOExtras.At(aExtraIndex)) {
        TPassScope scope(this);
        r->Render();
        if (OnPass) OnPass(*this, *r, -1);
    }
}

void TViewCache::SetEnabled(bool v) {
    if (!v && FIsRendering) {
        // A render cannot be under way on this thread while we run; the flag is stale.
        for (int i = 0; i < 5000 && FIsRendering; ++i) {
        }
        FIsRendering = false;
    }
    FEnabled = v;
    // The timer runs only while the cache is enabled and uses its own timer; SetUsingSelfTimer
    // applies the same condition from the other side.
    Regulator->TimerScreenCache().SetEnabled(v && FUsingSelfTimer);
}

void TViewCache::SetUsingSelfTimer(bool v) {
    FUsingSelfTimer = v;
    Regulator->TimerScreenCache().SetEnabled(FEnabled && v);
}

void TViewCache::SetPaused(bool v) {
    // A repeated pause must stop here: it would save the already disabled state, and resuming
    // would then leave the cache off.
    if (v == FPaused) return;
    FPaused = v;
    if (v) {
        FSavedEnabled = FEnabled;
        SetEnabled(false);
    } else {
        SetEnabled(FSavedEnabled);
    }
}

// With embedded rendering the flag only shows or hides the paint layer object. Otherwise true
// renders at once, subject to RenderNow's own checks, and false is merely stored.
void TViewCache::SetRenderFlag(bool v) {
    FRenderFlag = v;
    if (EmbeddedRendering) {
        if (ViewCacheServices.PaintLayerObject) ViewCacheServices.PaintLayerObject->Visible = v;
    } else if (v) {
        RenderNow(false);
    }
}

void TViewCache::TriggerRender() {
    Regulator->RegulateCachingFPS(NonIdleFPS());
    SetRenderFlag(true);
}

void TViewCache::Progress(double deltaTime, double newTime) {
    // A cache on its own timer is left out, so the regulator is not driven from two sources.
    if (FEnabled && Ready && !FUsingSelfTimer) Regulator->Progress(deltaTime, newTime);
}

void TViewCache::WaitUntillRenderingFinished() {
    // Renders run on this thread only, so a set flag cannot clear while we wait: report and go on.
    if (FIsRendering) Log(Name + ".WaitFin", 0);
}

// Textures of size 0 x 0, such as extras released by ResizeLibrary, are passed over.
void TViewCache::ClearContent() {
    if (!TexOp) return;
    auto clear = [](TGLMaterialLibrary& lib) {
        for (int i = 0; i < lib.Count(); ++i)
            if (lib[i].Texture.Width() > 0 && lib[i].Texture.Height() > 0)
                TexOp->ClearTexture(lib[i].Texture, glm::vec4(1.0f));
    };
    clear(FMLCache);
    if (FMLCacheExtras) clear(*FMLCacheExtras);
}

// ---------------------------------------------------------------------------------------------------
// Buffers

TGLTexture* TViewCache::TexLayerStack(int i) {
    if (i < 0 || i >= FMLCache.Count()) return nullptr;
    // In three-stack mode i is a position, not a layer: 0 top, 1 active, 2 bottom, 3 spare. In the
    // other mode it is a layer number, looked up by name.
    if (FThreeStackMode) return &FMLCache[i].Texture;
    TGLLibMaterial* m = FMLCache.Find(LayerStackName(i));
    return m ? &m->Texture : nullptr;
}

TGLTexture* TViewCache::TexLayerThumb(int i) {
    if (!FMLCacheThumb || i < 0 || i >= FMLCacheThumb->Count()) return nullptr;
    TGLLibMaterial* m = FMLCacheThumb->Find(LayerThumbName(i));
    return m ? &m->Texture : nullptr;
}

void TViewCache::SetFBOExtraRootObject(int Index, TGLBaseSceneObject* aRootObject) {
    if (TGLFBORenderer* r = FBOExtras.At(Index)) r->RootObject = aRootObject;
}

void TViewCache::SetFBOExtraRootBackgroundColor(int Index, glm::vec4 c) {
    if (TGLFBORenderer* r = FBOExtras.At(Index)) r->BackgroundColor = c;
}

// The bytes are added before dividing, so two libraries of 0.6 MB each report 1 and not 0. The
// thumbnail library is not counted.
int TViewCache::GetMemoryUsage() const {
    std::size_t bytes = FMLCache.MemoryBytes() + (FMLCacheExtras ? FMLCacheExtras->MemoryBytes() : 0);
    return static_cast<int>(bytes / (1024 * 1024));
}

TPixels32 TViewCache::CreateBitmapFromThumb(int i, int ThumbSize) {
    Log("CreateBitmapFromThumb() index " + std::to_string(i), 0);
    // The index counts from 1, so 1 reads thumbnail 0; 0 becomes -1, finds no texture and yields
    // an empty bitmap.
    TGLTexture* t = TexLayerThumb(i - 1);
    if (!t || t->Width() <= 0 || t->Height() <= 0) return {};
    TPixels32 full = t->ToPixels32();
    return DownscaleBitmap(full, ThumbSize);
}

// ---------------------------------------------------------------------------------------------------

TPixels32 DownscaleBitmap(const TPixels32& src, int maxSide) {
    if (src.Width <= 0 || src.Height <= 0 || maxSide <= 0) return {};
    const TDim2D d = TDim2D{src.Width, src.Height}.ScaleToMax(maxSide);
    // A very long, thin picture can scale to zero on its short side; at least one pixel is kept.
    const int w = std::max(1, d.Width), h = std::max(1, d.Height);
    TPixels32 out;
    out.SetSize(w, h);
    out.DrawMode = src.DrawMode;
    // Box filter: each target pixel averages the source pixels it covers.
    for (int y = 0; y < h; ++y) {
        // Integer bounds split the source without gaps or overlap: 5 rows into 2 give rows 0 to 1
        // and 2 to 4. The 64-bit product cannot overflow for int sizes.
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * src.Height / h);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * src.Height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<int64_t>(x) * src.Width / w);
            // When the target is wider than the source the two bounds can coincide: 2 pixels into
            // 3 gives 0 and 0 for the first. Taking at least one pixel keeps n below from being
            // zero.
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * src.Width / w));
            uint64_t acc[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = src.At(sx, sy);
                    for (int k = 0; k < 4; ++k) acc[k] += (p >> (8 * k)) & 0xFF;
                }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint32_t p = 0;
            // Adding half of n rounds to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3.
            // The four 8-bit channels are averaged independently, and a mean cannot exceed 255, so
            // none spills into its neighbour.
            for (int k = 0; k < 4; ++k) p |= static_cast<uint32_t>((acc[k] + n / 2) / n) << (8 * k);
            out.At(x, y) = p;
        }
    }
    return out;
}

} // namespace lw
