/*
 * Keeps and restores the texture copies of one undoable operation. A slot reads the trait row of
 * its action to decide which buffers to create, Save fills them from the live textures, and
 * Restore runs the action's step and writes them back in a set order. When the dry masks are saved
 * by rectangle, Save may only park whole copies in the manager's viewers, and SavePart2 must
 * follow to cut out the rectangle. The copier is shared by all buffers and recycles texture
 * storage between them.
 */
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

// Turns a missing global TexOp into an exception, so the callers can use the reference without a
// test of their own.
TTextureOp& Op() {
    if (!TexOp) throw ELumiwash("Undo: the texture operations are not initialised");
    return *TexOp;
}

// A format with one placeholder ignores b. Text beyond 159 characters is cut off by snprintf,
// never written past the buffer.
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
    // Being a destructor, this ends the panel update on an exception or early return too, so begin
    // and end stay paired.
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
// TUndoCopier

namespace {

// What a texture samples with, which stays with the texture object when its storage changes hands.
struct TSampling {
    TGLMinFilter Min;
    TGLMagFilter Mag;
    TGLTextureWrap S, T;
    glm::vec4 Border;
    bool Enabled;
};

TSampling SamplingOf(const TGLTexture& t) {
    return {t.MinFilter(), t.MagFilter(), t.WrapS(), t.WrapT(), t.BorderColor(), t.Enabled()};
}

void ApplySampling(TGLTexture& t, const TSampling& s) {
    t.SetMinFilter(s.Min);
    t.SetMagFilter(s.Mag);
    t.SetWrap(s.S, s.T);
    t.SetBorderColor(s.Border);
    t.SetEnabled(s.Enabled);
}

} // namespace

// Makes dst a full copy of src. Storage that already matches in size and format is written over;
// otherwise a matching kept texture is taken, and only when there is none is new storage
// allocated.
void TUndoCopier::Clone(TGLTexture& dst, TGLTexture& src) {
    if (dst.Width() != src.Width() || dst.Height() != src.Height() || dst.Format() != src.Format()) {
        auto kept = std::find_if(FKept.begin(), FKept.end(), [&](const TGLTexture& t) {
            return t.Width() == src.Width() && t.Height() == src.Height() && t.Format() == src.Format();
        });
        if (kept != FKept.end()) {
            // The kept storage with the copy's own sampling settings.
            const TSampling own = SamplingOf(dst);
            // The move replaces the whole texture object, including its filters and wrap, which is
            // why they were read beforehand. The emptied list element is erased afterwards so that
            // it cannot be found again.
            dst = std::move(*kept);
            FKept.erase(kept);
            ApplySampling(dst, own);
        } else {
            dst.SetFormat(src.Format());
            dst.SetBlankSize(src.Width(), src.Height());
        }
    }
    // This comes after ApplySampling, which may have brought back a disabled state.
    dst.SetEnabled(true);
    Copy(dst, 0, 0, src, TMyRect{0, 0, src.Width(), src.Height()});
}

// Swaps the contents of two textures without copying pixels. Three moves exchange the objects,
// then each side gets its former sampling settings back, so passes that use dst sample it as
// before.
void TUndoCopier::Exchange(TGLTexture& dst, TGLTexture& src) {
    if (dst.Dim() != src.Dim() || dst.Format() != src.Format())
        throw ELumiwash("Undo: textures of different sizes or formats cannot exchange their storage");
    const TSampling d = SamplingOf(dst), s = SamplingOf(src);
    TGLTexture held = std::move(dst);
    dst = std::move(src);
    src = std::move(held);
    ApplySampling(dst, d);
    ApplySampling(src, s);
    // Storage that came without levels gets them where the texture samples them.
    if (dst.UsesMipmaps()) dst.GenerateMipmaps();
}

void TUndoCopier::Copy(TGLTexture& dst, int dstX, int dstY, TGLTexture& src, const TMyRect& r, bool mipmaps) {
    FBlit.Copy(dst, dstX, dstY, src, r.Left, r.Top, r.Width(), r.Height(), mipmaps);
}

// Takes over a texture for later reuse by Clone. Unallocated or zero-sized ones are dropped, and
// past kMaxKept the oldest entry goes first, which limits the memory held by textures that no slot
// owns.
void TUndoCopier::Keep(TGLTexture&& t) {
    if (!t.IsAllocated() || t.Width() <= 0 || t.Height() <= 0) return;
    FKept.push_back(std::move(t));
    while (FKept.size() > kMaxKept)
        FKept.pop_front();
}

// ---------------------------------------------------------------------------------------------------
// TMemBuffer

TMemBuffer::TMemBuffer(TUndoCopier& copier, const TActiveLayerMLPPSet& MainTextures, const TMyRect& aBoundingRect,
                       bool aLiteMode, bool aWholeDryMask, TActiveLayerInclude ActiveLayerInclude,
                       const std::array<TTextureOp*, 3>* subCopyOps)
    : FCopier(copier), FKind(bkActiveLayer), FLiteMode(aLiteMode), FWholeDryMask(aWholeDryMask),
      FActiveLayerInclude(ActiveLayerInclude) {
    // The constructor only lays out the copies and remembers where each one comes from; no pixels
    // are copied until Read. It fails early when a needed map is absent, so the later methods can
    // use the recorded sources without checks.
    if (!MainTextures.IsSet()) throw ELumiwash("Undo: the active layer has no shared textures");
    // Whole dry masks need no rectangle, so they are treated like the other maps even when the
    // sub-copy operations are available.
    const bool sub = subCopyOps != nullptr && !aWholeDryMask;
    if (sub) FSubCopyOps = *subCopyOps;
    auto add = [&](TGLMatLibPingPong* pp, const char* name, int subOp) {
        const int i = pp ? pp->IndexOf(name) : -1;
        if (i < 0) throw ELumiwash(std::string("Undo: the shared set has no ") + name);
        TGLLibMaterial& m = AddCopy(name, *pp->PingTex(i));
        FEntries.push_back({pp, i, sub ? subOp : -1});
        // A 1 x 1 placeholder stands in until CutRect knows the size of the rectangle.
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
    // DryMaskMap goes with either part. With icWet alone in lite mode the copies are MaskMap and
    // DryMaskMap; with icDry alone they are DryMaskMap, DryPaintMap and DryAttribMap.
    if (ActiveLayerInclude & (icWet | icDry)) add(MainTextures.DryPaint, "DryMaskMap", 0);
    if (ActiveLayerInclude & icDry) {
        add(MainTextures.DryPaint, "DryPaintMap", 1);
        add(MainTextures.DryPaint, "DryAttribMap", 2);
    }
    TGLMatLibPingPong* dry = MainTextures.DryPaint;
    // The dimension must be set before the next line, because ClipToDryMask clamps against it.
    FDryMaskDim = dry->PingTex(dry->IndexOf("DryMaskMap"))->Dim();
    FBoundingRect = ClipToDryMask(aBoundingRect);
}

TMemBuffer::TMemBuffer(TUndoCopier& copier, TCustomPaintLayer& LayerBuffer, bool aLiteMode)
    : FCopier(copier), FKind(bkInactiveLayer), FLiteMode(aLiteMode) {
    for (int i = 0; i < LayerBuffer.MatLib.Count(); ++i) {
        const TGLLibMaterial& m = LayerBuffer.MatLib[i];
        AddCopy(m.Name(), m.Texture);
        // An empty entry keeps FEntries the same length as FLib, since the destructor looks up
        // both with one index.
        FEntries.push_back({});
    }
}

TMemBuffer::TMemBuffer(TUndoCopier& copier, TUndoImage& aExtraImage) : FCopier(copier), FKind(bkExtraImage) {
    TGLTexture* t = aExtraImage.UndoImageTexture();
    // Without a texture the copy takes its format and filters from a default one, so the buffer
    // still has its single material and Read can record the image as blank.
    TGLTexture none;
    AddCopy("ExtraImage", t ? *t : none);
    FEntries.push_back({});
}

// Hands the storage to the copier instead of freeing it, so the copier has to outlive the buffer.
// After an exchange in Write this is the storage that the live ping texture had before.
TMemBuffer::~TMemBuffer() {
    // Whole copies only: a stroke's rectangle of the dry masks is seldom the size of the next one.
    for (int i = 0; i < FLib.Count(); ++i)
        if (FEntries[static_cast<size_t>(i)].SubCopyOp < 0) FCopier.Keep(std::move(FLib[i].Texture));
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

// Only clips, without the minimum size that FitUndoRect applies. On a 1000 x 800 mask the
// rectangle 900, 700, 1200, 900 becomes 900, 700, 1000, 800, while one starting at Left 1100 ends
// with Left and Right both 1000 and is empty.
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
    // Textures are paired by position, and the smaller count keeps both libraries within range.
    const int n = std::min(FLib.Count(), LayerBuffer.MatLib.Count());
    for (int i = 0; i < n; ++i)
        FCopier.Clone(FLib[i].Texture, LayerBuffer.MatLib[i].Texture);
    FFilled = true;
}

// The sources are the ping-pong libraries recorded at construction, not the set passed in, so
// those libraries must still exist. Afterwards FPart2Pending tells whether any dry-mask rectangle
// still has to be cut.
void TMemBuffer::Read(const TActiveLayerMLPPSet&, bool SaveInOneGo) {
    bool waiting = false;
    for (size_t k = 0; k < FEntries.size(); ++k) {
        const TEntry& e = FEntries[k];
        TGLTexture& src = *e.Src->PingTex(e.SrcIndex);
        if (e.SubCopyOp < 0) {
            FCopier.Clone(FLib[static_cast<int>(k)].Texture, src);
        } else if (SaveInOneGo) {
            // The rectangle is known now: straight from the source, no whole copy on the way.
            CutRect(static_cast<int>(k), src);
        } else {
            // The rectangle may not be known yet, so the whole map is parked in a viewer. The
            // viewers belong to the manager's operations and not to this buffer, so ReadPart2 has
            // to run before another save reuses them.
            FCopier.CopyToViewer(FSubCopyOps[static_cast<size_t>(e.SubCopyOp)]->MemViewer(), src);
            waiting = true;
        }
    }
    FFilled = true;
    FPart2Pending = waiting;
}

void TMemBuffer::CutRect(int entryIndex, TGLTexture& from) {
    TGLTexture& t = FLib[entryIndex].Texture;
    if (FBoundingRect.IsEmpty()) {
        // An empty rectangle leaves a valid 1 x 1 texture, and Write skips it because it tests the
        // same rectangle.
        t.SetBlankSize(1, 1);
        return;
    }
    t.SetBlankSize(FBoundingRect.Width(), FBoundingRect.Height());
    FCopier.Copy(t, 0, 0, from, FBoundingRect);
}

void TMemBuffer::ReadPart2(const TMyRect& aBoundingRect) {
    // Nothing waits (sub-copy off, whole dry masks, or the part is done): the copies stand.
    if (!FPart2Pending) return;
    FBoundingRect = ClipToDryMask(aBoundingRect);
    for (size_t k = 0; k < FEntries.size(); ++k) {
        const int op = FEntries[k].SubCopyOp;
        // Cuts from the parked copy and not from the live map, which may have been painted on
        // since Read.
        if (op >= 0) CutRect(static_cast<int>(k), FSubCopyOps[static_cast<size_t>(op)]->MemViewer().Buffer());
    }
    FPart2Pending = false;
}

void TMemBuffer::Write(const TActiveLayerMLPPSet&) {
    // After an exchange the copy holds what ping contained before the restore, so a second write
    // would bring back the wrong picture.
    if (FSpent) throw ELumiwash("Undo: the copies of this slot were already written back");
    for (size_t k = 0; k < FEntries.size(); ++k) {
        const TEntry& e = FEntries[k];
        TGLTexture& copy = FLib[static_cast<int>(k)].Texture;
        TGLTexture& ping = *e.Src->PingTex(e.SrcIndex);
        TGLTexture& pong = *e.Src->PongTex(e.SrcIndex);
        if (e.SubCopyOp < 0) {
            const TMyRect all{0, 0, copy.Width(), copy.Height()};
            const bool water = FLib[static_cast<int>(k)].Name() == "Dist0Map";
            // Both sides have to match the copy: ping for the exchange of storage, pong for the
            // plain rectangle copy.
            if (ping.Dim() == copy.Dim() && ping.Format() == copy.Format() && pong.Dim() == copy.Dim() &&
                pong.Format() == copy.Format()) {
                if (water) {
                    // No standing surface water after a restore: both sides take the copy with its
                    // surface-water channel cleared, in one pass.
                    Op().ClearTextures(ping, pong, glm::vec4(0.0f), glm::vec4(0.0f, 0.0f, 1.0f, 0.0f), copy);
                    continue;
                }
                // A slot is written back once and then dropped: ping takes the copy's storage as it
                // is (the copy keeps ping's, for the copier to reuse), and only pong is copied.
                FCopier.Exchange(ping, copy);
                FSpent = true;
                // Pong is filled from ping because the saved content has just moved there; copy
                // now holds the old picture.
                FCopier.Copy(pong, 0, 0, ping, all);
            } else {
                for (TGLTexture* side : {&ping, &pong})
                    Op().CopyTexture(*side, copy); // another size: drawn scaled over it
                // The scaled copy brings the saved surface water along, unlike the one-pass branch
                // above, so it is cleared separately here.
                if (water) TUndoManager::DoClearSurfaceWetness();
            }
            continue;
        }
        // A rectangle of the dry masks: only it changes on both sides, the rest keeps its present
        // content.
        if (FPart2Pending) {
            TUndoManager::ConsoleLine("Undo: dry-mask copies never completed; " +
                                          FLib[static_cast<int>(k)].Name() + " left as it is",
                                      kRed);
            continue;
        }
        // A copy whose size differs from the rectangle was never cut for it, such as a 1 x 1
        // placeholder against 200 x 150, and is left out rather than written to the wrong area.
        if (FBoundingRect.IsEmpty() || copy.Width() != FBoundingRect.Width() ||
            copy.Height() != FBoundingRect.Height())
            continue;
        // Ping's mipmaps follow (passes sample them); pong is written over before it is read.
        const TMyRect all{0, 0, copy.Width(), copy.Height()};
        FCopier.Copy(ping, FBoundingRect.Left, FBoundingRect.Top, copy, all, true);
        FCopier.Copy(pong, FBoundingRect.Left, FBoundingRect.Top, copy, all);
    }
}

void TMemBuffer::Read(TUndoImage& aExtraImage) {
    TGLTexture* t = aExtraImage.UndoImageTexture();
    TGLTexture& copy = FLib[0].Texture;
    // An image that is not loaded, has no texture or has no area counts as blank. The flag records
    // that state, so Write clears the image instead of copying nothing into it.
    FWasBlank = !aExtraImage.UndoImageLoaded() || t == nullptr || t->Width() <= 0 || t->Height() <= 0;
    if (FWasBlank)
        copy.SetBlankSize(0, 0);
    else
        FCopier.Clone(copy, *t);
    FFilled = true;
}

void TMemBuffer::Write(TUndoImage& aExtraImage) {
    TGLTexture& copy = FLib[0].Texture;
    if (FWasBlank) {
        aExtraImage.UndoImageClear();
    } else if (copy.Width() > 0 && copy.Height() > 0) {
        aExtraImage.SetUndoImageLoaded(true);
        // The texture is asked for after the loaded flag is set and may still be null, in which
        // case only the flag and the notification take effect.
        if (TGLTexture* t = aExtraImage.UndoImageTexture()) {
            t->SetFormat(copy.Format());
            t->SetBlankSize(copy.Width(), copy.Height());
            t->SetEnabled(true);
            FCopier.Copy(*t, 0, 0, copy, TMyRect{0, 0, copy.Width(), copy.Height()}, true);
        }
    }
    // Runs in every case, so the image's owner hears of a clear as well as of a restored picture.
    aExtraImage.UndoImageNotifyChange();
}

void TMemBuffer::RestoreIA(TCustomPaintLayer& LayerBuffer) {
    // A buffer that was never read has no content worth drawing, so the layer keeps what it has.
    if (!FFilled) return;
    const int n = std::min(FLib.Count(), LayerBuffer.MatLib.Count());
    TUndoManager::DebugLine(Fmt("TMemBuffer.RestoreIA %d textures", n));
    NoteLayerTexturesChange();
    // Draws the copy instead of exchanging storage, so layers leave the copy intact and do not
    // mark the buffer as spent.
    for (int i = 0; i < n; ++i)
        Op().CopyTexture(LayerBuffer.MatLib[i].Texture, FLib[i].Texture);
}

// ---------------------------------------------------------------------------------------------------
// TMemBufferList

TMemBufferList::TMemBufferList(TUndoCopier& copier, TLayerList& Layers, bool LLiteMode, int32_t activeLayerindex) {
    // With four layers and layer 0 active the list holds 1, 2 and 3; with layer 2 active it holds
    // 0, 1, 2 and 3, the active one included. FItems and FLayerIndics grow together, so position k
    // means the same layer in both.
    for (int32_t i = activeLayerindex == 0 ? 1 : 0; i < Layers.Count(); ++i) {
        FItems.push_back(std::make_unique<TMemBuffer>(copier, Layers[i], LLiteMode));
        FLayerIndics.push_back(i);
    }
}

TMemBufferList::TMemBufferList(TUndoCopier& copier, TLayerList& Layers, bool LLiteMode,
                               const std::vector<int32_t>& aLayerIndics) {
    TUndoManager::DebugLine(Fmt("TMemBufferList.Create %d layers", static_cast<int>(aLayerIndics.size())));
    // The indices are used as given, without a range test, so the caller must pass layers that
    // exist now.
    for (int32_t i : aLayerIndics) {
        FItems.push_back(std::make_unique<TMemBuffer>(copier, Layers[i], LLiteMode));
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
        if (layer.Activity() == ltActive && idx == Layers.ActiveLayerIndex()) {
            // The active layer's own textures first take the present shared content, and are kept
            // like any other layer's: a deletion's copy of the layer it deletes must hold its paint
            // whichever layer is active.
            Layers.AssignInactiveBufferFromActiveLayer();
            TUndoManager::DebugLine(Fmt("TMemBuffer.Read layer %d (active, saved first)", idx));
        }
        TUndoManager::DebugLine(
            Fmt("TMemBuffer.Read layer %d, %d textures", idx, FItems[k]->GetTextureCount()));
        FItems[k]->Read(layer);
        // The infos get their full length on the first layer read. Restore compares k with that
        // length, so a list that was never read leaves the layers' infos alone.
        if (FInfos.size() < FItems.size()) FInfos.resize(FItems.size());
        FInfos[k] = layer.PaintLayerInfo;
    }
}

// Writes to the layer indices noted at construction, so the layers must already be back in the
// saved order and number. This is why a step that adds or shifts layers has to run first.
void TMemBufferList::Restore(TLayerList& Layers) {
    TUndoManager::DebugLine(Fmt("TMemBufferList.Restore %d layers", Count()));
    for (size_t k = 0; k < FItems.size(); ++k) {
        FItems[k]->RestoreIA(Layers[FLayerIndics[k]]);
        // A re-added layer comes back with its own name, blend and alpha, not a new layer's.
        if (k < FInfos.size()) Layers[FLayerIndics[k]].PaintLayerInfo = FInfos[k];
    }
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
    : FUndoManager(aUndoManager), FOperation(aOperation), FOverlay(Overlay), FUnderlay(Underlay),
      FActiveLayerIndex(activeLayerindex) {
    // Only the slot's own copy of the operation is changed: its margins are reversed once here, so
    // the restore step can pass Delta on as it stands.
    if (FOperation.ActionType == uaCropExpand) FOperation.Delta.Reverse();
    FUsingMemBuffer = UsesLayerBuffers(FOperation.ActionType);
    const bool lite = aUndoManager.LiteMode();
    const std::array<TTextureOp*, 3>* ops = aUndoManager.UseSubCopy() ? &aUndoManager.SubCopyOps() : nullptr;
    TUndoCopier& copier = aUndoManager.Copier();

    auto A = [&](TActiveLayerInclude inc) {
        MemBuffer = std::make_unique<TMemBuffer>(copier, MainTextures, FOperation.DryMaskRect, lite,
                                                 FOperation.WholeDryMask, inc, ops);
    };
    // Fetches the layer manager only when the action needs layers, so actions without layer copies
    // can be built with a null pointer.
    auto layers = [&]() -> TLayerManager& {
        if (!Layers)
            throw ELumiwash("Undo: no layers for " + std::string(UndoActionName(FOperation.ActionType)));
        return *Layers;
    };
    auto Lall = [&] {
        MemBuffer2 = std::make_unique<TMemBufferList>(copier, layers().Layers(), lite, activeLayerindex);
    };
    auto Llist = [&](int32_t index) {
        MemBuffer2 = std::make_unique<TMemBufferList>(copier, layers().Layers(), lite, std::vector<int32_t>{index});
    };
    auto U = [&] {
        if (FUnderlay) MemBuffer3 = std::make_unique<TMemBuffer>(copier, *FUnderlay);
    };
    auto O = [&] {
        if (FOverlay) MemBuffer4 = std::make_unique<TMemBuffer>(copier, *FOverlay);
    };
    // The trait row alone decides which buffers exist, and the later methods test the pointers. A
    // new action therefore needs a table row, not a branch here.
    const TUndoActionTraits& t = UndoActionTraits(FOperation.ActionType);
    if (t.Active) A(t.Active);
    switch (t.Layers) {
    case lcNone:
        break;
    case lcAll:
        Lall();
        break;
    // With three layers and layer 2 active, 3 < 3 fails and MemBuffer2 stays null, which Save and
    // Restore take as nothing to do.
    case lcBelowActive:
        // The bottom layer has none below it: there is nothing of it to keep.
        if (activeLayerindex + 1 < layers().Count()) Llist(activeLayerindex + 1);
        break;
    case lcParamLayer:
        Llist(FOperation.Param);
        break;
    }
    if (t.Underlay) U();
    if (t.Overlay) O();
}

TUndoSlot::~TUndoSlot() {
    // The manager is told by address and held by reference, so it must still be alive when its
    // slots are destroyed.
    FUndoManager.SlotFreed(this);
}

// For uaSnapDown the buffer is always created but is used only when Param is 1. Save and Restore
// both ask here, so a buffer that was not read is not written back either.
bool TUndoSlot::KeepsActiveLayer() const {
    return MemBuffer && (!UndoActionTraits(FOperation.ActionType).ActiveOnlyWithParam1 || FOperation.Param == 1);
}

void TUndoSlot::Save(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers, bool SaveInOneGo) {
    if (KeepsActiveLayer()) MemBuffer->Read(MainTextures, SaveInOneGo);
    // Layers is not tested, because the constructor throws before it creates MemBuffer2 without a
    // layer manager. The caller must pass one here too.
    if (MemBuffer2) MemBuffer2->Read(*Layers);
    if (MemBuffer3) MemBuffer3->Read(*FUnderlay);
    if (MemBuffer4) MemBuffer4->Read(*FOverlay);
}

// Finishes a save whose dry-mask rectangle became known only later. Without an active-layer buffer
// there is nothing to cut, and the operation keeps its old rectangle.
void TUndoSlot::SavePart2(const TMyRect& aRect) {
    if (FOperation.ActionType == uaSelectActiveLayer) {
        TUndoManager::DebugLine("Warning: FOperation.ActionType = uaSelectActiveLayer could cause AV");
        return;
    }
    if (!MemBuffer) return;
    FOperation.DryMaskRect = aRect;
    MemBuffer->ReadPart2(aRect);
    // The whole-texture marker is replaced by the real bounds, so the stored operation ends up
    // with true coordinates such as 0, 0, 1000, 800.
    if (IsWholeTextureRect(aRect)) FOperation.DryMaskRect = MemBuffer->BoundingRect();
}

void TUndoSlot::Restore(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers) {
    TUndoManager::DebugLine("Restore " + std::string(UndoActionName(FOperation.ActionType)));
    const TUndoActionTraits& t = UndoActionTraits(FOperation.ActionType);
    // The active-layer copy belongs to the layer that was active when it was taken.
    if (KeepsActiveLayer()) ActivateRecordedLayer(Layers);
    if (t.StepWritesCopies) {
        RunRestoreStep(t.Step, Layers);
    } else {
        // The order depends on the action: uaCropExpand calls DoCropExpand and then writes its
        // copies, while uaToRGBAMode writes its copies first and switches the alpha mode off
        // afterwards.
        if (!t.StepAfterWrites) RunRestoreStep(t.Step, Layers);
        // The copies go back in one order: layers, active layer, underlay, overlay.
        if (MemBuffer2) MemBuffer2->Restore(Layers->Layers());
        if (KeepsActiveLayer()) MemBuffer->Write(MainTextures);
        if (MemBuffer3) MemBuffer3->Write(*FUnderlay);
        if (MemBuffer4) MemBuffer4->Write(*FOverlay);
        if (t.StepAfterWrites) RunRestoreStep(t.Step, Layers);
    }
    // The layer operations' restores end with the active layer the state had (a move or swap in
    // select-active-layer mode and the add and delete restores change it).
    ActivateRecordedLayer(Layers);
    // Only the four real quarters ask for a temporary render; qtUndefined passes through without
    // one.
    switch (FOperation.Quarter) {
    case qtTopRight:
    case qtBottomRight:
    case qtTopLeft:
    case qtBottomLeft:
        FUndoManager.DoPerformTempQuarterRender(FOperation.Quarter);
        break;
    default:
        break;
    }
}

// Does nothing without layers or when the recorded index no longer exists, such as index 3 when
// three layers are left. The second test avoids activating a layer that is already active.
void TUndoSlot::ActivateRecordedLayer(TLayerManager* Layers) const {
    if (!Layers || FActiveLayerIndex < 0 || FActiveLayerIndex >= Layers->Count()) return;
    if (Layers->ActiveLayerIndex() == FActiveLayerIndex) return;
    Layers->DoSetActiveLayerIndex(FActiveLayerIndex, true);
}

// Carries out the action's extra work with the parameters stored in the operation. Main-window
// hooks are tested before each call, so an unassigned one is skipped and the rest of the step
// still runs.
void TUndoSlot::RunRestoreStep(TUndoRestoreStep step, TLayerManager* Layers) {
    TUndoManager& m = FUndoManager;
    const TUndoMainWindowHooks& mw = m.MainWindow;
    const int32_t p = FOperation.Param, p2 = FOperation.Param2;
    switch (step) {
    case rsNone:
        break;
    case rsLayerSwap:
        m.DoLayerSwap(p, p2);
        break;
    case rsLayerCycle:
    case rsLayerCycleRev:
        m.DoLayerCycle(step == rsLayerCycleRev);
        break;
    case rsLayerMove:
    case rsLayerMoveRev:
        m.DoLayerMove(p, p2, step == rsLayerMove);
        break;
    case rsFlipH:
        m.DoFlipH();
        break;
    case rsFlipV:
        m.DoFlipV();
        break;
    case rsCropExpand:
        m.DoCropExpand(FOperation.Delta);
        break;
    case rsShiftLayersUp:
        // In mode 1 the active layer returns from its own copy, so no shift is wanted. In the
        // other modes the shift comes first, and MemBuffer2 then writes the layers at their
        // recorded indices.
        if (p != 1) m.DoShiftLayersUp();
        break;
    case rsSnapDown:
        m.DoSnapDown(p == 1);
        break;
    case rsUnderlayToggleClear:
        m.DoUnderlayToggleClear();
        break;
    case rsLiftPaint:
        m.DoLiftPaint(FOperation.FloatParam);
        break;
    case rsDeleteAddedLayer: {
        // The braces of this case end the bracket right after the selection, so the panel sees the
        // deletion and the new active layer as one update.
        TLayerPanelBracket bracket(mw);
        if (mw.UserDeleteLayer) mw.UserDeleteLayer(p, true);
        // The layer that was active before the layer was added.
        if (mw.UserSetActiveLayer && Layers)
            mw.UserSetActiveLayer(Layers->ActiveLayerIndex(), FActiveLayerIndex, true);
        break;
    }
    case rsAddLayer:
        if (mw.UserAddLayer) mw.UserAddLayer(p, false);
        if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
        break;
    case rsReAddDeletedLayer:
        RestoreLayerDelete(Layers);
        break;
    case rsDeleteLayer:
        if (mw.UserDeleteLayer) mw.UserDeleteLayer(p, false);
        break;
    case rsDuplicateLayer:
        if (mw.UserDuplicateLayer) mw.UserDuplicateLayer(p);
        if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
        if (mw.LayerPanelRefreshThumbnail) mw.LayerPanelRefreshThumbnail(p);
        break;
    case rsAlphaModeOff:
    case rsAlphaModeOn:
        if (mw.SetArtworkAlphaMode) mw.SetArtworkAlphaMode(step == rsAlphaModeOn);
        break;
    case rsSelectActiveLayer:
        // The first index is the layer being left and the second the one to activate. For Param 0
        // and Param2 3 this goes from 3 back to 0, and the reversed operation, with both
        // exchanged, goes from 0 to 3.
        if (mw.UserSetActiveLayer) mw.UserSetActiveLayer(p2, p, true);
        break;
    }
}

// Undoes a layer deletion. The layer has to be added before the copies are written, because
// MemBuffer2 addresses it by its index; the panel row follows, and the selection comes last, when
// the layer has its paint back.
void TUndoSlot::RestoreLayerDelete(TLayerManager* Layers) {
    const TUndoMainWindowHooks& mw = FUndoManager.MainWindow;
    const int32_t p = FOperation.Param;
    TLayerPanelBracket bracket(mw);
    if (mw.UserAddLayer) mw.UserAddLayer(p, true);
    if (MemBuffer2 && Layers) MemBuffer2->Restore(Layers->Layers());
    if (mw.LayerPanelAddOneLayer) mw.LayerPanelAddOneLayer();
    if (mw.ProcessMessages) mw.ProcessMessages();
    // The re-added layer is never the active one (the insert moves the active layer below it), so
    // its copy went into its own textures; the layer that was active before the deletion (the
    // operation's Param2) becomes active again, which loads the re-added layer when it was that one.
    const int32_t formerActive = FOperation.Param2;
    // Param2 is tested against the present count, so an index without a layer leaves the active
    // layer as the insert set it.
    if (mw.UserSetActiveLayer && Layers && formerActive >= 0 && formerActive < Layers->Count())
        mw.UserSetActiveLayer(Layers->ActiveLayerIndex(), formerActive, true);
    // Asks for the active index again, since the call above may have changed it.
    if (mw.LayerPanelSelectRow && Layers) mw.LayerPanelSelectRow(Layers->ActiveLayerIndex());
}

// Adds up the buffers that exist, including an active-layer buffer that KeepsActiveLayer leaves
// unused.
int64_t TUndoSlot::GetMemoryBytes() const {
    int64_t sum = 0;
    if (MemBuffer) sum += MemBuffer->GetMemoryBytes();
    if (MemBuffer2) sum += MemBuffer2->GetMemoryBytes();
    if (MemBuffer3) sum += MemBuffer3->GetMemoryBytes();
    if (MemBuffer4) sum += MemBuffer4->GetMemoryBytes();
    return sum;
}

int32_t TUndoSlot::GetMemoryUsage() const {
    // Converts the total once, instead of adding up buffers already converted to megabytes.
    return BytesToMB(GetMemoryBytes());
}

// Gives the active-layer copies if there are any, otherwise those of the first kept layer. Slots
// with only underlay or overlay copies return null, as FUsingMemBuffer does not count them. The
// library belongs to the slot, so the pointer is valid only while the slot lives.
TGLMaterialLibrary* TUndoSlot::GetDebugMemBufferML() {
    if (!FUsingMemBuffer) return nullptr;
    if (MemBuffer) return &MemBuffer->Library();
    if (MemBuffer2 && MemBuffer2->Count() > 0) return &(*MemBuffer2)[0].Library();
    return nullptr;
}

} // namespace lw
