// The per-layer distance maps: the generator record, FBOSDFGen's callbacks and the two programs'
// apply handlers.
#include "uSDFGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLShader.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uViewCache.h"

namespace lw {

TSDFGenerator SDFGenerator;

TGLTexture& TModPaintSim::GetLyMaskMap(int32_t LayerIndex) {
    if (!Paper) throw ELumiwash("The paper is not initialised");
    TLayerManager& lm = *Paper->LayerManager;
    TCustomPaintLayer& layer = lm.Layers()[LayerIndex]; // raises for an index outside the list
    TGLLibMaterial* m = layer.MatLib.Find(LyFlowMap);
    if (!m) throw ELumiwash("The layer has no stored wet mask");
    return m->Texture;
}

TGLTexture* LayerDistanceMap(TModPaintSim& sim, int32_t i) {
    if (SDFGenerator.Module() == &sim) return SDFGenerator.GetMap(i);
    TGLLibMaterial* m = sim.MLTempSDF.Find(TSDFGenerator::MapName(i));
    return m ? &m->Texture : nullptr;
}

TGLTexture& ActiveDistanceMap(TModPaintSim& sim) {
    const int32_t active =
        Paper && Paper->LayerManager->Initialized() ? Paper->LayerManager->ActiveLayerIndex() : 0;
    if (TGLTexture* t = LayerDistanceMap(sim, active)) return *t;
    return sim.Tex("MLTempSDF", "SDFMap00");
}

std::string TSDFGenerator::MapName(int32_t index) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "SDFMap%.*d", 2, static_cast<int>(index));
    return buf;
}

namespace {
void SetUpMap(TGLLibMaterial& m, TDim2D d, TGLSLShader* vis) {
    m.Texture.SetFormat(tfRGBA);
    m.Texture.SetBlankSize(d);
    m.Texture.SetMinFilter(miLinear);
    m.Texture.SetWrap(twClampToEdge, twClampToEdge);
    m.Shader = vis;
}

// The generator's own intermediate textures: RGBA8, read texel by texel.
void SetUpScratch(TGLTexture& t, TDim2D d) {
    t.SetFormat(tfRGBA);
    t.SetBlankSize(d);
    t.SetMinFilter(miNearest);
    t.SetMagFilter(maNearest);
    t.SetWrap(twClampToEdge, twClampToEdge);
}
} // namespace

TSDFGenerator::TSDFGenerator() = default;
TSDFGenerator::~TSDFGenerator() = default;

void TSDFGenerator::Bind(TModPaintSim& sim) {
    FSim = &sim;
    FActiveMadeValid = false;
    SetLibrary(&sim.MLTempSDF);
    // The passes before the map's own run variants of its program, made here for this context.
    static constexpr const char* kVariants[swMap] = {"SDF_MASK", "SDF_BLOCK", "SDF_NEAR", "SDF_ROW"};
    for (int i = 0; i < swMap; ++i) {
        auto s = std::make_unique<TGLSLShader>(std::string("ShSDFGen.") + kVariants[i]);
        BindShaderResources(*s, "SDFGen.vp", "SDFGen.fp", kVariants[i]);
        s->OnApply = [this](TGLSLShader& sh) { ApplyGen(sh); };
        FSweepShader[i] = std::move(s);
    }
    TGLFBORenderer& r = sim.FBOSDFGen;
    r.OnBeforeRender = [this](TGLFBORenderer& fbo) {
        FSim->SetSimShaders(FSweep == swMap ? &FSim->Sh("ShSDFGen") : FSweepShader[FSweep].get(), nullptr, bcNone);
        const TGLTexture& t = SweepTarget();
        fbo.SetSize(FSweep == swMap ? MapDim : TDim2D{t.Width(), t.Height()});
        if (FPart.IsEmpty()) {
            fbo.DisableScissor();
        } else if (FSweep == swBlock || FSweep == swNear) {
            // One texel a block: every block the part touches.
            const int32_t x0 = FPart.Left / kBlock, y0 = FPart.Top / kBlock;
            const int32_t x1 = (FPart.Right + kBlock - 1) / kBlock, y1 = (FPart.Bottom + kBlock - 1) / kBlock;
            fbo.SetScissorBox({x0, y0, x1 - x0, y1 - y0});
        } else {
            fbo.SetScissorBox({FPart.Left, FPart.Top, FPart.Width(), FPart.Height()});
        }
    };
    r.OnSetTextureTargets = [this](TGLFBORenderer&, TGLTextureArray& t) {
        if (FSweep != swMap || TargetMap) t.push_back(&SweepTarget());
    };
    r.OnAfterRender = nullptr; // the maps are not ping-pong textures: nothing flips
    sim.SetApplyHandler("ShSDFGenApply", [this](TGLSLShader& s) { ApplyGen(s); });
    sim.SetApplyHandler("ShSDFExpandApply", [this](TGLSLShader& s) { ApplyExpand(s); });
}

void TSDFGenerator::Unbind() {
    if (!FSim) return;
    FActiveMadeValid = false;
    FSim->FBOSDFGen.OnBeforeRender = nullptr;
    FSim->FBOSDFGen.OnSetTextureTargets = nullptr;
    FSim->SetApplyHandler("ShSDFGenApply", nullptr);
    FSim->SetApplyHandler("ShSDFExpandApply", nullptr);
    for (auto& s : FSweepShader) s.reset();
    if (Library == &FSim->MLTempSDF) Library = nullptr;
    FSim = nullptr;
    SourceMask = TargetMap = nullptr;
}

TGLTexture& TSDFGenerator::SweepTarget() {
    switch (FSweep) {
    case swMask:
        return FMask;
    case swBlock:
        return FBlockMap;
    case swNear:
        return FNearMap;
    case swRow:
        return FRowMap;
    default:
        return *TargetMap;
    }
}

void TSDFGenerator::SetDimensions(TDim2D d) {
    MapDim = d;
    if (!Library) return;
    TGLSLShader* vis = FSim ? FSim->FindShader("ShTexVis") : nullptr;
    for (int i = 0; i < Library->Count(); ++i)
        SetUpMap((*Library)[i], d, vis);
    SetUpScratch(FMask, d);
    SetUpScratch(FRowMap, d);
    const TDim2D blocks{(d.Width + kBlock - 1) / kBlock, (d.Height + kBlock - 1) / kBlock};
    SetUpScratch(FBlockMap, blocks);
    SetUpScratch(FNearMap, blocks);
}

int32_t TSDFGenerator::MapCount() const {
    return Library ? Library->Count() : 0;
}

void TSDFGenerator::AddMap() {
    if (!Library) return;
    TGLLibMaterial& m = Library->Add(MapName(Library->Count()));
    SetUpMap(m, MapDim, FSim ? FSim->FindShader("ShTexVis") : nullptr);
}

void TSDFGenerator::DeleteMap(int32_t index) {
    const int32_t n = MapCount();
    if (index < 0 || index >= n) return;
    // The maps after it take its place; the last material goes, so names stay those of the indices.
    for (int32_t i = index; i + 1 < n; ++i) {
        TGLTexture& dst = (*Library)[i].Texture;
        TGLTexture& src = (*Library)[i + 1].Texture;
        if (TexOp && src.IsAllocated()) TexOp->CopyTexture(dst, src);
    }
    if (TargetMap == &(*Library)[n - 1].Texture) TargetMap = nullptr;
    Library->Delete(MapName(n - 1));
}

void TSDFGenerator::MatchLayerCount(int32_t layers) {
    if (!Library) return;
    while (MapCount() < layers)
        AddMap();
    while (MapCount() > layers && MapCount() > 0)
        DeleteMap(MapCount() - 1);
}

TGLTexture* TSDFGenerator::GetMap(int32_t index) const {
    if (!Library || index < 0 || index >= Library->Count()) return nullptr;
    return &(*Library)[index].Texture;
}

void TSDFGenerator::RenderSDF(TGLTexture& source, TGLTexture& target, int32_t stored) {
    if (!FSim) return;
    SourceMask = &source;
    TargetMap = &target;
    SourceIsStored = stored;
    // The wet texels, which blocks hold which kind, which blocks lie near an edge, the distances
    // along each row (searched near edges only), then the exact Euclidean distance over the columns.
    for (FSweep = swMask; FSweep < swCount; ++FSweep) {
        if (RenderPass) RenderPass->Render(FSim->FBOSDFGen);
        else FSim->FBOSDFGen.Render();
    }
    FSweep = swMap;
}

void TSDFGenerator::GenerateForLayer(int32_t layer) {
    if (!FSim || !Paper || !Paper->LayerManager->Initialized()) return;
    TGLTexture* map = GetMap(layer);
    if (!map || MapDim.Width <= 0 || MapDim.Height <= 0) return;
    const bool timed = DebugMode && DebugMode();
    const auto t0 = std::chrono::steady_clock::now();
    TLayerManager& lm = *Paper->LayerManager;
    if (layer != lm.ActiveLayerIndex()) {
        RenderSDF(FSim->GetLyMaskMap(layer), *map, 1);
    } else {
        TGLMatLibPingPong& wet = *lm.ActiveMLPPSet().WetMask;
        RenderSDF(*wet.PingTex(wet.IndexOf("MaskMap")), *map, 0);
    }
    if (timed)
        LastGenerateMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool TSDFGenerator::TActiveStamp::SameBut(const TActiveStamp& o) const {
    TActiveStamp a = *this;
    a.Mask = o.Mask;
    return a == o;
}

bool TSDFGenerator::ActiveStamp(int32_t active, TActiveStamp& out) const {
    if (!FSim || !Paper || !Paper->LayerManager->Initialized()) return false;
    TGLMatLibPingPong* wet = Paper->LayerManager->ActiveMLPPSet().WetMask;
    TGLTexture* map = GetMap(active);
    const int i = wet ? wet->IndexOf("MaskMap") : -1;
    if (!map || i < 0) return false;
    out.Mask = MapRead(*wet->PingTex(i), wet->PongTex(i));
    out.Map = map->Serial();
    out.MapCount = map->WriteCount();
    const TGLTexture* scratch[4] = {&FMask, &FRowMap, &FBlockMap, &FNearMap};
    for (int k = 0; k < 4; ++k) {
        out.Scratch[k][0] = scratch[k]->Serial();
        out.Scratch[k][1] = scratch[k]->WriteCount();
    }
    out.Dim = MapDim;
    out.Lattice = Paper->PaintSimDimensons.GetLBMDim();
    out.DryMask = Paper->PaintSimDimensons.GetDryMaskDim();
    const TSettingsModel& m = FSim->Settings;
    out.SampleDelta = m.Float(TPaperMatCtl::FrameSlider_SDF_Gen_sample_delta);
    out.Diagonal = m.Bool(TPaperMatCtl::CheckBox_GSampleDelta_Diagonal);
    return true;
}

bool TSDFGenerator::MaskChangedSince(const TActiveStamp& then, TMyRect& box) const {
    box = {};
    TGLMatLibPingPong* wet = Paper ? Paper->LayerManager->ActiveMLPPSet().WetMask : nullptr;
    const int i = wet ? wet->IndexOf("MaskMap") : -1;
    if (i < 0) return false;
    const TGLTexture& now = *wet->PingTex(i);
    TMyRect src;
    if (!MapChangedSince(now, wet->PongTex(i), then.Mask, src)) return false;
    if (src.IsEmpty()) return true;
    // Map texel p reads source texel p * source / map (rounded down): the map texels over the box,
    // one more each side for the rounding.
    const double sx = double(MapDim.Width) / std::max(1, now.Width());
    const double sy = double(MapDim.Height) / std::max(1, now.Height());
    box = {int32_t(std::floor(src.Left * sx)) - 1, int32_t(std::floor(src.Top * sy)) - 1,
           int32_t(std::ceil(src.Right * sx)) + 1, int32_t(std::ceil(src.Bottom * sy)) + 1};
    return true;
}

void TSDFGenerator::MakeActive(int32_t active) {
    LastActiveMade = mdNone;
    TActiveStamp now;
    const bool known = FActiveMadeValid && ActiveStamp(active, now);
    if (known && now == FActiveMade) return;
    // Only the wet mask changed, in a box: a map texel reads the mask within the search along its
    // row and column, and the near flags of blocks two blocks away: the box grows by the search and
    // three blocks, and every sweep runs over that part only (the scratch maps still hold
    // the rest from the last time, which nothing else wrote since).
    TMyRect changed;
    const bool part = known && now.SameBut(FActiveMade) && MaskChangedSince(FActiveMade, changed);
    if (part && changed.IsEmpty()) {
        FActiveMade = now;
        return;
    }
    if (part) {
        const int grow = int(std::ceil(kRange)) + 3 * kBlock;
        FPart = TMyRect{changed.Left - grow, changed.Top - grow, changed.Right + grow, changed.Bottom + grow} *
                TMyRect{0, 0, MapDim.Width, MapDim.Height};
        // A part most of the map's size costs what the whole does.
        if (4LL * FPart.Width() * FPart.Height() > 3LL * MapDim.Width * MapDim.Height) FPart = {};
    }
    LastActiveMade = FPart.IsEmpty() ? mdWhole : mdPart;
    try {
        GenerateForLayer(active);
    } catch (...) {
        FPart = {};
        FActiveMadeValid = false;
        throw;
    }
    FPart = {};
    FActiveMadeValid = ActiveStamp(active, FActiveMade);
}

void TSDFGenerator::UpdateActiveLayer(TViewCache* cache) {
    if (!Paper || !Paper->LayerManager->Initialized()) return;
    const int32_t active = Paper->LayerManager->ActiveLayerIndex();
    if (!cache || !cache->Enabled()) {
        MakeActive(active);
    } else if (cache->RenderFlag()) {
        MakeActive(active);
        cache->SetRenderFlag(false);
    }
}

void TSDFGenerator::GenerateAllLayers() {
    if (!Paper) return;
    for (int32_t i = 0; i < Paper->LayerManager->Count(); ++i)
        GenerateForLayer(i);
}

void TSDFGenerator::Expand(int32_t count, bool scissored) {
    if (!FSim || !TexOp || !Paper || !Paper->LayerManager->Initialized()) return;
    // The active layer's map (not map 0's: the active layer need not be the top one).
    TGLTexture* map = GetMap(Paper->LayerManager->ActiveLayerIndex());
    if (!map) return;
    TargetMap = map;
    TMyRect box{0, 0, MapDim.Width, MapDim.Height};
    if (scissored && StrokeRect) {
        const TMyRect r = StrokeRect(MapDim);
        box = {std::max(0, r.Left), std::max(0, r.Top), std::min(MapDim.Width, r.Right),
               std::min(MapDim.Height, r.Bottom)};
        if (box.Right <= box.Left || box.Bottom <= box.Top) return;
    }
    // Rendered into the row map, then copied back: the pass reads the map it changes, and a
    // scissored read-write operation would shrink the map to its box.
    for (int32_t i = 0; i < count; ++i) {
        if (scissored) TexOp->SetScissorBox({box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top});
        TexOp->ProcessTexture(TGLTextureArray{&FRowMap}, FSim->Sh("ShSDFExpand"));
        TexOp->CopyTexture(*map, FRowMap, box);
    }
}

// The range, the sampling step and the lattice pitch both programs are handed.
void TSDFGenerator::SetCommonUniforms(TGLSLShader& s) const {
    s.SetUniform("uRange", kRange);
    const TSettingsModel& m = FSim->Settings;
    s.SetUniform("uSampleDelta", glm::vec3(m.Float(TPaperMatCtl::FrameSlider_SDF_Gen_sample_delta), 0.0f,
                                           m.Bool(TPaperMatCtl::CheckBox_GSampleDelta_Diagonal) ? 1.0f : 0.0f));
    if (Paper) {
        const TDim2D l = Paper->PaintSimDimensons.GetLBMDim(), d = Paper->PaintSimDimensons.GetDryMaskDim();
        s.SetUniform("uLatticePitch", glm::vec4(1.0f / float(l.Width), 1.0f / float(l.Height), 1.0f / float(d.Width),
                                                1.0f / float(d.Height)));
    }
}

void TSDFGenerator::ApplyGen(TGLSLShader& s) {
    switch (FSweep) {
    case swMask:
        if (SourceMask) s.SetTexture("uSource", *SourceMask);
        s.SetUniform("uMapSize", glm::vec2(float(MapDim.Width), float(MapDim.Height)));
        s.SetUniform("uSourceIsStored", SourceIsStored);
        break;
    case swBlock:
        s.SetTexture("uMask", FMask);
        break;
    case swNear:
        s.SetTexture("uBlockMap", FBlockMap);
        break;
    case swRow:
        s.SetTexture("uMask", FMask);
        s.SetTexture("uNearMap", FNearMap);
        break;
    default:
        s.SetTexture("uRowMap", FRowMap);
        s.SetTexture("uNearMap", FNearMap);
        break;
    }
    SetCommonUniforms(s);
}

void TSDFGenerator::ApplyExpand(TGLSLShader& s) {
    if (TargetMap) s.SetTexture("uSDFMap", *TargetMap);
    SetCommonUniforms(s);
}

} // namespace lw
