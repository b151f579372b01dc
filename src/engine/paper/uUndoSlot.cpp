#include "uUndoSlot.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "GLMatLibPingPong.h"
#include "uErrors.h"
#include "uUndoManager.h"

namespace lw {

namespace {

constexpr uint8_t kRed = 1;

TTextureOp& Op() {
    if (!TexOp) throw ELumiwash("Undo: the texture operations are not initialised");
    return *TexOp;
}

std::string Fmt(const char* f, int a, int b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Runs the layer panel's update bracket around the steps of a layer restore.
class TLayerPanelBracket {
public:
    explicit TLayerPanelBracket(const TUndoMainWindowHooks& h) : FHooks(h) {
        if (FHooks.LayerPanelBeginUpdate) FHooks.LayerPanelBeginUpdate();
    }
    ~TLayerPanelBracket() {
        if (FHooks.LayerPanelEndUpdate) FHooks.LayerPanelEndUpdate();
    }
    TLayerPanelBracket(const TLayerPanelBracket&) = delete;
    TLayerPanelBracket& operator=(const TLayerPanelBracket&) = delete;

private:
    const TUndoMainWindowHooks& FHooks;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// TMemBuffer

TMemBuffer::TMemBuffer(const TActiveLayerMLPPSet& MainTextures, const TMyRect& aBoundingRect, bool aLiteMode,
                       bool aWholeDryMask, TActiveLayerInclude ActiveLayerInclude,
                       const std::array<TTextureOp*, 3>* subCopyOps)
    : FKind(bkActiveLayer), FLiteMode(aLiteMode), FWholeDryMask(aWholeDryMask),
      FActiveLayerInclude(ActiveLayerInclude) {
    if (!MainTextures.IsSet()) throw ELumiwash("Undo: the active layer has no shared textures");
    const bool sub = subCopyOps != nullptr && !aWholeDryMask;
    if (sub) FSubCopyOps = *subCopyOps;
    auto add = [&](TGLMatLibPingPong* pp, const char* name, int subOp) {
        const int i = pp ? pp->IndexOf(name) : -1;
        if (i < 0) throw ELumiwash(std::string("Undo: the shared set has no ") + name);
        TGLLibMaterial& m = AddCopy(name, *pp->PingTex(i));
        FEntries.push_back({pp, i, sub ? subOp : -1});
        if (sub && subOp >= 0) m.Texture.SetBlankSize(1, 1);
    };
    if (ActiveLayerInclude & icWet) {
        if (!aLiteMode) {
            add(MainTextures.LBM, "AggreMap", -1);
            add(MainTextures.LBM, "Dist0Map", -1);
            add(MainTextures.PaintMap, "PaintMap", -1);
        }
        add(MainTextures.WetMask, "MaskMap", -1);
    }
    if (ActiveLayerInclude & (icWet | icDry)) add(MainTextures.DryPaint, "DryMaskMap", 0);
    if (ActiveLayerInclude & icDry) {
        add(MainTextures.DryPaint, "DryPaintMap", 1);
        add(MainTextures.DryPaint, "DryAttribMap", 2);
    }
    TGLMatLibPingPong* dry = MainTextures.DryPaint;
    FDryMaskDim = dry->PingTex(dry->IndexOf("DryMaskMap"))->Dim();
    FBoundingRect = ClipToDryMask(aBoundingRect);
}

TMemBuffer::TMemBuffer(TCustomPaintLayer& LayerBuffer, bool aLiteMode)
    : FKind(bkInactiveLayer), FLiteMode(aLiteMode) {
    for (int i = 0; i < LayerBuffer.MatLib.Count(); ++i) {
        const TGLLibMaterial& m = LayerBuffer.MatLib[i];
        AddCopy(m.Name(), m.Texture);
        FEntries.push_back({});
    }
}

TMemBuffer::TMemBuffer(TUndoImage& aExtraImage) : FKind(bkExtraImage) {
    TGLTexture* t = aExtraImage.UndoImageTexture();
    TGLTexture none;
    AddCopy("ExtraImage", t ? *t : none);
    FEntries.push_back({});
}

TGLLibMaterial& TMemBuffer::AddCopy(const std::string& name, const TGLTexture& src) {
    TGLLibMaterial& m = FLib.Add(name);
    TGLTexture& t = m.Texture;
    t.SetFormat(src.Format());
    t.SetWrap(src.WrapS(), src.WrapT());
    t.SetBorderColor(src.BorderColor());
    t.SetMagFilter(src.MagFilter());
    // Mipmapping off: a copy is only ever copied back.
    t.SetMinFilter(src.MinFilter() == miNearest || src.MinFilter() == miNearestMipmapNearest ||
                           src.MinFilter() == miNearestMipmapLinear
                       ? miNearest
                       : miLinear);
    return m;
}

TMyRect TMemBuffer::ClipToDryMask(const TMyRect& r) const {
    const TMyRect whole{0, 0, FDryMaskDim.Width, FDryMaskDim.Height};
    if (IsWholeTextureRect(r)) return whole;
    TMyRect c = r;
    c.Left = std::clamp(c.Left, 0, whole.Right);
    c.Top = std::clamp(c.Top, 0, whole.Bottom);
    c.Right = std::clamp(c.Right, c.Left, whole.Right);
    c.Bottom = std::clamp(c.Bottom, c.Top, whole.Bottom);
    return c;
}

TGLLibMaterial& TMemBuffer::GetMaterial(int index) {
    if (index < 0 || index >= FLib.Count()) {
        TUndoManager::ConsoleLine(Fmt("Tex index %d >= Count %d", index, FLib.Count()), kRed);
        throw EAssertionFailed();
    }
    return FLib[index];
}

void TMemBuffer::UpdateTextureDim(int index, int aWidth, int aHeight) {
    GetTexture(index).SetBlankSize(aWidth, aHeight);
}

int32_t TMemBuffer::GetMemoryUsage() const {
    return BytesToMB(GetMemoryBytes());
}

void TMemBuffer::Read(TCustomPaintLayer& LayerBuffer) {
    const int n = std::min(FLib.Count(), LayerBuffer.MatLib.Count());
    for (int i = 0; i < n; ++i)
        Op().CloneTex(FLib[i].Texture, LayerBuffer.MatLib[i].Texture);
    FFilled = true;
}

void TMemBuffer::Read(const TActiveLayerMLPPSet&, bool SaveInOneGo) {
    bool waiting = false;
    for (size_t k = 0; k < FEntries.size(); ++k) {
        const TEntry& e = FEntries[k];
        TGLTexture& src = *e.Src->PingTex(e.SrcIndex);
        if (e.SubCopyOp < 0) {
            Op().CloneTex(FLib[static_cast<int>(k)].Texture, src);
        } else {
            FSubCopyOps[static_cast<size_t>(e.SubCopyOp)]->CopyTextureToMemViewer(src);
            waiting = true;
        }
    }
    FFilled = true;
    FPart2Pending = waiting;
    if (waiting && SaveInOneGo) ReadPart2(FBoundingRect);
}

void TMemBuffer::CutRect(int entryIndex) {
    const TEntry& e = FEntries[static_cast<size_t>(entryIndex)];
    TGLTexture& t = FLib[entryIndex].Texture;
    if (FBoundingRect.IsEmpty()) {
        t.SetBlankSize(1, 1);
        return;
    }
    t.SetBlankSize(FBoundingRect.Width(), FBoundingRect.Height());
    FSubCopyOps[static_cast<size_t>(e.SubCopyOp)]->CopyMemViewerToTextureBigToSmall(t, FBoundingRect);
}

void TMemBuffer::ReadPart2(const TMyRect& aBoundingRect) {
    // Nothing waits (sub-copy off, whole dry masks, or the part is done): the copies stand.
    if (!FPart2Pending) return;
    FBoundingRect = ClipToDryMask(aBoundingRect);
    for (size_t k = 0; k < FEntries.size(); ++k)
        if (FEntries[k].SubCopyOp >= 0) CutRect(static_cast<int>(k));
    FPart2Pending = false;
}

void TMemBuffer::Write(const TActiveLayerMLPPSet&) {
    for (size_t k = 0; k < FEntries.size(); ++k) {
        const TEntry& e = FEntries[k];
        TGLTexture& copy = FLib[static_cast<int>(k)].Texture;
        TGLTexture& ping = *e.Src->PingTex(e.SrcIndex);
        TGLTexture& pong = *e.Src->PongTex(e.SrcIndex);
        if (e.SubCopyOp < 0) {
            Op().CopyTexture(ping, copy);
            Op().CopyTexture(pong, copy);
            if (FLib[static_cast<int>(k)].Name() == "Dist0Map") TUndoManager::DoClearSurfaceWetness();
            continue;
        }
        // A rectangle of the dry masks: only it changes, the rest keeps its present content.
        if (FPart2Pending) {
            TUndoManager::ConsoleLine("Undo: dry-mask copies never completed; " +
                                          FLib[static_cast<int>(k)].Name() + " left as it is",
                                      kRed);
            continue;
        }
        if (FBoundingRect.IsEmpty() || copy.Width() != FBoundingRect.Width() ||
            copy.Height() != FBoundingRect.Height())
            continue;
        Op().CopyTextureToMemViewer(copy);
        Op().CopyMemViewerToTextureSmallToBig(ping, FBoundingRect);
        e.Src->CopyPingToPong(e.SrcIndex);
    }
}

void TMemBuffer::Read(TUndoImage& aExtraImage) {
    TGLTexture* t = aExtraImage.UndoImageTexture();
    TGLTexture& copy = FLib[0].Texture;
    FWasBlank = !aExtraImage.UndoImageLoaded() || t == nullptr || t->Width() <= 0 || t->Height() <= 0;
    if (FWasBlank)
        copy.SetBlankSize(0, 0);
    else
        Op().CloneTex(copy, *t);
    FFilled = true;
}

void TMemBuffer::Write(TUndoImage& aExtraImage) {
    TGLTexture& copy = FLib[0].Texture;
    if (FWasBlank) {
        aExtraImage.UndoImageClear();
    } else if (copy.Width() > 0 && copy.Height() > 0) {
        aExtraImage.SetUndoImageLoaded(true);
        if (TGLTexture* t = aExtraImage.UndoImageTexture()) {
            t->SetFormat(copy.Format());
            t->SetBlankSize(copy.Width(), copy.Height());
            t->SetEnabled(true);
            Op().CopyTexture(*t, copy);
        }
    }
    aExtraImage.UndoImageNotifyChange();
}

void TMemBuffer::RestoreIA(TCustomPaintLayer& LayerBuffer) {
    if (!FFilled) return;
    const int n = std::min(FLib.Count(), LayerBuffer.MatLib.Count());
    TUndoManager::DebugLine(Fmt("TMemBuffer.RestoreIA %d textures", n));
    for (int i = 0; i < n; ++i)
        Op().CopyTexture(LayerBuffer.MatLib[i].Texture, FLib[i].Texture);
}

// ---------------------------------------------------------------------------------------------------
// TMemBufferList

TMemBufferList::TMemBufferList(TLayerList& Layers, bool LLiteMode, int32_t activeLayerindex) {
    for (int32_t i = activeLayerindex == 0 ? 1 : 0; i < Layers.Count(); ++i) {
        FItems.push_back(std::make_unique<TMemBuffer>(Layers[i], LLiteMode));
        FLayerIndics.push_back(i);
    }
}

TMemBufferList::TMemBufferList(TLayerList& Layers, bool LLiteMode, const std::vector<int32_t>& aLayerIndics) {
    TUndoManager::DebugLine(Fmt("TMemBufferList.Create %d layers", static_cast<int>(aLayerIndics.size())));
    for (int32_t i : aLayerIndics) {
        FItems.push_back(std::make_unique<TMemBuffer>(Layers[i], LLiteMode));
        FLayerIndics.push_back(i);
        TUndoManager::DebugLine(
            Fmt("TMemBuffer.Create, layer index = %d; %d textures", i, FItems.back()->GetTextureCount()));
    }
}

void TMemBufferList::Read(TLayerManager& Layers) {
    TUndoManager::DebugLine(Fmt("TMemBufferList.Saving %d layers", Count()));
    for (size_t k = 0; k < FItems.size(); ++k) {
        const int32_t idx = FLayerIndics[k];
        TCustomPaintLayer& layer = Layers.Layers()[idx];
        if (layer.Activity() == ltActive) {
            // The active layer's content is the slot's active-layer buffer; its own textures only
            // get the present shared content.
            if (idx == Layers.ActiveLayerIndex()) Layers.AssignInactiveBufferFromActiveLayer();
            TUndoManager::DebugLine(Fmt("TMemBuffer.Read layer %d BEING ACTIVE - skipped reading", idx),
                                    kRed);
            continue;
        }
        TUndoManager::DebugLine(
            Fmt("TMemBuffer.Read layer %d, %d textures", idx, FItems[k]->GetTextureCount()));
        FItems[k]->Read(layer);
    }
}

void TMemBufferList::Restore(TLayerList& Layers) {
    TUndoManager::DebugLine(Fmt("TMemBufferList.Restore %d layers", Count()));
    for (size_t k = 0; k < FItems.size(); ++k)
        FItems[k]->RestoreIA(Layers[FLayerIndics[k]]);
}

int64_t TMemBufferList::GetMemoryBytes() const {
    return SumMemoryBytes(FItems);
}

int32_t TMemBufferList::GetMemoryUsage() const {
    return BytesToMB(GetMemoryBytes());
}

// ---------------------------------------------------------------------------------------------------
// TUndoSlot

TUndoSlot::TUndoSlot(const TUndoOperation& aOperation, const TActiveLayerMLPPSet& MainTextures,
                     TLayerManager* Layers, TUndoImage* Overlay, TUndoImage* Underlay,
                     TUndoManager& aUndoManager, int32_t activeLayerindex)
    : FUndoManager(aUndoManager), FOperation(aOperation), FOverlay(Overlay), FUnderlay(Underlay) {
    if (FOperation.ActionType == uaCropExpand) FOperation.Delta.Reverse();
    FUsingMemBuffer = UsesLayerBuffers(FOperation.ActionType);
    const bool lite = aUndoManager.LiteMode();
    const std::array<TTextureOp*, 3>* ops = aUndoManager.UseSubCopy() ? &aUndoManager.SubCopyOps() : nullptr;

    auto A = [&](TActiveLayerInclude inc) {
        MemBuffer = std::make_unique<TMemBuffer>(MainTextures, FOperation.DryMaskRect, lite,
                                                 FOperation.WholeDryMask, inc, ops);
    };
    auto layers = [&]() -> TLayerManager& {
        if (!Layers)
            throw ELumiwash("Undo: no layers for " + std::string(UndoActionName(FOperation.ActionType)));
        return *Layers;
    };
    auto Lall = [&] {
        MemBuffer2 = std::make_unique<TMemBufferList>(layers().Layers(), lite, activeLayerindex);
    };
    auto Llist = [&](int32_t index) {
        MemBuffer2 = std::make_unique<TMemBufferList>(layers().Layers(), lite, std::vector<int32_t>{index});
    };
    auto U = [&] {
        if (FUnderlay) MemBuffer3 = std::make_unique<TMemBuffer>(*FUnderlay);
    };
    auto O = [&] {
        if (FOverlay) MemBuffer4 = std::make_unique<TMemBuffer>(*FOverlay);
    };
    constexpr TActiveLayerInclude Both = icWet | icDry;

    switch (FOperation.ActionType) {
    case uaActiveLayer:
    case uaSettle:
    case uaSettleRev:
    case uaLiftGlobal:
    case uaLift:
    case uaLiftRev:
        A(Both);
        break;
    case uaAllLayers:
    case uaCropExpand:
        A(Both), Lall(), U(), O();
        break;
    case uaSnapDown:
    case uaAllLayersSanRef:
    case uaToRGBAMode:
        A(Both), Lall(), U();
        break;
    case uaUnderlayOnly:
        U();
        break;
    case uaOverlayOnly:
    case uaOverlayClear: // the cleared picture comes back from its copy
        O();
        break;
    case uaSettledPaintOnly:
        A(icDry);
        break;
    case uaActiveLayerSanSP:
        A(icWet);
        break;
    case uaMergeLayer:
        A(Both), Llist(activeLayerindex + 1);
        break;
    case uaLayerDelete:
        Llist(FOperation.Param);
        break;
    default:
        break;
    }
}

TUndoSlot::~TUndoSlot() {
    FUndoManager.SlotFreed(this);
}

void TUndoSlot::Save(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers, bool SaveInOneGo) {
    const bool saveActive = FOperation.ActionType != uaSnapDown || FOperation.Param == 1;
    if (MemBuffer && saveActive) MemBuffer->Read(MainTextures, SaveInOneGo);
    if (MemBuffer2) MemBuffer2->Read(*Layers);
    if (MemBuffer3) MemBuffer3->Read(*FUnderlay);
    if (MemBuffer4) MemBuffer4->Read(*FOverlay);
}

void TUndoSlot::SavePart2(const TMyRect& aRect) {
    if (FOperation.ActionType == uaSelectActiveLayer) {
        TUndoManager::DebugLine("Warning: FOperation.ActionType = uaSelectActiveLayer could cause AV");
        return;
    }
    if (!MemBuffer) return;
    FOperation.DryMaskRect = aRect;
    MemBuffer->ReadPart2(aRect);
    if (IsWholeTextureRect(aRect)) FOperation.DryMaskRect = MemBuffer->BoundingRect();
}

void TUndoSlot::Restore(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers) {
    TUndoManager::DebugLine("Restore " + std::string(UndoActionName(FOperation.ActionType)));
    TUndoManager& m = FUndoManager;
    const TUndoMainWindowHooks& mw = m.MainWindow;
    auto writeA = [&] {
        if (MemBuffer) MemBuffer->Write(MainTextures);
    };
    auto writeL = [&] {
        if (MemBuffer2) MemBuffer2->Restore(Layers->Layers());
    };
    auto writeU = [&] {
        if (MemBuffer3) MemBuffer3->Write(*FUnderlay);
    };
    auto writeO = [&] {
        if (MemBuffer4) MemBuffer4->Write(*FOverlay);
    };
    const int32_t active = Layers ? Layers->ActiveLayerIndex() : -1;
    const int32_t p = FOperation.Param, p2 = FOperation.Param2;

    switch (FOperation.ActionType) {
    case uaActiveLayer:
    case uaSettledPaintOnly:
    case uaActiveLayerSanSP:
    case uaSettle:
    case uaSettleRev:
    case uaLiftGlobal:
    case uaLift:
    case uaLiftRev:
        writeA();
        break;
    case uaAllLayers:
        writeL(), writeA(), writeU(), writeO();
        break;
    case uaLayerSwap:
        m.DoLayerSwap(p, p2);
        break;
    case uaLayerCycle:
        m.DoLayerCycle(false);
        break;
    case uaLayerCycleRev:
        m.DoLayerCycle(true);
        break;
    case uaLayerMove:
        m.DoLayerMove(p, p2, true);
        break;
    case uaLayerMoveRev:
        m.DoLayerMove(p, p2, false);
        break;
    case uaClearActive:
    case uaClearAll:
    case uaDryStrokeAndSettle:
        break;
    case uaFlipH:
        m.DoFlipH();
        break;
    case uaFlipV:
        m.DoFlipV();
        break;
    case uaCropExpand:
        m.DoCropExpand(FOperation.Delta);
        writeL(), writeA(), writeU(), writeO();
        break;
    case uaSnapDown:
        if (p == 1) {
            writeL(), writeA();
        } else {
            m.DoShiftLayersUp();
            writeL();
        }
        writeU();
        break;
    case uaSnapDownRev:
        m.DoSnapDown(p == 1);
        break;
    case uaUnderlayOnly:
        writeU();
        break;
    case uaUnderlayClear:
        m.DoUnderlayToggleClear();
        break;
    case uaOverlayOnly:
    case uaOverlayClear:
        writeO();
        break;
    case uaAllLayersSanRef:
        writeL(), writeA(), writeU();
        break;
    case uaLiftGlobalRev:
        m.DoLiftPaint(FOperation.FloatParam);
        break;
    case uaMergeLayer:
        writeL(), writeA();
        break;
    case uaLayerAdd:
    case uaLayerDuplicate: {
        TLayerPanelBracket bracket(mw);
        if (mw.UserDeleteLayer) mw.UserDeleteLayer(p, true);
        if (mw.UserSetActiveLayer)
            mw.UserSetActiveLayer(Layers ? Layers->ActiveLayerIndex() : active, p, true);
        break;
    }
    case uaLayerAddRev:
        if (mw.UserAddLayer) mw.UserAddLayer(p, false);
        if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
        break;
    case uaLayerDelete:
        RestoreLayerDelete(Layers);
        break;
    case uaLayerDeleteRev:
        if (mw.UserDeleteLayer) mw.UserDeleteLayer(p, false);
        break;
    case uaLayerDuplicateRev:
        if (mw.UserDuplicateLayer) mw.UserDuplicateLayer(p);
        if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
        if (mw.LayerPanelRefreshThumbnail) mw.LayerPanelRefreshThumbnail(p);
        break;
    case uaToRGBAMode:
        writeL(), writeA(), writeU();
        if (mw.SetArtworkAlphaMode) mw.SetArtworkAlphaMode(false);
        break;
    case uaToRGBAModeRev:
        if (mw.SetArtworkAlphaMode) mw.SetArtworkAlphaMode(true);
        break;
    case uaSelectActiveLayer:
        if (mw.UserSetActiveLayer) mw.UserSetActiveLayer(p2, p, true);
        break;
    }
    switch (FOperation.Quarter) {
    case qtTopRight:
    case qtBottomRight:
    case qtTopLeft:
    case qtBottomLeft:
        m.DoPerformTempQuarterRender(FOperation.Quarter);
        break;
    default:
        break;
    }
}

void TUndoSlot::RestoreLayerDelete(TLayerManager* Layers) {
    const TUndoMainWindowHooks& mw = FUndoManager.MainWindow;
    const int32_t p = FOperation.Param;
    TLayerPanelBracket bracket(mw);
    if (mw.UserAddLayer) mw.UserAddLayer(p, true);
    if (MemBuffer2 && Layers) MemBuffer2->Restore(Layers->Layers());
    if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
    if (mw.ProcessMessages) mw.ProcessMessages();
    if (mw.UserSetActiveLayer) mw.UserSetActiveLayer(Layers ? Layers->ActiveLayerIndex() : -1, p, true);
    if (p == 0 && Layers) {
        // Layer 0 may have been active already, so the switch above loaded nothing: load it now
        // (keeping another active layer's shared content in its own textures first).
        TCustomPaintLayer* a = Layers->ActiveLayer();
        if (Layers->ActiveLayerIndex() != 0 && a && a->Activity() == ltActive)
            Layers->AssignInactiveBufferFromActiveLayer();
        Layers->ConvertLayerToActive(0);
        Layers->MakeSureOnlyOneActiveLayer(0, false);
    }
    if (mw.LayerPanelSelectRow) mw.LayerPanelSelectRow(p);
}

int64_t TUndoSlot::GetMemoryBytes() const {
    int64_t sum = 0;
    if (MemBuffer) sum += MemBuffer->GetMemoryBytes();
    if (MemBuffer2) sum += MemBuffer2->GetMemoryBytes();
    if (MemBuffer3) sum += MemBuffer3->GetMemoryBytes();
    if (MemBuffer4) sum += MemBuffer4->GetMemoryBytes();
    return sum;
}

int32_t TUndoSlot::GetMemoryUsage() const {
    return BytesToMB(GetMemoryBytes());
}

TGLMaterialLibrary* TUndoSlot::GetDebugMemBufferML() {
    if (!FUsingMemBuffer) return nullptr;
    if (MemBuffer) return &MemBuffer->Library();
    if (MemBuffer2 && MemBuffer2->Count() > 0) return &(*MemBuffer2)[0].Library();
    return nullptr;
}

} // namespace lw
