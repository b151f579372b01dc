/*
 * Renders the painting off screen at a chosen size, into bitmaps, textures, a memory viewer or the
 * clipboard. Each render follows one pattern: save the visible state (layer factors, render mode,
 * toggles, camera), set it for the picture, draw through ScreenCaching, and put the state back
 * even when the render raises. Large or antialiased pictures are cut into tiles that RenderBands
 * joins into full-width bands, which RenderWhole stacks into one bitmap. Init must bind a
 * simulation first; without one the renders fail and return null or false.
 */
#include "uSnapshotter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uGLContext.h"
#include "uGLMemoryViewer.h"
#include "uGLUtils.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSimBase.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

// The shared instance, which CreateArtworkPreviewBitmap below uses. It cannot render until Init
// has given it a simulation.
TSnapshotter Snapshotter;

namespace {

void Log(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}

constexpr uint8_t kRed = 1;
constexpr uint8_t kGreen = 2;

using TSteadyClock = std::chrono::steady_clock;
double MsSince(TSteadyClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(TSteadyClock::now() - t0).count();
}

// One factor of 1 for each layer of the current painting, or an empty list when there is no
// painting or layer manager.
std::vector<float> Ones() {
    const int n = Paper && Paper->LayerManager ? Paper->LayerManager->Count() : 0;
    return std::vector<float>(static_cast<size_t>(n), 1.0f);
}

// Runs f, then g, also when f raises.
template <class F, class G> auto Finally(F&& f, G&& g) {
    try {
        // A void result cannot be held in a variable, so the two cases are told apart at compile
        // time. In the other branch the result is kept while g runs and returned afterwards.
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            g();
        } else {
            auto r = f();
            g();
            return r;
        }
    } catch (...) {
        g();
        throw;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Records

void TOutputParam::SaveVisualParam() {
    // Cleared first so that saving twice into one record does not append a second set of factors.
    LayerAlphas.clear();
    if (Paper && Paper->LayerManager)
        for (int i = 0; i < Paper->LayerManager->Count(); ++i)
            LayerAlphas.push_back(Paper->LayerManager->Layer(i).PaintLayerInfo.LayerToggle);
    if (Paper) RenderMode = Paper->ArtworkInfo.RenderMode();
}

void TOutputParam::ApplyVisualParam() const {
    const int n = Paper && Paper->LayerManager ? Paper->LayerManager->Count() : 0;
    // Too many factors are refused before any layer changes: 4 factors for 3 layers raise with
    // index 3. Fewer are accepted and leave the remaining layers as they are. Without a painting n
    // is 0, so a non-empty list raises here and the loop below never reaches a null Paper.
    if (static_cast<int>(LayerAlphas.size()) > n)
        throw std::out_of_range("Layer factor index " + std::to_string(n) + " out of range");
    for (size_t i = 0; i < LayerAlphas.size(); ++i)
        Paper->LayerManager->Layer(static_cast<int>(i)).PaintLayerInfo.LayerToggle = LayerAlphas[i];
    if (Paper) Paper->ArtworkInfo.SetRenderMode(RenderMode);
}

// The shorter forms all end in the last overload; whatever they are not given becomes 1, for the
// layers as well as the overlay, underlay and big reference.
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ) {
    return MakeOutputParam(rm, Tiled, HQ, Ones(), 1.0f, 1.0f, 1.0f);
}
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ,
                             const std::vector<float>& LayerAlphas) {
    return MakeOutputParam(rm, Tiled, HQ, LayerAlphas, 1.0f, 1.0f, 1.0f);
}
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ, float Overlay, float Underlay,
                             float BigRef) {
    return MakeOutputParam(rm, Tiled, HQ, Ones(), Overlay, Underlay, BigRef);
}
TOutputParam MakeOutputParam(const TRenderMode& rm, bool Tiled, bool HQ,
                             const std::vector<float>& LayerAlphas, float Overlay, float Underlay,
                             float BigRef) {
    TOutputParam p;
    p.Tiled = Tiled;
    p.HQ = HQ;
    p.RenderMode = rm;
    p.LayerAlphas = LayerAlphas;
    p.OverlayAlpha = Overlay;
    p.UnderlayAlpha = Underlay;
    p.BigRefAlpha = BigRef;
    return p;
}

// The snapshot parameters given here carry no underlay or layer factors, so both are set to 1.
TOutputParam TSnapshotParams::AsOutputParam() const {
    return MakeOutputParam(RenderMode, Tiled, HQ, OverlayAlpha, 1.0f, BigRefAlpha);
}

// In automatic mode a picture of 8192 x 8192 still goes in one piece, while 8193 x 100 is tiled.
// The sizes are 64-bit so that the product cannot overflow as an int would.
bool ShouldTile(TTilingMode mode, int64_t w, int64_t h) {
    switch (mode) {
    case tmAuto:
        return w > 8192 || h > 8192 || w * h > int64_t(67108864);
    case tmNoTiled:
        return false;
    case tmTiledSingle:
    case tmTiledQuarters:
        return true;
    }
    return false;
}

// Gives the cut points of a span, one more than there are parts, with no part longer than limit.
// For n = 10000, limit = 4096 and minParts = 1 the rounded-up division gives 3 parts, cut at 0,
// 3333, 6666 and 10000.
std::vector<int> SplitSpan(int n, int limit, int minParts) {
    limit = std::max(1, limit);
    int parts = std::max({1, minParts, (n + limit - 1) / limit});
    // Never more parts than pixels, so no part of a non-empty span is empty. A span of 0 still
    // gives one part, with the cut points 0 and 0.
    parts = std::min(parts, std::max(1, n));
    std::vector<int> b;
    for (int i = 0; i <= parts; ++i)
        b.push_back(static_cast<int>(int64_t(n) * i / parts));
    return b;
}

// Averages blocks of 2 x 2 pixels. Odd sizes round up: a width of 5 gives 3, and for the last
// column x1 is clamped to 4, so the edge pixel counts twice instead of being read past the end.
TPixels32 HalveBox(const TPixels32& src) {
    TPixels32 d;
    d.SetSize((src.Width + 1) / 2, (src.Height + 1) / 2);
    d.DrawMode = src.DrawMode;
    for (int y = 0; y < d.Height; ++y) {
        const int y0 = 2 * y, y1 = std::min(2 * y + 1, src.Height - 1);
        for (int x = 0; x < d.Width; ++x) {
            const int x0 = 2 * x, x1 = std::min(2 * x + 1, src.Width - 1);
            const uint32_t p[4] = {src.At(x0, y0), src.At(x1, y0), src.At(x0, y1), src.At(x1, y1)};
            uint32_t out = 0;
            // Each byte of the pixel is averaged by itself. The sum is at most 4 * 255 + 2 = 1022,
            // which divides to 255, so nothing spills into the next byte. Values 1, 2, 2, 2 give
            // (7 + 2) / 4 = 2.
            for (int c = 0; c < 32; c += 8) {
                uint32_t s = 2; // rounds to nearest
                for (uint32_t q : p)
                    s += (q >> c) & 0xFF;
                out |= (s / 4) << c;
            }
            d.At(x, y) = out;
        }
    }
    return d;
}

// ---------------------------------------------------------------------------------------------------
// TSnapshotter

void TSnapshotter::Init(TModPaintSim* sim) {
    // The simulation is only borrowed, so it has to outlive this binding. Passing null drops the
    // camera as well, and the guards in the render methods then refuse to work.
    FSim = sim;
    FCamera = sim ? std::make_unique<TSnapCamera>(*sim) : nullptr;
}

void TSnapshotter::SaveAndSetSnapMode(TSnapPartMode mode) {
    if (FCamera) FCamera->SaveAndSetSnapMode(mode);
}

void TSnapshotter::RestoreSnapMode() {
    if (FCamera) FCamera->RestoreSnapMode();
}

// The longest side a single render may have, in rendered pixels: MaxTileSide, or 4096 when that is
// not set, lowered to what the graphics context can hold.
int TSnapshotter::TileSideLimit() const {
    int limit = MaxTileSide > 0 ? MaxTileSide : 4096;
    if (TGLContext::Current()) {
        static int gpuLimit = 0; // the renderbuffer and texture limit of the context
        // Asked once and kept for later calls; an answer of 0 is not kept, so the next call with a
        // current context asks again.
        if (gpuLimit <= 0) gpuLimit = QueryGLInfo().MaxTextureSize;
        if (gpuLimit > 0) limit = std::min(limit, gpuLimit);
    }
    return limit;
}

// LastError is set in either case. While FQuietFailures is above 0 the failure goes only to the
// console; otherwise it is also written to the usage log and shown to the user in a message box.
void TSnapshotter::ReportFailure(const std::string& message) {
    LastError = message;
    if (FQuietFailures > 0) {
        Log("Error in creating snapshot: " + message, kRed);
        return;
    }
    TUsageLog::ErrorMessage("Error in creating snapshot: " + message, "", true);
    ShowMessageBox(
        TMsgKind::mkInformation, "",
        _("We're sorry for the error. Note that older GPU (e.g. Intel HD3000) or out-dated graphics "
          "drivers would have problem with large output. Please try update the driver or use a newer "
          "system. If it's due to memory limitation, please close other applications and try again."));
}

std::unique_ptr<TPixels32> TSnapshotter::Render(int w, int h, const TRenderMode& rm,
                                                const std::function<void()>& aimCamera, const char* what) {
    // An unbound snapshotter or an empty size is logged and returned as null, without the message
    // box that a raised error brings.
    if (!FSim || !FCamera || !ScreenCaching || !Paper) {
        LastError = "The snapshotter is not bound to a painting";
        Log(std::string(what) + ": " + LastError, kRed);
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        LastError = "Empty picture size " + std::to_string(w) + " x " + std::to_string(h);
        Log(std::string(what) + ": " + LastError, kRed);
        return nullptr;
    }
    auto bmp = std::make_unique<TPixels32>();
    bool ok = false;
    try {
        const auto t0 = TSteadyClock::now();
        TModPaintSim& sim = *FSim;
        Paper->ArtworkInfo.TempApplyRenderMode(rm);
        const bool savedWet = sim.WetDarkeningDisabled;
        sim.WetDarkeningDisabled = !SnapshotParams.WetDarkening;
        // aimCamera has to save the camera state as it sets the view, because the cleanup below
        // calls RestoreSnapMode once to match it.
        aimCamera();
        // The cleanup runs before the handler further down sees an exception, so the painting is
        // already back in its normal state when the message box opens.
        ok = Finally(
            [&] {
                return ScreenCaching->RenderToBitmap(w, h, *bmp, rm.AlphaMode != amNoAlpha,
                                                     sim.OverlayToggle.Visible(), sim.BigRefToggle.Visible());
            },
            [&] {
                Paper->ArtworkInfo.RestoreRenderMode();
                sim.WetDarkeningDisabled = savedWet;
                FCamera->RestoreSnapMode();
                char line[96];
                std::snprintf(line, sizeof line, "SnapScreenCacheToMV (%d x %d) %.0f ms", w, h, MsSince(t0));
                Log(line, kGreen);
            });
        // A render that returns false has raised nothing, so it is logged with the renderer's own
        // reason and not passed to ReportFailure.
        if (!ok) {
            Log("DoCreateSnapShotBitmap RenderToBitmapViaScreenCache", kRed);
            LastError = ScreenCaching->LastRenderError.empty() ? "The render gave no picture"
                                                               : ScreenCaching->LastRenderError;
        }
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        return nullptr;
    }
    if (!ok) return nullptr;
    return bmp;
}

std::unique_ptr<TPixels32> TSnapshotter::CreateSnapShotBitmap(int aWidth, int aHeight, const TRenderMode& rm,
                                                              TSnapPartMode part) {
    return Render(
        aWidth, aHeight, rm, [&] { FCamera->SaveAndSetSnapMode(part); }, "CreateSnapShotBitmap");
}

std::unique_ptr<TPixels32> TSnapshotter::CreateSnapShotTile(int fullW, int fullH, int x0, int y0, int w,
                                                            int h, const TRenderMode& rm) {
    // In a picture 100 rows high, the top tile with y0 = 0 and h = 40 becomes camera row 100 - 0 -
    // 40 = 60.
    return Render(
        w, h, rm,
        // The camera counts rows from the read-back's row 0, the picture's bottom row.
        [&] { FCamera->SaveAndSetTile(fullW, fullH, x0, fullH - y0 - h, w, h); }, "CreateSnapShotTile");
}

std::unique_ptr<TPixels32> TSnapshotter::CreateSnapShotBitmap(TDim2D dim, const TRenderMode& rm,
                                                              const std::vector<float>& LayerAlphas) {
    // ApplyVisualParam writes the factors and the render mode into the painting itself, so the
    // current ones are saved first and written back once the picture is made.
    TOutputParam saved;
    saved.SaveVisualParam();
    try {
        return Finally(
            [&] {
                MakeOutputParam(rm, false, false, LayerAlphas).ApplyVisualParam();
                return CreateSnapShotBitmap(dim.Width, dim.Height, rm, smWhole);
            },
            [&] { saved.ApplyVisualParam(); });
    } catch (const std::exception& e) {
        // The inner call reports its own render errors and returns null. What arrives here comes
        // from applying or restoring the factors, such as a list with more entries than there are
        // layers.
        ReportFailure(e.what());
        return nullptr;
    }
}

bool TSnapshotter::CreateSnapShotToTex(int aWidth, int aHeight, TGLTexture& DestTex, const TRenderMode& rm,
                                       TSnapPartMode part, bool ReadWrite) {
    // Unlike the bitmap renders, this one also needs TexOp for the copy, and it hands exceptions
    // on to the caller instead of reporting them.
    if (!FSim || !FCamera || !ScreenCaching || !Paper || !TexOp || aWidth <= 0 || aHeight <= 0) {
        LastError = "Nothing to render into a texture";
        return false;
    }
    const auto t0 = TSteadyClock::now();
    TModPaintSim& sim = *FSim;
    bool ok = false;
    Paper->ArtworkInfo.TempApplyRenderMode(rm);
    TGLSLShader& vis = sim.Sh("ShPaintVis");
    TGLSLShader& visS = sim.Sh("ShPaintVisS");
    const bool savedVis = vis.Enabled, savedVisS = visS.Enabled;
    Finally(
        [&] {
            FCamera->SaveAndSetSnapMode(part);
            // Both shaders are switched on for the render whatever their state was; the cleanup
            // puts each one's own flag back.
            vis.Enabled = visS.Enabled = true;
            const bool overlay = sim.OverlayToggle.FValue > 0.0f, bigRef = sim.BigRefToggle.FValue > 0.0f;
            if (EveryLayerHidden()) {
                // Only the pictures show: the composite alone, no layer pass. A destination that is
                // also a source of the render (ReadWrite), or one of another texel format, takes the
                // picture through a texture of its own.
                TGLTexture tmp;
                const bool through = ReadWrite || DestTex.Format() != tfRGBA;
                TGLTexture& target = through ? tmp : DestTex;
                ok = ScreenCaching->RenderPicturesToTexture(aWidth, aHeight, target, true, overlay, bigRef);
                if (!ok) {
                    LastError = ScreenCaching->LastRenderError;
                    return;
                }
                if (through) {
                    DestTex.SetBlankSize(aWidth, aHeight);
                    TexOp->CopyTexture(DestTex, tmp);
                }
                return;
            }
            TGLTexture tmp;
            tmp.SetFormat(tfRGBA);
            tmp.SetBlankSize(aWidth, aHeight);
            ok = ScreenCaching->RenderToTexture(aWidth, aHeight, &tmp, true, overlay, bigRef);
            if (!ok) {
                LastError = ScreenCaching->LastRenderError;
                return;
            }
            // The render always goes through a texture of its own, so a destination that is also
            // one of its sources (ReadWrite) reads nothing half-written.
            if (ReadWrite || DestTex.Width() != aWidth || DestTex.Height() != aHeight)
                DestTex.SetBlankSize(aWidth, aHeight);
            TexOp->CopyTexture(DestTex, tmp);
        },
        [&] {
            vis.Enabled = savedVis;
            visS.Enabled = savedVisS;
            FCamera->RestoreSnapMode();
            Paper->ArtworkInfo.RestoreRenderMode();
            char line[96];
            std::snprintf(line, sizeof line, "SnapToTex (%d x %d) %.0f ms", aWidth, aHeight, MsSince(t0));
            Log(line, kGreen);
        });
    return ok;
}

bool TSnapshotter::EveryLayerHidden() const {
    // The lite display shows every layer whatever its factor.
    if (!FSim || FSim->SystemMode() == smLite || !Paper || !Paper->LayerManager) return false;
    // The test is exact: a layer at 0.01 still counts as shown. A painting with no layers gives
    // false and so takes the normal render path.
    const int n = Paper->LayerManager->Count();
    for (int i = 0; i < n; ++i)
        if (Paper->LayerManager->Layer(i).PaintLayerInfo.LayerToggle != 0.0f) return false;
    return n > 0;
}

bool TSnapshotter::SnapshotToTex(TDim2D dim, const TRenderMode& rm, const std::vector<float>& LayerAlphas,
                                 TGLTexture& DestTex, bool ReadWrite) {
    // As in the bitmap form, the factors and render mode are restored afterwards, but an exception
    // goes on to the caller.
    TOutputParam saved;
    saved.SaveVisualParam();
    return Finally(
        [&] {
            MakeOutputParam(rm, false, false, LayerAlphas).ApplyVisualParam();
            return CreateSnapShotToTex(dim.Width, dim.Height, DestTex, rm, smWhole, ReadWrite);
        },
        [&] { saved.ApplyVisualParam(); });
}

bool TSnapshotter::RenderToMemoryViewer(int aWidth, int aHeight, TGLMemoryViewer& viewer,
                                        TSnapPartMode part) {
    if (!FCamera) return false;
    const auto t0 = TSteadyClock::now();
    const bool ok = FCamera->RenderToMemoryViewer(aWidth, aHeight, viewer, part);
    char line[96];
    std::snprintf(line, sizeof line, "SnapToMV (%d x %d) %.0f ms", aWidth, aHeight, MsSince(t0));
    Log(line, kGreen);
    return ok;
}

// Delivers the picture as full-width bands from top to bottom, so a receiver can write them out in
// turn without holding the whole picture. beforeTile gets the tile's number, counted from 1, and
// the total.
bool TSnapshotter::RenderBands(int w, int h, const TRenderMode& rm, bool HQ, bool tiled,
                               const std::function<void(int n, int count)>& beforeTile,
                               const std::function<void(const TPixels32& band, int y0)>& onBand) {
    if (w <= 0 || h <= 0) {
        LastError = "Empty picture size " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    // HQ renders at twice the size and halves the result, so a tile may cover only half the side
    // limit: with 4096 that is 2048 output pixels. A picture of 5000 x 3000 then becomes 3 columns
    // by 2 rows, 6 tiles.
    const int k = HQ ? 2 : 1;
    const int limit = TileSideLimit() / k; // output pixels per tile side
    const int minParts = tiled ? 2 : 1;
    // tiled only sets a minimum of two parts a side; the side limit can force cuts without it. A
    // side of one pixel stays whole.
    const std::vector<int> cols = SplitSpan(w, limit, std::min(minParts, w));
    const std::vector<int> rows = SplitSpan(h, limit, std::min(minParts, h));
    const int count = static_cast<int>((cols.size() - 1) * (rows.size() - 1));
    int n = 0;
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
        const int y0 = rows[r], bh = rows[r + 1] - y0;
        TPixels32 band;
        // With a single column no joining is needed: the tile itself is moved into band below,
        // which saves an allocation and a copy.
        if (cols.size() > 2) band.SetSize(w, bh);
        for (size_t c = 0; c + 1 < cols.size(); ++c) {
            const int x0 = cols[c], bw = cols[c + 1] - x0;
            ++n;
            if (beforeTile) beforeTile(n, count);
            // All positions and sizes are scaled by k, so tile edges fall on even pixels and
            // HalveBox returns exactly bw x bh without mixing in a neighbouring tile.
            std::unique_ptr<TPixels32> tile =
                count == 1 ? CreateSnapShotBitmap(k * w, k * h, rm, smWhole)
                           : CreateSnapShotTile(k * w, k * h, k * x0, k * y0, k * bw, k * bh, rm);
            // Bands already handed to onBand are not taken back, so on false the receiver holds an
            // incomplete picture.
            if (!tile) return false;
            if (HQ) *tile = HalveBox(*tile);
            if (cols.size() == 2) {
                band = std::move(*tile);
                break;
            }
            band.DrawMode = tile->DrawMode;
            // Tile rows are shorter than band rows, so they are copied one at a time, starting at
            // column x0.
            for (int y = 0; y < bh; ++y)
                std::copy_n(&tile->At(0, y), bw, &band.At(x0, y));
        }
        onBand(band, y0);
    }
    return true;
}

std::unique_ptr<TPixels32> TSnapshotter::RenderWhole(int w, int h, const TRenderMode& rm, bool HQ,
                                                     bool tiled) {
    auto out = std::make_unique<TPixels32>();
    // Negative sizes become 0 only so that SetSize can be called; RenderBands then refuses the
    // picture and sets LastError.
    out->SetSize(std::max(0, w), std::max(0, h));
    const bool ok = RenderBands(w, h, rm, HQ, tiled, {}, [&](const TPixels32& band, int y0) {
        out->DrawMode = band.DrawMode;
        // A band is exactly w pixels wide, so it fits as one block starting at row y0. The offset
        // is computed in ptrdiff_t because y0 * w can exceed an int in a large picture.
        std::copy(band.Pixels.begin(), band.Pixels.end(),
                  out->Pixels.begin() + static_cast<ptrdiff_t>(y0) * w);
    });
    if (!ok) return nullptr;
    return out;
}

bool TSnapshotter::SnapshotToClipboard(TDim2D dim, const TRenderMode& rm, bool AntiAliased,
                                       const std::vector<float>& LayerAlphas, float OverlayAlpha,
                                       float UnderlayAlpha, float BigRefAlpha) {
    if (!FSim) return false;
    const auto t0 = TSteadyClock::now();
    TModPaintSim& sim = *FSim;
    // These toggles are not part of what SaveVisualParam keeps, so they are pushed here and popped
    // in the cleanup below, after the layer factors have been restored.
    sim.OverlayToggle.Push(OverlayAlpha);
    sim.UnderlayToggle.Push(UnderlayAlpha);
    sim.BigRefToggle.Push(BigRefAlpha);
    bool ok = false;
    try {
        ok = Finally(
            [&] {
                std::unique_ptr<TPixels32> bmp;
                // The antialiased path goes through RenderWhole, which doubles the size and tiles
                // as needed. The plain path draws once at the asked size and sets the layer
                // factors with a push and a pop.
                if (AntiAliased) {
                    TOutputParam saved;
                    saved.SaveVisualParam();
                    bmp = Finally(
                        [&] {
                            MakeOutputParam(rm, false, true, LayerAlphas).ApplyVisualParam();
                            // 6000 x 4000 is 24000000 pixels and asks for tiles; 4000 x 4000 does
                            // not, though RenderBands may still cut it to keep to the side limit.
                            const bool tiled = int64_t(dim.Width) * dim.Height > int64_t(23592960);
                            return RenderWhole(dim.Width, dim.Height, rm, true, tiled);
                        },
                        [&] { saved.ApplyVisualParam(); });
                    if (!bmp) Log("SnapshotToClipboard failed: " + LastError, kRed);
                } else {
                    sim.PushLayerToggles(LayerAlphas);
                    bmp = Finally([&] { return CreateSnapShotBitmap(dim.Width, dim.Height, rm, smWhole); },
                                  [&] { sim.PopLayerToggles(); });
                }
                // False here covers both a failed render and a missing clipboard handler; only the
                // render sets LastError.
                if (!bmp || !OnSetClipboard) return false;
                const bool alpha = rm.AlphaMode != amNoAlpha;
                // The PNG form is offered only when the picture has alpha and the option is on.
                const bool png = alpha && IncludePNGOnCopy;
                if (png && OnBeforeCopyPNG) OnBeforeCopyPNG(_("Copying image as PNG to clipboard..."));
                // The bitmap is freed when this function object returns, so the handler cannot
                // keep a reference to it.
                OnSetClipboard(*bmp, alpha, png);
                return true;
            },
            [&] {
                sim.OverlayToggle.Pop();
                sim.UnderlayToggle.Pop();
                sim.BigRefToggle.Pop();
                char line[96];
                std::snprintf(line, sizeof line, "SnapshotToClipboard() (%d x %d) %.0f ms", dim.Width,
                              dim.Height, MsSince(t0));
                Log(line, kGreen);
            });
    } catch (const std::exception& e) {
        ReportFailure(e.what());
        return false;
    }
    return ok;
}

// rm is a copy, so dropping the alpha leaves the artwork's own render mode alone. Each layer is
// drawn at factor 1, including those hidden at the moment. Without a painting the result is null.
std::unique_ptr<TPixels32> CreateArtworkPreviewBitmap(TDim2D dim, bool withAlpha) {
    TRenderMode rm = Paper ? Paper->ArtworkInfo.RenderMode() : TRenderMode{};
    if (!withAlpha) rm.AlphaMode = amNoAlpha;
    return Snapshotter.CreateSnapShotBitmap(dim, rm, std::vector<float>(Ones()));
}

} // namespace lw
