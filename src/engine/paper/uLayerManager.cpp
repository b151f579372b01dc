// TLayerManager (declared in uSimLayers.h): the layer list, the shared texture set and the transfer
// passes between the shared set and the layers' own textures.
#include <cassert>

#include "GLMatLibPingPong.h"
#include "uGLUtils.h"
#include "uSimBase.h"
#include "uSimLayers.h"

namespace lw {

namespace {

// Looks the texture up by name on each call, so passes that ask at bind or render time get the
// pair's present ping side instead of a pointer kept from set-up.
TGLTexture* PingT(TGLMatLibPingPong* pp, const char* n) {
    return pp->PingTex(pp->IndexOf(n));
}
// With pong true this gives the other side of the pair from the one PingT reads, which lets a
// merge sample a map and render its new state in the same pass without sampling its own target.
TGLTexture* SideT(TGLMatLibPingPong* pp, const char* n, bool pong) {
    return pong ? pp->PongTex(pp->IndexOf(n)) : pp->PingTex(pp->IndexOf(n));
}

} // namespace

TLayerManager::TLayerManager() = default;

// The layers go first because NewLayer builds them from the shared texture set, which is freed
// after them.
TLayerManager::~TLayerManager() {
    FLayers.Clear();
    FSourceTextureSet.ActiveMLPPSet.FreeMLPP();
}

// Valid indices run from 0 to Count() - 1, so an empty list rejects every index. With two layers,
// DeleteLayer(2) throws "DeleteLayer: layer index 2 out of range (count 2)".
void TLayerManager::CheckIndex(int32_t i, const char* what) const {
    if (i < 0 || i >= FLayers.Count())
        throw ELayerIndexError(std::string(what) + ": layer index " + std::to_string(i) +
                               " out of range (count " + std::to_string(FLayers.Count()) + ")");
}

// The layer is built from this manager's texture set and the addresses of its list and Services.
// The caller owns it until FLayers.Add or Insert takes it over.
std::unique_ptr<TCustomPaintLayer> TLayerManager::NewLayer(TLayerActivity a) {
    return std::make_unique<TCustomPaintLayer>(FSourceTextureSet, &FLayers, a, &Services);
}

// ---------------------------------------------------------------------------------------------------
// Start-up and passes

void TLayerManager::Init(const TInitParams& p) {
    // A second call returns at once, even with other parameters, so the passes and the layer list
    // are set up once.
    if (FInitialized) return;
    FSourceTextureSet.ActiveMLPPSet.CreateMLPP(*p.MLLBM, *p.MLPaintMap, *p.MLWetMask, *p.MLDryMask,
                                               *p.MLFlowMask, p.Writers);
    FSourceTextureSet.MLTempSDF = p.MLTemp;
    // Has to come before UpdateDimensions, which sizes the renderers made here and skips the ones
    // that are still null.
    ConfigurePasses(p.Camera, p.RootObject);
    const TActiveLayerMLPPSet& s = FSourceTextureSet.ActiveMLPPSet;
    // The last argument is false because no layers exist yet; only the render sizes of the passes
    // are set, from the shared maps just created.
    UpdateDimensions(PingT(s.PaintMap, "PaintMap")->Dim(), PingT(s.DryPaint, "DryMaskMap")->Dim(), false);

    // The list starts with an active layer at index 0 and an inactive one at index 1. Names count
    // from 1, so index 0 is "Layer 1".
    FLayers.Clear();
    FLayers.Add(NewLayer(ltActive));
    FLayers[0].PaintLayerInfo.LayerName = GetDefaultLayerName(1);
    FLayers.Add(NewLayer(ltInactive));
    FLayers[1].PaintLayerInfo.LayerName = GetDefaultLayerName(2);
    FActiveLayerIndex = 0;
    // Set last, as DoSetActiveLayerIndex takes this flag to mean that the shared LBM library
    // exists and may be cleared.
    FInitialized = true;
}

// A SelectShader service replaces the whole default path. Otherwise the shader is put on the root
// object's material, where it stays until the next pass selects its own.
void TLayerManager::SelectShader(TGLSLShader& sh) {
    if (Services.SelectShader) {
        Services.SelectShader(sh, FRootObject);
        return;
    }
    // Without a material the pass would draw nothing and the transfer would silently lose content.
    TGLLibMaterial* m = FRootObject ? FRootObject->Material.Resolve() : nullptr;
    if (!m) throw ELumiwash("Layer pass " + sh.Name() + ": the root object has no material for the shader");
    m->Shader = &sh;
}

// Sets the merge controls on either merge program; dryMaskPass leaves out the one uniform that is
// set for the paint merge alone.
void TLayerMergeValues::Apply(TGLSLShader& sh, bool dryMaskPass) const {
    sh.SetUniform("uMergeVector", MergeVector);
    sh.SetUniform("uAlphaMode", AlphaMode);
    sh.SetUniform("uDrySampling", DrySampling);
    sh.SetUniform("uDrySamplingX", DrySamplingX);
    sh.SetUniform("uLayerBlend", LayerBlend);
    sh.SetUniform("uImprint", DryTouchImprint);
    sh.SetUniform("uDryRemap", DryTouchRemap);
    sh.SetUniform("uPaperPlaneSize", PaperPlaneSize);
    sh.SetUniform("uPaperTexScaling", PaperTexScaling);
    sh.SetUniform("uPaperTexSwapShift", PaperTexSwapShift);
    // The flag tells the program whether a paper height texture was bound, since the sampler is
    // left untouched when there is none.
    sh.SetUniform("uHasPaperHeight", PaperHeightField ? 1 : 0);
    if (PaperHeightField) sh.SetTexture("uPaperHeight", *PaperHeightField);
    if (!dryMaskPass) sh.SetUniform("uSettledAlphaFix", SettledAlphaFix);
    sh.SetUniform("uMarkMode", MarkMode);
}

namespace {
// Indexed by TLayerShaderKind: ConfigurePasses casts 0 to 5 to that enum, so this table and the
// program table below must both keep the enum's order.
const char* const kLayerShaderNames[6] = {"ShLayerSave",   "ShLayerSaveDM", "ShLayerLoad",
                                          "ShLayerLoadDM", "ShLayerMerge",  "ShLayerMergeDM"};
const char* const kLayerPrograms[6] = {"LayerSave.fp",   "LayerSaveDM.fp", "LayerLoad.fp",
                                       "LayerLoadDM.fp", "LayerMerge.fp",  "LayerMergeDM.fp"};
} // namespace

// Prefers the service's shader, but only while it is enabled; a null or disabled one falls through
// to the manager's own. Before ConfigurePasses has filled FOwnShaders this throws instead of
// dereferencing null.
TGLSLShader& TLayerManager::LayerShader(TLayerShaderKind kind) {
    if (Services.LayerShader)
        if (TGLSLShader* sh = Services.LayerShader(kind); sh && sh->Enabled) return *sh;
    if (!FOwnShaders[kind])
        throw ELumiwash(std::string("Layer program ") + kLayerShaderNames[kind] + " is not set up");
    return *FOwnShaders[kind];
}

// In select mode the target follows the active layer; otherwise it is the first inactive layer
// counted from index 0, wherever the active one is.
TCustomPaintLayer* TLayerManager::MergeDMTargetLayer() const {
    return FSelectActiveLayerMode ? FirstInactiveLayerBelowActive() : FirstInactiveLayer();
}

// Runs from OnApply of the manager's own shaders, thus at draw time. It depends on state set
// before the render: FPassPart from the renderer's OnBeforeRender, and FLayerLoadSrcLayerIndex
// from AssignInactivetoActive.
void TLayerManager::BindPassInputs(TLayerShaderKind kind, TGLSLShader& sh) {
    const TActiveLayerMLPPSet& set = FSourceTextureSet.ActiveMLPPSet;
    if (!set.IsSet()) throw ELumiwash("Layer pass before the shared set exists");
    // 3 stands in when no service gives an alpha mode. Only save and load use this value; the
    // merge programs get theirs through TLayerMergeValues::Apply.
    const float alphaMode = Services.AlphaMode ? Services.AlphaMode() : 3.0f;
    // The two-part programs only (the dry-mask programs run in one part).
    if (sh.HasUniform("uPart")) sh.SetUniform("uPart", FPassPart);
    switch (kind) {
    case lsSave:
        sh.SetTexture("uAggreMap", *PingT(set.LBM, "AggreMap"));
        sh.SetTexture("uDist0Map", *PingT(set.LBM, "Dist0Map"));
        sh.SetTexture("uMaskMap", *PingT(set.WetMask, "MaskMap"));
        sh.SetTexture("uPaintMap", *PingT(set.PaintMap, "PaintMap"));
        sh.SetUniform("uFlowPackScale", FlowPackScale());
        sh.SetUniform("uAlphaMode", alphaMode);
        break;
    case lsSaveDM:
        sh.SetTexture("uDryMaskMap", *PingT(set.DryPaint, "DryMaskMap"));
        sh.SetTexture("uDryAttribMap", *PingT(set.DryPaint, "DryAttribMap"));
        break;
    case lsLoad: {
        // The source layer's buffers must exist here; AssignInactivetoActive makes sure by
        // returning before the pass when the layer is not initialised.
        TCustomPaintLayer& src = FLayers[FLayerLoadSrcLayerIndex];
        sh.SetTexture("uLyPaintMap", *src.BufferTex(LyPaintMap));
        sh.SetTexture("uLyFlowMap", *src.BufferTex(LyFlowMap));
        sh.SetUniform("uConvertFormat", Services.ConvertLayerFormat && Services.ConvertLayerFormat() ? 1 : 0);
        sh.SetUniform("uFlowPackScale", FlowPackScale());
        sh.SetUniform("uPackScales", FlowPackScales());
        // Taken from AggreMap because the lattice maps can differ in size from the layer's
        // paint-sized maps, and both load parts run this same program.
        const TDim2D lattice = PingT(set.LBM, "AggreMap")->Dim();
        sh.SetUniform("uLatticeSize", TVector2f(float(lattice.Width), float(lattice.Height)));
        sh.SetUniform("uAlphaMode", alphaMode);
        break;
    }
    case lsLoadDM:
        sh.SetTexture("uLyDryMaskMap", *FLayers[FLayerLoadSrcLayerIndex].BufferTex(LyDryMaskMap));
        break;
    case lsMerge: {
        // The paint merge reads the shared set together with the layer below, so it throws when
        // there is none rather than bind missing textures.
        TCustomPaintLayer* below = FirstInactiveLayerBelowActive();
        if (!below) throw ELumiwash("Layer merge without a layer below the active one");
        sh.SetTexture("uAggreMap", *PingT(set.LBM, "AggreMap"));
        sh.SetTexture("uDist0Map", *PingT(set.LBM, "Dist0Map"));
        sh.SetTexture("uMaskMap", *PingT(set.WetMask, "MaskMap"));
        sh.SetTexture("uPaintMap", *PingT(set.PaintMap, "PaintMap"));
        sh.SetTexture("uLyDryMaskMap", *below->BufferTex(LyDryMaskMap));
        sh.SetTexture("uLyPaintMap", *below->BufferTex(LyPaintMap));
        sh.SetTexture("uLyFlowMap", *below->BufferTex(LyFlowMap));
        sh.SetTexture("uDryMaskMap", *PingT(set.DryPaint, "DryMaskMap"));
        sh.SetUniform("uFlowPackScale", FlowPackScale());
        break;
    }
    case lsMergeDM: {
        TCustomPaintLayer* target = MergeDMTargetLayer();
        if (!target) throw ELumiwash("Layer merge without an inactive layer");
        sh.SetTexture("uDryMaskMap", *PingT(set.DryPaint, "DryMaskMap"));
        sh.SetTexture("uDryPaintMap", *PingT(set.DryPaint, "DryPaintMap"));
        sh.SetTexture("uDryAttribMap", *PingT(set.DryPaint, "DryAttribMap"));
        sh.SetTexture("uLyDryMaskMap", *target->BufferTex(LyDryMaskMap));
        sh.SetTexture("uLyDryPaintMap", *target->BufferTex(LyDryPaintMap));
        sh.SetUniform("uPacked", Services.UsePackedDryMask() ? 1 : 0);
        break;
    }
    }
}

// Builds one shader per kind, then the renderers, then publishes them in FPasses. The callbacks
// capture this, so the manager must stay at its address while the passes are in use.
void TLayerManager::ConfigurePasses(TGLCamera* cam, TGLBaseSceneObject* root) {
    FRootObject = root;
    for (int k = 0; k < 6; ++k) {
        const auto kind = static_cast<TLayerShaderKind>(k);
        auto sh = std::make_unique<TGLSLShader>(kLayerShaderNames[k]);
        BindShaderResources(*sh, "OpCopyTexture.vp", kLayerPrograms[k]);
        // Without a module the merge takes the controls' defaults.
        sh->OnApply = [this, kind](TGLSLShader& s) {
            // Inputs are bound afresh at each application, so a flip of the pairs or a change of
            // source layer between two passes is picked up.
            BindPassInputs(kind, s);
            if (kind == lsMerge || kind == lsMergeDM) {
                TLayerMergeValues v;
                if (Services.AlphaMode) v.AlphaMode = Services.AlphaMode();
                v.Apply(s, kind == lsMergeDM);
            }
        };
        FOwnShaders[k] = std::move(sh);
    }

    // A reference to a member, not a local copy: the target callbacks below capture it and are
    // still called long after this function has returned.
    const auto& set = FSourceTextureSet.ActiveMLPPSet;
    auto makePass = [&](const char* name, TLayerShaderKind kind, int part) {
        auto r = std::make_unique<TGLFBORenderer>(name);
        r->Camera = cam;
        r->RootObject = root;
        // The passes clear nothing before drawing and use no depth, so what ends up in the targets
        // is decided by the program's output alone.
        r->ClearOptions = 0;
        r->DepthBuffer = false;
        r->DepthTest = false;
        r->GenerateMipmaps = false;
        r->OnBeforeRender = [this, kind, part](TGLFBORenderer&) {
            // FPassPart is set just before the shader is chosen because the two load renderers
            // share one program, and uPart is what tells them apart: 0 for the paint-sized maps, 1
            // for the lattice maps.
            FPassPart = part;
            SelectShader(LayerShader(kind));
        };
        return r;
    };
    FFBOLayerSave = makePass("FBOLayerSave", lsSave, 0);
    FFBOLayerLoad = makePass("FBOLayerLoad", lsLoad, 0);
    FFBOLayerLoadLattice = makePass("FBOLayerLoadLattice", lsLoad, 1);
    FFBOLayerLoadDM = makePass("FBOLayerLoadDM", lsLoadDM, 0);
    FFBOLayerMerge = makePass("FBOLayerMerge", lsMerge, 0);
    FFBOLayerMergeDM = makePass("FBOLayerMergeDM", lsMergeDM, 0);
    // The lattice pass takes its size from its first target.
    FFBOLayerLoadLattice->SetSize(0, 0);

    // The target layer is looked up when the pass renders, so callers must set
    // FBOLayerSaveTargetLayerIndex before Read; a stale index would overwrite another layer's
    // buffers.
    FFBOLayerSave->OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        TCustomPaintLayer& l = FLayers[FBOLayerSaveTargetLayerIndex];
        t = {l.BufferTex(LyPaintMap), l.BufferTex(LyFlowMap)};
    };
    // Merges write the pong sides while BindPassInputs reads the ping sides, so no map is both
    // input and target.
    FFBOLayerMerge->OnSetTextureTargets = [&set](TGLFBORenderer&, TGLTextureArray& t) {
        t = {SideT(set.PaintMap, "PaintMap", true), SideT(set.WetMask, "MaskMap", true)};
    };
    FFBOLayerMergeDM->OnSetTextureTargets = [&set](TGLFBORenderer&, TGLTextureArray& t) {
        t = {SideT(set.DryPaint, "DryMaskMap", true), SideT(set.DryPaint, "DryPaintMap", true)};
    };
    FFBOLayerLoad->OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) { LoadTargets(t, 0); };
    FFBOLayerLoadLattice->OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        LoadTargets(t, 1);
    };
    FFBOLayerLoadDM->OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) { LoadTargets(t, 2); };
    // The flip after a load comes once its lattice part is written too.
    auto flipAfterLoad = [this](TGLFBORenderer&) {
        // Off during AssignInactivetoActive, which copies pong to ping itself once all parts are
        // written.
        if (FAutoFlipAfterWrite) FSourceTextureSet.ActiveMLPPSet.PingPongFlipAll();
    };
    FFBOLayerLoadLattice->OnAfterRender = flipAfterLoad;
    FFBOLayerLoadDM->OnAfterRender = flipAfterLoad;

    // FPasses holds bare pointers to renderers owned by this manager, so it must be filled again
    // whenever the renderers are rebuilt.
    FPasses.LayerSave = FFBOLayerSave.get();
    FPasses.LayerLoad = FFBOLayerLoad.get();
    FPasses.LayerLoadLattice = FFBOLayerLoadLattice.get();
    FPasses.LayerLoadDM = FFBOLayerLoadDM.get();
    FPasses.LayerMerge = FFBOLayerMerge.get();
    FPasses.LayerMergeDM = FFBOLayerMergeDM.get();
    // A function instead of a stored shader, so each save asks LayerShader again and follows a
    // service shader being switched on or off. There is no renderer for this kind, hence the part
    // is reset here.
    FPasses.ShLayerSaveDM = [this]() -> TGLSLShader& {
        FPassPart = 0;
        return LayerShader(lsSaveDM);
    };
}

// Copies the flow map when the sizes agree and otherwise resamples it with a program: a 512 x 512
// source goes straight into a 512 x 512 buffer, while a 256 x 256 one is drawn up to size. A layer
// without a flow buffer is left alone.
void TLayerManager::StoreFlowMap(TCustomPaintLayer& Layer, TGLTexture& Src) {
    TGLTexture* dst = Layer.BufferTex(LyFlowMap);
    if (!dst) return;
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    if (Src.Dim() == dst->Dim()) {
        TexOp->CopyTexture(*dst, Src, false);
        return;
    }
    // Made on the first size mismatch and reused afterwards, so equal-sized maps never need the
    // program.
    if (!FFlowUpsample) {
        auto sh = std::make_unique<TGLSLShader>("ShLayerFlowUpsample");
        BindShaderResources(*sh, "OpCopyTexture.vp", "LayerFlowUpsample.fp");
        sh->OnApply = [this](TGLSLShader& s) { s.SetTexture("uLatticeFlow", *FFlowUpsampleSource); };
        FFlowUpsample = std::move(sh);
    }
    // The shader's OnApply dereferences this pointer while ProcessTexture draws, so it must be set
    // first. It is cleared afterwards because the texture belongs to the caller.
    FFlowUpsampleSource = &Src;
    TexOp->ProcessTexture(*dst, *FFlowUpsample, false);
    FFlowUpsampleSource = nullptr;
}

// Part 0 is the paint-sized pair, 1 the lattice pair, 2 the dry-mask pair. The order within each
// pair fixes which program output lands in which map.
void TLayerManager::LoadTargets(TGLTextureArray& t, int part) const {
    const auto& s = FSourceTextureSet.ActiveMLPPSet;
    const bool pong = FUsePongAsOutput;
    if (part == 2)
        t = {SideT(s.DryPaint, "DryMaskMap", pong), SideT(s.DryPaint, "DryAttribMap", pong)};
    else if (part == 1)
        t = {SideT(s.LBM, "AggreMap", pong), SideT(s.LBM, "Dist0Map", pong)};
    else
        t = {SideT(s.WetMask, "MaskMap", pong), SideT(s.PaintMap, "PaintMap", pong)};
}

// Paint-sized and dry-mask-sized passes are set apart. The lattice load is missing on purpose, as
// it sizes itself from its target. The layers' own textures change only when SetActualTextureDim
// is true.
void TLayerManager::UpdateDimensions(TDim2D PaintMapDim, TDim2D DryMaskDim, bool SetActualTextureDim) {
    for (TGLFBORenderer* r : {FFBOLayerSave.get(), FFBOLayerMerge.get(), FFBOLayerLoad.get()})
        if (r) r->SetSize(PaintMapDim);
    for (TGLFBORenderer* r : {FFBOLayerLoadDM.get(), FFBOLayerMergeDM.get()})
        if (r) r->SetSize(DryMaskDim);
    if (SetActualTextureDim) FLayers.UpdateDimensions(FSourceTextureSet);
}

// ---------------------------------------------------------------------------------------------------
// The list

std::string TLayerManager::GetDefaultLayerName(int32_t aCurrentCount) {
    return "Layer " + std::to_string(aCurrentCount);
}

// The name uses the count after adding: a third layer gets index 2 and "Layer 3". It is a label
// and not a key, since deleting one of three layers and appending again gives "Layer 3" once more.
int32_t TLayerManager::AppendNewLayer() {
    FLayers.Add(NewLayer(ltInactive));
    const int32_t idx = FLayers.Count() - 1;
    FLayers[idx].PaintLayerInfo.LayerName = GetDefaultLayerName(FLayers.Count());
    if (OnAddNewLayer) OnAddNewLayer(this);
    return idx;
}

// An index equal to the count is allowed and puts the layer at the end, which is why CheckIndex is
// not used here.
void TLayerManager::InsertNewLayer(int32_t aIndex) {
    if (aIndex < 0 || aIndex > FLayers.Count())
        throw ELayerIndexError("InsertNewLayer: layer index " + std::to_string(aIndex) + " out of range");
    // Comes after the range check, so a rejected index notes no change, and before the list is
    // altered.
    NoteLayerTexturesChange();
    FLayers.Insert(aIndex, NewLayer(ltInactive));
    FLayers[aIndex].PaintLayerInfo.LayerName = GetDefaultLayerName(FLayers.Count());
    if (OnAddNewLayer) OnAddNewLayer(this);
}

// Goes through AppendNewLayer, so OnAddNewLayer fires for each layer; a count of zero or less adds
// nothing.
void TLayerManager::AddLayers(int32_t aAddedCount) {
    for (int32_t i = 0; i < aAddedCount; ++i)
        AppendNewLayer();
}

// Neither saves content nor moves the active index. Callers that delete the active layer can take
// the indices to switch to from GetNextActiveLayerIndex.
void TLayerManager::DeleteLayer(int32_t aIndex) {
    CheckIndex(aIndex, "DeleteLayer");
    NoteLayerTexturesChange();
    FLayers.Delete(aIndex);
    if (OnDeleteLayer) OnDeleteLayer(this);
}

// On an empty list the index is -1, so DeleteLayer throws.
void TLayerManager::DeleteLayerFromTail() {
    DeleteLayer(FLayers.Count() - 1);
}

// Unlike repeated DeleteLayerFromTail calls, this stops quietly at an empty list and fires
// OnDeleteLayer a single time, after the removals.
void TLayerManager::DeleteLayers(int32_t aDeletedCount) {
    NoteLayerTexturesChange();
    for (int32_t i = 0; i < aDeletedCount && FLayers.Count() > 0; ++i)
        FLayers.Delete(FLayers.Count() - 1);
    if (OnDeleteLayer) OnDeleteLayer(this);
}

// Grows or shrinks at the tail, with one event per layer: going from 2 to 4 appends "Layer 3" and
// "Layer 4". The extra test for a count above 0 ends the loop when aCount is negative.
void TLayerManager::SetLayerCount(int32_t aCount) {
    while (FLayers.Count() < aCount)
        AppendNewLayer();
    while (FLayers.Count() > aCount && FLayers.Count() > 0)
        DeleteLayerFromTail();
}

void TLayerManager::ClearContent() {
    for (int32_t i = 0; i < FLayers.Count(); ++i)
        FLayers[i].ClearContent();
}

TCustomPaintLayer* TLayerManager::FirstInactiveLayer() const {
    for (int32_t i = 0; i < FLayers.Count(); ++i)
        if (FLayers[i].Activity() == ltInactive) return &FLayers[i];
    return nullptr;
}

// The index after the active one, or the active one itself at the end of the list: with three
// layers, active 0 gives 1 and active 2 gives 2.
int32_t TLayerManager::ActiveLayerSPIndex() const {
    return FActiveLayerIndex + 1 < FLayers.Count() ? FActiveLayerIndex + 1 : FActiveLayerIndex;
}

int32_t TLayerManager::GetNextActiveLayerIndex(int32_t aTobeDeletedIndex,
                                               int32_t& NewActiveLayerIndexBeforeDeletion) const {
    // The out value is the layer to activate while the doomed one still exists; the return value
    // is the active index for the shortened list. With three layers, deleting index 0 gives 1 and
    // 0, and deleting index 2 gives 2 and 1.
    NewActiveLayerIndexBeforeDeletion =
        aTobeDeletedIndex + 1 < FLayers.Count() ? aTobeDeletedIndex + 1 : aTobeDeletedIndex;
    return std::max(0, aTobeDeletedIndex - 1);
}

// ---------------------------------------------------------------------------------------------------
// Active layer

void TLayerManager::SetActiveLayerIndex(int32_t Value) {
    // Bad or unchanged indices are ignored here, whereas DoSetActiveLayerIndex throws on a bad one
    // and repeats the transfer for an unchanged one.
    if (Value == FActiveLayerIndex || Value < 0 || Value >= FLayers.Count()) return;
    DoSetActiveLayerIndex(Value, true);
}

// The shared set holds one layer's content at a time, so the old active layer is saved to its own
// buffers before the new one is loaded over it.
void TLayerManager::DoSetActiveLayerIndex(int32_t Value, bool callOnActiveLayerIndexChange) {
    CheckIndex(Value, "ActiveLayerIndex");
    if (Services.ClearSupPaintMap) Services.ClearSupPaintMap();
    // The active index can lie outside the list after deletions; then there is no layer to save to
    // and the step is skipped.
    if (FActiveLayerIndex >= 0 && FActiveLayerIndex < FLayers.Count()) {
        ConvertLayerToInActive(FActiveLayerIndex);
        if (FInitialized) {
            TGLMatLibPingPong* lbm = FSourceTextureSet.ActiveMLPPSet.LBM;
            // The load that follows writes nothing when the new layer is not initialised, and this
            // clear keeps the previous layer's AggreMap from carrying over in that case.
            lbm->ClearTexture(lbm->IndexOf("AggreMap"), TVector4f(0.0f));
        }
    }
    FActiveLayerIndex = Value;
    ConvertLayerToActive(Value);
    // Passes false so that the change event fires once, on the next line, and only if the caller
    // asked for it.
    MakeSureOnlyOneActiveLayer(Value, false);
    if (callOnActiveLayerIndexChange && OnActiveLayerIndexChange) OnActiveLayerIndexChange(Value);
}

// Changes the index and this layer's mark only. No texture moves, and the previously active layer
// keeps its mark, so use it when the shared set already holds this layer's content.
void TLayerManager::SetActiveLayerIndexWithoutConversion(int32_t aLayerIndex) {
    CheckIndex(aLayerIndex, "SetActiveLayerIndexWithoutConversion");
    FActiveLayerIndex = aLayerIndex;
    FLayers[aLayerIndex].SetActivity(ltActive);
}

// Saves the shared set into the active layer's own buffers; the layer stays active and the shared
// set stays in use.
void TLayerManager::AssignInactiveBufferFromActiveLayer(TGLMemoryViewer* MemViewer) {
    CheckIndex(FActiveLayerIndex, "AssignInactiveBufferFromActiveLayer");
    FBOLayerSaveTargetLayerIndex = FActiveLayerIndex;
    FLayers[FActiveLayerIndex].Read(FPasses, MemViewer, FSourceTextureSet);
}

void TLayerManager::AssignInactivetoActive(int32_t aLayerIndex, TGLMemoryViewer* MemViewer) {
    CheckIndex(aLayerIndex, "AssignInactivetoActive");
    // Loading goes to the pong sides without a flip, and CopyPongToPing then leaves both sides
    // alike. These settings are not restored afterwards.
    FUsePongAsOutput = true;
    FAutoFlipAfterWrite = false;
    FLayerLoadSrcLayerIndex = aLayerIndex;
    TCustomPaintLayer& l = FLayers[aLayerIndex];
    // A layer without buffers has nothing to load, so the shared set keeps what it held.
    if (!l.Initialized()) return;
    l.Write(FPasses, MemViewer, FSourceTextureSet);
    FSourceTextureSet.ActiveMLPPSet.CopyPongToPing();
}

void TLayerManager::ConvertLayerToActive(int32_t aIndex, TGLMemoryViewer* MemViewer) {
    AssignInactivetoActive(aIndex, MemViewer);
    FLayers[aIndex].SetActivity(ltActive);
}

void TLayerManager::ConvertLayerToInActive(int32_t aIndex, TGLMemoryViewer* MemViewer) {
    CheckIndex(aIndex, "ConvertLayerToInActive");
    FBOLayerSaveTargetLayerIndex = aIndex;
    FLayers[aIndex].Read(FPasses, MemViewer, FSourceTextureSet);
    FLayers[aIndex].SetActivity(ltInactive);
}

// Rewrites the mark of every layer to agree with the index. It moves no textures, so the shared
// set must already hold this layer's content.
void TLayerManager::MakeSureOnlyOneActiveLayer(int32_t aActiveLayerIndex, bool callOnActiveLayerIndexChange) {
    CheckIndex(aActiveLayerIndex, "MakeSureOnlyOneActiveLayer");
    FActiveLayerIndex = aActiveLayerIndex;
    for (int32_t i = 0; i < FLayers.Count(); ++i)
        FLayers[i].SetActivity(i == aActiveLayerIndex ? ltActive : ltInactive);
    if (callOnActiveLayerIndexChange && OnActiveLayerIndexChange) OnActiveLayerIndexChange(aActiveLayerIndex);
}

// ---------------------------------------------------------------------------------------------------
// Rearranging

void TLayerManager::SwapLayers(int32_t Index0, int32_t Index1, TGLMemoryViewer* MemViewer) {
    CheckIndex(Index0, "SwapLayers");
    CheckIndex(Index1, "SwapLayers");
    if (Index0 == Index1) return;
    const bool a0 = FLayers[Index0].Activity() == ltActive;
    const bool a1 = FLayers[Index1].Activity() == ltActive;
    // Two inactive layers keep all their content in their own buffers, so exchanging the list
    // entries is enough and the shared set is not touched.
    if (!a0 && !a1) {
        FLayers.Exchange(Index0, Index1);
        if (OnLayerExchange) OnLayerExchange(Index0, Index1);
        return;
    }
    if (a0 && a1) throw ELumiwash("SwapLayers: both layers are marked active");
    const int32_t act = a0 ? Index0 : Index1;
    const int32_t k = a0 ? Index1 : Index0;
    if (FSelectActiveLayerMode) {
        // The active layer moves with its content, which stays in the shared set.
        ConvertLayerToInActive(act, MemViewer);
        // After the exchange the formerly active object sits at k. It is marked active again
        // without a load, because saving it did not change what the shared set shows.
        FLayers.Exchange(act, k);
        FActiveLayerIndex = k;
        FLayers[k].SetActivity(ltActive);
        if (OnActiveLayerIndexChange) OnActiveLayerIndexChange(k);
    } else {
        // The contents change places; the layer objects and the active index stay.
        FBOLayerSaveTargetLayerIndex = act;
        // The order matters: the active content is saved first, then k's content is loaded over
        // the shared set, and last the saved buffers are copied into k. Loading first would lose
        // the active content.
        FLayers[act].Read(FPasses, MemViewer, FSourceTextureSet);
        AssignInactivetoActive(k, MemViewer);
        if (FInitialized) FLayers[k].AssignInactiveBuffer(FLayers[act]);
    }
}

void TLayerManager::MoveLayer(int32_t SrcIndex, int32_t DstIndex, TGLMemoryViewer* MemViewer) {
    CheckIndex(SrcIndex, "MoveLayer");
    CheckIndex(DstIndex, "MoveLayer");
    CheckIndex(FActiveLayerIndex, "MoveLayer");
    // Kept as pointers because Move changes the indices; comparing addresses afterwards tells
    // which layer ended up where, which relies on Move keeping the objects themselves.
    TCustomPaintLayer* wasActive = &FLayers[FActiveLayerIndex];
    TCustomPaintLayer* moved = &FLayers[SrcIndex];
    // Has to precede any load below, which would overwrite the only current copy of the active
    // layer's content.
    AssignInactiveBufferFromActiveLayer(MemViewer);
    FLayers.Move(SrcIndex, DstIndex);
    if (FSelectActiveLayerMode) {
        // The moved layer becomes the active one; when it was not the active layer, its content has
        // to come into the shared set (the old active content was saved above).
        if (moved != wasActive) AssignInactivetoActive(DstIndex, MemViewer);
        MakeSureOnlyOneActiveLayer(DstIndex, true);
        return;
    }
    // Outside select mode the active index stays put and the layer now at it is loaded. With three
    // layers and index 0 active, moving 0 to 2 brings the old layer 1 to index 0 as the active
    // one, and the moved layer becomes inactive.
    ConvertLayerToActive(FActiveLayerIndex, MemViewer);
    if (&FLayers[FActiveLayerIndex] != wasActive) wasActive->SetActivity(ltInactive);
}

void TLayerManager::MergeLayers(TGLMemoryViewer* MemViewer) {
    NoteLayerTexturesChange();
    TCustomPaintLayer* active = ActiveLayer();
    TCustomPaintLayer* below = FirstInactiveLayerBelowActive();
    // The bottom layer has nothing below it to merge into.
    if (!active || !below || below == active) return;
    // The lower layer runs the merge and receives the result of both; removing the upper layer
    // from the list is not done here.
    below->Merge(FPasses, MemViewer, FSourceTextureSet, *active);
}

// Outside select mode the active layer's own buffers are skipped and only inactive layers are
// resized.
void TLayerManager::CropExpand(const TMargin4i& Delta, int32_t DryMaskRatio) {
    for (int32_t i = 0; i < FLayers.Count(); ++i)
        if (FSelectActiveLayerMode || FLayers[i].Activity() == ltInactive)
            FLayers[i].CropExpand(Delta, DryMaskRatio);
}

// Goes back to layer 0 through SetActiveLayerIndex, so nothing is transferred and no event fires
// when layer 0 is already active.
void TLayerManager::SetSelectActiveLayerMode(bool v) {
    FSelectActiveLayerMode = v;
    SetActiveLayerIndex(0);
}

void TLayerManager::SetUseMipMap(bool v) {
    FUseMipMap = v;
    for (int32_t i = 0; i < FLayers.Count(); ++i) {
        TCustomPaintLayer& l = FLayers[i];
        // Skips the active layer and layers whose buffers have not been made, as there would be no
        // texture to set the filter on.
        if (l.Activity() != ltInactive || !l.Initialized()) continue;
        // A mipmap filter needs a complete mipmap chain to sample properly, which UpdateMipmap
        // builds after calling this.
        l.BufferTex(LyDryMaskMap)->SetMinFilter(v ? miLinearMipmapLinear : miLinear);
    }
}

// Regenerates the dry-mask chain of each initialised layer, the active one included. The try block
// sits inside the loop, so a failure on one layer does not stop the rest.
void TLayerManager::UpdateMipmap(bool doSetTextureFilter) {
    if (doSetTextureFilter) SetUseMipMap(FUseMipMap);
    for (int32_t i = 0; i < FLayers.Count(); ++i) {
        try {
            if (FLayers[i].Initialized())
                GenerateTextureMipmaps(FLayers[i].DryMaskMap(), TexOp->RenderingContext());
        } catch (...) {
            // A mipmap refresh that fails leaves the old chain; nothing to recover.
        }
    }
}

// Redraws nothing itself; it only asks the service to mark the caches dirty, and does nothing when
// that entry is empty.
void TLayerManager::RefreshBottomLayer() {
    if (Services.MarkCachesDirty) Services.MarkCachesDirty();
}

} // namespace lw
