#pragma once
// The one off-screen renderer of still pictures of the painting (exported files, the clipboard
// copy, pictures taken into textures, the artwork preview): it points the export camera at the
// whole paper, a quarter or a tile of it, applies the render mode and the layer and extra-image
// visibility the caller asks for, renders through the screen cache and puts everything back, also
// when the render fails. With the records that describe an export: what the user chose
// (TSnapshotParams) and what one render applies (TOutputParam).
//
// Main thread only (it owns the GL context).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uArtworkInfo.h"
#include "uGLTexture.h"
#include "uSnapCamera.h"
#include "uTypes.h"

namespace lw {

class TModPaintSim;
class TGLMemoryViewer;

enum TTilingMode { tmAuto, tmNoTiled, tmTiledSingle, tmTiledQuarters };
// The order of the export dialog's format list.
enum TOutputFormat { ofPNG, ofPSD, ofJPG, ofBMP, ofWEBP, ofWEBPLL };

// What one render applies.
struct TOutputParam {
    bool Tiled = false;
    bool HQ = false; // twice the size, then halved (2 x 2 box)
    bool OneFilePerLayer = false;
    TRenderMode RenderMode;
    std::vector<float> LayerAlphas; // one per layer, index 0 the top layer: the layers' LayerToggle
    float OverlayAlpha = 1.0f;
    float UnderlayAlpha = 1.0f;
    float BigRefAlpha = 1.0f;

    // Takes the layers' current toggles and the artwork's render mode.
    void SaveVisualParam();
    // Writes them back; more factors than layers raise std::out_of_range before anything changes.
    void ApplyVisualParam() const;
};

TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ);
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ,
                             const std::vector<float>& LayerAlphas);
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ, float Overlay, float Underlay,
                             float BigRef);
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ,
                             const std::vector<float>& LayerAlphas, float Overlay, float Underlay,
                             float BigRef);

// What the user chose in the export dialog.
struct TSnapshotParams {
    TDim2D OutputDim{0, 0};
    bool Tiled = false;
    bool HQ = false;
    TRenderMode RenderMode;
    TOutputFormat FormatIndex = ofPNG;
    bool OneFilePerLayer = false;
    float OverlayAlpha = 1.0f;
    float BigRefAlpha = 1.0f;
    bool WetDarkening = true;

    // Every layer 1.0, underlay 1.0; size, format, one-file-per-layer and wet darkening travel apart.
    TOutputParam AsOutputParam() const;
};

// The tiling decision for an output of w x h: automatic above 8192 on a side or above 8192 x 8192
// pixels (a 64-bit product), never for tmNoTiled, always for the two tiled modes.
bool ShouldTile(TTilingMode mode, int64_t w, int64_t h);

class TSnapshotter {
public:
    // The simulation whose camera, toggles and screen cache are used (nullptr unbinds).
    void Init(TModPaintSim* sim);
    bool Initialized() const { return FSim != nullptr; }
    TModPaintSim* Sim() const { return FSim; }

    TTilingMode TilingMode = tmAuto;
    // The export in progress (the main window copies the dialog's choice here); only WetDarkening
    // is read here.
    TSnapshotParams SnapshotParams;
    // The reason of the last failed render.
    std::string LastError;
    // While one of these lives, a failure is only logged and kept in LastError: the caller shows
    // the one message (the clipboard copy's), not the error chain's boxes as well.
    class TQuietFailures {
    public:
        explicit TQuietFailures(TSnapshotter& s) : S(s) { ++S.FQuietFailures; }
        ~TQuietFailures() { --S.FQuietFailures; }
        TQuietFailures(const TQuietFailures&) = delete;
        TQuietFailures& operator=(const TQuietFailures&) = delete;

    private:
        TSnapshotter& S;
    };

    TSnapPartMode SnapMode() const { return FCamera ? FCamera->SnapMode() : smWhole; }
    void SaveAndSetSnapMode(TSnapPartMode mode);
    void RestoreSnapMode();

    // A new picture of the part at aWidth x aHeight; nullptr on failure (reported, LastError set).
    std::unique_ptr<TPixels32> CreateSnapShotBitmap(int aWidth, int aHeight, const TRenderMode& rm,
                                                    TSnapPartMode part);
    std::unique_ptr<TPixels32> CreateSnapShotBitmap(TDim2D dim, const TRenderMode& rm, TSnapPartMode part) {
        return CreateSnapShotBitmap(dim.Width, dim.Height, rm, part);
    }
    // The whole paper with these layer factors (the extra-image toggles untouched).
    std::unique_ptr<TPixels32> CreateSnapShotBitmap(TDim2D dim, const TRenderMode& rm,
                                                    const std::vector<float>& LayerAlphas);
    // One tile [x0, x0 + w) x [y0, y0 + h) of a picture of the whole paper at fullW x fullH.
    std::unique_ptr<TPixels32> CreateSnapShotTile(int fullW, int fullH, int x0, int y0, int w, int h,
                                                  const TRenderMode& rm);

    // The whole paper with the layer factors into DestTex, resized to dim.
    bool SnapshotToTex(TDim2D dim, const TRenderMode& rm, const std::vector<float>& LayerAlphas,
                       TGLTexture& DestTex, bool ReadWrite);
    // The part into DestTex (ReadWrite: DestTex is also a source of the render, so the render goes
    // through a temporary texture first).
    bool CreateSnapShotToTex(int aWidth, int aHeight, TGLTexture& DestTex, const TRenderMode& rm,
                             TSnapPartMode part, bool ReadWrite);
    // The snapshot root through the export camera into the viewer (the shader warm-up's render).
    bool RenderToMemoryViewer(int aWidth, int aHeight, TGLMemoryViewer& viewer, TSnapPartMode part);

    // The host's clipboard: the picture, whether it has alpha, and whether to offer it as PNG too (the
    // host encodes it when a reader asks for that format, not while the user waits for the copy).
    // Empty: the clipboard copy fails.
    std::function<void(const TPixels32& picture, bool withAlpha, bool withPNG)> OnSetClipboard;
    // Shown when the copy offers the PNG ("Copying image as PNG to clipboard...").
    std::function<void(const std::string& hint)> OnBeforeCopyPNG;
    bool IncludePNGOnCopy = true;
    // The picture to the clipboard; anti-aliased copies render at twice the size and are halved,
    // tiled above 4096 x 5760 pixels.
    bool SnapshotToClipboard(TDim2D dim, const TRenderMode& rm, bool AntiAliased,
                             const std::vector<float>& LayerAlphas, float OverlayAlpha, float UnderlayAlpha,
                             float BigRefAlpha);

    // Tiles: the largest side of one render (0: 4096, never above the GPU's texture limit). A
    // tiled picture has at least 2 x 2 tiles; an untiled one whose render would not fit the GPU is
    // tiled all the same.
    int MaxTileSide = 0;
    int TileSideLimit() const;
    // Renders a picture of the whole paper at w x h (HQ: each tile at twice its size, then halved),
    // tile by tile, and hands it over in bands of whole rows from the top (band, its first row).
    // beforeTile(n, count) runs before tile n (1-based) and may raise (the user's abort). False when a
    // render failed (LastError says why).
    bool RenderBands(int w, int h, const TRenderMode& rm, bool HQ, bool tiled,
                     const std::function<void(int n, int count)>& beforeTile,
                     const std::function<void(const TPixels32& band, int y0)>& onBand);
    // The same into one picture (nullptr on failure).
    std::unique_ptr<TPixels32> RenderWhole(int w, int h, const TRenderMode& rm, bool HQ, bool tiled);

private:
    // Every layer's factor is 0: a render shows the pictures over and under the paper alone.
    bool EveryLayerHidden() const;
    std::unique_ptr<TPixels32> Render(int w, int h, const TRenderMode& rm,
                                      const std::function<void()>& aimCamera, const char* what);
    void ReportFailure(const std::string& message);
    int FQuietFailures = 0;
    TModPaintSim* FSim = nullptr;
    std::unique_ptr<TSnapCamera> FCamera;
};

extern TSnapshotter Snapshotter;

// The painting as it shows, every layer at its own opacity, at dim (for previews and thumbnails of
// the artwork package): nullptr on failure.
std::unique_ptr<TPixels32> CreateArtworkPreviewBitmap(TDim2D dim, bool withAlpha);

// The picture halved with a 2 x 2 box, each channel rounded (odd sides: the last row or column
// averages with itself).
TPixels32 HalveBox(const TPixels32& src);

// Splits n pixels into parts of at most limit, at least minParts, as even as possible: the part
// boundaries (first 0, last n).
std::vector<int> SplitSpan(int n, int limit, int minParts);

} // namespace lw
