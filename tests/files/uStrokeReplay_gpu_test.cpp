// Recording through the engine's hooks and replaying through the engine: a scripted painting
// (poses, brush size, wetness, eraser, straighten, undo, a move of the painting) recorded by the
// recorder bound to the engine and saved; its stroke file (tests/data/strokes/scripted_painting.QST)
// replayed in two fresh engines leaves bit-identical screens and layer textures.
//
// LW_UPDATE_FIXTURES=1 writes the recorded file over the fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "GLTestContext.h"
#include "StrokeReplayer.h"
#include "TestSupport.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushSkeleton.h"
#include "uBrushSurface.h"
#include "uGradientRamp.h"
#include "uPaper.h"
#include "uPresetStorages.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSettingsModel.h"
#include "uTuft.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST";

std::string Letters(const fs::path& file) {
    TStrokeFrameList l;
    EXPECT_TRUE(l.LoadFromFile(file, false)) << file;
    std::string s;
    for (int i = 0; i < l.Count(); ++i)
        s += l[i].Command;
    return s;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TStrokeReplayerOptions SmallWorld() {
    TStrokeReplayerOptions o;
    // No preset files: 'T' and 'C' are not performed.
    o.PresetFolders = {test::TempHome() / "no-presets"};
    o.ViewerSize = {320, 240};
    o.PaperSize = {192, 144};
    o.FixedTimeStep = 1.0 / 60.0;
    return o;
}

class StrokeReplay : public test::GLTest {
protected:
    TScriptedPrompter prompter;
    TScopedPrompter scoped{prompter};
};

TEST_F(StrokeReplay, AScriptedPaintingIsRecordedThroughTheEngineHooks) {
    TStrokeReplayer world(SmallWorld());
    TStrokeRecorder& rec = world.Recorder();
    TModPaintSim& sim = world.Sim();
    TBrushHead& h = *BrushHead;
    const TVector2f paper = sim.GLPaperSize();
    bool down = false;
    // One main-loop frame as the main window runs it while recording.
    auto frame = [&](float u, float v, float pressure) {
        const TBrushPost p = PoseForPressure(u * paper.x, v * paper.y, 25, 5, 0, pressure);
        TStrokeFrame f;
        f.Command = 's';
        f.BrushPost = p;
        rec.RecordPost(f);
        if (pressure > 0 && !down) {
            down = true;
            sim.DoStrokeDown(true);
        }
        world.ApplyBrushPost(p, true);
        SimStepper.Step(0.0, true);
        if (pressure <= 0 && down && !h.IsTouching()) {
            down = false;
            sim.DoStrokeUp();
        }
    };
    auto stroke = [&](float v0, float v1) {
        for (int i = 0; i < 2; ++i)
            frame(-0.3f, v0, 0);
        for (int i = 1; i <= 2; ++i)
            frame(-0.3f, v0, 0.7f * float(i) / 2);
        for (int i = 1; i <= 8; ++i) {
            const float t = float(i) / 8;
            frame(-0.3f + 0.6f * t, v0 + (v1 - v0) * t, 0.7f);
        }
        frame(0.3f, v1, 0.35f);
        for (int i = 0; i < 2 || down; ++i)
            frame(0.3f, v1, 0);
    };

    rec.StartRecording();
    rec.RecordStartingState();
    stroke(-0.2f, -0.1f);
    rec.RecordCommand('B', {5}); // the brush panel's size setter
    h.SetSize(5);
    h.BrushLoading->UserAdjustWetness(1, 1, 0.3);
    stroke(0.0f, 0.1f);
    h.Eraser.SetControl(ecErase);
    stroke(-0.1f, 0.0f);
    h.Eraser.SetControl(ecOff);
    rec.RecordCommand('S', {}); // the main window's straighten
    h.Straighten(true);
    stroke(0.2f, 0.25f);
    rec.RecordCommand('u', {}); // the main window's undo
    UndoManager->UserUndo();
    Paper->TranslateBegin(true);
    Paper->Translate({0.1f * paper.x, -0.05f * paper.y}, paper.x, paper.y);
    Paper->TranslateEnd();
    stroke(0.3f, 0.3f);
    rec.StopRecording();

    const fs::path dir = test::TempHome() / "replay";
    fs::create_directories(dir);
    prompter.PushFiles({dir / "scripted.QST"});
    fs::path name;
    ASSERT_TRUE(rec.SaveStrokeRecordToFile(name));
    const std::string letters = Letters(dir / "scripted.QST");
    for (char c : std::string("sbBwePpSu"))
        EXPECT_NE(letters.find(c), std::string::npos) << "no \"" << c << "\" frame in " << letters;
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'b'), 5) << "one spine frame per stroke";
    EXPECT_EQ(letters.substr(0, 4), "wBek")
        << "the starting state the engine has: w, B, e, k, then the l frames";
    const std::string tail = letters.substr(letters.find('u'));
    EXPECT_EQ(tail.substr(0, 5), "uPpPs") << "undo, then the move: begin, its step, end";

    if (std::getenv("LW_UPDATE_FIXTURES")) {
        fs::create_directories(kFixture.parent_path());
        fs::copy_file(dir / "scripted.QST", kFixture, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(letters, Letters(kFixture)) << "the fixture was recorded by this script (LW_UPDATE_FIXTURES=1)";
}

struct TReplayResult {
    std::string PNG;
    std::vector<std::vector<glm::vec4>> Textures;
    std::vector<char> NotPerformed;
    int Frames = 0;
    // After each played frame from the one after the first pose (where the brush came to rest): the
    // dry-brush streaks' variation, now and the frame before, and the main tuft's tip heading (what
    // the streaks of the next dab are drawn with).
    std::vector<std::array<float, 7>> Brush;
};

// FNV-1a over bytes: printed per map so a change of the engine's structure can be checked against the
// figures of an earlier build bit for bit.
uint64_t Fnv1a(const void* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    return h;
}

// warmUp: main-loop frames the engine runs before the recording plays, the brush moved about above
// the paper in each (its tufts swing, its stripe and regions follow it) when hover is set.
TReplayResult Replay(const fs::path& file, const fs::path& png, int warmUp = 0, bool hover = false) {
    TStrokeReplayer world(SmallWorld());
    TReplayResult r;
    for (int i = 0; i < warmUp; ++i) {
        if (hover)
            world.ApplyBrushPost(PoseForPressure(-3.0f + 0.12f * float(i), -1.0f - 0.05f * float(i % 7),
                                                 10.0f + float(i % 5) * 6.0f, 5.0f, float(i) * 4.0f, 0.0f),
                                 true);
        world.Frame();
    }
    EXPECT_TRUE(world.Recorder().LoadRecordingFromFile(file));
    const TStrokeRecorder& rec = world.Recorder();
    int firstPose = 0;
    while (firstPose < rec.GetFrameCount() && rec.StrokeFrameList[firstPose].Command != 's')
        ++firstPose;
    r.Frames = world.PlayAll(10, [&r, &rec, firstPose] {
        if (rec.StrokeFrameIndex <= firstPose) return;
        const TFeibai& f = BrushHead->Feibai;
        r.Brush.push_back({f.BulkVariation, f.SideStreakiness, f.Aparture, f.LastBulkVariation,
                           f.LastSideStreakiness, f.LastAparture, BrushHead->MainTuft().TipAngle});
    });
    EXPECT_TRUE(world.WriteScreenPNG(png));
    r.PNG = Bytes(png);
    TLayerManager& lm = *Paper->LayerManager;
    for (int i = 0; i < lm.Count(); ++i)
        for (TGLTexture* t : {lm.Layer(i).PaintMap(), lm.Layer(i).DryMaskMap(), lm.Layer(i).DryPaintMap()})
            if (t) r.Textures.push_back(test::ReadTexels(*t));
    r.NotPerformed = world.NotPerformed();
    std::printf("replay map screen %016" PRIx64 "\n", Fnv1a(r.PNG.data(), r.PNG.size()));
    for (size_t i = 0; i < r.Textures.size(); ++i)
        std::printf("replay map %zu %016" PRIx64 "\n", i,
                    Fnv1a(r.Textures[i].data(), r.Textures[i].size() * sizeof(glm::vec4)));
    return r;
}

// The second engine runs frames before it plays, as a window does that painted before: an odd count,
// so the passes that run every n-th frame fall on other frames unless playback counts them from its
// start, and its brush moves about above the paper meanwhile, which playback's first pose must
// leave behind (the brush comes to rest there).
TEST_F(StrokeReplay, TheFixtureReplaysBitForBitInTwoEnginesHoweverLongTheyRanBefore) {
    ASSERT_TRUE(fs::exists(kFixture));
    const fs::path dir = test::TempHome() / "replay";
    fs::create_directories(dir);
    const TReplayResult a = Replay(kFixture, dir / "a.png");
    const TReplayResult b = Replay(kFixture, dir / "b.png", 37, true);
    TStrokeFrameList frames;
    ASSERT_TRUE(frames.LoadFromFile(kFixture, false));
    EXPECT_EQ(a.Frames, frames.Count()) << "one main-loop frame per stroke frame";
    ASSERT_FALSE(a.PNG.empty());
    EXPECT_TRUE(a.PNG == b.PNG) << "the PNGs differ";
    ASSERT_EQ(a.Brush.size(), b.Brush.size());
    EXPECT_GT(a.Brush.size(), 10u);
    for (size_t i = 0; i < a.Brush.size(); ++i)
        if (a.Brush[i] != b.Brush[i]) {
            ADD_FAILURE() << "the brushes' streak variation or tip heading part at frame " << i << " after the rest";
            break;
        }
    ASSERT_EQ(a.Textures.size(), b.Textures.size());
    ASSERT_FALSE(a.Textures.empty());
    double paint = 0;
    for (size_t i = 0; i < a.Textures.size(); ++i) {
        ASSERT_EQ(a.Textures[i].size(), b.Textures[i].size());
        EXPECT_EQ(
            std::memcmp(a.Textures[i].data(), b.Textures[i].data(), a.Textures[i].size() * sizeof(glm::vec4)),
            0)
            << "layer texture " << i;
        for (const glm::vec4& v : a.Textures[i])
            paint += std::fabs(v.a);
    }
    EXPECT_GT(paint, 10.0) << "the replay painted nothing";
    // Only the panels' letters wait for their owners.
    for (char c : a.NotPerformed)
        EXPECT_NE(std::string("TCdfhimtx").find(c), std::string::npos)
            << "\"" << c << "\" was not performed";
}

// The brush's link stripe is as wide as so many paint texels, whatever path sets the paper's size
// (here the engine's own, without the paper panel); the paper's fibre mask is prepared for the view
// scale the options name, as the program's is for its view's zoom.
TEST_F(StrokeReplay, ANewPaperSizeReachesTheStripeAndThePaperIsPreparedForTheViewScale) {
    using S = TSettingsCtl;
    auto fibreMask = [](TStrokeReplayer& w) {
        std::vector<float> b;
        for (const glm::vec4& v : test::ReadTexels(w.Sim().Tex("MLInput", "PaperHeightField")))
            b.push_back(v.b);
        return b;
    };
    std::vector<float> atOne;
    {
        TStrokeReplayer world(SmallWorld());
        EXPECT_EQ(world.Sim().PaperPreparedViewScale(), 1.0f);
        atOne = fibreMask(world);
    }
    TStrokeReplayerOptions o = SmallWorld();
    o.ViewScale = 0.25f;
    TStrokeReplayer world(o);
    EXPECT_EQ(world.Sim().PaperPreparedViewScale(), 0.25f);
    EXPECT_NE(fibreMask(world), atOne) << "the fibre mask's edges soften as the view zooms out";

    const float max = world.Sim().Settings.Float(S::FrameSlider_Stripe_Max_Width);
    auto expected = [max] {
        return max * 0.1f * 768.0f / static_cast<float>(Paper->PaintSimDimensons.GetPaintMapDim().Height);
    };
    const float before = BrushHead->MainTuft().Surface->StripeMax();
    EXPECT_FLOAT_EQ(before, expected());
    const TPaintSimDimensons d = Paper->PaintSimDimensons;
    ASSERT_TRUE(world.Sim().SetPaintSimDimensons(d.TargetPaintMapDim.Width * 2, d.TargetPaintMapDim.Height * 2,
                                                 d.LBMRatio, d.DryMaskRatio, d.DryMaskSRRatio, d.OutputScale));
    EXPECT_FLOAT_EQ(BrushHead->MainTuft().Surface->StripeMax(), expected());
    EXPECT_LT(BrushHead->MainTuft().Surface->StripeMax(), before) << "twice the texels: half as wide a stripe";
}

TEST_F(StrokeReplay, CommandsActOnTheEngine) {
    TStrokeReplayer world(SmallWorld());
    TBrushHead& h = *BrushHead;
    struct Case {
        char Letter;
        std::vector<float> Params;
        std::function<bool()> Holds;
    } cases[] = {
        // A size is held to the size row's range (7 at this level), never widens it.
        {'B', {5.5f}, [&] { return h.Size() == 6; }},
        {'B', {12.5f}, [&] { return h.Size() == 7; }},
        {'B', {1e9f}, [&] { return h.Size() == 7 && world.Sim().Settings.Max(TBrushCtl::FrameSlider_Brush_Size) == 7; }},
        {'w', {1.5f}, [&] { return h.BrushLoading->MasterWetness().FValue == 1.0f; }},
        {'w', {0.0f}, [&] { return h.BrushLoading->MasterWetness().FValue == 0.01f; }},
        {'e', {2}, [&] { return h.Eraser.Control() == ecRub; }},
        {'e', {0}, [&] { return h.Eraser.Control() == ecOff; }},
        {'P', {100, 0}, [] { return Paper->IsTranslating(); }},
        {'P', {0, 100}, [] { return !Paper->IsTranslating(); }},
        // Colour-loading adjustments by kind; an unknown kind changes nothing.
        {'a', {0, 0.25f}, [&] { return h.BrushLoading->AdjustmentLightness.FAdjustmentRounded != 0; }},
        {'a', {2, 0.5f}, [&] { return h.BrushLoading->AdjustmentHue.FAdjustmentRounded != 0; }},
        {'a', {7, 0.75f}, [&] {
             const TBrushLoading& l = *h.BrushLoading;
             return l.AdjustmentShift.FAdjustmentRounded == 0 && l.AdjustmentLightness.FAdjustmentRounded != 0;
         }},
        {'a', {0, 0}, [&] { return h.BrushLoading->AdjustmentLightness.FAdjustmentRounded == 0; }},
        // The wet-area lock: the wet area, the stroke alpha (any higher number), unlocked.
        {'k', {1}, [] { return SimStepper.WetAreaLock == 1; }},
        {'k', {6}, [] { return SimStepper.WetAreaLock == 2; }},
        {'k', {0}, [] { return SimStepper.WetAreaLock == 0; }},
        {'k', {-3}, [] { return SimStepper.WetAreaLock == 0; }},
    };
    for (const Case& c : cases) {
        world.PerformCommand(c.Letter, c.Params);
        EXPECT_TRUE(c.Holds()) << c.Letter << " " << c.Params[0];
    }
    // A letter nothing handles changes nothing and is reported once.
    world.PerformCommand('z', {1, 2});
    world.PerformCommand('T', {1, 0});
    world.PerformCommand('z', {1, 2});
    world.PerformCommand('C', {1});
    EXPECT_EQ(world.NotPerformed(), (std::vector<char>{'z', 'T', 'C'})) << "no preset files";

    // Layers: a forward cycle turns A, B, C into C, A, B; a move and a swap by the rule of the
    // layer frames.
    TLayerManager& lm = *Paper->LayerManager;
    ASSERT_GE(lm.Count(), 3);
    // Each layer's settled paint marked with its letter's number (the active layer's is in the
    // shared set).
    auto dry = [&lm](int i) -> TGLTexture& {
        if (i != lm.ActiveLayerIndex()) return *lm.Layer(i).DryPaintMap();
        const TActiveLayerMLPPSet s = lm.ActiveMLPPSet();
        return *s.DryPaint->PingTex(s.DryPaint->IndexOf("DryPaintMap"));
    };
    for (int i = 0; i < 3; ++i) {
        TGLTexture& t = dry(i);
        std::vector<glm::vec4> px(size_t(t.Width()) * t.Height(), glm::vec4(float(i + 1) / 8));
        t.WriteRegion(0, 0, t.Width(), t.Height(), ttFloat, px.data());
    }
    auto order = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += char('A' - 1 + int(std::lround(test::ReadTexels(dry(i))[0].r * 8)));
        return s;
    };
    ASSERT_EQ(order(), "ABC");
    struct LayerCase {
        std::vector<float> Params;
        const char* Order;
    } layerCases[] = {
        {{1, 1}, "CAB"},    // a forward cycle
        {{1, 0}, "ABC"},    // a backward cycle
        {{0, 0, 2}, "BCA"}, // three numbers: move layer 0 to 2
        {{0, 2}, "ACB"},    // two numbers: swap 0 and 2
        {{0, 7, 1}, "ACB"}, // out of range: nothing
    };
    for (const LayerCase& c : layerCases) {
        world.PerformCommand('L', c.Params);
        EXPECT_EQ(order(), c.Order) << c.Params.size() << " numbers";
    }
}

// 'T' and 'C' choose the brush and colour-loading presets of those numbers from the preset files, as
// the panels apply them, and never write the files.
TEST_F(StrokeReplay, TheBrushAndColourPresetsARecordingNamesComeFromThePresetFiles) {
    const fs::path factory = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default";
    const fs::path folder = test::TempHome() / "replay-presets";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* f : {"Brush.cfg", "Colors.cfg"})
        fs::copy_file(factory / f, folder / f);
    const std::string brushFile = Bytes(folder / "Brush.cfg"), colorsFile = Bytes(folder / "Colors.cfg");
    TStrokeReplayerOptions o = SmallWorld();
    o.PresetFolders = {test::TempHome() / "no-presets", folder};
    TStrokeReplayer world(o);
    ASSERT_NE(world.Presets().Brush(), nullptr);
    ASSERT_NE(world.Presets().Colors(), nullptr);
    ASSERT_GE(world.Presets().Colors()->ProfileCount(), 2);
    TBrushHead& h = *BrushHead;
    TBrushLoading& l = *h.BrushLoading;
    TSettingsModel& m = world.Sim().Settings;

    // Colour-loading presets: the base gradient of preset 1, then of 0; an index past the list
    // changes nothing.
    auto firstColour = [&] { return l.GradientEditorColorBase()->GetColor(0); };
    world.PerformCommand('C', {1});
    const TColor32 sienna = firstColour();
    world.PerformCommand('C', {0});
    const TColor32 ultramarine = firstColour();
    EXPECT_NE(sienna, ultramarine);
    EXPECT_EQ(sienna & 0xFFFFFF, 0x7A3414u) << std::hex << sienna;
    world.PerformCommand('C', {99});
    EXPECT_EQ(firstColour(), ultramarine);

    // The brush preset: size, sprayer mode and tuft shape changed away from it come back.
    world.PerformCommand('T', {0});
    const int size = h.Size();
    std::vector<float> radii;
    const TSpine& spine = *h.MainTuft().Skeleton->Spine;
    for (int i = 0; i < spine.NodeCount(); ++i)
        radii.push_back(spine.Nodes[i].FRadiusFactor);
    m.SetValue(TBrushCtl::FrameSlider_Brush_Size, size == 2 ? 3 : 2);
    m.SetBool(TBrushCtl::SpeedButton_Sprayer, true);
    h.SetIsInSprayerMode(true);
    TuftCurveToBrush(TTuftCurve(8, {0, 0.3f}), h);
    ASSERT_NE(h.Size(), size);
    world.PerformCommand('T', {0});
    EXPECT_EQ(h.Size(), size);
    EXPECT_FALSE(m.Bool(TBrushCtl::SpeedButton_Sprayer));
    EXPECT_FALSE(h.IsInSprayerMode());
    // The preset's six nodes shape the spine from its tip.
    for (int i = std::max(0, spine.NodeCount() - kDefaultTuftCurveNodes); i < spine.NodeCount(); ++i)
        EXPECT_FLOAT_EQ(spine.Nodes[i].FRadiusFactor, radii[size_t(i)]) << "spine node " << i;
    EXPECT_TRUE(world.NotPerformed().empty());
    // Read only.
    EXPECT_EQ(Bytes(folder / "Brush.cfg"), brushFile);
    EXPECT_EQ(Bytes(folder / "Colors.cfg"), colorsFile);
}

TEST_F(StrokeReplay, AListWithNoFramesIsRefusedAndNeverPlaysForEver) {
    TStrokeReplayer world(SmallWorld());
    TStrokeRecorder& rec = world.Recorder();
    rec.QuietLoadErrors = true;
    const fs::path header = test::TempHome() / "header_only.QST";
    std::ofstream(header, std::ios::binary) << "# Lumiwash Stroke File v0.6\r\n# Format:\r\n";
    EXPECT_FALSE(rec.LoadRecordingFromFile(header));
    EXPECT_NE(rec.LastLoadError.find("header_only.QST"), std::string::npos) << rec.LastLoadError;
    // No frames at all (as an empty list used to load): playback ends on its first frame.
    rec.StrokeFrameList.Clear();
    EXPECT_LE(world.PlayAll(), 1);
    EXPECT_FALSE(rec.IsPlaying());
}

} // namespace
} // namespace lw
