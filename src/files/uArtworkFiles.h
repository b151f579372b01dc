#pragma once
// Artwork files (.qaw): the package of texture files the artwork is saved as, and the loader that
// opens it again, with the conversions of older data versions.
//
// The package is a folder: "ArtworkInfo.ini" (always file version 11), "ArtworkInfoUTF8.ini" (the
// version saved, 28 or 19), one folder "Ly00", "Ly01", ... per layer with the layer's four textures
// in the compact layer form (docs/layers.md), and "Underlay" / "Overlay" textures while those images
// are loaded; packed into <base>.qaw by the container (or a ZIP archive in the exchange format), or
// copied as the folder <base>. A preview <base>_preview.jpg (.png with alpha) is written beside it.
//
// Saving never changes the painting: the active layer is encoded into its compact form in its own
// textures only. A new .qaw or folder replaces the old one only when it is complete.
// Loading checks first: the package is unpacked (or a folder copied) into a fresh temporary folder,
// the artwork information is read into a scratch record and every texture file the load will read is
// checked (header and payload). Only then is anything of the open artwork changed; a refusal raises
// EArtworkFileError "Unable to load artwork file: <artwork file>: <reason>" (an entry of the package
// named by its place in it, "Ly01/Ly0PaintMap.raw") and leaves paper, layers, undo, the
// current artwork's record and the files as they were.
//
// Main thread only (every texture is read back or uploaded in the GL context). Paths are absolute;
// the current folder is never changed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uErrors.h"
#include "uGLUtils.h"
#include "uPaperDimensions.h"
#include "uTypes.h"

namespace lw {

class TPaper;
class TModPaintSim;
class TGLTexture;
class TProgressReporter;
class TCustomPaintLayer;

inline constexpr int32_t kArtworkFileVersion = 28;

class EArtworkFileError : public ELumiwash {
public:
    // damaged false: the file may be sound, the system refused (a full disk, the paper, a busy save).
    explicit EArtworkFileError(const std::string& reason, bool damaged = true)
        : ELumiwash("Unable to load artwork file: " + reason), Reason(reason), Damaged(damaged) {}
    // The refusal of the artwork the painter chose ("Picture.qaw", or a package folder's name):
    // "Unable to load artwork file: Picture.qaw: <reason>".
    EArtworkFileError(const std::string& artwork, const std::string& reason, bool damaged)
        : ELumiwash("Unable to load artwork file: " + artwork + ": " + reason), Reason(reason),
          Artwork(artwork), Damaged(damaged) {}
    std::string Reason;
    std::string Artwork; // empty until the open names the file
    bool Damaged = true;
};

// What the artwork files need of the main window and the panels. Empty entries: the default noted.
struct TArtworkFileHost {
    // The underlay and overlay images' textures while they are loaded (nullptr: not loaded).
    std::function<TGLTexture*()> UnderlayTexture, OverlayTexture;
    // The texture a loaded underlay / overlay goes into, and the notice after it arrived (the image
    // marks itself loaded, rescales, refreshes); the panel's clear when the package has none.
    std::function<TGLTexture*()> UnderlayTarget, OverlayTarget;
    std::function<void(bool loaded)> UnderlayLoaded, OverlayLoaded;
    // The settings window's exchange format (false: the container).
    std::function<bool()> UseExchangeFormat;
    // The main window's paper size change (default: the paper applies the dimensions itself).
    std::function<void(const TPaintSimDimensons& dims)> SetPaperDimension;
    // The layers panel's big-reference state into / out of the artwork information.
    std::function<void()> SaveBigReference, LoadBigReference, RefreshBigReferencePosition;
    // The main window's end of a save (after the pack, on the zip thread's end or at once).
    std::function<void(bool ok, const std::string& error)> OnSaveThreadTerminate;
    // The background pack's progress (position, total), handed over on the main thread.
    std::function<void(int64_t position, int64_t total)> OnSaveCompressThreadProgress;
    // The main window's caption message during a save without the dialog ("" clears it).
    std::function<void(const std::string& text)> SetCaptionMessage;
    // The preview picture at a size (the export's appearance render); default: the screen cache.
    std::function<bool(TDim2D size, int32_t alphaMode, TPixels32& picture)> RenderPreview;
    // The same picture (no alpha) rendered into a texture of that size and not read back: an
    // auto-save reads it between frames. Default: the screen cache's render into a texture.
    std::function<bool(TDim2D size, TGLTexture& target)> RenderPreviewToTexture;
};
extern TArtworkFileHost ArtworkFileHost;

// The texture conversions the loader runs for older data versions (bound to the format converter by
// BindArtworkFiles; empty: not run).
struct TArtworkConversions {
    std::function<void(TGLTexture& oldFlow, TGLTexture& oldMask, TGLTexture& flowMap)> ConvertFormatTo14;
    std::function<void(TGLTexture& dryMask, TGLTexture& dryPaint)> FixDryMaskVersion15;
    std::function<void(TGLTexture& dryMask)> DryMaskConvertMode2;
    std::function<void(TGLTexture& dryMask)> MergeSPWet;
    std::function<void(TGLTexture& dryMask)> ConvertApart;
    // Negates a layer's colours (active: paint and dry paint; inactive: the dry paint only when asked).
    std::function<void(TCustomPaintLayer& layer, bool active, bool dryPaintToo)> NegateColor;
    // Softens the aggregation map of layer i (8 passes) when the settings ask for it after a load.
    std::function<void(int32_t layerIndex)> SoftenLayerAggreMap;
    // The repairs a completed load of the stored version gets (dry masks damaged by drivers).
    std::function<void(int32_t storedVersion)> RepairAfterLoad;
    // The main window's fix-after-load switch (the developer's "Fix loaded Artwork"): while it is
    // off, a completed load keeps its stored data as read and RepairAfterLoad is not run.
    bool FixLoadedArtwork = true;
};
extern TArtworkConversions ArtworkConversions;

// The artwork reader's version event (current version, stored version), raised after a load whose
// file version is not the current one.
extern std::function<void(int32_t currentVersion, int32_t storedVersion)> OnArtworkDataVersionEvent;

// Binds the conversions, the version event and the file-IO manager's context to the simulation.
void BindArtworkFiles(TModPaintSim& sim);

// ---- names

// The path without every ".qaw", ".jpg", ".png" (any case) and "_preview" at the end of its last part.
std::string ArtworkPathSansExt(const std::string& path);
std::string PreviewFileBaseName(const std::string& basePath);
// The last part of the base path.
std::string ArtworkDisplayName(const std::string& basePath);

// ---- saving

// Writes the artwork: <base>.qaw (or the folder <base>), and the preview. True when it was written (a
// threaded pack: started; its end reaches ArtworkFileHost.OnSaveThreadTerminate). On failure the old
// file stays, FileIOManager.LastErrorMsg says why, and the artwork is not marked saved.
bool SaveArtworkToFile(const std::string& fileName, TPaper& paper, bool showTextureMessages, bool hqPreview,
                       uint8_t previewAlphaMode, bool autoSave, bool saveAsFolder, bool previewFromThumbnail,
                       uint8_t progressToHint);
// The active layer, encoded into its own textures (the live ones untouched), into its layer folder.
bool SaveActiveLayerTextures(const std::filesystem::path& packageFolder, TPaper& paper,
                             TProgressReporter* dialog, bool showTextureMessages);
bool SaveLayerTextures(const std::filesystem::path& packageFolder, int32_t layerIndex,
                       TCustomPaintLayer& layer, TProgressReporter* dialog, bool showTextureMessages);
void SaveExtraImageTexture(TGLTexture& texture, const std::string& name,
                           const std::filesystem::path& packageFolder, TProgressReporter* dialog);
// Writes <preview base>.jpg (alpha mode 0) or .png; true when the file exists afterwards.
bool SaveArtworkPreview(std::string& previewBase, const std::string& base, const std::string& displayName,
                        TProgressReporter* dialog, bool highQuality, uint8_t alphaMode, bool autoSave,
                        bool fromThumbnail);

// ---- loading

// Unpacks <path>.qaw and loads it (the active layer index is kept). Raises EArtworkFileError.
void LoadArtworkFromFile(const std::string& pathSansExt, TPaper& paper, bool topLayerOnly,
                         bool showTextureMessages);
// A package saved as a folder (copied first: the folder is never written to).
void LoadArtworkFromFolder(const std::filesystem::path& packageFolder, const std::string& displayName,
                           TPaper& paper, bool topLayerOnly, bool showTextureMessages);
// The loader proper, on a folder of its own (it may unpack texture files inside it).
void LoadArtworkFromUnpackedFolder(const std::filesystem::path& packageFolder, const std::string& displayName,
                                   TPaper& paper, bool topLayerOnly, bool showTextureMessages,
                                   TProgressReporter* dialog);
// Reads "ArtworkInfoUTF8.ini", else "ArtworkInfo.ini", else "ArtworkInfo.txt" into the paper's
// record (second pass: without the big reference). False when none exists.
bool ReadArtworkInfo(const std::filesystem::path& packageFolder, TPaper& paper, TPaintSimDimensons& dims,
                     int32_t& fileVersion, bool secondPass);
// The progress steps a load of this version takes (3 per layer from version 14; the texture counts
// before), plus one each for an underlay and an overlay file.
int32_t CountLoadSteps(const std::filesystem::path& packageFolder, int32_t fileVersion, bool topLayerOnly,
                       int32_t layerCount, bool fullMode);

// Opens an artwork file or package folder as the user's open does: on success the current artwork's
// record names it (loaded, its version). Raises EArtworkFileError.
void OpenArtwork(const std::filesystem::path& path, TPaper& paper);
// Saves as the user's save does (preview as JPEG, the container, packed at once unless the zip
// manager runs threaded): on success the current artwork's record names the file, saved.
bool SaveArtwork(const std::filesystem::path& path, TPaper& paper, bool asFolder);

} // namespace lw
