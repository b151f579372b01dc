#pragma once
// Pictures that lie over, under and beside the painting without being painted on: the overlay, the
// underlay, the big reference, and the three pictures of the brush and effects panels. Each is a
// GPU texture (owned by a material library of the module or the main window), optionally shown by
// a scene object, with an alpha, a light-box degree and a target size. TExtraImageManager makes the
// six program-wide images; the simulation module binds their textures at start-up.
//
// Light box: while the degree is above 0 the image keeps the picture as loaded in a texture of its
// own and Texture shows it lightened, derived afresh from the kept picture whenever the degree or the
// picture changes, so levels never compound and a degree of 0 or below gives the picture back texel
// for texel. Work that reads and rewrites the picture calls ShowLoaded first and NotifyChange (or
// UpdateLightBox) after; a writer that replaces Texture's content outright needs nothing more, as the
// image tells by the texture's write count that Texture holds a new picture.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uTypes.h"
#include "uUndoSlot.h"

namespace lw {

class TGLLibMaterial;
class TGLBaseSceneObject;

enum TExtraImageLayer { itOverlay, itUnderlay, itBigRef, itOthers };

class TExtraImage;
using TExtraImageChangeEvent = std::function<void(TExtraImage& aExtraImage)>;
using TExtraImageNotifyEvent = std::function<void(TExtraImage& Sender)>;

// What the images need of the program around them. An empty entry does nothing.
struct TExtraImageHost {
    // The wait cursor around a load.
    std::function<void(bool Show)> WaitCursor;
    // The error path (usage log): "Error loading " + the image's name.
    std::function<void(const std::string& Msg)> ErrorMessage;
    // Console lines (colour index as the console takes it).
    std::function<void(const std::string& Text, int Colour)> Console;
    // The module's light-box pass: Target becomes Source lightened by Degree, at Source's size.
    std::function<void(TGLTexture& Source, TGLTexture& Target, float Degree)> ApplyLightBoxing;
    // The paint-map dimension (thumbnails are made at its aspect).
    std::function<TDim2D()> PaintMapDim;
    // Renders the extra images alone (every layer at alpha 0, no paper) at aDim, with this image's
    // alpha pushed to 1 and the module's overlay, underlay and big-reference toggles pushed to the
    // given values; everything pushed is restored, also when the render fails. False on failure.
    std::function<bool(TExtraImage& Image, TDim2D aDim, float OverlayToggle, float UnderlayToggle,
                       float BigRefToggle, bool LoadingArtwork, TBitmap32& Target)>
        RenderBitmap;
};
extern TExtraImageHost ExtraImageHost;

class TExtraImage : public TUndoImage {
public:
    explicit TExtraImage(TExtraImageLayer AExtraImageLayer);

    // Binds the texture (and, when it belongs to a library material, that material) and the scene
    // object that shows the image; the texture repeats in both directions.
    void Init(TGLTexture* aTexture, TGLBaseSceneObject* aGLSceneObject);
    void Init(TGLLibMaterial* aMat, TGLBaseSceneObject* aGLSceneObject);
    bool Initialized() const { return FInitialized; }

    float Alpha() const { return FAlpha; }
    void SetAlpha(float v);
    // One level of save and restore of the alpha (around bitmaps and files of the image).
    void PushAlpha(float v);
    void PopAlpha();
    void SetGLBlendMode(bool UseAlphaBlend);
    // The texture when loaded and the alpha is above 0, else nullptr (what the composite binds).
    TGLTexture* GetSampledTexture() const;
    TDim2D Dim() const;
    TExtraImageLayer ImageLayer() const { return FImageLayer; }
    TGLBaseSceneObject* SceneObject() const { return FGLSceneObject; }
    // The library material whose texture the image is (nullptr when bound to a bare texture).
    TGLLibMaterial* Material() const { return FMaterial; }
    float LightBoxDegree() const { return FLightBoxDegree; }
    bool LightBoxed() const { return FLightBoxed; }
    bool BlendMultiply() const { return FBlendMultiply; }
    void SetBlendMultiply(bool v) { FBlendMultiply = v; }

    // Loaders: never raise. The picture (a file's, a bitmap's) is top row first and shows upright
    // on the paper. A missing, corrupt, unsupported, empty or too large picture gives
    // Loaded false, "Error loading " + Name through the error path and a hidden scene object; the
    // texture keeps what it had.
    bool LoadGLTexture(const std::filesystem::path& filename, bool FitTargetDim);
    bool LoadGLTexture(const TBitmap32& aSource, bool FitTargetDim);

    // The texture becomes TargetDim-shaped: see the source for the sizes. Never below 64 texels a side.
    void FitTextureToDim(TDim2D aTargetDim);
    // The size FitTextureToDim gives a texture of aTexDim for aTargetDim.
    static TDim2D FitDim(TDim2D aTexDim, TDim2D aTargetDim);
    void Clear();
    void NotifyChange();
    // Clears the texture to the colour (Windows $00BBGGRR) with alpha 0.
    void FillColor(uint32_t aColor);
    // Crops or expands by the margins; new area is white at alpha 0.
    void CropExpand(const TMargin4i& Delta);
    int32_t DimScale(TDim2D PaintDim) const;
    void UpdateDimScale(TDim2D PaintMapDim);
    // Light-boxed when the degree is above 0 (see the top of this file); the degree is kept also
    // while nothing is loaded, and a picture loaded later shows at it.
    void ApplyLightBoxing(float aLightBoxDegree);
    void ApplyLightBoxing() { ApplyLightBoxing(FLightBoxDegree); }
    // The picture as loaded: the kept copy while light-boxed, else Texture.
    TGLTexture* LoadedTexture();
    // Texture holds the picture as loaded again and the kept copy is freed (the light box comes
    // back at the next UpdateLightBox or NotifyChange).
    void ShowLoaded();
    // Derives Texture from the kept picture when the degree or the picture changed since.
    void UpdateLightBox();
    // GPU bytes of the kept picture (0 while not light-boxed).
    std::size_t KeptBytes() const;
    // The extra images alone at aDim (see TExtraImageHost::RenderBitmap); false on failure.
    bool CreateBitmap(TDim2D aDim, float OverlayToggle, float UnderlayToggle, float BigRefToggle,
                      bool LoadingArtwork, TBitmap32& Target);
    // A thumbnail whose larger side is 3 x TNSizeInPixels, at the paint map's aspect.
    bool GenerateThumbnail(TBitmap32& TargetBitmap, int32_t TNSizeInPixels, bool LoadingArtwork);

    TExtraImageChangeEvent OnChange;
    TExtraImageNotifyEvent OnBeforeGenerateThumbnail, OnAfterGenerateThumbnail;

    bool Loaded = false;
    bool Flipped = false;
    // Mirror flags the display applies (left-right, top-bottom).
    bool FlipH = false, FlipV = false;
    TGLTexture* Texture = nullptr;
    TDim2D TargetDim;
    int32_t ScaleFactor = 4;
    std::string Name;

    // TUndoImage
    TGLTexture* UndoImageTexture() override { return LoadedTexture(); }
    bool UndoImageLoaded() const override { return Loaded; }
    void SetUndoImageLoaded(bool aLoaded) override { Loaded = aLoaded; }
    void UndoImageClear() override { Clear(); }
    void UndoImageNotifyChange() override { NotifyChange(); }

private:
    void HandleLoadError();
    void ShowSceneObject(bool Show);
    bool KeptCurrent() const;

    TGLLibMaterial* FMaterial = nullptr;
    TExtraImageLayer FImageLayer;
    TGLBaseSceneObject* FGLSceneObject = nullptr;
    float FAlpha = 0.0f;
    float FSavedAlpha = 0.0f;
    float FLightBoxDegree = 0.0f;
    bool FLightBoxed = false;
    // The picture as loaded while light-boxed; valid while Texture's write count is the one its
    // derivation left (FShownWrites), and re-derived when its own count or the degree moved on.
    TGLTexture FKept;
    bool FKeptValid = false;
    uint64_t FShownWrites = 0;
    uint64_t FKeptWrites = 0;
    float FShownDegree = 0.0f;
    bool FBlendMultiply = false;
    bool FInitialized = false;
};

// Makes the six program-wide images (in this order) and frees them.
class TExtraImageManager {
public:
    TExtraImageManager();
    ~TExtraImageManager();
    TExtraImageManager(const TExtraImageManager&) = delete;
    TExtraImageManager& operator=(const TExtraImageManager&) = delete;
};

extern TExtraImage* Overlay;
extern TExtraImage* Underlay;
extern TExtraImage* BigRef;
extern TExtraImage* Brush2DHFImage;
extern TExtraImage* SFXMapImage;
extern TExtraImage* SFXSrcColMapImage;

} // namespace lw
