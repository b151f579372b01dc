/*
 * Holds the paint layers and moves their content between two homes. The layer marked active works
 * in shared ping-pong sets, while an inactive one lives in four textures of its own; Read fills
 * those from the active set, Write brings them back and Merge combines the active content into a
 * layer. CreateMLPP has to build the sets before BuildOwnLibrary can size a layer's textures from
 * them; until then the operations that test FInitialized return or raise. Clear colours and the
 * dry mask layout come from callbacks in TSimServices, with fallbacks when unset. TLayerList owns
 * the layers and keeps their order.
 */
#include "uSimLayers.h"

#include <cstdio>
#include <typeinfo>

#include "GLMatLibPingPong.h"
#include "uGLUtils.h"
#include "uSimBase.h"
#include "uUsageLog.h"

namespace lw {

std::function<void()> BeforeLayerTexturesChange;

// ---------------------------------------------------------------------------------------------------
// Services

TVector4f TSimServices::GetPaintMapClearColor() const {
    return PaintMapClearColor ? PaintMapClearColor() : TVector4f(0.0f, 0.0f, 0.0f, 0.0f);
}
float TSimServices::GetDefaultApartValue() const { return DefaultApartValue ? DefaultApartValue() : 0.5f; }
TVector4f TSimServices::GetDryMaskClearColor() const { return {GetDefaultApartValue(), 0.0f, 0.0f, 0.0f}; }
TVector4f TSimServices::GetPackedDryMaskClearColor() const {
    const float v = GetDefaultApartValue();
    return {v, 0.0f, v, 0.0f};
}
TVector4f TSimServices::GetDryAttribClearColor() const { return {GetDefaultApartValue(), 0.0f, 0.0f, 0.0f}; }
// Version -1, which also stands for a missing callback, counts as packed, as do versions from 15
// up. Read and Write both ask this, so the answer has to stay the same between saving a layer and
// loading it, or its dry mask is taken in the wrong layout.
bool TSimServices::UsePackedDryMask() const {
    const int32_t v = ArtworkFileVersion ? ArtworkFileVersion() : -1;
    return v == -1 || v >= 15;
}

namespace {

const TVector4f Zero4{0.0f, 0.0f, 0.0f, 0.0f};
const TVector4f FlowClear{0.0f, 0.5f, 0.5f, 0.0f};

TGLTexture* Ping(TGLMatLibPingPong* pp, const char* name) { return pp->PingTex(pp->IndexOf(name)); }
TGLTexture* Pong(TGLMatLibPingPong* pp, const char* name) { return pp->PongTex(pp->IndexOf(name)); }

void ClearPP(TGLMatLibPingPong* pp, const char* name, TVector4f c) { pp->ClearTexture(pp->IndexOf(name), c); }

} // namespace

// ---------------------------------------------------------------------------------------------------
// TActiveLayerMLPPSet

void TActiveLayerMLPPSet::CreateMLPP(TGLMaterialLibrary& aMLLBM, TGLMaterialLibrary& aMLPaintMap,
                                     TGLMaterialLibrary& aMLWetMask, TGLMaterialLibrary& aMLDryMask,
                                     TGLMaterialLibrary& aMLFlowMask, const TWriters& w) {
    // Frees an earlier set, so the method can be called again. Layers hold copies of these
    // pointers from BuildOwnLibrary and must be rebuilt before they use the set after this.
    FreeMLPP();
    PaintMap = new TGLMatLibPingPong(aMLPaintMap);
    for (TGLFBORenderer* r : {w.ColorUpdate, w.AdvectPass2, w.DampPaintExchange, w.FootprintUpdate, w.SDFGen})
        if (r) PaintMap->RegisterFBORender(r);
    LBM = new TGLMatLibPingPong(aMLLBM);
    if (w.LBMUpdate) LBM->RegisterFBORender(w.LBMUpdate);
    WetMask = new TGLMatLibPingPong(aMLWetMask);
    if (w.WetMaskUpdate) WetMask->RegisterFBORender(w.WetMaskUpdate);
    DryPaint = new TGLMatLibPingPong(aMLDryMask);
    if (w.DryMaskUpdate) DryPaint->RegisterFBORender(w.DryMaskUpdate);
    FlowMask = new TGLMatLibPingPong(aMLFlowMask);
    if (w.FlowMaskUpdate) FlowMask->RegisterFBORender(w.FlowMaskUpdate);
    // Every map clamps at the paper's edge, so nothing read across one edge comes back at the other
    // (a repeating paint map showed a stroke run off the right edge as a line along the left one
    // wherever the display filtered it). A paper that wraps around repeats its paint map instead
    // (TPaper::SetWrapAround).
    FlowMask->SetWrapAround(false);
    PaintMap->SetWrapAround(false);
}

void TActiveLayerMLPPSet::FreeMLPP() {
    for (TGLMatLibPingPong** p : {&LBM, &PaintMap, &WetMask, &DryPaint, &FlowMask}) {
        delete *p;
        *p = nullptr;
    }
}

void TActiveLayerMLPPSet::ClearContent(bool fActivePaint, bool fSettledPaint, const TSimServices& s) const {
    // The paint map pointer stands for the whole set, since CreateMLPP makes the five together.
    if (!PaintMap) return;
    if (fActivePaint) {
        PaintMap->ClearAllTextures(s.GetPaintMapClearColor());
        LBM->ClearAllTextures(Zero4);
        WetMask->ClearAllTextures(Zero4);
        FlowMask->ClearAllTextures(Zero4);
    }
    if (fSettledPaint) {
        ClearPP(DryPaint, "DryPaintMap", s.GetPaintMapClearColor());
        ClearPP(DryPaint, "DryAttribMap", s.GetDryAttribClearColor());
    }
    // The dry mask goes only when both kinds of paint go.
    if (fActivePaint && fSettledPaint) ClearPP(DryPaint, "DryMaskMap", s.GetDryMaskClearColor());
}

// Like the next two methods, it leaves FlowMask alone and expects an existing set, with no test
// for null.
void TActiveLayerMLPPSet::CopyPingToPong() const {
    for (TGLMatLibPingPong* p : {PaintMap, LBM, WetMask, DryPaint}) p->CopyPingToPong();
}
void TActiveLayerMLPPSet::CopyPongToPing() const {
    for (TGLMatLibPingPong* p : {PaintMap, LBM, WetMask, DryPaint}) p->CopyPongToPing();
}
void TActiveLayerMLPPSet::PingPongFlipAll() const {
    for (TGLMatLibPingPong* p : {PaintMap, LBM, WetMask, DryPaint}) p->Flip();
}

// ---------------------------------------------------------------------------------------------------
// TCustomPaintLayer

TCustomPaintLayer::TCustomPaintLayer(const TLayerSourceTextureSet& MainTextures, TLayerList* aOwner,
                                     TLayerActivity aActivity, const TSimServices* Services)
    : FOwner(aOwner), FActivity(aActivity), FServices(Services) {
    // Building ends in ClearContent when the active set exists, so creating a layer as ltActive
    // also wipes that shared set. The clear colours come from FServices, so Services must not be
    // null.
    BuildOwnLibrary(MainTextures);
    PaintLayerInfo.Init();
}

TCustomPaintLayer::~TCustomPaintLayer() = default;

void TCustomPaintLayer::BuildOwnLibrary(const TLayerSourceTextureSet& MainTextures) {
    ActiveMLPPSet = MainTextures.ActiveMLPPSet;
    // Throws the layer's stored content away; a caller that wants it after a resize has to save it
    // first.
    MatLib.Clear();
    // Set again only at the end, so a failure halfway leaves the operations that test it switched
    // off.
    FInitialized = false;
    if (ActiveMLPPSet.IsSet()) {
        TGLTexture* paint = Ping(ActiveMLPPSet.PaintMap, "PaintMap");
        // The flow map takes the lattice's settings but the paint map's size: it keeps the wet mask
        // per paint texel (the aggregates of each lattice texel repeat over its block).
        const struct {
            const char* name;
            TGLTexture* src;
            TGLTexture* size;
            bool rgba8;
        } rows[] = {
            {LyFlowMap, Ping(ActiveMLPPSet.LBM, "AggreMap"), paint, true},
            {LyPaintMap, paint, paint, true},
            {LyDryMaskMap, Ping(ActiveMLPPSet.DryPaint, "DryMaskMap"), nullptr, false},
            {LyDryPaintMap, Ping(ActiveMLPPSet.DryPaint, "DryPaintMap"), nullptr, false},
        };
        for (const auto& r : rows) {
            TGLTexture& t = MatLib.Add(r.name).Texture;
            const TGLTexture& size = r.size ? *r.size : *r.src;
            t.SetFormat(r.rgba8 ? tfRGBA : r.src->Format());
            t.SetWrap(r.src->WrapS(), r.src->WrapT());
            t.SetMagFilter(r.src->MagFilter());
            // Fixed, unlike the magnifying filter, so these textures need no mipmap levels
            // whatever the source uses.
            t.SetMinFilter(miLinear);
            t.SetBlankSize(size.Width(), size.Height());
        }
        ClearContent();
        FInitialized = true;
    } else {
        ContentFlags.Clear();
    }
}

// Indexes follow the order of rows in BuildOwnLibrary (0 flow map, 1 paint, 2 dry mask, 3 dry
// paint); reordering those rows without changing this gives textures the wrong fill.
TVector4f TCustomPaintLayer::ClearColorOf(int TexIndex) const {
    switch (TexIndex) {
    case 0: return FlowClear;
    case 2: return FServices->GetPackedDryMaskClearColor();
    default: return FServices->GetPaintMapClearColor();
    }
}

void TCustomPaintLayer::ClearContent() {
    ContentFlags.Clear();
    // An active layer clears the shared set as well as its own buffers. Both kinds of paint are
    // named, so the dry mask goes too.
    if (FActivity == ltActive) ActiveMLPPSet.ClearContent(true, true, *FServices);
    ClearInactiveBuffer();
}

void TCustomPaintLayer::ClearInactiveBuffer() {
    NoteLayerTexturesChange();
    // A failure is logged and not passed on; textures after the failed one stay uncleared, and
    // BuildOwnLibrary still marks the layer as initialised.
    try {
        for (int i = 0; i < MatLib.Count(); ++i) TexOp->ClearTexture(MatLib[i].Texture, ClearColorOf(i));
    } catch (const std::exception& e) {
        TUsageLog::ErrorMessage(std::string("TLayerBuffer.ClearContent ") + typeid(e).name() +
                                " error raised, with message : " + e.what());
    }
}

TGLTexture* TCustomPaintLayer::BufferTex(const std::string& TexName) {
    TGLLibMaterial* m = MatLib.Find(TexName);
    return m ? &m->Texture : nullptr;
}

// For an active layer this is the live shared texture, for an inactive one its own copy. Unlike
// the dry getters it returns null instead of raising when nothing was built.
TGLTexture* TCustomPaintLayer::PaintMap() {
    if (FActivity == ltActive && ActiveMLPPSet.IsSet()) return Ping(ActiveMLPPSet.PaintMap, "PaintMap");
    return BufferTex(LyPaintMap);
}

TGLTexture* TCustomPaintLayer::DryMaskMap() {
    if (!FInitialized) throw ELumiwash("DryMaskMap: the layer's own textures were never built");
    if (FActivity == ltActive) return Ping(ActiveMLPPSet.DryPaint, "DryMaskMap");
    return BufferTex(LyDryMaskMap);
}

// Returns the layer's own buffer whatever the activity; code that needs the live dry paint of an
// active layer takes it from ActiveMLPPSet, as NegateColor does.
TGLTexture* TCustomPaintLayer::DryPaintMap() {
    if (!FInitialized) throw ELumiwash("DryPaintMap: the layer's own textures were never built");
    return BufferTex(LyDryPaintMap);
}

std::string TCustomPaintLayer::GetFolderName(int32_t aLayerIndex) {
    char buf[32];
    // Precision 2 pads with a zero: index 3 gives Ly03, 12 gives Ly12 and 123 gives Ly123.
    std::snprintf(buf, sizeof buf, "Ly%.*d", 2, aLayerIndex);
    return buf;
}

int32_t TCustomPaintLayer::LayerIndex() const { return FOwner ? FOwner->IndexOf(this) : -1; }

int32_t TCustomPaintLayer::GetMemoryUsage() const {
    if (FActivity == ltInactive) return GetMatLibMemoryMB(&MatLib);
    if (!ActiveMLPPSet.IsSet()) return 0;
    int32_t sum = 0;
    for (TGLMatLibPingPong* p : {ActiveMLPPSet.WetMask, ActiveMLPPSet.DryPaint, ActiveMLPPSet.LBM,
                                 ActiveMLPPSet.PaintMap})
        sum += GetMatLibMemoryMB(p->RawPing());
    // Doubled for the pong side, which is not summed itself: four ping libraries of 10 MB count as
    // 80. FlowMask and the active layer's own buffers are left out.
    return 2 * sum;
}

// Fills this layer from aSrcLayer by name. Both must be built, as there is no FInitialized test
// here; the content flags stay as they were.
void TCustomPaintLayer::AssignInactiveBuffer(TCustomPaintLayer& aSrcLayer) {
    NoteLayerTexturesChange();
    for (const char* n : {LyDryMaskMap, LyDryPaintMap, LyFlowMap, LyPaintMap})
        TexOp->CopyTexture(*BufferTex(n), *aSrcLayer.BufferTex(n), false);
}

void TCustomPaintLayer::CopyTo(TCustomPaintLayer& aTargetLayer) {
    NoteLayerTexturesChange();
    // Runs from this layer to the target and pairs textures by index, which works because
    // BuildOwnLibrary adds them in one fixed order. An unbuilt layer on either side copies
    // nothing.
    for (int i = 0; i < MatLib.Count() && i < aTargetLayer.MatLib.Count(); ++i)
        TexOp->CopyTexture(aTargetLayer.MatLib[i].Texture, MatLib[i].Texture, false);
}

// Stores the active state of Src in this layer's buffers. After the save pass, the dry paint is
// copied from the ping side; the dry mask goes through a shader in the packed layout and is copied
// plainly otherwise.
void TCustomPaintLayer::Read(const TLayerPasses& Passes, TGLMemoryViewer*, const TLayerSourceTextureSet& Src) {
    if (!FInitialized) return;
    NoteLayerTexturesChange();
    TGLMatLibPingPong* dry = Src.ActiveMLPPSet.DryPaint;
    Passes.LayerSave->Render();
    if (FServices->UsePackedDryMask())
        TexOp->ProcessTexture(*BufferTex(LyDryMaskMap), Passes.ShLayerSaveDM(), false);
    else
        TexOp->CopyTexture(*BufferTex(LyDryMaskMap), *Ping(dry, "DryMaskMap"), false);
    TexOp->CopyTexture(*BufferTex(LyDryPaintMap), *Ping(dry, "DryPaintMap"), false);
}

// The counterpart of Read. The copies land on the pong side of Src, so they become the current
// textures only after a flip, which this method does not do.
void TCustomPaintLayer::Write(const TLayerPasses& Passes, TGLMemoryViewer*, const TLayerSourceTextureSet& Src) {
    if (!FInitialized) return;
    TGLMatLibPingPong* dry = Src.ActiveMLPPSet.DryPaint;
    Passes.LayerLoad->Render();
    Passes.LayerLoadLattice->Render();
    if (FServices->UsePackedDryMask())
        Passes.LayerLoadDM->Render();
    else
        TexOp->CopyTexture(*Pong(dry, "DryMaskMap"), *BufferTex(LyDryMaskMap), false);
    TexOp->CopyTexture(*Pong(dry, "DryPaintMap"), *BufferTex(LyDryPaintMap), false);
}

void TCustomPaintLayer::Merge(const TLayerPasses& Passes, TGLMemoryViewer*, const TLayerSourceTextureSet& Src,
                              TCustomPaintLayer& aActiveLayer) {
    if (!FInitialized) return;
    const TActiveLayerMLPPSet& s = Src.ActiveMLPPSet;
    // Both passes must run before the copies, which collect the merged result from the pong side
    // into this layer.
    Passes.LayerMerge->Render();
    Passes.LayerMergeDM->Render();
    TexOp->CopyTexture(*BufferTex(LyDryMaskMap), *Pong(s.DryPaint, "DryMaskMap"), false);
    TexOp->CopyTexture(*BufferTex(LyDryPaintMap), *Pong(s.DryPaint, "DryPaintMap"), false);
    TexOp->CopyTexture(*BufferTex(LyPaintMap), *Pong(s.PaintMap, "PaintMap"), false);
    // The merge pass leaves the merged flow map in the pong wet mask.
    TexOp->CopyTexture(*BufferTex(LyFlowMap), *Pong(s.WetMask, "MaskMap"), false);
    ContentFlags.SetWetLayer(true);
    ContentFlags.SetDryLayer(true);
    // Only the flags of the active layer are reset; its textures are not cleared here.
    aActiveLayer.ContentFlags.Clear();
}

void TCustomPaintLayer::CropExpand(const TMargin4i& Delta, int32_t DryMaskRatio) {
    if (!FInitialized) return;
    // Delta counts paint texels, while the dry textures are DryMaskRatio times larger: a margin of
    // 128 at ratio 4 becomes 512.
    const TMargin4i dryDelta = Delta.Scaled(static_cast<float>(DryMaskRatio));
    TexOp->CropExpand(*BufferTex(LyPaintMap), Delta, FServices->GetPaintMapClearColor());
    TexOp->CropExpand(*BufferTex(LyFlowMap), Delta, FlowClear);
    TexOp->CropExpand(*BufferTex(LyDryMaskMap), dryDelta, TVector4f(0.5f, 0.0f, 0.0f, 0.0f));
    TexOp->CropExpand(*BufferTex(LyDryPaintMap), dryDelta, FServices->GetPaintMapClearColor());
}

void TCustomPaintLayer::FlipHorizontal() {
    if (!FInitialized) return;
    // An active layer flips the shared sets and leaves its own buffers alone; FlowMask is not
    // among the sets flipped.
    if (FActivity == ltActive) {
        for (TGLMatLibPingPong* p : {ActiveMLPPSet.LBM, ActiveMLPPSet.PaintMap, ActiveMLPPSet.WetMask,
                                     ActiveMLPPSet.DryPaint})
            p->FlipHorizontal();
    } else {
        for (int i = 0; i < MatLib.Count(); ++i) FlipTextureHorizontal(MatLib[i].Texture);
    }
}

void TCustomPaintLayer::FlipVertical() {
    if (!FInitialized) return;
    if (FActivity == ltActive) {
        for (TGLMatLibPingPong* p : {ActiveMLPPSet.LBM, ActiveMLPPSet.PaintMap, ActiveMLPPSet.WetMask,
                                     ActiveMLPPSet.DryPaint})
            p->FlipVertical();
    } else {
        for (int i = 0; i < MatLib.Count(); ++i) FlipTextureVertical(MatLib[i].Texture);
    }
}

void TCustomPaintLayer::Translate(TVector2f d) {
    if (!FInitialized) return;
    if (FActivity == ltInactive) {
        for (int i = 0; i < MatLib.Count(); ++i) TranslateTexture(MatLib[i].Texture, d, ClearColorOf(i));
        return;
    }
    const TActiveLayerMLPPSet& s = ActiveMLPPSet;
    s.DryPaint->Translate(d, s.DryPaint->IndexOf("DryMaskMap"), FServices->GetDryMaskClearColor());
    s.DryPaint->Translate(d, s.DryPaint->IndexOf("DryPaintMap"), FServices->GetPaintMapClearColor());
    s.DryPaint->Translate(d, s.DryPaint->IndexOf("DryAttribMap"), FServices->GetDryAttribClearColor());
    // FlowMask moves too here, unlike in the flips. Zero is the fill ClearContent gives these
    // sets.
    for (TGLMatLibPingPong* p : {s.FlowMask, s.WetMask, s.LBM})
        for (int i = 0; i < p->TextureCount(); ++i) p->Translate(d, i, Zero4);
    s.PaintMap->Translate(d, s.PaintMap->IndexOf("PaintMap"), FServices->GetPaintMapClearColor());
}

void TCustomPaintLayer::NegateColor() {
    if (!FInitialized) return;
    if (FActivity == ltActive) {
        const TActiveLayerMLPPSet& s = ActiveMLPPSet;
        TexOp->Negate(*Ping(s.PaintMap, "PaintMap"), tnNegateRGBOnly);
        // Gives the pong side the same negated colours, so both sides agree.
        s.PaintMap->CopyPingToPong(s.PaintMap->IndexOf("PaintMap"));
        TexOp->Negate(*Ping(s.DryPaint, "DryPaintMap"), tnNegateRGBOnly);
        s.DryPaint->CopyPingToPong(s.DryPaint->IndexOf("DryPaintMap"));
    } else {
        NegateColorEx(true);
    }
}

void TCustomPaintLayer::NegateColorEx(bool DryPaintToo) {
    if (!FInitialized) return;
    TexOp->Negate(*PaintMap(), tnNegateRGBOnly);
    if (DryPaintToo) TexOp->Negate(*DryPaintMap(), tnNegateRGBOnly);
}

void TCustomPaintLayer::UpdateDryMaskMapMipmap(bool doSetTextureFilter) {
    // Passing the present setting back applies it again without changing it; an inactive layer is
    // left alone.
    if (doSetTextureFilter && FActivity == ltActive && ActiveMLPPSet.IsSet())
        ActiveMLPPSet.DryPaint->SetUseMipMap(ActiveMLPPSet.DryPaint->UseMipMap());
}

// ---------------------------------------------------------------------------------------------------
// TLayerList

void TLayerList::Check(int32_t i, const char* what) const {
    if (i < 0 || i >= Count())
        throw ELayerIndexError(std::string(what) + ": layer index " + std::to_string(i) + " out of range (count " +
                               std::to_string(Count()) + ")");
}

TCustomPaintLayer& TLayerList::operator[](int32_t i) const {
    Check(i, "Layer list");
    return *FItems[size_t(i)];
}

// Compares addresses, so a layer is found wherever Move or Exchange has put it; -1 means it is not
// in this list.
int32_t TLayerList::IndexOf(const TCustomPaintLayer* l) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == l) return static_cast<int32_t>(i);
    return -1;
}

void TLayerList::Insert(int32_t i, std::unique_ptr<TCustomPaintLayer> l) {
    // An index equal to Count() is let through and appends; Check alone would refuse it.
    if (i < 0 || i > Count()) Check(i, "Insert");
    l->FOwner = this;
    FItems.insert(FItems.begin() + i, std::move(l));
}

void TLayerList::Delete(int32_t i) {
    Check(i, "Delete");
    // Destroys the layer, so references to it end here, and later layers move down by one.
    FItems.erase(FItems.begin() + i);
}

void TLayerList::Exchange(int32_t i, int32_t j) {
    Check(i, "Exchange");
    Check(j, "Exchange");
    // Swaps the owning pointers; the layers stay at their addresses, so references remain valid.
    std::swap(FItems[size_t(i)], FItems[size_t(j)]);
}

void TLayerList::Move(int32_t src, int32_t dst) {
    Check(src, "Move");
    Check(dst, "Move");
    auto item = std::move(FItems[size_t(src)]);
    FItems.erase(FItems.begin() + src);
    // After the erase dst is the final index: for A B C D, Move(0, 2) leaves B C D and then gives
    // B C A D.
    FItems.insert(FItems.begin() + dst, std::move(item));
}

int32_t TLayerList::GetMemoryUsage() const {
    int32_t sum = 0;
    for (const auto& l : FItems) sum += l->GetMemoryUsage();
    return sum;
}

// Rebuilding discards the textures of every layer and, for an active one, wipes the shared set.
void TLayerList::UpdateDimensions(const TLayerSourceTextureSet& MainTextures) {
    for (auto& l : FItems) l->BuildOwnLibrary(MainTextures);
}

} // namespace lw
