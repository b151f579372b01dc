// The artwork export on the real GL path: a two-layer painting rendered through the screen cache and
// written in every format, whole and in tiles, with progress and abort; the snapshotter's camera,
// tiling decision and restore; the shader warm-up's memory-viewer render.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FilesTestSupport.h"
#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uArtworkExport.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uExtraImage.h"
#include "uGLBMPImage.h"
#include "uGLMemoryViewer.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageConverter.h"
#include "uImageWriters.h"
#include "uPaper.h"
#include "uSnapshotter.h"
#include "uUtilsMath.h"

namespace fs = std::filesystem;

namespace lw::test {
namespace {

// Texels that change from one to the next (value noise and hard edges), so a tile seam or a shifted
// tile shows.
void FillLayer(TGLTexture& t, uint32_t seed, glm::vec3 colour) {
    const int w = t.Width(), h = t.Height();
    std::vector<float> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float n = static_cast<float>(LatticeHash(x / 3, y / 3, seed) & 0xFF) / 255.0f;
            const bool band = ((x / 37 + y / 23 + static_cast<int>(seed)) % 3) == 0;
            float* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = band ? 0.3f + 0.6f * n : 0.0f;
        }
    t.WriteRegion(0, 0, w, h, ttFloat, px.data());
}

struct TDiff {
    int Max = 0;
    double Mean = 0;
};
TDiff Compare(const TPixels32& a, const TPixels32& b) {
    TDiff d;
    if (a.Width != b.Width || a.Height != b.Height) {
        d.Max = 999;
        return d;
    }
    double sum = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i)
        for (int c = 0; c < 32; c += 8) {
            const int v = std::abs(int((a.Pixels[i] >> c) & 0xFF) - int((b.Pixels[i] >> c) & 0xFF));
            d.Max = std::max(d.Max, v);
            sum += v;
        }
    d.Mean = sum / (a.Pixels.size() * 4.0);
    return d;
}

// Records what the export reports; aborts when the detail text matches AbortAt.
class TFakeProgress : public TProgressReporter {
public:
    std::vector<std::string> Details;
    std::string AbortAt;
    void SetDetailText(const std::string& t) override {
        TProgressReporter::SetDetailText(t);
        Details.push_back(t);
        if (t == AbortAt) SetUserAbort(true);
    }
};

std::string RunCommand(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

class ArtworkExportTest : public SimModuleTest {
protected:
    void SetUp() override {
        SimModuleTest::SetUp();
        NewModule();
        TSimStartupOptions o;
        o.ViewerSize = {1024, 768};
        o.PaperSize = {512, 384};
        o.DryMaskRatio = 4;
        o.OutputScale = 4.0f;
        startup = std::make_unique<TSimStartup>(*sim, o);
        ASSERT_TRUE(startup->Start());
        TLayerManager& lm = *Paper->LayerManager;
        lm.SetLayerCount(2);
        lm.Layer(0).PaintLayerInfo.LayerName = "Top";
        lm.Layer(1).PaintLayerInfo.LayerName = "Bottom";
        FillLayer(*lm.Layer(1).BufferTex(LyDryPaintMap), 7, {0.16f, 0.30f, 0.72f});
        const TActiveLayerMLPPSet set = lm.ActiveMLPPSet();
        FillLayer(*set.DryPaint->PingTex(set.DryPaint->IndexOf("DryPaintMap")), 3, {0.78f, 0.12f, 0.22f});
        TScreenCacheSetup setup;
        setup.PaperPlane = &startup->Display().Root;
        setup.ViewerSize = {1024, 768};
        setup.LayerCount = lm.Count();
        InitScreenCaching(*sim, *ScreenCaching, 20, false, false, setup);
        Snapshotter.Init(sim.get());
        Snapshotter.MaxTileSide = 0;
        UserSnapOutputParam = TUserSnapOutputParam{};
        dir = CaseFolder();
    }
    void TearDown() override {
        Snapshotter.Init(nullptr);
        Snapshotter.MaxTileSide = 0;
        SimModuleTest::TearDown();
    }
    // What the screen cache shows, untiled, in one render.
    TPixels32 Reference(int w, int h, bool alpha = false) {
        TPixels32 p;
        EXPECT_TRUE(ScreenCaching->RenderToBitmap(w, h, p, alpha, false, false))
            << ScreenCaching->LastRenderError;
        return p;
    }
    TFileIOResult Export(const std::string& name, TImageFileType t, TDim2D d, bool tiled, bool hq = false,
                         TProgressReporter* progress = nullptr, bool alpha = false) {
        const TRenderMode rm = MakeRenderMode(alpha ? amTranslucent : amNoAlpha, ptFullPaperTex, pcFullColor);
        return SaveArtworkSnapshotToFile((dir / name).string(), t, d, MakeOutputParam(rm, tiled, hq), false,
                                         progress);
    }
    // Files in the folder that are not the given ones (temporary leftovers).
    std::vector<std::string> Others(std::initializer_list<std::string> keep) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), n) == keep.end()) out.push_back(n);
        }
        return out;
    }
    fs::path dir;
};

TEST(SnapshotTables, CameraTilingAndSplits) {
    // Aspect 2: a quarter at scene scale 1.0, the whole at 0.5; quarters centred on each quarter.
    EXPECT_FLOAT_EQ(SnapCameraPose(smWhole, 20, 10, 2.0f).SceneScale, 0.5f);
    const TSnapCameraPose q = SnapCameraPose(smBottomLeft, 20, 10, 2.0f);
    EXPECT_FLOAT_EQ(q.SceneScale, 1.0f);
    EXPECT_FLOAT_EQ(q.Position.x, -5.0f);
    EXPECT_FLOAT_EQ(q.Position.z, 2.5f); // the read-back's row 0 (+z) is the picture's bottom
    EXPECT_FLOAT_EQ(SnapCameraPose(smTopRight, 20, 10, 0.5f).SceneScale, 2.0f);
    // A tile of an even picture equals the quarter's camera (tile rows count from the read-back's row 0).
    const TSnapCameraPose t = TileCameraPose(0.5f, 20.0f, 2000, 1000, 0, 0, 1000, 500);
    EXPECT_FLOAT_EQ(t.SceneScale, 1.0f);
    EXPECT_NEAR(t.Position.x, -5.0f, 1e-5);
    EXPECT_NEAR(t.Position.z, 2.5f, 1e-5);

    struct {
        TTilingMode mode;
        int64_t w, h;
        bool tiled;
    } cases[] = {
        {tmAuto, 8192, 8192, false},   {tmAuto, 8193, 100, true},       {tmAuto, 100, 8193, true},
        {tmAuto, 8000, 8400, true},    {tmAuto, 60000, 60000, true},    {tmNoTiled, 60000, 60000, false},
        {tmTiledSingle, 10, 10, true}, {tmTiledQuarters, 10, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShouldTile(c.mode, c.w, c.h), c.tiled) << c.w << " x " << c.h;

    EXPECT_EQ(SplitSpan(1001, 4096, 2), (std::vector<int>{0, 500, 1001}));
    EXPECT_EQ(SplitSpan(1000, 300, 2), (std::vector<int>{0, 250, 500, 750, 1000}));
    EXPECT_EQ(SplitSpan(1, 4096, 2), (std::vector<int>{0, 1}));
}

TEST(SnapshotTables, HalveBoxRounds) {
    TPixels32 p;
    p.SetSize(3, 2);
    p.Pixels = {0x00000000u, 0x00000003u, 0xFF0000FFu, 0x00000001u, 0x00000000u, 0xFF0000FFu};
    const TPixels32 h = HalveBox(p);
    ASSERT_EQ(h.Width, 2);
    ASSERT_EQ(h.Height, 1);
    EXPECT_EQ(h.Pixels[0], 0x00000001u); // (0 + 3 + 1 + 0 + 2) / 4
    EXPECT_EQ(h.Pixels[1], 0xFF0000FFu); // the odd column averages with itself
}

TEST_F(ArtworkExportTest, TiledEqualsSinglePassAlsoForOddSizes) {
    // Tiles of at most 512 pixels: 1200 x 900 is a grid of 3 x 2, 1001 x 751 one of 2 x 2 with
    // uneven halves. The sizes keep the paper's 4:3 (as the export dialog does): at another aspect the
    // whole render already stretches the layers over the paper, which tiles do not repeat.
    for (TDim2D d : {TDim2D{1200, 900}, TDim2D{1001, 751}}) {
        Snapshotter.MaxTileSide = 0;
        const TPixels32 whole = Reference(d.Width, d.Height);
        Snapshotter.MaxTileSide = 512;
        const std::string name = "tiled" + std::to_string(d.Width);
        ASSERT_EQ(Export(name + ".png", ftPNG, d, true), srSuccess) << LastFileIOErrorMessage;
        const TPixels32 tiled = LoadImageFile(dir / (name + ".png"));
        ASSERT_EQ(tiled.Width, d.Width);
        ASSERT_EQ(tiled.Height, d.Height);
        const TDiff diff = Compare(whole, tiled);
        // Not bit for bit: a tile's camera sits at float positions that differ from the whole view's
        // in the last bits, so the rare sample exactly on a texel edge of the paper relief rounds the
        // other way (a few levels on about one channel in a thousand).
        EXPECT_LE(diff.Max, 8) << d.Width << " x " << d.Height;
        EXPECT_LT(diff.Mean, 0.01) << d.Width << " x " << d.Height;
    }
    EXPECT_EQ(Others({"tiled1200.png", "tiled1001.png"}), std::vector<std::string>{});
}

TEST_F(ArtworkExportTest, FormatsRoundTrip) {
    const TDim2D d{1024, 768};
    const TPixels32 ref = Reference(d.Width, d.Height);
    ASSERT_EQ(Export("p.png", ftPNG, d, false), srSuccess) << LastFileIOErrorMessage;
    EXPECT_EQ(Compare(ref, LoadImageFile(dir / "p.png")).Max, 0);
    ASSERT_EQ(Export("b.bmp", ftBMP, d, false), srSuccess);
    TGLBMPImage bmp;
    bmp.LoadFromFile(dir / "b.bmp");
    EXPECT_EQ(Compare(ref, *bmp.Create32BitsBitmap()).Max, 0);
    // The type decides the extension: a ".PNG" name written as JPEG ends in ".jpg".
    ASSERT_EQ(Export("j.PNG", ftJPG, d, false), srSuccess);
    ASSERT_TRUE(fs::exists(dir / "j.jpg"));
    // Lossy formats: the test painting's 3-pixel noise is the hardest case for them.
    EXPECT_LT(Compare(ref, LoadImageFile(dir / "j.jpg")).Mean, 8.0);

    ASSERT_EQ(Export("t.tiff", ftTIFF, d, false), srSuccess);
    TIFF* tif = TIFFOpen((dir / "t.tiff").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::vector<uint32_t> rgba(static_cast<size_t>(d.Width) * d.Height);
    ASSERT_EQ(TIFFReadRGBAImageOriented(tif, d.Width, d.Height, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    TIFFClose(tif);
    TPixels32 fromTiff;
    fromTiff.SetSize(d.Width, d.Height);
    for (size_t i = 0; i < rgba.size(); ++i) // ABGR -> ARGB
        fromTiff.Pixels[i] = (rgba[i] & 0xFF00FF00u) | ((rgba[i] & 0xFF) << 16) | ((rgba[i] >> 16) & 0xFF);
    EXPECT_EQ(Compare(ref, fromTiff).Max, 0);

    for (TImageFileType t : {ftWEBPLL, ftWEBP}) {
        ASSERT_EQ(Export(t == ftWEBP ? "w.webp" : "wl.webp", t, d, false), srSuccess);
        const std::string data = ReadAll(dir / (t == ftWEBP ? "w.webp" : "wl.webp"));
        int w = 0, h = 0;
        uint8_t* px = WebPDecodeBGRA(reinterpret_cast<const uint8_t*>(data.data()), data.size(), &w, &h);
        ASSERT_NE(px, nullptr);
        TPixels32 p;
        p.SetSize(w, h);
        std::memcpy(p.Pixels.data(), px, p.Pixels.size() * 4);
        WebPFree(px);
        const TDiff diff = Compare(ref, p);
        if (t == ftWEBPLL)
            EXPECT_EQ(diff.Max, 0);
        else
            EXPECT_LT(diff.Mean, 8.0);
    }
    EXPECT_EQ(Others({"p.png", "b.bmp", "j.jpg", "t.tiff", "w.webp", "wl.webp"}), std::vector<std::string>{});
}

TEST_F(ArtworkExportTest, AlphaAndHighQuality) {
    // With alpha the PNG keeps the transparency of the render.
    const TPixels32 ref = Reference(640, 480, true);
    ASSERT_EQ(Export("a.png", ftPNG, {640, 480}, false, false, nullptr, true), srSuccess);
    const TPixels32 a = LoadImageFile(dir / "a.png");
    EXPECT_EQ(a.DrawMode, dmBlend);
    EXPECT_EQ(Compare(ref, a).Max, 0);
    // HQ renders at twice the size and halves: the requested size, close to the plain render.
    ASSERT_EQ(Export("hq.png", ftPNG, {800, 600}, false, true), srSuccess);
    const TPixels32 hq = LoadImageFile(dir / "hq.png");
    EXPECT_EQ(hq.Width, 800);
    EXPECT_EQ(hq.Height, 600);
    EXPECT_LT(Compare(Reference(800, 600), hq).Mean, 6.0);
}

TEST_F(ArtworkExportTest, ProgressAbortAndBadPath) {
    // The steps and texts of a tiled export.
    TFakeProgress p;
    ASSERT_EQ(Export("q.png", ftPNG, {900, 700}, true, false, &p), srSuccess);
    EXPECT_EQ(p.Details, (std::vector<std::string>{"Rendering quardrant 1...", "Rendering quardrant 2...",
                                                   "Rendering quardrant 3...", "Rendering quardrant 4..."}));
    EXPECT_EQ(p.Position(), p.StepCount());
    EXPECT_GT(p.StepCount(), 0);
    // An abort in quadrant 3 ends as srAborted; the file that was there stays, nothing else appears.
    { std::ofstream(dir / "keep.png") << "old"; }
    TFakeProgress abortAt3;
    abortAt3.AbortAt = "Rendering quardrant 3...";
    EXPECT_EQ(Export("keep.png", ftPNG, {900, 700}, true, false, &abortAt3), srAborted);
    EXPECT_EQ(ReadAll(dir / "keep.png"), "old");
    EXPECT_EQ(Others({"q.png", "keep.png"}), std::vector<std::string>{});
    // One file per layer, cancelled at the second layer: the folder it made goes with the first file.
    const TRenderMode rm = MakeRenderMode(amNoAlpha, ptFullPaperTex, pcFullColor);
    TFakeProgress abortAtLayer2;
    abortAtLayer2.AbortAt = "Rendering Layer 2...";
    EXPECT_EQ(SaveArtworkSnapshotToFile((dir / "layers.png").string(), ftPNG, {128, 96},
                                        MakeOutputParam(rm, false, false), true, &abortAtLayer2),
              srAborted);
    EXPECT_EQ(Others({"q.png", "keep.png"}), std::vector<std::string>{});
    // A folder that does not exist: a failure that says so.
    prompter.Clear();
    EXPECT_EQ(Export("no/such/folder/x.png", ftPNG, {64, 48}, false), srFail);
    EXPECT_NE(LastFileIOErrorMessage.find("Cannot write to folder"), std::string::npos)
        << LastFileIOErrorMessage;
    // The user can mend it: one box in plain words, no error-report question.
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text,
              "Error saving file: The folder " + (dir / "no/such/folder").string() + " does not exist.");
    // A format that cannot hold the size fails before anything renders.
    EXPECT_EQ(Export("big.webp", ftWEBP, {20000, 100}, true), srFail);
    EXPECT_NE(LastFileIOErrorMessage.find("16383"), std::string::npos) << LastFileIOErrorMessage;
}

// An export onto a symbolic link replaces the file the link leads to and keeps the link, for every
// way a picture is written (the row writers, the BMP image, the PSD stack, the PNG encoder).
TEST_F(ArtworkExportTest, ALinkedTargetStaysALink) {
    fs::create_directories(dir / "real");
    const TPixels32 ref = Reference(160, 120);
    for (auto [name, type] :
         {std::pair{"l.jpg", ftJPG}, std::pair{"l.bmp", ftBMP}, std::pair{"l.tiff", ftTIFF},
          std::pair{"l.psd", ftPSD}, std::pair{"l.png", ftPNG}}) {
        { std::ofstream(dir / "real" / name) << "old"; }
        fs::create_symlink(fs::path("real") / name, dir / name);
        ASSERT_EQ(Export(name, type, {160, 120}, false), srSuccess) << name << ": " << LastFileIOErrorMessage;
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(fs::read_symlink(dir / name), fs::path("real") / name) << name;
        EXPECT_GT(fs::file_size(dir / "real" / name), 100u) << name;
        if (type == ftBMP) {
            TGLBMPImage bmp;
            bmp.LoadFromFile(dir / "real" / name);
            EXPECT_EQ(Compare(ref, *bmp.Create32BitsBitmap()).Max, 0);
        }
    }
    EXPECT_EQ(Others({"real", "l.jpg", "l.bmp", "l.tiff", "l.psd", "l.png"}), std::vector<std::string>{});
    std::vector<std::string> inReal;
    for (const auto& e : fs::directory_iterator(dir / "real"))
        inReal.push_back(e.path().filename().string());
    std::sort(inReal.begin(), inReal.end());
    EXPECT_EQ(inReal, (std::vector<std::string>{"l.bmp", "l.jpg", "l.png", "l.psd", "l.tiff"}));
}

TEST_F(ArtworkExportTest, PSDOfTwoLayers) {
    EXPECT_EQ(LayerStackLabels(true), (std::vector<std::string>{"Thumbnail", "Bottom", "Top"}));
    ASSERT_EQ(Export("stack.psd", ftPSD, {320, 240}, false), srSuccess) << LastFileIOErrorMessage;
    ASSERT_TRUE(fs::exists(dir / "stack.psd"));
    if (FindProgramInPath("identify").empty()) GTEST_SKIP() << "no identify";
    const std::string listing =
        RunCommand("identify -format '%[label]|%wx%h\\n' '" + (dir / "stack.psd").string() + "'");
    EXPECT_EQ(listing, "|320x240\nBottom|320x240\nTop|320x240\n");
    // Folder mode: one file per element, named by position.
    const TRenderMode rm = MakeRenderMode(amNoAlpha, ptFullPaperTex, pcFullColor);
    ASSERT_EQ(SaveArtworkSnapshotToFile((dir / "layers").string(), ftPNG, {320, 240},
                                        MakeOutputParam(rm, false, false), true, nullptr),
              srSuccess);
    EXPECT_TRUE(fs::exists(dir / "layers" / "Ly1.png"));
    EXPECT_TRUE(fs::exists(dir / "layers" / "Ly2.png"));
    // The stack restores what it changed.
    EXPECT_FALSE(sim->FlagOutputIndividualLayers);
    EXPECT_FLOAT_EQ(Paper->LayerManager->Layer(1).PaintLayerInfo.LayerAlpha, 1.0f);
}

TEST_F(ArtworkExportTest, RenderFailureRestoresEverything) {
    TRenderMode before = MakeRenderMode(amBlend, ptMarkOnly, pcFullColor);
    Paper->ArtworkInfo.SetRenderMode(before);
    Paper->LayerManager->Layer(0).PaintLayerInfo.LayerToggle = 0.7f;
    const glm::vec3 camPos = sim->GLCameraSim->Position;
    const float camScale = sim->GLCameraSim->SceneScale;
    const bool wet = sim->WetDarkeningDisabled;
    // The screen cache is this test's own (its start-up makes and frees the caches): it fails for
    // the rest of the test.
    ScreenCaching->OnBeforeRenderToBitmap = [](TViewCache&, bool) { throw ELumiwash("render made to fail"); };
    auto bmp = Snapshotter.CreateSnapShotBitmap(
        {256, 192}, MakeRenderMode(amNoAlpha, ptNoPaperTex, pcNoColor), std::vector<float>{0.0f, 0.5f});
    EXPECT_EQ(bmp, nullptr);
    EXPECT_NE(Snapshotter.LastError.find("render made to fail"), std::string::npos);
    EXPECT_TRUE(Paper->ArtworkInfo.RenderMode() == before);
    EXPECT_FALSE(Paper->ArtworkInfo.AlreadyTempAppliedRenderMode());
    EXPECT_FLOAT_EQ(Paper->LayerManager->Layer(0).PaintLayerInfo.LayerToggle, 0.7f);
    EXPECT_FLOAT_EQ(Paper->LayerManager->Layer(1).PaintLayerInfo.LayerToggle, 1.0f);
    EXPECT_EQ(sim->GLCameraSim->Position, camPos);
    EXPECT_FLOAT_EQ(sim->GLCameraSim->SceneScale, camScale);
    EXPECT_EQ(sim->WetDarkeningDisabled, wet);
    EXPECT_EQ(Snapshotter.SnapMode(), smWhole);
    // The information box was shown.
    ASSERT_FALSE(prompter.Records().empty());
    EXPECT_NE(prompter.Records().back().Text.find("We're sorry"), std::string::npos);
    // Too many layer factors are refused before anything changes.
    TOutputParam p = MakeOutputParam(before, false, false, {1.0f, 1.0f, 1.0f});
    EXPECT_THROW(p.ApplyVisualParam(), std::out_of_range);
    EXPECT_FLOAT_EQ(Paper->LayerManager->Layer(0).PaintLayerInfo.LayerToggle, 0.7f);
}

TEST_F(ArtworkExportTest, SnapshotsIntoTexturesAndTheWarmUpViewer) {
    TGLTexture dest;
    dest.SetFormat(tfRGBA);
    ASSERT_TRUE(Snapshotter.SnapshotToTex({320, 240}, MakeRenderMode(amNoAlpha, ptFullPaperTex, pcFullColor),
                                          {1.0f, 1.0f}, dest, true));
    EXPECT_EQ(dest.Width(), 320);
    EXPECT_EQ(dest.Height(), 240);
    // The shader warm-up renders 64 x 64 into the module's memory viewer through the bound hook.
    FatalGPUError = false;
    sim->PreloadShaders(true);
    EXPECT_FALSE(FatalGPUError);
    EXPECT_EQ(sim->GetMemViewer()->Width(), 64);
    EXPECT_EQ(sim->GetMemViewer()->Height(), 64);
    // The preview the artwork package asks for.
    auto preview = CreateArtworkPreviewBitmap({200, 150}, false);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(Compare(*preview, Reference(200, 150)).Max, 0);
}

} // namespace
} // namespace lw::test

namespace lw::test {
namespace {
// The reference panels re-render a picture into the paper's format with every layer at 0 and only
// that picture's toggle up: the render of the pictures alone (no layer pass, the layer buffers left
// as they are) gives the picture the whole export render gives, and the view keeps its buffers.
TEST_F(ArtworkExportTest, PicturesAloneEqualTheWholeExportRender) {
    // Another shape than the paper's, with white, colour and see-through parts.
    TBitmap32 pic;
    pic.SetSize(300, 170);
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            const uint32_t a = x < 40 ? 0x60u : 0xFFu;
            pic.At(x, y) = y < 20 ? 0xFFFFFFFFu
                                  : (a << 24) | (uint32_t(x * 255 / 299) << 16) |
                                        (uint32_t(y * 255 / 169) << 8) | uint32_t((x * 7 + y * 3) & 0xFF);
        }
    const TRenderMode rm = MakeRenderMode(amTranslucent, ptNoPaperTex, pcNoColor);
    const std::vector<float> hidden{0.0f, 0.0f};
    for (TExtraImage* image : {Underlay, Overlay}) {
        SCOPED_TRACE(image->Name);
        const bool overlay = image == Overlay;
        ASSERT_TRUE(image->LoadGLTexture(pic, false));
        image->FlipH = overlay;
        image->SetAlpha(0.4f);
        auto alone = [&](auto render) {
            sim->OverlayToggle.Push(overlay ? 2.0f : 0.0f);
            sim->UnderlayToggle.Push(overlay ? 0.0f : 2.0f);
            sim->BigRefToggle.Push(0.0f);
            sim->IgnoreOverlayTexAlpha = true;
            render();
            sim->IgnoreOverlayTexAlpha = false;
            sim->BigRefToggle.Pop();
            sim->UnderlayToggle.Pop();
            sim->OverlayToggle.Pop();
        };
        std::unique_ptr<TPixels32> whole;
        alone([&] { whole = Snapshotter.CreateSnapShotBitmap({600, 450}, rm, hidden); });
        ASSERT_NE(whole, nullptr);
        // The view as it shows, then the picture into its own texture as the panel takes it.
        ScreenCaching->RenderNow(true);
        const TDim2D viewDim{ScreenCaching->Width(), ScreenCaching->Height()};
        const TPixels32 stack = ScreenCaching->TexLayerStack(1)->ToPixels32();
        bool ok = false;
        // Into a texture of its own (drawn straight into it), then into the picture's own texture.
        TGLTexture direct;
        direct.SetFormat(tfRGBA);
        alone([&] { ok = Snapshotter.SnapshotToTex({600, 450}, rm, hidden, direct, false); });
        ASSERT_TRUE(ok) << Snapshotter.LastError;
        const TPixels32 directTexels = direct.ToPixels32();
        alone([&] { ok = Snapshotter.SnapshotToTex({600, 450}, rm, hidden, *image->Texture, true); });
        ASSERT_TRUE(ok) << Snapshotter.LastError;
        ASSERT_EQ(image->Texture->Dim(), (TDim2D{600, 450}));
        const TPixels32 texels = image->Texture->ToPixels32();
        // Texel row 0 is the bottom of the paper; a picture starts with its top row.
        TPixels32 top;
        top.SetSize(texels.Width, texels.Height);
        for (int y = 0; y < texels.Height; ++y)
            for (int x = 0; x < texels.Width; ++x)
                top.At(x, y) = texels.At(x, texels.Height - 1 - y);
        const TDiff d = Compare(*whole, top);
        EXPECT_LE(d.Max, 1) << "mean " << d.Mean;
        EXPECT_EQ(Compare(directTexels, texels).Max, 0);
        // Not a blank: the picture's colours arrived.
        EXPECT_NE(top.At(300, 225), top.At(0, 0));
        EXPECT_EQ(Paper->LayerManager->Layer(0).PaintLayerInfo.LayerToggle, 1.0f);
        EXPECT_EQ(ScreenCaching->Width(), viewDim.Width);
        EXPECT_EQ(ScreenCaching->Height(), viewDim.Height);
        EXPECT_FALSE(ScreenCaching->IsExporting());
        EXPECT_FALSE(ScreenCaching->RenderingPicturesOnly());
        EXPECT_EQ(Compare(ScreenCaching->TexLayerStack(1)->ToPixels32(), stack).Max, 0);
        image->Clear();
    }
}

TEST_F(ArtworkExportTest, QuadrantEqualsItsQuarter) {
    const TPixels32 whole = Reference(1024, 768);
    const TRenderMode rm = MakeRenderMode(amNoAlpha, ptFullPaperTex, pcFullColor);
    auto q = Snapshotter.CreateSnapShotBitmap(512, 384, rm, smBottomRight);
    ASSERT_NE(q, nullptr);
    TPixels32 quarter;
    quarter.SetSize(512, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x)
            quarter.At(x, y) = whole.At(512 + x, 384 + y);
    EXPECT_LE(Compare(quarter, *q).Max, 2);
}
} // namespace
} // namespace lw::test
