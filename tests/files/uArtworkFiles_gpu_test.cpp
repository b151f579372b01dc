// Artwork files on the real GL path: a painted three-layer artwork is saved, opened in a fresh module
// and saved again; damaged packages are refused and change nothing; older versions take their
// conversions.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "ArtworkTestSupport.h"
#include "SimModuleTest.h"
#include "uArtworkFiles.h"
#include "uFileIO.h"
#include "uIniFile.h"
#include "uPaper.h"
#include "uSimBase.h"
#include "uSimDataMan.h"
#include "uTextureFiles.h"
#include "uUndoManager.h"
#include "uUtilsFiles.h"
#include "uZipManager.h"
#include "uZlibMultiple.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

void SetIni(const fs::path& file, const std::string& key, const std::string& value) {
    TIniFile ini(file);
    ini.WriteString("Main", key, value);
    ASSERT_TRUE(ini.UpdateFile());
}

class ArtworkFilesTest : public SimModuleTest {
protected:
    void SetUp() override {
        SimModuleTest::SetUp();
        dir = fs::temp_directory_path() / ("lw_artwork_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ZipManager.UseThread = false;
        FileIOManager.FlagSavePreviewFile = false;
        CurrentArtworkFile.InitAsNewArtworkFile();
    }
    void TearDown() override {
        ArtworkConversions = {};
        ArtworkFileHost = {};
        OnArtworkDataVersionEvent = nullptr;
        FileIOManager.FlagSavePreviewFile = true;
        ZipManager.UseThread = true;
        fs::remove_all(dir);
        SimModuleTest::TearDown();
    }

    void Start(int32_t lbmRatio = 1) {
        ASSERT_TRUE(StartThroughStartup({256, 192}, lbmRatio));
        BindArtworkFiles(*sim);
        sim->UserSetLayerCount(3);
    }

    // A short stroke on each layer, layer 2 left active.
    void PaintThreeLayers() {
        TLayerManager& lm = *Paper->LayerManager;
        for (int32_t layer = 0; layer < 3; ++layer) {
            lm.SetActiveLayerIndex(layer);
            bool down = false;
            for (int k = 0; k < 12; ++k)
                PoseBrush(*sim, down, -2.0f + 0.3f * k + layer, -1.0f + 0.4f * layer, 20, 0, 0.6f);
            for (int k = 0; k < 6; ++k)
                PoseBrush(*sim, down, 2.0f + layer, 0, 20, 0, 0);
        }
        ASSERT_EQ(lm.ActiveLayerIndex(), 2);
    }

    // What the painting holds: the active layer's live textures and every other layer's own.
    std::vector<std::string> PaintingTexels() {
        TLayerManager& lm = *Paper->LayerManager;
        std::vector<std::string> r;
        auto add = [&r](TGLTexture& t) {
            std::ostringstream s;
            int64_t a = 0, b = 0;
            ReadTextureRawToStream(t, s, TexOp->RenderingContext(), false, a, b);
            r.push_back(s.str());
        };
        const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
        add(*s.PaintMap->PingTex(s.PaintMap->IndexOf("PaintMap")));
        add(*s.DryPaint->PingTex(s.DryPaint->IndexOf("DryMaskMap")));
        add(*s.DryPaint->PingTex(s.DryPaint->IndexOf("DryPaintMap")));
        add(*s.WetMask->PingTex(s.WetMask->IndexOf("MaskMap")));
        for (int32_t i = 0; i < lm.Count(); ++i)
            if (i != lm.ActiveLayerIndex())
                for (const char* n : {LyPaintMap, LyFlowMap, LyDryMaskMap, LyDryPaintMap})
                    add(*lm.Layer(i).BufferTex(n));
        return r;
    }

    static std::string Texels(TGLTexture& t) {
        std::ostringstream s;
        int64_t a = 0, b = 0;
        ReadTextureRawToStream(t, s, TexOp->RenderingContext(), false, a, b);
        return s.str();
    }

    // A package of an older layout from the painting: the active layer's sets at the root, the other
    // layers in the old form (a 32-bit paint map, a flow map and a mask map, a dry mask), in layer
    // folders from version 10, at the root before.
    fs::path WriteOldLayout(int32_t version) {
        if (!fs::exists(dir / "base")) {
            EXPECT_TRUE(SaveArtwork(dir / "base", *Paper, true));
        }
        TLayerManager& lm = *Paper->LayerManager;
        const TActiveLayerMLPPSet set = lm.ActiveMLPPSet();
        TGLContext* ctx = TexOp->RenderingContext();
        auto ping = [](TGLMatLibPingPong* p, const char* n) { return p->PingTex(p->IndexOf(n)); };
        const fs::path f = dir / ("old" + std::to_string(version));
        fs::create_directories(f);
        fs::copy_file(dir / "base" / "ArtworkInfoUTF8.ini", f / "ArtworkInfoUTF8.ini",
                      fs::copy_options::overwrite_existing);
        SetIni(f / "ArtworkInfoUTF8.ini", "FileVersion", std::to_string(version));
        for (auto [p, n] : {std::pair{set.PaintMap, "PaintMap"}, std::pair{set.WetMask, "MaskMap"},
                            std::pair{set.DryPaint, "DryPaintMap"}, std::pair{set.DryPaint, "DryMaskMap"}})
            SaveTextureToRawFile(*ping(p, n), (f / n).string(), ctx, false, false);
        for (int32_t layer = 1; layer < 3; ++layer) {
            const fs::path lf = version >= 10 ? f / TCustomPaintLayer::GetFolderName(layer) : f;
            if (version < 10 && layer != 1) break;
            fs::create_directories(lf);
            SaveTextureToRawFile(*ping(set.PaintMap, "PaintMap"), (lf / LyPaintMap).string(), ctx, false,
                                 false);
            SaveTextureToRawFile(*ping(set.WetMask, "MaskMap"), (lf / LyFlowMap).string(), ctx, false, false);
            SaveTextureToRawFile(*ping(set.LBM, "AggreMap"),
                                 (lf / (version < 5 ? "Ly0SDFMap" : "Ly0MaskMap")).string(), ctx, false,
                                 false);
            SaveTextureToRawFile(*lm.Layer(layer).DryMaskMap(), (lf / LyDryMaskMap).string(), ctx, false,
                                 version >= 7);
        }
        return f;
    }

    fs::path dir;
};

TEST_F(ArtworkFilesTest, SaveOpenSaveRoundTripIsByteIdenticalAndLeavesThePaintingAsItWas) {
    Start();
    PaintThreeLayers();
    // An underlay and an overlay are loaded.
    TGLTexture underlay, overlay;
    SetTextureSizeFormat(underlay, 64, 48, tfRGBA);
    SetTextureSizeFormat(overlay, 32, 40, tfRGBA);
    TexOp->ClearTexture(underlay, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    TexOp->ClearTexture(overlay, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
    ArtworkFileHost.UnderlayTexture = [&underlay] { return &underlay; };
    ArtworkFileHost.OverlayTexture = [&overlay] { return &overlay; };
    const std::string underlayTexels = Texels(underlay), overlayTexels = Texels(overlay);
    const std::vector<std::string> before = PaintingTexels();
    const std::vector<std::string> own = LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext());
    ASSERT_TRUE(SaveArtwork(dir / "first.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
    ASSERT_TRUE(SaveArtwork(dir / "first", *Paper, true)) << FileIOManager.LastErrorMsg;
    // Saving changed nothing of the painting, and the artwork is marked saved.
    EXPECT_TRUE(PaintingTexels() == before);
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsSaved);
    const auto firstFiles = Tree(dir / "first");
    for (const char* f : {"ArtworkInfo.ini", "ArtworkInfoUTF8.ini", "Ly00/Ly0PaintMap.raw",
                          "Ly01/Ly0FlowMap.raw", "Ly02/Ly0DryMaskMap.raw", "Ly02/Ly0DryPaintMap.raw"})
        EXPECT_TRUE(firstFiles.count(f)) << f;
    EXPECT_TRUE(firstFiles.count("Underlay.raw"));
    EXPECT_TRUE(firstFiles.count("Overlay.raw"));
    EXPECT_EQ(TIniFile(dir / "first" / "ArtworkInfo.ini").ReadInteger("Main", "FileVersion", 0), 11);
    EXPECT_EQ(TIniFile(dir / "first" / "ArtworkInfoUTF8.ini").ReadInteger("Main", "FileVersion", 0), 28);

    // A fresh module (three layers, layer 2 active as the open artwork was) opens the file.
    Start();
    TGLTexture underlay2, overlay2;
    SetTextureSizeFormat(underlay2, 1, 1, tfRGBA);
    SetTextureSizeFormat(overlay2, 1, 1, tfRGBA);
    std::vector<std::string> arrived;
    ArtworkFileHost.UnderlayTarget = [&underlay2] { return &underlay2; };
    ArtworkFileHost.OverlayTarget = [&overlay2] { return &overlay2; };
    ArtworkFileHost.UnderlayLoaded = [&arrived](bool ok) {
        arrived.push_back(ok ? "underlay" : "no underlay");
    };
    ArtworkFileHost.OverlayLoaded = [&arrived](bool ok) { arrived.push_back(ok ? "overlay" : "no overlay"); };
    ArtworkFileHost.UnderlayTexture = [&underlay2] { return &underlay2; };
    ArtworkFileHost.OverlayTexture = [&overlay2] { return &overlay2; };
    Paper->LayerManager->SetActiveLayerIndex(2);
    int events = 0;
    OnArtworkDataVersionEvent = [&events](int32_t, int32_t) { ++events; };
    OpenArtwork(dir / "first.qaw", *Paper);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Paper->LayerManager->ActiveLayerIndex(), 2);
    EXPECT_EQ(CurrentArtworkFile.FileStatus, fsLoaded);
    EXPECT_EQ(CurrentArtworkFile.FFileVersion, 28);
    EXPECT_TRUE(LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext()) == own);
    EXPECT_EQ(arrived, (std::vector<std::string>{"overlay", "underlay"}));
    EXPECT_TRUE(Texels(underlay2) == underlayTexels);
    EXPECT_TRUE(Texels(overlay2) == overlayTexels);
    ASSERT_TRUE(SaveArtwork(dir / "second", *Paper, true)) << FileIOManager.LastErrorMsg;
    const auto secondFiles = Tree(dir / "second");
    ASSERT_EQ(secondFiles.size(), firstFiles.size());
    for (const auto& [name, bytes] : firstFiles)
        EXPECT_TRUE(secondFiles.at(name) == bytes) << name;
}

TEST_F(ArtworkFilesTest, DamagedPackagesAreRefusedAndChangeNothing) {
    Start();
    PaintThreeLayers();
    ASSERT_TRUE(SaveArtwork(dir / "good", *Paper, true));
    ASSERT_TRUE(SaveArtwork(dir / "good.qaw", *Paper, false));
    const std::string packed = ReadAll(dir / "good.qaw");
    const std::vector<std::string> before = PaintingTexels();
    const std::string savedName = CurrentArtworkFile.FFilenameWithFullPath;
    // Unpacking happens below our own temporary folder: an entry "../x" would land in dir/tmp/x.
    fs::create_directories(dir / "tmp");
    SetCustomTempFolder((dir / "tmp").string());
    struct TRestoreTemp {
        ~TRestoreTemp() { SetCustomTempFolder(""); }
    } restoreTemp;

    struct TCase {
        std::string Name;
        std::function<fs::path()> Make; // the file or folder to open
        std::string Entry = {};         // the entry of the package the refusal names
    };
    auto folderWith = [this](const std::string& name, const std::function<void(const fs::path&)>& change) {
        const fs::path f = dir / name;
        fs::copy(dir / "good", f, fs::copy_options::recursive);
        change(f);
        return f;
    };
    auto fileWith = [&](const std::string& name, const std::string& bytes) {
        WriteAll(dir / (name + ".qaw"), bytes);
        return dir / (name + ".qaw");
    };
    std::vector<TCase> cases = {
        {"cut at 10", [&] { return fileWith("cut10", packed.substr(0, 10)); }},
        {"cut in half", [&] { return fileWith("cuthalf", packed.substr(0, packed.size() / 2)); }},
        {"cut last byte", [&] { return fileWith("cutlast", packed.substr(0, packed.size() - 1)); }},
        {"flipped byte",
         [&] {
             std::string b = packed;
             b[b.size() * 2 / 3] = static_cast<char>(b[b.size() * 2 / 3] ^ 0x5a);
             return fileWith("flip", b);
         }},
        {"Width 0",
         [&] {
             return folderWith("w0",
                               [](const fs::path& f) { SetIni(f / "ArtworkInfoUTF8.ini", "Width", "0"); });
         }},
        {"Width 99999",
         [&] {
             return folderWith(
                 "w9", [](const fs::path& f) { SetIni(f / "ArtworkInfoUTF8.ini", "Width", "99999"); });
         }},
        {"LayerCount 0",
         [&] {
             return folderWith(
                 "lc0", [](const fs::path& f) { SetIni(f / "ArtworkInfoUTF8.ini", "LayerCount", "0"); });
         }},
        {"short raw",
         [&] {
             return folderWith("short", [](const fs::path& f) {
                 const fs::path r = f / "Ly01" / "Ly0PaintMap.raw";
                 WriteAll(r, ReadAll(r).substr(0, 100));
             });
         },
         "Ly01/Ly0PaintMap.raw"},
        {"missing layer texture",
         [&] {
             return folderWith("missing",
                               [](const fs::path& f) { fs::remove(f / "Ly02" / "Ly0FlowMap.raw"); });
         },
         "Ly02/Ly0FlowMap"},
        // The information says every texture holds 32-bit floats; the files hold the layers' own
        // formats, which the load would read as floats.
        {"DataFormat 0 over the layers' own formats",
         [&] {
             return folderWith(
                 "df0", [](const fs::path& f) { SetIni(f / "ArtworkInfoUTF8.ini", "DataFormat", "0"); });
         },
         "Ly00/Ly0PaintMap.raw"},
        // An older layout whose information alone asks for a large paper: the paper would be made
        // that large (gigabytes) before the load found nothing to read.
        {"an older layout of the information alone",
         [&] {
             const fs::path f = dir / "infoonly";
             fs::create_directories(f);
             fs::copy_file(dir / "good" / "ArtworkInfoUTF8.ini", f / "ArtworkInfoUTF8.ini");
             SetIni(f / "ArtworkInfoUTF8.ini", "FileVersion", "13");
             SetIni(f / "ArtworkInfoUTF8.ini", "Width", "4096");
             SetIni(f / "ArtworkInfoUTF8.ini", "Height", "4096");
             return f;
         },
         "DryMaskMap"},
        {"no artwork information",
         [&] {
             return folderWith("noinfo", [](const fs::path& f) {
                 fs::remove(f / "ArtworkInfoUTF8.ini");
                 fs::remove(f / "ArtworkInfo.ini");
             });
         }},
    };
    for (const TCase& c : cases) {
        const fs::path p = c.Make();
        const auto filesBefore = fs::is_directory(p) ? Tree(p) : std::map<std::string, std::string>{};
        try {
            OpenArtwork(p, *Paper);
            ADD_FAILURE() << c.Name << ": opened";
        } catch (const EArtworkFileError& e) {
            // One sentence names the artwork file the painter chose, then what is wrong with it.
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Unable to load artwork file: " + p.filename().string() + ": ", 0), 0u)
                << c.Name << ": " << what;
            EXPECT_EQ(e.Artwork, p.filename().string()) << c.Name;
            EXPECT_NE(what.find(c.Entry), std::string::npos) << c.Name << ": " << what;
            // The message names the artwork, never the temporary copy it was read from.
            EXPECT_EQ(std::string(e.what()).find((dir / "tmp").string()), std::string::npos)
                << c.Name << ": " << e.what();
        }
        EXPECT_TRUE(PaintingTexels() == before) << c.Name;
        EXPECT_EQ(Paper->LayerManager->ActiveLayerIndex(), 2) << c.Name;
        EXPECT_EQ(Paper->LayerManager->Count(), 3) << c.Name;
        EXPECT_FALSE(fs::exists(dir / "tmp" / "x")) << c.Name;
        EXPECT_EQ(CurrentArtworkFile.FFilenameWithFullPath, savedName) << c.Name;
        EXPECT_FALSE(FileIOManager.IsBusy()) << c.Name;
        if (fs::is_directory(p)) {
            EXPECT_TRUE(Tree(p) == filesBefore) << c.Name << ": the folder was written to";
        }
    }
}

// Saving as a folder onto a link to a folder replaces the folder it leads to and keeps the link.
TEST_F(ArtworkFilesTest, SavingAsAFolderOntoALinkKeepsTheLink) {
    Start();
    PaintThreeLayers();
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "real" / "art");
    WriteAll(dir / "real" / "art" / "stale.txt", "old");
    fs::create_directory_symlink(fs::path("real") / "art", dir / "link");
    ASSERT_TRUE(SaveArtwork(dir / "link", *Paper, true));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::read_symlink(dir / "link"), fs::path("real") / "art");
    ASSERT_TRUE(SaveArtwork(dir / "plain", *Paper, true));
    EXPECT_TRUE(Tree(dir / "real" / "art") == Tree(dir / "plain"));
    std::vector<std::string> names;
    for (const fs::path& f : {dir, dir / "real"})
        for (const auto& e : fs::directory_iterator(f))
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"art", "link", "plain", "real"}));
}

TEST_F(ArtworkFilesTest, FailedSaveKeepsTheOldFileAndIsNotMarkedSaved) {
    Start();
    ASSERT_TRUE(SaveArtwork(dir / "keep.qaw", *Paper, false));
    ASSERT_TRUE(SaveArtwork(dir / "keep", *Paper, true));
    const std::string old = ReadAll(dir / "keep.qaw");
    const auto oldFolder = Tree(dir / "keep");
    // An underlay texture that cannot be read back (it has no image) fails the save.
    TGLTexture broken;
    ArtworkFileHost.UnderlayTexture = [&broken] { return &broken; };
    for (bool asFolder : {false, true}) {
        CurrentArtworkFile.FileStatus = fsUnSaved;
        EXPECT_FALSE(SaveArtwork(dir / "keep.qaw", *Paper, asFolder)) << asFolder;
        EXPECT_FALSE(FileIOManager.LastErrorMsg.empty());
        EXPECT_EQ(CurrentArtworkFile.FileStatus, fsUnSaved);
        EXPECT_FALSE(FileIOManager.IsBusy());
    }
    ArtworkFileHost.UnderlayTexture = nullptr;
    EXPECT_TRUE(ReadAll(dir / "keep.qaw") == old);
    EXPECT_TRUE(Tree(dir / "keep") == oldFolder);
}

TEST_F(ArtworkFilesTest, OlderVersionsTakeTheirConversions) {
    Start();
    PaintThreeLayers();
    ASSERT_TRUE(SaveArtwork(dir / "base", *Paper, true));
    std::vector<std::string> ran;
    int32_t eventVersion = -1;
    auto record = [&ran](const char* what) { return [&ran, what](TGLTexture&) { ran.push_back(what); }; };
    struct TRow {
        int32_t Version;
        std::vector<std::string> Expected; // per layer, the conversions in order
    };
    const std::vector<TRow> rows = {
        {28, {}},
        {27, {}},
        {26, {"apart"}},
        {21, {"apart"}},
        {20, {"merge", "apart"}},
        {19, {"merge", "apart"}},
        {18, {"negate", "merge", "apart"}},
        {17, {"negate", "merge", "apart"}},
        {16, {"mode2", "negate", "merge", "apart"}},
        {15, {"fix15", "mode2", "negate", "apart"}},
        {14, {"mode2", "negate", "apart", "soften"}},
    };
    for (const TRow& row : rows) {
        ran.clear();
        ArtworkConversions = {};
        ArtworkConversions.FixDryMaskVersion15 = [&ran](TGLTexture&, TGLTexture&) { ran.push_back("fix15"); };
        ArtworkConversions.DryMaskConvertMode2 = record("mode2");
        ArtworkConversions.MergeSPWet = record("merge");
        ArtworkConversions.ConvertApart = record("apart");
        ArtworkConversions.NegateColor = [&ran](TCustomPaintLayer&, bool, bool) { ran.push_back("negate"); };
        ArtworkConversions.SoftenLayerAggreMap = [&ran](int32_t) { ran.push_back("soften"); };
        std::vector<int32_t> repaired;
        ArtworkConversions.RepairAfterLoad = [&repaired](int32_t v) { repaired.push_back(v); };
        OnArtworkDataVersionEvent = [&eventVersion](int32_t current, int32_t stored) {
            EXPECT_EQ(current, 28);
            eventVersion = stored;
        };
        eventVersion = -1;
        const fs::path f = dir / ("v" + std::to_string(row.Version));
        fs::copy(dir / "base", f, fs::copy_options::recursive);
        SetIni(f / "ArtworkInfoUTF8.ini", "FileVersion", std::to_string(row.Version));
        OpenArtwork(f, *Paper);
        EXPECT_EQ(CurrentArtworkFile.FFileVersion, row.Version);
        EXPECT_EQ(eventVersion, row.Version == 28 ? -1 : row.Version) << row.Version;
        // The active layer first (its conversions, then the apart one), then layers 1 and 2: the apart
        // conversion right after their textures, the softening, then the others.
        auto has = [&row](const char* w) {
            return std::find(row.Expected.begin(), row.Expected.end(), w) != row.Expected.end();
        };
        std::vector<std::string> expected;
        for (const std::string& s : row.Expected)
            if (s != "soften") expected.push_back(s);
        for (int layer = 1; layer < 3; ++layer) {
            if (has("apart")) expected.push_back("apart");
            if (has("soften")) expected.push_back("soften");
            for (const std::string& s : row.Expected)
                if (s != "soften" && s != "apart") expected.push_back(s);
        }
        EXPECT_EQ(ran, expected) << "version " << row.Version;
        EXPECT_EQ(repaired, std::vector<int32_t>{row.Version}); // once, after the whole load
        // The next save writes 19 below version 20, else 28; the compatibility file stays 11.
        ASSERT_TRUE(SaveArtwork(dir / ("resaved" + std::to_string(row.Version)), *Paper, true));
        EXPECT_EQ(TIniFile(dir / ("resaved" + std::to_string(row.Version)) / "ArtworkInfoUTF8.ini")
                      .ReadInteger("Main", "FileVersion", 0),
                  row.Version < 20 ? 19 : 28);
        CurrentArtworkFile.InitAsNewArtworkFile();
    }
    // With the developer's "Fix loaded Artwork" off the load keeps its data as read: no repair.
    std::vector<int32_t> repaired;
    ArtworkConversions = {};
    ArtworkConversions.RepairAfterLoad = [&repaired](int32_t v) { repaired.push_back(v); };
    ArtworkConversions.FixLoadedArtwork = false;
    OpenArtwork(dir / "v14", *Paper);
    EXPECT_EQ(CurrentArtworkFile.FFileVersion, 14);
    EXPECT_TRUE(repaired.empty());
    ArtworkConversions = {};
    CurrentArtworkFile.InitAsNewArtworkFile();
}

// Artworks saved while the layer form kept the wet mask per lattice texel hold each layer's flow map
// at the lattice size. They still load: the wet mask is up-sampled smoothly to the paint size, each
// lattice texel keeps its aggregate codes, and the next save writes the flow map per paint texel.
TEST_F(ArtworkFilesTest, AFlowMapStoredPerLatticeTexelLoadsUpsampledSmoothly) {
    Start(2);
    PaintThreeLayers();
    ASSERT_TRUE(SaveArtwork(dir / "now", *Paper, true)) << FileIOManager.LastErrorMsg;
    auto header = [](const fs::path& raw) {
        const std::string h = ReadAll(raw).substr(0, 8);
        auto le = [&h](int k) {
            return int(uint8_t(h[size_t(k)]) | uint8_t(h[size_t(k) + 1]) << 8 |
                       uint8_t(h[size_t(k) + 2]) << 16);
        };
        return TDim2D{le(0), le(4)};
    };
    EXPECT_EQ(header(dir / "now" / "Ly01" / "Ly0FlowMap.raw"), (TDim2D{256, 192}));

    // The same artwork as the lattice form stored it: every layer's flow map at 128 x 96.
    const int LW = 128, LH = 96;
    auto wet = [](int x, int y, int layer) {
        const float dx = float(x - 40 - 10 * layer), dy = float(y - 48);
        return std::clamp(1.5f - std::sqrt(dx * dx + dy * dy) / 20.0f, 0.0f, 1.0f); // a soft wet disc
    };
    auto code = [](int x, int y) { return 1 + (x * 7 + y * 3) % 255; };
    fs::copy(dir / "now", dir / "lattice", fs::copy_options::recursive);
    for (int layer = 0; layer < 3; ++layer) {
        TGLTexture t;
        FillTexture(t, LW, LH, tfRGBA, [&](int x, int y) {
            return glm::vec4(std::round(wet(x, y, layer) * 255) / 255, code(x, y) / 255.0f,
                             code(y, x) / 255.0f, std::round(wet(y, x, layer) * 255) / 255);
        });
        const fs::path f = dir / "lattice" / TCustomPaintLayer::GetFolderName(layer) / LyFlowMap;
        fs::remove(fs::path(f.string() + ".z"));
        SaveTextureToRawFile(t, f.string(), TexOp->RenderingContext(), false, false);
        ASSERT_EQ(header(f.string() + ".raw"), (TDim2D{LW, LH}));
    }
    Start(2);
    Paper->LayerManager->SetActiveLayerIndex(2);
    ASSERT_NO_THROW(OpenArtwork(dir / "lattice", *Paper));
    TLayerManager& lm = *Paper->LayerManager;
    ASSERT_EQ(lm.ActiveLayerIndex(), 2);
    // Paint texel p's centre lies at p / 2 - 0.25 in lattice texels (clamped at the borders).
    auto bilinear = [](auto v, int px, int py) {
        const float fx = std::clamp(px / 2.0f - 0.25f, 0.0f, float(LW - 1));
        const float fy = std::clamp(py / 2.0f - 0.25f, 0.0f, float(LH - 1));
        const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, LW - 1), y1 = std::min(y0 + 1, LH - 1);
        const float ax = fx - float(x0), ay = fy - float(y0);
        return (v(x0, y0) * (1 - ax) + v(x1, y0) * ax) * (1 - ay) +
               (v(x0, y1) * (1 - ax) + v(x1, y1) * ax) * ay;
    };
    auto byte = [](float v) { return std::round(v * 255) / 255; };
    for (int layer = 0; layer < 2; ++layer) {
        SCOPED_TRACE(layer);
        const std::vector<glm::vec4> flow = ReadTexels(*lm.Layer(layer).BufferTex(LyFlowMap));
        ASSERT_EQ(flow.size(), size_t(256) * 192);
        auto r = [&](int x, int y) { return byte(wet(x, y, layer)); };
        auto a = [&](int x, int y) { return byte(wet(y, x, layer)); };
        int soft = 0;
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x) {
                const glm::vec4 f = flow[size_t(y) * 256 + x];
                // (Where the wetness is too faint to count as standing water, under 1e-3 over the
                // lattice texel, it may come back dry, as a layer switch leaves it.)
                const float br = bilinear(r, x, y);
                if (f.r != 0.0f || br >= 1.5f / 255) {
                    ASSERT_NEAR(f.r, br, 0.6f / 255) << x << "," << y;
                }
                ASSERT_NEAR(f.a, bilinear(a, x, y), 0.6f / 255) << x << "," << y;
                ASSERT_EQ(std::lround(f.g * 255), code(x / 2, y / 2)) << x << "," << y;
                ASSERT_EQ(std::lround(f.b * 255), code(y / 2, x / 2)) << x << "," << y;
                if (x % 2 == 1 && std::fabs(f.r - flow[size_t(y) * 256 + x - 1].r) > 2.0f / 255) ++soft;
            }
        EXPECT_GT(soft, 100) << "the wet edge came back in lattice blocks";
        if (layer == 0) {
            // The stored form (each lattice texel over its 2 x 2 block) beside what the load made of it,
            // each paint texel shown as 2 x 2 pixels.
            const int pw = 2 * 512 + 4, ph = 2 * 192;
            std::vector<unsigned char> px(size_t(pw) * ph, 96);
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < 512; ++x) {
                    px[size_t(y) * pw + x] = static_cast<unsigned char>(std::lround(r(x / 4, y / 4) * 255));
                    px[size_t(y) * pw + 516 + x] =
                        static_cast<unsigned char>(std::lround(flow[size_t(y / 2) * 256 + x / 2].r * 255));
                }
            std::error_code ec;
            const fs::path art =
                fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
            fs::create_directories(art, ec);
            png_image img{};
            img.version = PNG_IMAGE_VERSION;
            img.width = png_uint_32(pw);
            img.height = png_uint_32(ph);
            img.format = PNG_FORMAT_GRAY;
            EXPECT_NE(png_image_write_to_file(&img, (art / "wet_mask_lattice_form_loaded.png").c_str(), 0,
                                              px.data(), 0, nullptr),
                      0);
        }
    }
    // The active layer's wet mask too (a half float: its rounding on top of the byte's).
    const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
    const std::vector<glm::vec4> mask = ReadTexels(*s.WetMask->PingTex(s.WetMask->IndexOf("MaskMap")));
    for (int y = 0; y < 192; y += 7)
        for (int x = 0; x < 256; x += 5)
            ASSERT_NEAR(mask[size_t(y) * 256 + x].r,
                        bilinear([&](int u, int v) { return byte(wet(u, v, 2)); }, x, y), 1.0f / 255)
                << x << "," << y;
    ASSERT_TRUE(SaveArtwork(dir / "resaved", *Paper, true)) << FileIOManager.LastErrorMsg;
    EXPECT_EQ(header(dir / "resaved" / "Ly01" / "Ly0FlowMap.raw"), (TDim2D{256, 192}));

    // A flow map of neither size is refused before anything changes.
    TGLTexture odd;
    FillTexture(odd, 100, 96, tfRGBA, [](int, int) { return glm::vec4(0.5f); });
    fs::remove(dir / "lattice" / "Ly01" / "Ly0FlowMap.raw");
    SaveTextureToRawFile(odd, (dir / "lattice" / "Ly01" / "Ly0FlowMap").string(), TexOp->RenderingContext(),
                         false, false);
    EXPECT_THROW(OpenArtwork(dir / "lattice", *Paper), EArtworkFileError);
}

// Packages of the old layouts, written by our texture writer: the active layer's simulation textures
// at the package root, the other layers in the old form (a 32-bit paint map, a flow map and a mask
// map, a dry mask), in layer folders from version 10, at the root before.
TEST_F(ArtworkFilesTest, OldLayoutsTakeTheOldFormBranches) {
    Start();
    PaintThreeLayers();
    TLayerManager& lm = *Paper->LayerManager;
    struct TRow {
        int32_t Version;
        int FlowConversions; // old inactive layers converted
    };
    for (const TRow row : {TRow{13, 2}, TRow{10, 2}, TRow{9, 1}, TRow{6, 1}, TRow{4, 1}}) {
        const fs::path f = WriteOldLayout(row.Version);
        int flows = 0, event = -1;
        std::vector<TGLTexture*> flowTargets;
        ArtworkConversions = {};
        ArtworkConversions.ConvertFormatTo14 = [&](TGLTexture& oldFlow, TGLTexture& oldMask,
                                                   TGLTexture& target) {
            ++flows;
            EXPECT_GT(oldFlow.Width(), 1);
            EXPECT_GT(oldMask.Width(), 1);
            flowTargets.push_back(&target);
        };
        OnArtworkDataVersionEvent = [&event](int32_t, int32_t stored) { event = stored; };
        const auto filesBefore = Tree(f);
        OpenArtwork(f, *Paper);
        EXPECT_EQ(flows, row.FlowConversions) << row.Version;
        EXPECT_EQ(event, row.Version);
        EXPECT_EQ(flowTargets.empty() ? nullptr : flowTargets[0], lm.Layer(1).BufferTex(LyFlowMap));
        EXPECT_TRUE(Tree(f) == filesBefore) << "the package folder was written to";
        // The old 32-bit paint map of layer 1 arrived in the layer's own paint map.
        EXPECT_TRUE(Texels(*lm.Layer(1).PaintMap()) !=
                    std::string(Texels(*lm.Layer(1).PaintMap()).size(), '\0'));
    }
}

// An older layout is read whole into scratch textures before the painting changes: a file the load
// would refuse half-way (here the last layer's dry mask, in a channel size its texture does not
// take) leaves the painting, its undo history and its name as they were.
TEST_F(ArtworkFilesTest, AFailedLoadOfAnOlderLayoutKeepsThePainting) {
    Start();
    PaintThreeLayers();
    TLayerManager& lm = *Paper->LayerManager;
    const std::vector<std::string> before = PaintingTexels();
    const int undoBefore = UndoManager->TotalBufferUsed();
    const bool couldUndo = UndoManager->CanUndo();
    for (const int32_t version : {13, 9}) {
        const fs::path f = WriteOldLayout(version);
        // The dry mask read last (version 9 keeps only layer 1, at the root): right size, wrong
        // channel size (the check before the load accepts 1, 2 or 4 bytes a channel there).
        const fs::path lastDry = (version >= 10 ? f / TCustomPaintLayer::GetFolderName(2) : f) / LyDryMaskMap;
        TGLTexture& target = *lm.Layer(2).DryMaskMap();
        const int32_t w = target.Width(), h = target.Height();
        const int32_t bytes = TexelTypeChannelBytes(TexelTypeOf(target.Format())) == 1 ? 2 : 1;
        std::string raw(8 + size_t(w) * size_t(h) * 4 * size_t(bytes), '\x40');
        for (int k = 0; k < 4; ++k) {
            raw[size_t(k)] = static_cast<char>((uint32_t(w) >> (8 * k)) & 0xff);
            raw[size_t(4 + k)] = static_cast<char>((uint32_t(h) >> (8 * k)) & 0xff);
        }
        fs::remove(fs::path(lastDry.string() + ".z"));
        WriteAll(lastDry.string() + ".raw", raw);
        CurrentArtworkFile.SetFilenameWithFullPath((dir / "painting.qaw").string());
        EXPECT_THROW(OpenArtwork(f, *Paper), EArtworkFileError) << version;
        EXPECT_TRUE(PaintingTexels() == before) << version;
        EXPECT_EQ(lm.ActiveLayerIndex(), 2) << version;
        EXPECT_EQ(lm.Count(), 3) << version;
        EXPECT_EQ(UndoManager->TotalBufferUsed(), undoBefore) << version;
        EXPECT_EQ(UndoManager->CanUndo(), couldUndo) << version;
        EXPECT_EQ(CurrentArtworkFile.FFilenameWithFullPath, (dir / "painting.qaw").string()) << version;
        EXPECT_FALSE(FileIOManager.IsBusy()) << version;
    }
}

TEST_F(ArtworkFilesTest, TheUtf8InformationIsReadFirstAndOtherSizesAreNotImported) {
    Start();
    ASSERT_TRUE(SaveArtwork(dir / "info", *Paper, true));
    // No underlay or overlay loaded: no files for them, and opening clears both images.
    EXPECT_FALSE(fs::exists(dir / "info" / "Underlay.raw"));
    EXPECT_FALSE(fs::exists(dir / "info" / "Overlay.raw"));
    std::vector<std::string> cleared;
    ArtworkFileHost.UnderlayLoaded = [&cleared](bool ok) {
        cleared.push_back(ok ? "underlay" : "no underlay");
    };
    ArtworkFileHost.OverlayLoaded = [&cleared](bool ok) { cleared.push_back(ok ? "overlay" : "no overlay"); };
    // The compatibility file says another size: the UTF-8 file wins.
    SetIni(dir / "info" / "ArtworkInfo.ini", "Width", "512");
    OpenArtwork(dir / "info", *Paper);
    EXPECT_EQ(cleared, (std::vector<std::string>{"no overlay", "no underlay"}));
    EXPECT_EQ(Paper->PaintSimDimensons.GetPaintMapDim().Width, 256);
    // Without the UTF-8 file the other one is read (here: another size, refused by the texture check).
    fs::remove(dir / "info" / "ArtworkInfoUTF8.ini");
    SetIni(dir / "info" / "ArtworkInfo.ini", "FileVersion", "28");
    try {
        OpenArtwork(dir / "info", *Paper);
        ADD_FAILURE() << "opened";
    } catch (const EArtworkFileError& e) {
        EXPECT_NE(std::string(e.what()).find("wrong size"), std::string::npos) << e.what();
    }
    // The top layer of a package of other dimensions is not imported.
    ASSERT_TRUE(SaveArtwork(dir / "small", *Paper, true));
    SetIni(dir / "small" / "ArtworkInfoUTF8.ini", "Width", "128");
    try {
        LoadArtworkFromFolder(dir / "small", "small", *Paper, true, false);
        ADD_FAILURE() << "imported";
    } catch (const EArtworkFileError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "Dimensions needs to be the same as current artwork's. Import aborted."),
                  std::string::npos);
    }
}

TEST_F(ArtworkFilesTest, PreviewBesideTheFileByAlphaMode) {
    Start();
    PaintThreeLayers();
    FileIOManager.FlagSavePreviewFile = true;
    // A preview's name may be passed for the artwork's.
    ASSERT_TRUE(SaveArtworkToFile((dir / "My_preview.jpg").string(), *Paper, false, false, 0, false, false,
                                  false, 0));
    EXPECT_TRUE(fs::exists(dir / "My.qaw"));
    EXPECT_GT(fs::file_size(dir / "My_preview.jpg"), 100u);
    ASSERT_TRUE(SaveArtworkToFile((dir / "Alpha").string(), *Paper, false, false, 1, false, false, false, 0));
    EXPECT_TRUE(fs::exists(dir / "Alpha_preview.png"));
    EXPECT_FALSE(fs::exists(dir / "Alpha_preview.jpg"));
    if (const char* keep = std::getenv("LW_ARTIFACTS"))
        fs::copy_file(dir / "My_preview.jpg", fs::path(keep) / "artwork_preview.jpg",
                      fs::copy_options::overwrite_existing);
}

// A texture container holds its own <name>.raw and nothing else: one that also carries the artwork
// information, another texture or a file for another folder is refused before anything changes, and
// a package whose textures are each packed loads what its checks saw.
TEST_F(ArtworkFilesTest, TextureContainersYieldTheirOwnTextureAlone) {
    Start();
    PaintThreeLayers();
    ASSERT_TRUE(SaveArtwork(dir / "good", *Paper, true));
    const std::vector<std::string> before = PaintingTexels();
    const std::string savedName = CurrentArtworkFile.FFilenameWithFullPath;

    // A container of the listed files (entry name: the file's own name) in the given folder texts.
    auto container = [](const fs::path& z, const std::vector<std::pair<std::string, fs::path>>& files) {
        TZlibMultiple m;
        std::ofstream out(z, std::ios::binary | std::ios::trunc);
        for (const auto& [folderText, file] : files)
            m.CompressFileToContainer(file, folderText, out);
    };
    const fs::path parts = dir / "parts";
    fs::create_directories(parts);
    // A 4 x 4 underlay, a second paint map of the same size with other texels, and information that
    // asks for 64 layers or holds junk.
    std::string underlay(8 + 4 * 4 * 4, '\x20');
    for (int k = 0; k < 8; ++k)
        underlay[size_t(k)] = k == 0 || k == 4 ? '\x04' : '\0';
    WriteAll(parts / "Underlay.raw", underlay);
    std::string otherPaint = ReadAll(dir / "good" / "Ly01" / "Ly0PaintMap.raw");
    std::fill(otherPaint.begin() + 8, otherPaint.end(), '\x33');
    fs::create_directories(parts / "paint");
    WriteAll(parts / "paint" / "Ly0PaintMap.raw", otherPaint);
    fs::create_directories(parts / "layers64");
    for (const char* n : {"ArtworkInfoUTF8.ini", "ArtworkInfo.ini"}) {
        fs::copy_file(dir / "good" / n, parts / "layers64" / n);
        SetIni(parts / "layers64" / n, "LayerCount", "64");
    }
    fs::create_directories(parts / "junk");
    WriteAll(parts / "junk" / "ArtworkInfoUTF8.ini", "\x01\x02[Main]\nWidth=\xff\xfe\n");

    auto withUnderlay = [&](const fs::path& f, const std::vector<std::pair<std::string, fs::path>>& extra) {
        std::vector<std::pair<std::string, fs::path>> files = {{"", parts / "Underlay.raw"}};
        files.insert(files.end(), extra.begin(), extra.end());
        container(f / "Underlay.z", files);
    };
    struct TCase {
        std::string Name;
        std::function<void(const fs::path&)> Change;
        std::string Names; // the refusal names this file
    };
    const std::vector<TCase> cases = {
        {"the underlay carries both information files with 64 layers",
         [&](const fs::path& f) {
             withUnderlay(f, {{"", parts / "layers64" / "ArtworkInfoUTF8.ini"},
                              {"", parts / "layers64" / "ArtworkInfo.ini"}});
         },
         "Underlay.z"},
        {"the underlay carries junk information",
         [&](const fs::path& f) {
             withUnderlay(f, {{"", parts / "junk" / "ArtworkInfoUTF8.ini"}});
         },
         "Underlay.z"},
        {"the underlay carries another paint map for layer 1",
         [&](const fs::path& f) {
             withUnderlay(f, {{"Ly01\\", parts / "paint" / "Ly0PaintMap.raw"}});
         },
         "Underlay.z"},
        {"a flow map's container carries another paint map beside it",
         [&](const fs::path& f) {
             const fs::path flow = f / "Ly01" / "Ly0FlowMap.raw";
             container(f / "Ly01" / "Ly0FlowMap.z", {{"", flow}, {"", parts / "paint" / "Ly0PaintMap.raw"}});
             fs::remove(flow);
         },
         "Ly01/Ly0FlowMap.z"},
        {"a container holds another texture in place of its own",
         [&](const fs::path& f) {
             container(f / "Ly02" / "Ly0FlowMap.z", {{"", parts / "paint" / "Ly0PaintMap.raw"}});
             fs::remove(f / "Ly02" / "Ly0FlowMap.raw");
         },
         "Ly02/Ly0FlowMap.z"},
        {"an empty container",
         [&](const fs::path& f) {
             container(f / "Ly00" / "Ly0DryPaintMap.z", {});
             fs::remove(f / "Ly00" / "Ly0DryPaintMap.raw");
         },
         "Ly00/Ly0DryPaintMap"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const fs::path f = dir / ("case" + std::to_string(n++));
        fs::copy(dir / "good", f, fs::copy_options::recursive);
        c.Change(f);
        // Opened as a folder and packed as an artwork file.
        TZlibMultiple().CompressDirectory(f, true, fs::path(f.string() + ".qaw"));
        for (const fs::path& p : {f, fs::path(f.string() + ".qaw")}) {
            try {
                OpenArtwork(p, *Paper);
                ADD_FAILURE() << c.Name << ": opened with " << Paper->LayerManager->Count() << " layers";
            } catch (const EArtworkFileError& e) {
                EXPECT_NE(std::string(e.what()).find(c.Names), std::string::npos)
                    << c.Name << ": " << e.what();
            }
            EXPECT_EQ(Paper->LayerManager->Count(), 3) << c.Name;
            EXPECT_TRUE(PaintingTexels() == before) << c.Name;
            EXPECT_EQ(Paper->PaintSimDimensons.GetPaintMapDim().Height, 192) << c.Name;
            EXPECT_EQ(CurrentArtworkFile.FFilenameWithFullPath, savedName) << c.Name;
        }
    }

    // Every texture packed on its own: the written package is checked as it stands (nothing is
    // unpacked beside the containers), and the file opens to the same layers.
    const std::vector<std::string> own = LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext());
    FileIOManager.DoIndividualCompress = true;
    struct TRestore {
        ~TRestore() { FileIOManager.DoIndividualCompress = false; }
    } restore;
    ASSERT_TRUE(SaveArtwork(dir / "packed", *Paper, true)) << FileIOManager.LastErrorMsg;
    const auto files = Tree(dir / "packed");
    EXPECT_TRUE(files.count("Ly01/Ly0PaintMap.z"));
    for (const auto& [name, bytes] : files)
        EXPECT_NE(fs::path(name).extension(), ".raw") << name;
    ASSERT_TRUE(SaveArtwork(dir / "packed.qaw", *Paper, false)) << FileIOManager.LastErrorMsg;
    Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
    OpenArtwork(dir / "packed.qaw", *Paper);
    EXPECT_TRUE(LayerOwnTexels(*Paper->LayerManager, TexOp->RenderingContext()) == own);
}

TEST(ArtworkNames, PathSansExtStripsOnlyAtTheEnd) {
    EXPECT_EQ(ArtworkPathSansExt("/art/My_preview.jpg"), "/art/My");
    EXPECT_EQ(ArtworkPathSansExt("/art/My.QAW"), "/art/My");
    EXPECT_EQ(ArtworkPathSansExt("/art/My_preview.png"), "/art/My");
    EXPECT_EQ(ArtworkPathSansExt("/my.png.files/_preview/Art"), "/my.png.files/_preview/Art");
    EXPECT_EQ(ArtworkPathSansExt("/art/My_Preview"), "/art/My_Preview");
    EXPECT_EQ(PreviewFileBaseName("/art/My"), "/art/My_preview");
    EXPECT_EQ(ArtworkDisplayName("/art/My"), "My");
}

} // namespace
