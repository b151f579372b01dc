#pragma once
// One entry of the undo or redo history: an operation and the GPU copies that bring the painting
// back to the state before it. A copy buffer (TMemBuffer) holds, in a material library of its own,
// copies of the active layer's shared textures, of one inactive layer's own textures, or of an
// extra image (overlay, underlay). All copies are GPU-to-GPU (frame-buffer blits, TUndoCopier);
// nothing goes through main memory. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "uGLMaterial.h"
#include "uGLMemoryViewer.h"
#include "uGLTexture.h"
#include "uSimBase.h"
#include "uSimLayers.h"
#include "uTypes.h"
#include "uUndoOperation.h"

namespace lw {

class TGLMatLibPingPong;
class TUndoManager;

// Bytes in whole megabytes (rounded down): the unit of the history's memory figures.
inline int32_t BytesToMB(int64_t bytes) {
    return static_cast<int32_t>(bytes / (1024 * 1024));
}
// The bytes a list of owned copies (slots, buffers) holds: the sum of each one's.
template <class Items> int64_t SumMemoryBytes(const Items& items) {
    int64_t sum = 0;
    for (const auto& i : items)
        sum += i->GetMemoryBytes();
    return sum;
}

// What the history needs of an extra image (the overlay and the underlay). The image class
// implements it; the names keep clear of the image's own members.
class TUndoImage {
public:
    virtual ~TUndoImage() = default;
    // The image's texture (nullptr when it has none).
    virtual TGLTexture* UndoImageTexture() = 0;
    // The texture holds a picture.
    virtual bool UndoImageLoaded() const = 0;
    virtual void SetUndoImageLoaded(bool aLoaded) = 0;
    // Back to no picture (an empty, disabled texture).
    virtual void UndoImageClear() = 0;
    // Shows or hides the image's scene object and tells the image's listeners.
    virtual void UndoImageNotifyChange() = 0;
};

// The texel copies of one history: frame-buffer blits between textures of one format (no program
// runs, nothing is cleared), and the storage of dropped copies kept for later copies of the same
// size and format, so a save into full stacks makes no new textures.
class TUndoCopier {
public:
    TUndoCopier() = default;
    TUndoCopier(const TUndoCopier&) = delete;
    TUndoCopier& operator=(const TUndoCopier&) = delete;

    // dst takes src's size and format (a kept texture of that size and format when there is one,
    // with dst's sampling settings) and then src's texels.
    void Clone(TGLTexture& dst, TGLTexture& src);
    // The rectangle r of src goes to (dstX, dstY) of dst.
    void Copy(TGLTexture& dst, int dstX, int dstY, TGLTexture& src, const TMyRect& r, bool mipmaps = false);
    // dst and src (same size and format) exchange their storage, each keeping its own sampling
    // settings: dst holds src's texels and src dst's, and no texel is copied.
    void Exchange(TGLTexture& dst, TGLTexture& src);
    // The viewer's buffer takes src whole.
    void CopyToViewer(TGLMemoryViewer& viewer, TGLTexture& src) { viewer.CopyFromTexture(src); }
    // Keeps the storage of a copy that is no longer needed (the oldest kept ones go beyond a few).
    void Keep(TGLTexture&& t);
    void ReleaseKept() { FKept.clear(); }
    int KeptCount() const { return static_cast<int>(FKept.size()); }

    // Copies kept at most: the wet textures of two active-layer copies.
    static constexpr size_t kMaxKept = 8;

private:
    TGLTextureBlit FBlit;
    std::deque<TGLTexture> FKept;
};

// Copies of the active layer, of one inactive layer, or of an extra image.
class TMemBuffer {
public:
    enum TKind { bkActiveLayer, bkInactiveLayer, bkExtraImage };

    // Active layer, in this order: with icWet "AggreMap" and "Dist0Map" (not in lite mode),
    // "PaintMap" (not in lite mode), "MaskMap"; with either "DryMaskMap"; with icDry "DryPaintMap"
    // and "DryAttribMap". When subCopyOps
    // is given (sub-copy on) and aWholeDryMask is false, the dry-mask textures keep only a
    // rectangle, passing through the memory viewers of the three operations.
    TMemBuffer(TUndoCopier& copier, const TActiveLayerMLPPSet& MainTextures, const TMyRect& aBoundingRect,
               bool aLiteMode, bool aWholeDryMask, TActiveLayerInclude ActiveLayerInclude,
               const std::array<TTextureOp*, 3>* subCopyOps);
    // Inactive layer: one texture per texture of the layer's own library, same names.
    TMemBuffer(TUndoCopier& copier, TCustomPaintLayer& LayerBuffer, bool aLiteMode);
    // Extra image: one texture "ExtraImage".
    TMemBuffer(TUndoCopier& copier, TUndoImage& aExtraImage);
    // The copies' storage goes back to the copier for later copies.
    ~TMemBuffer();
    TMemBuffer(const TMemBuffer&) = delete;
    TMemBuffer& operator=(const TMemBuffer&) = delete;

    TKind Kind() const { return FKind; }

    // Saves from the layer's own library.
    void Read(TCustomPaintLayer& LayerBuffer);
    // Saves from the shared set (ping side). Without SaveInOneGo the dry-mask rectangle waits in
    // the memory viewers until ReadPart2.
    void Read(const TActiveLayerMLPPSet& MainTextures, bool SaveInOneGo);
    // Saves the extra image (a 0 x 0 copy when it holds no picture).
    void Read(TUndoImage& aExtraImage);
    // Cuts the rectangle (dry-mask texels, clipped to the texture) out of the waiting copies.
    void ReadPart2(const TMyRect& aBoundingRect);
    // The dry-mask copies still wait in the memory viewers.
    bool Part2Pending() const { return FPart2Pending; }

    // Writes back into the shared set (both sides of every texture it holds); the surface water
    // of "Dist0Map" is cleared once it is written.
    void Write(const TActiveLayerMLPPSet& MainTextures);
    // Writes back into the extra image, then lets it notify its change.
    void Write(TUndoImage& aExtraImage);
    // Writes back into the layer's own library (nothing when the buffer was never filled).
    void RestoreIA(TCustomPaintLayer& LayerBuffer);

    TGLTexture& GetTexture(int index) { return GetMaterial(index).Texture; }
    // An index at or beyond the count writes "Tex index %d >= Count %d" and raises EAssertionFailed.
    TGLLibMaterial& GetMaterial(int index);
    int GetTextureCount() const { return FLib.Count(); }
    TGLMaterialLibrary& Library() { return FLib; }
    void UpdateTextureDim(int index, int aWidth, int aHeight);

    int64_t GetMemoryBytes() const { return static_cast<int64_t>(FLib.MemoryBytes()); }
    int32_t GetMemoryUsage() const; // MB
    const TMyRect& BoundingRect() const { return FBoundingRect; }
    bool WasBlank() const { return FWasBlank; }
    bool LiteMode() const { return FLiteMode; }
    bool WholeDryMask() const { return FWholeDryMask; }
    bool Filled() const { return FFilled; }
    TActiveLayerInclude ActiveLayerInclude() const { return FActiveLayerInclude; }

private:
    struct TEntry {
        TGLMatLibPingPong* Src = nullptr; // shared-set source (active-layer buffers)
        int SrcIndex = -1;
        int SubCopyOp = -1; // 0..2: kept as a rectangle through that operation
    };
    TGLLibMaterial& AddCopy(const std::string& name, const TGLTexture& src);
    TMyRect ClipToDryMask(const TMyRect& r) const;
    // The buffer texture of the entry becomes the bounding rectangle of `from`.
    void CutRect(int entryIndex, TGLTexture& from);

    TUndoCopier& FCopier;
    TKind FKind;
    TGLMaterialLibrary FLib{"MLUndoBuffer"};
    std::vector<TEntry> FEntries;
    std::array<TTextureOp*, 3> FSubCopyOps{nullptr, nullptr, nullptr};
    TDim2D FDryMaskDim;
    TMyRect FBoundingRect;
    bool FWasBlank = false;
    bool FLiteMode = false;
    bool FWholeDryMask = true;
    bool FPart2Pending = false;
    bool FFilled = false;
    // The whole copies went back by handing their storage over (Write): they now hold what the
    // shared set held before, and cannot be written back again.
    bool FSpent = false;
    TActiveLayerInclude FActiveLayerInclude = 0;
};

// Copies of several inactive layers, each with the index of its layer.
class TMemBufferList {
public:
    // A buffer for every layer, or for layers 1 to n - 1 when layer 0 is active.
    TMemBufferList(TUndoCopier& copier, TLayerList& Layers, bool LLiteMode, int32_t activeLayerindex);
    // A buffer for each listed layer.
    TMemBufferList(TUndoCopier& copier, TLayerList& Layers, bool LLiteMode,
                   const std::vector<int32_t>& aLayerIndics);

    // Saves each listed layer's own textures and its properties (name, blend, alpha, visibility);
    // the active layer is first saved into its own textures by the layer manager.
    void Read(TLayerManager& Layers);
    // Writes each filled buffer into the layer at its index, and the properties read with it
    // (ELayerIndexError when the layer is gone).
    void Restore(TLayerList& Layers);

    int Count() const { return static_cast<int>(FItems.size()); }
    TMemBuffer& operator[](int i) { return *FItems.at(static_cast<size_t>(i)); }
    const std::vector<int32_t>& LayerIndics() const { return FLayerIndics; }
    int64_t GetMemoryBytes() const;
    int32_t GetMemoryUsage() const; // MB

private:
    std::vector<std::unique_ptr<TMemBuffer>> FItems;
    std::vector<int32_t> FLayerIndics;
    // The layers' properties as Read found them (empty before a read).
    std::vector<TPaintLayerInfo> FInfos;
};

class TUndoSlot {
public:
    // Copies the operation (a crop/expand's margins negated, so the slot holds the crop/expand
    // that undoes it) and creates the buffers the action needs, empty until Save.
    TUndoSlot(const TUndoOperation& aOperation, const TActiveLayerMLPPSet& MainTextures,
              TLayerManager* Layers, TUndoImage* Overlay, TUndoImage* Underlay, TUndoManager& aUndoManager,
              int32_t activeLayerindex);
    ~TUndoSlot();
    TUndoSlot(const TUndoSlot&) = delete;
    TUndoSlot& operator=(const TUndoSlot&) = delete;

    void Save(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers, bool SaveInOneGo);
    // The stroke's rectangle of the dry-mask copies; the operation's DryMaskRect becomes aRect.
    void SavePart2(const TMyRect& aRect);
    // Writes the buffers back or fires the events of the action.
    void Restore(const TActiveLayerMLPPSet& MainTextures, TLayerManager* Layers);

    const TUndoOperation& Operation() const { return FOperation; }
    // The active layer of the state the slot brings back.
    int32_t ActiveLayerIndex() const { return FActiveLayerIndex; }
    bool UsingMemBuffer() const { return FUsingMemBuffer; }
    bool Part2Pending() const { return MemBuffer && MemBuffer->Part2Pending(); }
    int64_t GetMemoryBytes() const; // every buffer, extra images included
    int32_t GetMemoryUsage() const; // MB
    TGLMaterialLibrary* GetDebugMemBufferML();

    std::unique_ptr<TMemBuffer> MemBuffer;      // active layer
    std::unique_ptr<TMemBufferList> MemBuffer2; // inactive layers
    std::unique_ptr<TMemBuffer> MemBuffer3;     // underlay
    std::unique_ptr<TMemBuffer> MemBuffer4;     // overlay

private:
    // The action's restore step (an event or a main-window operation).
    void RunRestoreStep(TUndoRestoreStep step, TLayerManager* Layers);
    void RestoreLayerDelete(TLayerManager* Layers);
    // The active-layer copy was filled by Save (a snap-down of one layer keeps none).
    bool KeepsActiveLayer() const;
    // Makes the recorded layer the active one when it is not (and lies within the list).
    void ActivateRecordedLayer(TLayerManager* Layers) const;

    bool FUsingMemBuffer = false;
    TUndoManager& FUndoManager;
    TUndoOperation FOperation;
    TUndoImage* FOverlay = nullptr;
    TUndoImage* FUnderlay = nullptr;
    int32_t FActiveLayerIndex = -1;
};

} // namespace lw
