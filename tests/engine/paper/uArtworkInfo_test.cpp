/*
 * Checks the information kept with a painting: first the rules its values follow in memory, then
 * how they travel to and from an INI file and an older plain text file. A load fills the
 * dimensions, the info object and the version directly, and reaches layers, alpha mode and overlay
 * through a set of callbacks that a fake world answers with plain values. The round trip compares
 * saved bytes with stored reference files before reading them back, so key order, number format
 * and encoding are all fixed. Other tests write small files by hand to pin what each file version
 * honours, what falls back to a default and what is refused before anything is stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "uArtworkInfo.h"
#include "uIniFileIO.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {

// ---- values

TEST(ArtworkInfo, TextureDegreeMapsLegacyCodesAndSetsTheHighlight) {
    struct Case {
        float in, degree, highlightFactor;
    };
    // Codes above 1 pick 0, 0.3, 0.55, 0.8 by the nearest index (halves to even), 1.05 above 3.
    const Case cases[] = {{2.5f, 0.55f, 1.0f}, {4.0f, 1.05f, 1.0f}, {0.3f, 0.3f, 0.6f}, {1.5f, 0.55f, 1.0f},
                          {3.5f, 1.05f, 1.0f}, {1.2f, 0.3f, 0.6f},  {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        TArtworkInfo a;
        a.SetNorminalHLDeg(0.8f);
        int events = 0;
        a.OnTextureDegreeChange = [&](void*) { ++events; };
        // 2.5 is above 1, so it is a code: it rounds to index 2 and stores 0.55. 1.5 rounds to 2
        // as well, 1.2 to 1 and so 0.3, while 3.5 is past 3 and gives 1.05. An input of 0.3 is
        // stored as it is.
        a.SetTextureDegree(c.in);
        EXPECT_FLOAT_EQ(a.TextureDegree(), c.degree) << c.in;
        EXPECT_FLOAT_EQ(a.RawTextureDegree(), c.degree) << c.in;
        // The highlight is a factor times the nominal 0.8 set above: degree 0.3 gives 0.6 * 0.8 =
        // 0.48, degree 0 gives 0, and 0.55 or 1.05 give the full 0.8.
        EXPECT_NEAR(a.TextureHighLightMod(), c.highlightFactor * 0.8f, 1e-6f) << c.in;
        EXPECT_EQ(events, 1) << c.in;
        // The same value again changes nothing; a legacy code differs from what it stored.
        a.SetTextureDegree(c.in);
        // The input is compared before it is mapped: 2.5 differs from the stored 0.55 and raises
        // the event again, though the degree stays the same.
        EXPECT_EQ(events, c.in > 1.0f ? 2 : 1) << c.in;
        EXPECT_FLOAT_EQ(a.TextureDegree(), c.degree) << c.in;
    }
}

TEST(ArtworkInfo, GranulationFollowsUserValueBiasAndPaperTexture) {
    TArtworkInfo a;
    TGranulationParam& g = a.GranulationParam();
    // The pale factor is 0.5 - 0.5 * (2g - 1): 0.8 gives 0.6 inside the bracket and 0.2 as the
    // result. At 0.3 the bracket would be -0.4, so it is held at 0.01 and the result is 0.495.
    g.SetUserGranulation(0.8f);
    EXPECT_NEAR(g.FPale_Mod, 0.5f - 0.5f * 0.6f, 1e-6f);
    g.SetUserGranulation(0.3f); // 2g - 1 below 0.01
    EXPECT_NEAR(g.FPale_Mod, 0.5f - 0.5f * 0.01f, 1e-6f);
    g.SetTexBias(0.7f);
    EXPECT_EQ(g.GetShaderParams(), TVector4f(0.3f, 0.7f, g.FPale_Mod, 0.000001f));
    // A zero is raised to 0.000001, so the last shader component stays above zero.
    g.SetBlank_Mod(0.0f);
    EXPECT_FLOAT_EQ(g.FBlank_Mod, 0.000001f);

    // The three texture modes differ in two effects: ptNoPaperTex turns off granulation and
    // texture degree, ptMarkOnly brings granulation back alone, and ptFullPaperTex has both. The
    // values set earlier survive the switching. The 0.5 at the end is the starting texture degree,
    // since this test sets none.
    a.SetPaperTexMode(ptNoPaperTex);
    EXPECT_EQ(g.GetShaderParams().x, 0.0f);
    EXPECT_EQ(a.TextureDegreeWithToggle(), 0.0f);
    a.SetRenderMode(MakeRenderMode(amBlend, ptMarkOnly, pcFullColor));
    EXPECT_FLOAT_EQ(g.GetShaderParams().x, 0.3f);
    EXPECT_EQ(a.TextureDegreeWithToggle(), 0.0f);
    a.SetPaperTexMode(ptFullPaperTex);
    EXPECT_FLOAT_EQ(a.TextureDegreeWithToggle(), 0.5f);
}

TEST(ArtworkInfo, BaseColorIsShownOnlyWhenNotBlankEnabledAndColouredPaper) {
    TArtworkInfo a;
    // White counts as no base colour, so it comes back as white with alpha 0 instead of an opaque
    // white.
    a.BaseColor.SetBaseColor(clWhite);
    EXPECT_FALSE(a.BaseColor.FNotBlank);
    EXPECT_TRUE(a.BaseColor.VisuallyBlank());
    EXPECT_EQ(a.BaseColor.GetBaseColor(), TVector4f(1, 1, 1, 0));

    // TColor keeps red in the lowest byte, so 0x0000FF is red and turns into the vector (1, 0, 0,
    // 1).
    a.BaseColor.SetBaseColor(0x0000FF); // red
    EXPECT_FALSE(a.BaseColor.VisuallyBlank());
    EXPECT_EQ(a.BaseColor.GetBaseColor(), TVector4f(1, 0, 0, 1));
    EXPECT_EQ(a.BaseColor.GetBaseTColor(), 0x0000FF);
    struct Case {
        TPaperColorMode mode;
        bool shown;
    };
    for (const Case c : {Case{pcFullColor, true}, Case{pcBaseColorOnly, true}, Case{pcTintColorOnly, false},
                         Case{pcNoColor, false}}) {
        a.SetRenderMode(MakeRenderMode(amTranslucent, ptFullPaperTex, c.mode));
        EXPECT_EQ(a.BaseColor.GetBaseTColor(), c.shown ? 0x0000FF : clWhite) << int(c.mode);
        // The fallback is transparent only for an export with alpha.
        EXPECT_EQ(a.BaseColor.GetBaseColorForFinalComp(true).a, c.shown ? 1.0f : 0.0f) << int(c.mode);
        EXPECT_EQ(a.BaseColor.GetBaseColorForFinalComp(false).a, 1.0f);
    }
    // Asking for alpha is not enough: with amNoAlpha the fallback stays opaque white, while the
    // amTranslucent rows above gave alpha 0.
    a.SetRenderMode(MakeRenderModeNoTex(amNoAlpha, false, pcTintColorOnly));
    EXPECT_EQ(a.BaseColor.GetBaseColorForFinalComp(true), TVector4f(1, 1, 1, 1));
    a.BaseColor.SetBaseColorEnabled(false);
    EXPECT_TRUE(a.BaseColor.VisuallyBlank());
}

TEST(ArtworkInfo, PaperTintIsWhiteUnlessFullColour) {
    TArtworkInfo a;
    a.SetPaperTint(0x336699);
    for (TPaperColorMode m : {pcFullColor, pcBaseColorOnly, pcTintColorOnly, pcNoColor}) {
        a.SetRenderMode(MakeRenderMode(amNoAlpha, ptFullPaperTex, m));
        // pcBaseColorOnly and even pcTintColorOnly give white here; just pcFullColor lets the
        // stored tint through.
        EXPECT_EQ(a.GetPaperTint(), m == pcFullColor ? 0x336699 : clWhite) << int(m);
    }
}

TEST(ArtworkInfo, RenderModeConstructorsAndTemporaryBracket) {
    EXPECT_EQ(MakeRenderModeNoTex(amBlend, true, pcBaseColorOnly),
              MakeRenderMode(amBlend, ptNoPaperTex, pcBaseColorOnly));
    // True drops both the paper texture and the paper colour, false keeps both, unlike the form
    // above that takes the colour mode separately.
    EXPECT_EQ(MakeRenderModeNoPaper(amMasked, true), MakeRenderMode(amMasked, ptNoPaperTex, pcNoColor));
    EXPECT_EQ(MakeRenderModeNoPaper(amMasked, false), MakeRenderMode(amMasked, ptFullPaperTex, pcFullColor));

    TArtworkInfo a;
    int alphaEvents = 0;
    a.OnAlphaModeChange = [&](void*) { ++alphaEvents; };
    a.SetAlphaMode(amTranslucent);
    EXPECT_EQ(alphaEvents, 1);
    const TRenderMode before = a.RenderMode();
    a.TempApplyRenderMode(MakeRenderModeNoPaper(amBlend, true), {0.5f});
    // The base colour holds its own copy of the render mode, so each change of mode has to reach
    // both.
    EXPECT_EQ(a.BaseColor.RenderMode, a.RenderMode());
    EXPECT_EQ(a.PaperTexMode(), ptNoPaperTex);
    // The bracket does not nest: a second temporary mode before the restore throws, and it must do
    // so before touching the mode or the saved one would be lost.
    EXPECT_THROW(a.TempApplyRenderMode(MakeRenderModeNoPaper(amNoAlpha, false)), ERenderModeBracket);
    EXPECT_EQ(a.AlphaMode(), amBlend) << "the refused call changes nothing";
    a.RestoreRenderMode();
    EXPECT_EQ(a.RenderMode(), before);
    // The temporary mode had no paper texture, which disables granulation; the restore has to undo
    // that as well as the mode itself.
    EXPECT_FALSE(a.GranulationParam().FDisabled);
    a.TempApplyRenderMode(MakeRenderModeNoPaper(amNoAlpha, false)); // allowed again
    a.RestoreRenderMode();
}

TEST(ArtworkInfo, SystemModeQueries) {
    TArtworkInfo a;
    EXPECT_TRUE(a.IsFullMode());
    a.SetLiteMode(true);
    EXPECT_TRUE(a.IsLiteMode() && a.IsLiteModeOnly() && !a.IsLiteModePlus() && !a.IsFullMode());
    // smLitePlus counts as lite but not as lite only. Turning lite off from there goes straight to
    // smFull.
    a.SystemMode = smLitePlus;
    EXPECT_TRUE(a.IsLiteMode() && a.IsLiteModePlus() && !a.IsLiteModeOnly());
    a.SetLiteMode(false);
    EXPECT_EQ(a.SystemMode, smFull);
}

// ---- the file

// The layers and the other objects the file reaches, kept in plain values.
struct TFakeWorld {
    std::vector<TArtworkLayerValues> Layers;
    // Kept apart from the list, so wet and dry flags meant for the active layer cannot be mistaken
    // for those of a listed one.
    TArtworkLayerValues Active;
    TArtworkAlphaMode AlphaMode = laPreMultipliedRGBA;
    TOverlayUnderlayValues Overlay;
    // Starts true, so a load that has to switch it off, as for version 13, leaves a visible
    // change.
    bool PerLayerSwitch = true;
    // Holds the layer count and old RGB calls in order; the other callbacks are judged by the
    // values they leave behind.
    std::vector<std::string> Calls;

    explicit TFakeWorld(int count = 3) {
        for (int i = 0; i < count; ++i)
            Layers.push_back({"Layer " + std::to_string(i + 1), 1, true, 0, false, false});
    }
    // The callbacks capture this, so the world must outlive the links and must not be moved while
    // they are in use.
    TArtworkInfoLinks Links() {
        TArtworkInfoLinks l;
        l.LayerCount = [this] { return int32_t(Layers.size()); };
        l.SetLayerCount = [this](int32_t n) {
            Calls.push_back("SetLayerCount " + std::to_string(n));
            // Shrinking drops layers from the end and growing adds empty ones, so layers that
            // remain keep their values.
            Layers.resize(size_t(n));
        };
        // at() throws on a bad index, so a loader that runs past the layer count fails the test
        // instead of reading stray memory.
        l.GetLayer = [this](int32_t i) { return Layers.at(size_t(i)); };
        l.SetLayerColor = [this](int32_t i, TColor c) { Layers.at(size_t(i)).Color = c; };
        l.SetLayerContent = [this](int32_t i, bool w, bool d) {
            Layers.at(size_t(i)).Wet = w;
            Layers.at(size_t(i)).Dry = d;
        };
        l.GetActiveLayer = [this] { return Active; };
        l.SetActiveLayerContent = [this](bool w, bool d) { Active.Wet = w, Active.Dry = d; };
        l.SetLayerNameAlphaVisible = [this](int32_t i, const std::string& n, float a, bool v) {
            TArtworkLayerValues& x = Layers.at(size_t(i));
            x.Name = n, x.Alpha = a, x.Visible = v;
        };
        l.ArtworkAlphaMode = [this] { return AlphaMode; };
        l.SetArtworkAlphaMode = [this](TArtworkAlphaMode m) { AlphaMode = m; };
        l.MakeOldRGBCompatible = [this] { Calls.push_back("MakeOldRGBCompatible"); };
        l.SetGranulationPerLayerSwitch = [this](bool v) { PerLayerSwitch = v; };
        l.OverlayUnderlay = [this] { return Overlay; };
        l.SetOverlayUnderlay = [this](const TOverlayUnderlayValues& o) { Overlay = o; };
        return l;
    }
};

class ArtworkFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests run at the same time in separate processes
        // do not delete each other's files.
        dir = fs::temp_directory_path() /
              ("lw_artworkinfo_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, since TearDown would not have run
        // then.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line ends and single bytes as given. The stream is a temporary, so the
        // file is closed and complete before the path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // A missing file reads as an empty string, so an absent reference file shows up as a
    // difference in the byte comparison.
    static std::string Read(const fs::path& p) { return ReadFileBytes(p).value_or(""); }
    bool Load(const fs::path& p, TFakeWorld& w) {
        // The -99 shows whether the loader wrote a version at all. If the load throws, readVersion
        // keeps its earlier value.
        int32_t v = -99;
        const bool ok = LoadArtworkInfoFromINIFile(p, dims, info, v, w.Links());
        readVersion = v;
        return ok;
    }
    fs::path dir;
    // GoogleTest builds a new fixture for each test, but several loads within one test share these
    // objects, so values from one load are still there at the next.
    TPaintSimDimensons dims = TPaintSimDimensons::Defaults();
    TArtworkInfo info;
    int32_t readVersion = 0;
};

// A painting with every value away from its default.
void FillPainting(TArtworkInfo& a, TFakeWorld& w, TPaintSimDimensons& d) {
    // The ratios are LBMRatio 2, DryMaskRatio 3 and DryMaskSRRatio 4. The file does not carry the
    // last one, and 4 is also its default.
    d.Assign(1024, 640, 2, 3, 4, 2.5f);
    a.SystemMode = smLitePlus;
    a.LayerBlend = {0.25f, 0.125f, 0.75f};
    a.BaseColor.SetBaseColor(0x204080);
    a.BaseColor.SetBaseColorEnabled(true);
    a.GranulationParam().SetUserGranulation(0.65f);
    a.GranulationParam().SetTexBias(0.35f);
    a.GranulationParam().SetPerLayer(true);
    a.EdgeDarkening = 0.3f;
    a.EdgeRoughness = 0.9f;
    a.SetTextureDegree(0.8f);
    a.SetPaperTint(0x00E0F0FF);
    a.DataFormat = 2;
    a.PaperProfileName = "Cold press";
    a.BigReference = {"ref.png", {1.5f, -2.25f}, 0.5f, 0.75f, 3.0f};
    a.SetPaperDryTouchRemap(0.0f);
    a.QuarterModeMan.SetQuarterMode(qmRotate90Flips);
    a.QuarterModeMan.SetEnabled(true);
    // The layers differ in colour and in their wet and dry flags, so a mixed-up index shows. The
    // accented names are what tells the two encodings apart.
    w.Layers = {{"Sky wash", 0.5f, true, 0x0000FF, true, false},
                {"Café", 1.0f, false, 0x00FF00, false, true},
                {"Détail", 0.25f, true, 0xFF0000, true, true}};
    w.Active = {"", 1, true, 0, true, false};
    w.AlphaMode = laStraightRGBA;
    w.Overlay = {4, 2, false, 0.5f, false, 0.25f, false};
}

TEST_F(ArtworkFile, RoundTripsInBothEncodingsWithPinnedKeyOrder) {
    struct Case {
        int32_t version;
        const char* golden;
        bool bom;
    };
    for (const Case c : {Case{11, "ArtworkInfo_v11.ini", false}, Case{28, "ArtworkInfoUTF8_v28.ini", true}}) {
        TArtworkInfo a;
        TFakeWorld w;
        TPaintSimDimensons d;
        FillPainting(a, w, d);
        const fs::path file = dir / c.golden;
        std::string error;
        ASSERT_TRUE(SaveArtworkInfoToINIFile(file, c.version, a, d, w.Links(), &error)) << error;
        const std::string bytes = Read(file);
        const fs::path golden = fs::path(LW_SOURCE_DIR) / "tests/data/artwork" / c.golden;
        EXPECT_EQ(bytes, Read(golden)) << "differs from " << golden;
        // Searching backwards from position 0 can match just at the start, which makes this a test
        // for the UTF-8 byte order mark.
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, c.bom) << c.version;
        // CP1252 below 12: "é" is one byte.
        EXPECT_EQ(bytes.find("Caf\xE9") != std::string::npos, !c.bom) << c.version;

        // Starts with two layers, so the third can appear only if the loader sets the count before
        // it fills the layers.
        TFakeWorld back(2);
        TPaintSimDimensons dims2 = TPaintSimDimensons::Defaults();
        TArtworkInfo b;
        int32_t v = 0;
        ASSERT_TRUE(LoadArtworkInfoFromINIFile(file, dims2, b, v, back.Links()));
        EXPECT_EQ(v, c.version);
        EXPECT_EQ(b.ArtworkFileVersion, c.version);
        EXPECT_EQ(dims2.TargetPaintMapDim, (TDim2D{1024, 640}));
        EXPECT_EQ(dims2.LBMRatio, 2);
        EXPECT_EQ(dims2.DryMaskRatio, 3);
        EXPECT_EQ(dims2.DryMaskSRRatio, 4) << "never written: the default";
        EXPECT_EQ(dims2.OutputScale, 2.5f);
        EXPECT_EQ(b.SystemMode, smLitePlus);
        EXPECT_EQ(b.LayerBlend, a.LayerBlend);
        EXPECT_EQ(b.BaseColor.GetBaseTColor(), 0x204080);
        // Compared exactly, not within a tolerance: the decimal text has to carry enough digits to
        // give back the same float.
        EXPECT_EQ(b.GranulationParam().FUserGranulation, 0.65f);
        // The bias counts from version 23, the per-layer flag from 24 and the dry touch remap from
        // 16. A version 11 file therefore returns 0.2, false and 1.0 in place of the 0.35, true
        // and 0.0 that were set.
        EXPECT_EQ(b.GranulationParam().FTexBias, c.version >= 23 ? 0.35f : 0.2f);
        EXPECT_EQ(b.GranulationParam().FPerLayer, c.version >= 24);
        EXPECT_EQ(back.PerLayerSwitch, c.version >= 24);
        EXPECT_EQ(b.EdgeDarkening, 0.3f);
        EXPECT_EQ(b.EdgeRoughness, 0.9f);
        EXPECT_EQ(b.TextureDegree(), 0.8f);
        EXPECT_EQ(b.PaperTint(), 0x00E0F0FF);
        EXPECT_EQ(b.DataFormat, 2);
        EXPECT_EQ(b.PaperProfileName, "Cold press");
        EXPECT_EQ(b.BigReference.Filename, "ref.png");
        EXPECT_EQ(b.BigReference.Position, TVector2f(1.5f, -2.25f));
        EXPECT_EQ(b.BigReference.Lightbox, 3.0f);
        EXPECT_EQ(b.PaperDryTouchRemap(), c.version >= 16 ? 0.0f : 1.0f);
        EXPECT_EQ(b.QuarterModeMan.QuarterMode(), qmRotate90Flips);
        EXPECT_TRUE(b.QuarterModeMan.Enabled());
        // Asserted because the loop indexes three layers and would run past the end of a shorter
        // list.
        ASSERT_EQ(back.Layers.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(back.Layers[i].Name, w.Layers[i].Name) << i;
            EXPECT_EQ(back.Layers[i].Alpha, w.Layers[i].Alpha) << i;
            EXPECT_EQ(back.Layers[i].Visible, w.Layers[i].Visible) << i;
            EXPECT_EQ(back.Layers[i].Color, w.Layers[i].Color) << i;
            EXPECT_EQ(back.Layers[i].Wet, w.Layers[i].Wet) << i;
            EXPECT_EQ(back.Layers[i].Dry, w.Layers[i].Dry) << i;
        }
        EXPECT_TRUE(back.Active.Wet && !back.Active.Dry);
        // Version 11 is older than the alpha mode and the overlay keys.
        if (c.version >= 28) {
            EXPECT_EQ(back.Calls, (std::vector<std::string>{"SetLayerCount 3"}));
            EXPECT_EQ(back.AlphaMode, laStraightRGBA);
            EXPECT_EQ(back.Overlay.OverlayAlpha, 0.5f);
            EXPECT_EQ(back.Overlay.OverlayLightBoxLevel, 4);
            EXPECT_FALSE(back.Overlay.UnderlayVoxelMode);
        } else {
            // The order matters: the layer count is set first, and the conversion for old RGB
            // paintings comes after it.
            EXPECT_EQ(back.Calls, (std::vector<std::string>{"SetLayerCount 3", "MakeOldRGBCompatible"}));
            EXPECT_EQ(back.AlphaMode, laAlphaFromRGB);
            EXPECT_EQ(back.Overlay.OverlayLightBoxLevel, -1);
        }
    }
}

TEST_F(ArtworkFile, VersionRulesForLayersAlphaModeAndBias) {
    {
        // Below 14 the count is 3 whatever the file says.
        TFakeWorld w(5);
        // Both keys are present but ignored at version 13: five layers become 3, not 7, and alpha
        // mode 3 gives way to laAlphaFromRGB.
        ASSERT_TRUE(Load(Write("a.ini", "[Main]\nFileVersion=13\nLayerCount=7\nArtworkAlphaMode=3\n"), w));
        EXPECT_EQ(w.Layers.size(), 3u);
        EXPECT_EQ(readVersion, 13);
        EXPECT_EQ(w.AlphaMode, laAlphaFromRGB);
        EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetLayerCount 3", "MakeOldRGBCompatible"}));
        EXPECT_EQ(info.GranulationParam().FTexBias, 0.2f);
        EXPECT_FALSE(w.PerLayerSwitch);
    }
    {
        // 14 without LayerCount keeps the present count; 19 is still an RGB painting.
        TFakeWorld w(5);
        // Layer keys count from 0, so LayerName_4 names the fifth layer, which exists because the
        // count stays at 5.
        ASSERT_TRUE(Load(Write("b.ini", "[Main]\nFileVersion=19\nArtworkAlphaMode=3\nLayerName_4=Top\n"), w));
        EXPECT_EQ(w.Layers.size(), 5u);
        EXPECT_EQ(w.Layers[4].Name, "Top");
        EXPECT_EQ(w.Layers[1].Name, "Layer 2") << "a missing name takes the default";
        EXPECT_EQ(w.AlphaMode, laAlphaFromRGB);
    }
    {
        TFakeWorld w;
        // The same ArtworkAlphaMode=3 that version 19 ignored is honoured at 20 and means
        // laStraightRGBA.
        ASSERT_TRUE(Load(Write("c.ini", "[Main]\nFileVersion=20\nArtworkAlphaMode=3\n"), w));
        EXPECT_EQ(w.AlphaMode, laStraightRGBA);
        EXPECT_EQ(dims.DryMaskSRRatio, 4);
        EXPECT_EQ(info.GranulationParam().FTexBias, 0.2f);
    }
    {
        // Values that do not parse take the defaults; "," is accepted as the decimal separator.
        TFakeWorld w;
        // Each bad value falls back by itself and the load still succeeds. The unreadable bias
        // becomes 0.5 at version 28, not the 0.2 that files below 23 get. Alpha mode 9 is a number
        // but names no mode, so it is treated like text that does not parse.
        ASSERT_TRUE(Load(Write("d.ini", "[Main]\nFileVersion=28\nWidth=wide\nTextureDegree=0,3\n"
                                        "ArtworkAlphaMode=9\nGranulationBias=x\nLayerOpacity_0=half\n"),
                         w));
        EXPECT_EQ(dims.TargetPaintMapDim.Width, 256);
        EXPECT_FLOAT_EQ(info.TextureDegree(), 0.3f);
        EXPECT_EQ(w.AlphaMode, laPreMultipliedRGBA);
        EXPECT_EQ(info.GranulationParam().FTexBias, 0.5f);
        EXPECT_EQ(w.Layers[0].Alpha, 1.0f);
    }
    {
        // Before version 4 the lite flag and the deposit colour.
        TFakeWorld w;
        // LiteMode=1 wins over Mode=2 in a version 3 file, and DepositColor ends up as the colour
        // of layer 0.
        ASSERT_TRUE(Load(Write("e.ini", "[Main]\nFileVersion=3\nLiteMode=1\nDepositColor=255\nMode=2\n"), w));
        EXPECT_TRUE(info.IsLiteModeOnly());
        EXPECT_EQ(w.Layers[0].Color, 255);
    }
}

TEST_F(ArtworkFile, NonUtf8FileIsReadAsCp1252) {
    TFakeWorld w;
    // The byte E9 before a line end is not valid UTF-8, so the file is read as CP1252 even though
    // its version would be saved as UTF-8. In memory the names are UTF-8 again: E9 becomes C3 A9
    // and FC becomes C3 BC.
    ASSERT_TRUE(
        Load(Write("f.ini", "[Main]\nFileVersion=28\nLayerName_0=Caf\xE9\nPaperProfile=Gr\xFCn\n"), w));
    EXPECT_EQ(w.Layers[0].Name, "Caf\xC3\xA9");
    EXPECT_EQ(info.PaperProfileName, "Gr\xC3\xBCn");
}

TEST_F(ArtworkFile, MissingFileReadsNothing) {
    TFakeWorld w;
    // A missing file is an ordinary false, not an exception, and neither the version nor the links
    // are touched.
    EXPECT_FALSE(Load(dir / "none.ini", w));
    EXPECT_EQ(readVersion, -99);
    EXPECT_TRUE(w.Calls.empty());
}

TEST_F(ArtworkFile, ImpossibleSizesAndCountsAreRefusedStoringNothing) {
    const char* bodies[] = {"Width=10", "Height=99999", "Width=-256", "LayerCount=0", "LayerCount=-5"};
    for (const char* body : bodies) {
        TFakeWorld w;
        // Mode=0 stands before the bad key and is valid by itself, so a loader that stored values
        // while reading would already have replaced smFullExtra when it throws.
        info.SystemMode = smFullExtra;
        const fs::path p = Write("bad.ini", std::string("[Main]\nFileVersion=28\nMode=0\n") + body + "\n");
        try {
            Load(p, w);
            // Reached when no exception came. An exception of another type is not caught here and
            // also fails the test.
            ADD_FAILURE() << body << " was accepted";
        } catch (const EArtworkInfoError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged artwork information"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(dims, TPaintSimDimensons::Defaults()) << body;
        EXPECT_EQ(info.SystemMode, smFullExtra) << body;
        // -1 is the version of an info object that no file has filled; it must survive all five
        // refusals because the object is shared by the loop.
        EXPECT_EQ(info.ArtworkFileVersion, -1) << body;
        EXPECT_TRUE(w.Calls.empty()) << body;
    }
}

TEST_F(ArtworkFile, QuarterModeIsReadWithoutAskingForSquarePaper) {
    TScriptedPrompter prompter;
    // Questions go to the scripted prompter while this scope lives, so an empty record list proves
    // that none was asked.
    TScopedPrompter scope(prompter);
    info.QuarterModeMan.Init(nullptr);
    // The paper is deliberately not square, so a quarter turn has a reason to ask for square paper
    // or to make it.
    info.QuarterModeMan.PaintMapDim = [] { return TDim2D{1000, 800}; };
    int squared = 0;
    info.QuarterModeMan.MakeSquarePaper = [&] { ++squared; };
    TFakeWorld w;
    ASSERT_TRUE(Load(Write("q.ini", "[Main]\nFileVersion=28\nQuarterMode=1\nQuarterModeEnabled=1\n"), w));
    EXPECT_TRUE(prompter.Records().empty());
    EXPECT_EQ(squared, 0);
    EXPECT_EQ(info.QuarterModeMan.QuarterMode(), qmRotate90);
    EXPECT_TRUE(info.QuarterModeMan.AutoSetSquarePaper) << "allowed again afterwards";
}

TEST_F(ArtworkFile, OldTextFileKeepsWhatItsMissingLinesWouldSay) {
    TArtworkInfo a;
    a.LayerBlend = {0.1f, 0.2f, 0.3f};
    a.DataFormat = 5;
    TPaintSimDimensons d = TPaintSimDimensons::Defaults();
    d.DryMaskSRRatio = 2;
    int32_t v = 0;
    // The lines are read by position: version, size, LBMRatio, output scale, DryMaskRatio, mode,
    // then the layer blends. Two blends are given, so the third keeps 0.3, and DryMaskSRRatio
    // keeps its 2. DataFormat is the exception: it has no line and still goes from 5 to 0.
    ASSERT_TRUE(LoadArtworkInfoFromTextFile(Write("ArtworkInfo.txt", "3\n640 480\n2\n1.5\n3\n1\n0.7\n0.4\n"),
                                            d, a, v));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(a.ArtworkFileVersion, 3);
    EXPECT_EQ(d.TargetPaintMapDim, (TDim2D{640, 480}));
    EXPECT_EQ(d.LBMRatio, 2);
    EXPECT_EQ(d.OutputScale, 1.5f);
    EXPECT_EQ(d.DryMaskRatio, 3);
    EXPECT_EQ(d.DryMaskSRRatio, 2);
    EXPECT_TRUE(a.IsLiteModeOnly());
    EXPECT_EQ(a.LayerBlend, (std::array<float, 3>{0.7f, 0.4f, 0.3f}));
    EXPECT_EQ(a.DataFormat, 0);

    // Missing lines keep the present values; a mode other than 1 is full.
    ASSERT_TRUE(LoadArtworkInfoFromTextFile(Write("short.txt", "2\n800 600\n\n\n\n7\n"), d, a, v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(d.TargetPaintMapDim, (TDim2D{800, 600}));
    EXPECT_EQ(d.LBMRatio, 2);
    EXPECT_TRUE(a.IsFullMode());
    EXPECT_EQ(a.LayerBlend[0], 0.7f);

    // Width 0 is refused before the size is stored, so the 800 by 600 from the previous load
    // remains.
    EXPECT_THROW(LoadArtworkInfoFromTextFile(Write("bad.txt", "2\n0 600\n"), d, a, v), EArtworkInfoError);
    EXPECT_EQ(d.TargetPaintMapDim, (TDim2D{800, 600}));
    EXPECT_FALSE(LoadArtworkInfoFromTextFile(dir / "none.txt", d, a, v));
}

} // namespace
