// lw_cachepaint OUTDIR: paints two overlapping strokes straight into the layer textures (layer 1: a
// dry blue stroke, settled paint; layer 0, the active layer: a wet red stroke in its water) on
// generated cold-press paper, and writes what the screen cache shows:
//   OUTDIR/cache_painting.png    the export render at 1024 x 768
//   OUTDIR/cache_thumb_layer1.png the layer thumbnail of layer 1 (over a checkerboard)
//   OUTDIR/cache_mainthumb.png   the whole-view thumbnail
//   OUTDIR/optics_swatches.png   swatches of the display model (see docs/optics.md)
// lw_cachepaint OUTDIR --import PICTURE: then the layers are cleared, the paper made flat, PICTURE
// (PNG or JPEG) imported into the settled paint of the active layer (the paper growing to fit) and
//   OUTDIR/import_picture.png    what the screen cache shows of it
// lw_cachepaint OUTDIR --export FILE [--size WxH] [--type png|jpg|bmp|tiff|webp|webpll|psd]
//               [--tiled] [--tile-side N] [--hq] [--alpha] [--layers]
//   writes the two-layer painting through the artwork export instead (type from FILE's extension
//   when not given; --tiled renders in tiles of at most N pixels a side, --layers one file per layer
//   in the folder FILE), with its progress on stderr.
// lw_cachepaint OUTDIR --settle: a red glaze over the settled blue stroke, shown at 256 x 192
//   OUTDIR/settle_1_painted.png  wet, in its water
//   OUTDIR/settle_2_settled.png  settled (degree 1)
//   OUTDIR/settle_3_rewetted.png water laid again across the middle
//   OUTDIR/settle_4_lifted.png   a regional lift (degree 1) inside that water, then 60 frames
// lw_cachepaint OUTDIR --underlay PICTURE: PICTURE becomes the underlay (fitted to the paper) under
// the two strokes, and
//   OUTDIR/underlay_painting.png  what the screen cache shows (the strokes over the picture)
//   OUTDIR/underlay_snapdown.png  the same after both layers snapped down into the underlay
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "uArtworkExport.h"
#include "uCacheCompositing.h"
#include "uExtraImage.h"
#include "uGLContext.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageImporter.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProgress.h"
#include "uSettingsModel.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uUtilsMath.h"

#include "../ToolArgs.h"

using namespace lw;

namespace {

bool WritePNG(const std::filesystem::path& file, const TPixels32& p) {
    const bool ok = SaveBitmap32AsPNG(p, file);
    if (!ok) std::fprintf(stderr, "Cannot write %s\n", file.c_str());
    return ok;
}

float Lattice(int x, int y, uint32_t seed) {
    return static_cast<float>(LatticeHash(x, y, seed) & 0xFFFF) / 65535.0f;
}
float Noise(float x, float y, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = x - x0, ty = y - y0;
    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float a = Lattice(x0, y0, seed) + (Lattice(x0 + 1, y0, seed) - Lattice(x0, y0, seed)) * s(tx);
    const float b =
        Lattice(x0, y0 + 1, seed) + (Lattice(x0 + 1, y0 + 1, seed) - Lattice(x0, y0 + 1, seed)) * s(tx);
    return a + (b - a) * s(ty);
}

// Cold-press paper relief: a few octaves of value noise, height in red.
void MakePaper(TGLTexture& hf, TDim2D d) {
    std::vector<float> px(static_cast<size_t>(d.Width) * d.Height * 4);
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
            float h = 0.5f * Noise(x / 9.0f, y / 9.0f, 1) + 0.3f * Noise(x / 4.0f, y / 4.0f, 2) +
                      0.2f * Noise(x / 1.7f, y / 1.7f, 3);
            float* p = &px[(static_cast<size_t>(y) * d.Width + x) * 4];
            p[0] = p[1] = p[2] = h;
            p[3] = 1.0f;
        }
    hf.SetFormat(tfRGBA);
    hf.SetBlankSize(d);
    hf.WriteRegion(0, 0, d.Width, d.Height, ttFloat, px.data());
    hf.SetWrap(twRepeat, twRepeat);
}

// A brush stroke along y = centre + amplitude * sin(...), its amount in 0..1 at (u, v) in 0..1
// paper coordinates, with a slightly darker rim (where a drying wash leaves its pigment).
float Stroke(float u, float v, float centre, float amplitude, float phase, float halfWidth, float u0,
             float u1) {
    if (u < u0 || u > u1) return 0.0f;
    const float c = centre + amplitude * std::sin(phase + u * 6.0f);
    const float w = halfWidth * (0.85f + 0.15f * std::sin(u * 23.0f + phase));
    const float d = std::fabs(v - c) / w;
    if (d > 1.0f) return 0.0f;
    const float ends = std::min(1.0f, std::min(u - u0, u1 - u) / 0.03f);
    const float rim = 0.55f + 0.45f * std::pow(d, 6.0f);
    return std::min(1.0f, rim) * ends;
}

void Fill(TGLTexture& t, const std::function<glm::vec4(float u, float v)>& f) {
    const int w = t.Width(), h = t.Height();
    std::vector<float> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const glm::vec4 c = f((x + 0.5f) / w, (y + 0.5f) / h);
            float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    t.WriteRegion(0, 0, w, h, ttFloat, px.data());
}

// The export's progress on stderr.
class TStderrProgress : public TProgressReporter {
public:
    void SetDetailText(const std::string& text) override {
        TProgressReporter::SetDetailText(text);
        std::fprintf(stderr, "[%d/%d] %s\n", Position(), StepCount(), text.c_str());
    }
};

struct TExportArgs {
    std::string File;
    TDim2D Size{1024, 768};
    TImageFileType Type = ftNone;
    bool Tiled = false, HQ = false, Alpha = false, Layers = false;
    int TileSide = 0;
};

TImageFileType TypeFromName(std::string t) {
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!t.empty() && t[0] == '.') t.erase(0, 1);
    if (t == "png") return ftPNG;
    if (t == "jpg" || t == "jpeg") return ftJPG;
    if (t == "bmp") return ftBMP;
    if (t == "tif" || t == "tiff") return ftTIFF;
    if (t == "webp") return ftWEBP;
    if (t == "webpll") return ftWEBPLL;
    if (t == "psd") return ftPSD;
    return ftNone;
}

int RunExport(TModPaintSim& sim, const TExportArgs& a) {
    Snapshotter.Init(&sim);
    Snapshotter.MaxTileSide = a.TileSide;
    TImageFileType type = a.Type != ftNone ? a.Type : TypeFromName(std::filesystem::path(a.File).extension());
    if (type == ftNone) type = ftPNG;
    const TRenderMode rm = MakeRenderMode(a.Alpha ? amTranslucent : amNoAlpha, ptFullPaperTex, pcFullColor);
    const TOutputParam p = MakeOutputParam(rm, a.Tiled, a.HQ);
    TStderrProgress progress;
    const TFileIOResult r = SaveArtworkSnapshotToFile(a.File, type, a.Size, p, a.Layers, &progress);
    Snapshotter.Init(nullptr);
    if (r != srSuccess) {
        std::fprintf(stderr, "Export failed: %s\n",
                     r == srAborted ? "aborted" : LastFileIOErrorMessage.c_str());
        return 1;
    }
    std::fprintf(stderr, "Wrote %s%s (%d x %d)\n", FilenameSansImageExt(a.File).c_str(),
                 a.Layers ? "/" : ImageFileTypeToExt(type).c_str(), a.Size.Width, a.Size.Height);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* usage = "lw_cachepaint [OUTDIR [--import PICTURE | --underlay PICTURE | --settle | --export "
                        "FILE [--size WxH] [--type T] "
                        "[--tiled] [--tile-side N] [--hq] [--alpha] [--layers]]]";
    const std::filesystem::path out = argc > 1 ? argv[1] : ".";
    std::filesystem::path importFile, underlayFile;
    bool settleMode = false;
    TExportArgs exportArgs;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--import" && hasValue) {
            importFile = argv[++i];
        } else if (a == "--settle") {
            settleMode = true;
        } else if (a == "--underlay" && hasValue) {
            underlayFile = argv[++i];
        } else if (a == "--export" && hasValue) {
            exportArgs.File = argv[++i];
        } else if (a == "--size" && hasValue &&
                   std::sscanf(argv[i + 1], "%dx%d", &exportArgs.Size.Width, &exportArgs.Size.Height) == 2 &&
                   exportArgs.Size.Width > 0 && exportArgs.Size.Height > 0) {
            ++i;
        } else if (a == "--type" && hasValue && TypeFromName(argv[i + 1]) != ftNone) {
            exportArgs.Type = TypeFromName(argv[++i]);
        } else if (a == "--tile-side" && hasValue && std::atoi(argv[i + 1]) > 0) {
            exportArgs.TileSide = std::atoi(argv[++i]);
        } else if (a == "--tiled") {
            exportArgs.Tiled = true;
        } else if (a == "--hq") {
            exportArgs.HQ = true;
        } else if (a == "--alpha") {
            exportArgs.Alpha = true;
        } else if (a == "--layers") {
            exportArgs.Layers = true;
        } else {
            std::fprintf(stderr, "usage: %s\nunknown or incomplete option \"%s\"\n", usage, a.c_str());
            return 2;
        }
    }
    if (!lw::tools::PrepareOutputFolder(out, usage)) return 2;
    auto ctx = TGLContext::CreateHeadless();
    TSettingsModel settings;
    TModPaintSim sim(settings);
    TSimStartupOptions o;
    o.ViewerSize = {1024, 768};
    o.PaperSize = {512, 384};
    o.DryMaskRatio = 4;
    o.OutputScale = 4.0f;
    TSimStartup startup(sim, o);
    if (!startup.Start()) return 1;
    TLayerManager& lm = *Paper->LayerManager;
    lm.SetLayerCount(2);
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    MakePaper(sim.Tex("MLInput", "PaperHeightField"), paint);

    // Layer 1 (below): a dry ultramarine stroke, settled paint only.
    TCustomPaintLayer& below = lm.Layer(1);
    Fill(*below.BufferTex(LyDryPaintMap), [](float u, float v) {
        const float a = Stroke(u, v, 0.42f, 0.12f, 0.3f, 0.16f, 0.06f, 0.94f);
        return a > 0.0f ? glm::vec4(0.16f, 0.30f, 0.72f, a) : glm::vec4(0.0f);
    });
    Fill(*below.BufferTex(LyFlowMap), [](float, float) { return glm::vec4(0.0f, 0.5f, 0.5f, 0.0f); });
    // Layer 0 (active): a wet alizarin stroke across it, still in its water.
    const TActiveLayerMLPPSet set = lm.ActiveMLPPSet();
    auto ping = [](TGLMatLibPingPong* p, const char* n) -> TGLTexture& { return *p->PingTex(p->IndexOf(n)); };
    auto wetStroke = [](float u, float v) { return Stroke(v, u, 0.5f, 0.10f, 1.7f, 0.13f, 0.08f, 0.92f); };
    Fill(ping(set.PaintMap, "PaintMap"), [&](float u, float v) {
        const float a = wetStroke(u, v);
        return a > 0.0f ? glm::vec4(0.78f, 0.12f, 0.22f, a) : glm::vec4(0.0f);
    });
    Fill(ping(set.WetMask, "MaskMap"), [&](float u, float v) {
        // The water reaches a little beyond the pigment.
        float w = 0.0f;
        for (float du : {-0.012f, 0.0f, 0.012f})
            w = std::max(w, wetStroke(u + du, v) > 0.0f ? 1.0f : 0.0f);
        return glm::vec4(w, 0.0f, 0.0f, 0.0f);
    });
    // A dry scumble of the same red under the wet stroke's start (settled paint of the active layer).
    Fill(ping(set.DryPaint, "DryPaintMap"), [](float u, float v) {
        const float a = Stroke(u, v, 0.80f, 0.03f, 0.0f, 0.05f, 0.55f, 0.90f) * 0.8f;
        return a > 0.0f ? glm::vec4(0.78f, 0.12f, 0.22f, a) : glm::vec4(0.0f);
    });

    // The display: caches over a stand-in paper plane.
    TPaperDisplayScene& scene = startup.Display();
    TScreenCacheSetup setup;
    setup.PaperPlane = &scene.Root;
    setup.ViewerSize = {1024, 768};
    setup.LayerCount = lm.Count();
    InitScreenCaching(sim, *ScreenCaching, 20, false, false, setup);
    InitThumbnailCache(sim, *Thumbnailing, true, setup);
    InitThumbnailCache(sim, *Thumbnailing2, false, setup);
    for (TThumbnailViewCache* t : {Thumbnailing, Thumbnailing2}) {
        t->SetEnabled(true);
        t->SetFrameDim(256, 256);
        t->Ready = true;
    }

    if (!exportArgs.File.empty()) return RunExport(sim, exportArgs);

    TPixels32 picture;
    if (!ScreenCaching->RenderToBitmap(1024, 768, picture, false, false, false)) {
        std::fprintf(stderr, "Export render failed: %s\n", ScreenCaching->LastRenderError.c_str());
        return 1;
    }
    bool ok = WritePNG(out / "cache_painting.png", picture);
    Thumbnailing2->RenderNow(true);
    ok = WritePNG(out / "cache_thumb_layer1.png", Thumbnailing2->CreateBitmapFromThumb2(1, 128, 256)) && ok;
    Thumbnailing->RenderNow(true);
    ok = WritePNG(out / "cache_mainthumb.png", sim.Tex("MLThumbnails", "MainThumb").ToPixels32()) && ok;

    if (settleMode) {
        // Only the active layer's glaze over the blue stroke below; no older settled paint.
        Fill(ping(set.DryPaint, "DryPaintMap"), [](float, float) { return glm::vec4(0.0f); });
        auto shot = [&](const char* name) {
            TPixels32 pic;
            const bool done = ScreenCaching->RenderToBitmap(256, 192, pic, false, false, false);
            if (!done) std::fprintf(stderr, "Render failed: %s\n", ScreenCaching->LastRenderError.c_str());
            return done && WritePNG(out / name, pic);
        };
        ok = shot("settle_1_painted.png") && ok;
        if (!PaintSettler || !PaintLifter) return 1;
        PaintSettler->SettlePaint(1.0f, false, false);
        ok = shot("settle_2_settled.png") && ok;
        // Water across the middle third: the wet mask and the lattice's water.
        Fill(ping(set.WetMask, "MaskMap"), [](float u, float) {
            return glm::vec4(u > 1.0f / 3.0f && u < 2.0f / 3.0f ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
        });
        Fill(ping(set.LBM, "Dist0Map"), [](float u, float) {
            return glm::vec4(u > 1.0f / 3.0f && u < 2.0f / 3.0f ? 0.3f : 0.0f, 0.0f, 0.0f, 0.0f);
        });
        ok = shot("settle_3_rewetted.png") && ok;
        PaintLifter->Rewet(false, 1.0f, false);
        // The lifted paint runs in the water for a second; what stayed settled does not move.
        for (int i = 0; i < 60; ++i)
            SimStepper.Step(1.0 / 60.0, true);
        ok = shot("settle_4_lifted.png") && ok;
        return ok ? 0 : 1;
    }

    if (!underlayFile.empty()) {
        TPixels32 withUnderlay;
        Underlay->TargetDim = paint.Scaled(2.0f);
        if (!Underlay->LoadGLTexture(underlayFile, true)) {
            std::fprintf(stderr, "Cannot load the underlay %s\n", underlayFile.c_str());
            return 1;
        }
        Underlay->SetAlpha(1.0f);
        ok = ScreenCaching->RenderToBitmap(1024, 768, withUnderlay, false, false, false) && ok;
        ok = WritePNG(out / "underlay_painting.png", withUnderlay) && ok;
        try {
            sim.UserSnapDown(true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Snap-down failed: %s\n", e.what());
            return 1;
        }
        TPixels32 snapped;
        ok = ScreenCaching->RenderToBitmap(1024, 768, snapped, false, false, false) && ok;
        ok = WritePNG(out / "underlay_snapdown.png", snapped) && ok;
        return ok ? 0 : 1;
    }

    // Swatches: rows settled (dry) paint / wet paint in water / settled paint re-wetted; columns five
    // amounts of pigment, the right half glazed over the ultramarine of layer 1.
    Fill(*below.BufferTex(LyDryPaintMap),
         [](float u, float) { return u > 0.5f ? glm::vec4(0.16f, 0.30f, 0.72f, 0.7f) : glm::vec4(0.0f); });
    Fill(ping(set.PaintMap, "PaintMap"), [](float u, float v) {
        const float a = std::fmod(u * 2.0f, 1.0f);
        return (v > 1.0f / 3.0f && v < 2.0f / 3.0f)
                   ? glm::vec4(0.78f, 0.12f, 0.22f, std::ceil(a * 5.0f) / 5.0f)
                   : glm::vec4(0.0f);
    });
    Fill(ping(set.WetMask, "MaskMap"),
         [](float, float v) { return glm::vec4(v > 1.0f / 3.0f ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f); });
    Fill(ping(set.DryPaint, "DryPaintMap"), [](float u, float v) {
        const float a = std::fmod(u * 2.0f, 1.0f);
        return (v < 1.0f / 3.0f || v > 2.0f / 3.0f)
                   ? glm::vec4(0.78f, 0.12f, 0.22f, std::ceil(a * 5.0f) / 5.0f)
                   : glm::vec4(0.0f);
    });
    TPixels32 swatches;
    ok = ScreenCaching->RenderToBitmap(1024, 768, swatches, false, false, false) && ok;
    ok = WritePNG(out / "optics_swatches.png", swatches) && ok;

    if (!importFile.empty()) {
        // A flat paper and empty layers: the picture's colours show as they are.
        Fill(sim.Tex("MLInput", "PaperHeightField"),
             [](float, float) { return glm::vec4(0.5f, 0.0f, 0.0f, 0.0f); });
        Fill(*below.BufferTex(LyDryPaintMap), [](float, float) { return glm::vec4(0.0f); });
        Fill(ping(set.PaintMap, "PaintMap"), [](float, float) { return glm::vec4(0.0f); });
        Fill(ping(set.WetMask, "MaskMap"), [](float, float) { return glm::vec4(0.0f); });
        Fill(ping(set.DryPaint, "DryPaintMap"), [](float, float) { return glm::vec4(0.0f); });
        try {
            ImportImageFile(sim, importFile, false);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Import failed: %s\n", e.what());
            return 1;
        }
        TPixels32 imported;
        ok = ScreenCaching->RenderToBitmap(1024, 768, imported, false, false, false) && ok;
        ok = WritePNG(out / "import_picture.png", imported) && ok;
    }
    return ok ? 0 : 1;
}
