// The whole simulation wired together on llvmpipe: the module started headless, a scripted stroke
// through the brush head and the frame stepper, its undo and redo, and the screen cache's picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushPaperBinding.h"
#include "uBrushSettings.h"
#include "uCacheManager.h"
#include "uEffectorManager.h"
#include "uEyeDropper.h"
#include "uPaper.h"
#include "uSimDeposition.h"
#include "uSimFlowPasses.h"
#include "uSimStartup.h"
#include "uSimStepper.h"
#include "uTexOpShaders.h"
#include "uUndoManager.h"

namespace lw {
namespace {

constexpr int W = 256, H = 192;

std::filesystem::path ArtifactFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = self.parent_path().parent_path() / "artifacts";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

bool WritePNG(const std::filesystem::path& file, const TPixels32& p) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(p.Width);
    img.height = static_cast<png_uint_32>(p.Height);
    img.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&img, file.c_str(), 0, p.Pixels.data(), 0, nullptr) != 0;
}

// Texel rectangle [x0, x1) x [y0, y1).
struct TBox {
    int X0, Y0, X1, Y1;
    bool Has(int x, int y) const { return x >= X0 && x < X1 && y >= Y0 && y < Y1; }
};

class SimIntegration : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        Restart();
    }
    // A fresh module over the same settings model.
    void Restart() {
        down = false;
        ASSERT_TRUE(StartThroughStartup({W, H}));
    }

    // One frame: the pose (pitch and roll in degrees, pressure 0..1, tip at scene x, z), then a step.
    void Pose(float x, float z, float pitch, float roll, float pressure) {
        test::PoseBrush(*sim, down, x, z, pitch, roll, pressure);
    }
    // Press, drag `len` scene units along +x with the brush tilted, lift; returns the texel box the
    // stroke's path covers (tip path widened by a margin for the brush's width).
    TBox Stroke(float x0, float len) {
        for (int i = 1; i <= 5; ++i)
            Pose(x0, 0, 25, 10, 0.6f * float(i) / 5);
        for (int i = 1; i <= 30; ++i)
            Pose(x0 + len * float(i) / 30, 0, 25, 10, 0.6f);
        for (int i = 3; i >= 0; --i)
            Pose(x0 + len, 0, 25, 10, 0.6f * float(i) / 4);
        for (int i = 0; i < 3 && down; ++i)
            Pose(x0 + len, 0, 25, 10, 0);
        const TVector2f g = sim->GLPaperSize();
        auto tx = [&](float sx) { return int(std::floor((sx / g.x + 0.5f) * W)); };
        const int margin = 28;
        return {tx(x0) - margin, H / 2 - margin, tx(x0 + len) + margin, H / 2 + margin};
    }

    TGLTexture& PaintMap() {
        const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
        return *s.PaintMap->PingTex(s.PaintMap->IndexOf("PaintMap"));
    }
    // Pigment (alpha) inside and outside the box.
    // Dry-brush marks (DryMaskMap g) over the whole map.
    double DryMarks() {
        const TActiveLayerMLPPSet s = Paper->LayerManager->ActiveMLPPSet();
        const std::vector<glm::vec4> px =
            test::ReadTexels(*s.DryPaint->PingTex(s.DryPaint->IndexOf("DryMaskMap")));
        double sum = 0;
        for (const glm::vec4& t : px)
            sum += t.g;
        return sum;
    }
    std::pair<double, double> PaintInOut(const TBox& b) {
        const std::vector<glm::vec4> px = test::ReadTexels(PaintMap());
        double in = 0, out = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float a = std::fabs(px[size_t(y) * W + size_t(x)].a);
                (b.Has(x, y) ? in : out) += a;
            }
        return {in, out};
    }

    bool down = false;
};

TEST_F(SimIntegration, StartupCreatesAndWiresTheProgramWideObjects) {
    EXPECT_TRUE(sim->Initialized());
    ASSERT_TRUE(Paper && BrushHead && EyeDropper && UndoManager && RenderPass && EffectorManager);
    EXPECT_EQ(BrushHead->Tufts->Count(), 5);
    ASSERT_NE(BrushHead->GetPaper(), nullptr);
    EXPECT_EQ(&static_cast<TPaperForBrush*>(BrushHead->GetPaper())->Paper(), Paper);
    EXPECT_FALSE(EyeDropper->Enabled());
    EXPECT_TRUE(EffectorManager->Inited());
    EXPECT_EQ(SimStepper.Module, sim.get());
    EXPECT_NE(SimStepper.Passes, nullptr);
    EXPECT_TRUE(UndoManager->Enabled());
    EXPECT_FALSE(UndoManager->CanUndo());
    ASSERT_TRUE(ScreenCaching && Thumbnailing && Thumbnailing2);
    EXPECT_TRUE(ScreenCaching->Initialized());
    EXPECT_EQ(Paper->PaintSimDimensons.GetPaintMapDim(), (TDim2D{W, H}));
    // The simulation plane fills the camera's view of a 4:3 paper.
    const TVector2f g = sim->GLPaperSize();
    EXPECT_NEAR(g.x / g.y, 4.0f / 3.0f, 1e-4);
    // Actions whose replay is not wired are refused, not saved as entries that restore nothing;
    // the layer reorderings replay through the module and are kept.
    TUndoOperation del;
    del.ActionType = uaLayerDelete;
    EXPECT_FALSE(UndoManager->SaveToUndo(true, del, true));
    EXPECT_FALSE(UndoManager->CanUndo());
    for (TUndoAction a : {uaLayerSwap, uaLayerMove, uaLayerCycle, uaLayerCycleRev, uaFlipH, uaFlipV, uaSnapDownRev,
                          uaUnderlayOnly, uaOverlayOnly}) {
        TUndoOperation op;
        op.ActionType = a;
        EXPECT_TRUE(UndoManager->CanRestore(op)) << UndoActionName(a);
    }
}

TEST_F(SimIntegration, StrokePaintsAlongItsPathAndUndoRedoRestoreIt) {
    for (int i = 0; i < 3; ++i)
        Pose(-2.5f, 0, 25, 10, 0); // hover
    const auto blank = PaintInOut({0, 0, W, H});
    EXPECT_EQ(blank.first, 0.0);

    const TBox box = Stroke(-2.5f, 5.0f);
    EXPECT_FALSE(down) << "the stroke did not end";
    EXPECT_TRUE(Paper->HasContent());
    const auto painted = PaintInOut(box);
    EXPECT_GT(painted.first, 50.0) << "no paint along the stroke";
    EXPECT_LT(painted.second, 0.02 * painted.first) << "paint far outside the stroke";

    // One entry: the stroke, saved in its two parts.
    EXPECT_EQ(UndoManager->UndoStack.Count(), 1);
    EXPECT_EQ(UndoManager->UndoStack[0].Operation().ActionType, UndoActionOf(BrushHead->StrokeUndoKind()));

    const std::vector<glm::vec4> before = test::ReadTexels(PaintMap());
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(PaintInOut({0, 0, W, H}).first, 0.0) << "undo left paint behind";
    EXPECT_FALSE(UndoManager->CanUndo());
    ASSERT_TRUE(UndoManager->UserRedo());
    const std::vector<glm::vec4> after = test::ReadTexels(PaintMap());
    ASSERT_EQ(before.size(), after.size());
    size_t differ = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differ += glm::any(glm::greaterThan(glm::abs(before[i] - after[i]), glm::vec4(1e-6f)));
    EXPECT_EQ(differ, 0u) << "redo did not bring the stroke back";
    EXPECT_TRUE(UndoManager->CanUndo());
}

TEST_F(SimIntegration, ScreenCacheShowsTheStroke) {
    const TBox box = Stroke(-2.5f, 5.0f);
    for (int i = 0; i < 10; ++i)
        SimStepper.Step(0.0, true);
    TPixels32 pic;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(W, H, pic, false, false, false))
        << ScreenCaching->LastRenderError;
    ASSERT_EQ(pic.Width, W);
    ASSERT_EQ(pic.Height, H);
    EXPECT_TRUE(WritePNG(ArtifactFolder() / "sim_integration_stroke.png", pic));
    // Blue paint inside the stroke's box, white paper in the far corners.
    auto rgb = [&](int x, int y) {
        const uint32_t c = pic.At(x, y);
        return glm::ivec3((c >> 16) & 255, (c >> 8) & 255, c & 255);
    };
    int blue = 0;
    for (int y = std::max(0, box.Y0); y < std::min(H, box.Y1); ++y)
        for (int x = std::max(0, box.X0); x < std::min(W, box.X1); ++x) {
            const glm::ivec3 c = rgb(x, y);
            blue += c.b > c.r + 30;
        }
    EXPECT_GT(blue, 200) << "the stroke is not in the picture";
    for (auto [x, y] : {std::pair{2, 2}, std::pair{W - 3, 2}, std::pair{2, H - 3}, std::pair{W - 3, H - 3}}) {
        const glm::ivec3 c = rgb(x, y);
        EXPECT_GT(std::min({c.r, c.g, c.b}), 200) << "corner " << x << "," << y;
    }
}

TEST_F(SimIntegration, SettingsModelReachesStepperBrushAndDisplay) {
    // The start-up binds the settings model: the stepper, the brush head and the debug display
    // follow their controls; the display handlers are bound.
    ASSERT_NE(sim->BrushSettings(), nullptr);
    EXPECT_EQ(&sim->BrushSettings()->Head(), BrushHead);
    EXPECT_EQ(SimStepper.Settings, &settings);
    EXPECT_TRUE(sim->Sh("ShPaintVis").Enabled);
    EXPECT_EQ(Paper->LayerManager->Services.LayerShader(lsSave), sim->FindShader("ShLayerSave"));

    settings.SetBool(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled, false);
    EXPECT_FALSE(SimStepper.LBMPassEnabled);
    settings.SetBool(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled, true);
    EXPECT_TRUE(SimStepper.LBMPassEnabled);

    settings.SetInt(TBrushCtl::JvSpinEdit_Tuft_Count, 3);
    EXPECT_EQ(BrushHead->ActiveTuftCount(), 3);
    settings.SetInt(TBrushCtl::JvSpinEdit_Tuft_Count, 5);
    EXPECT_EQ(BrushHead->ActiveTuftCount(), 5);

    const TSettingId vis = settings.Resolve("ComboBox_Debug_Paper_Vis");
    settings.SetIndex(vis, 5);
    EXPECT_EQ(sim->FDebugVisMode, 5);
    settings.SetIndex(vis, 0);
    EXPECT_EQ(sim->FDebugVisMode, 0);

    // An older stored layer form is converted on load while the module says so.
    ASSERT_TRUE(Paper->LayerManager->Services.ConvertLayerFormat);
    EXPECT_FALSE(Paper->LayerManager->Services.ConvertLayerFormat());
    sim->FConvertLayerFormat = true;
    EXPECT_TRUE(Paper->LayerManager->Services.ConvertLayerFormat());
    sim->FConvertLayerFormat = false;

    // The dry-mask compensation's frame rate: the fixed step's (a measured rate does not steer
    // frames of a fixed step), else the host's measured one, else unknown.
    // So is the evaporation's: unscaled with a fixed step, as in a playback without a window.
    const auto& evaporationFps = sim->FlowPasses()->Host.FramesPerSecond;
    EXPECT_FLOAT_EQ(sim->NonIdleFrameRate(), 60.0f);
    sim->Host.NonIdleFrameRate = [] { return 24.0f; };
    EXPECT_FLOAT_EQ(sim->NonIdleFrameRate(), 60.0f);
    EXPECT_FLOAT_EQ(evaporationFps(), 0.0f);
    SimStepper.FixedTimeStep = 0.0;
    EXPECT_FLOAT_EQ(sim->NonIdleFrameRate(), 24.0f);
    EXPECT_FLOAT_EQ(evaporationFps(), 24.0f);
    sim->Host.NonIdleFrameRate = nullptr;
    EXPECT_FLOAT_EQ(sim->NonIdleFrameRate(), 0.0f);

    // The bindings go with the module: changing the model afterwards reaches nothing.
    startup.reset();
    sim.reset();
    settings.SetInt(TBrushCtl::JvSpinEdit_Tuft_Count, 2);
    settings.SetIndex(vis, 3);
    settings.SetBool(TSettingsCtl::CheckBox_WaterFlow_LBM_Enabled, false);
    EXPECT_TRUE(SimStepper.LBMPassEnabled);
    EXPECT_EQ(SimStepper.Settings, nullptr);
}

TEST_F(SimIntegration, DepositionDrawsTheTuftSkinsWhileTheBrushDabs) {
    // The module wires the skins into its deposition and the head's stripe decision into the
    // stepper, for every host.
    TSimDeposition& dep = *sim->Deposition();
    EXPECT_EQ(dep.MainMesh().Mesh, &sim->TuftMesh());
    ASSERT_TRUE(dep.Host.MainMeshInUse && SimStepper.Host.ShouldUseStripe);
    auto dabsOfStroke = [&] {
        int dabs = 0, frames = 0;
        for (int i = 1; i <= 5; ++i, ++frames) {
            Pose(-1.0f, 0, 25, 0, 0.7f * float(i) / 5);
            dabs += dep.Host.MainMeshInUse();
        }
        for (int i = 1; i <= 10; ++i, ++frames) {
            Pose(-1.0f + 0.1f * float(i), 0, 25, 0, 0.7f);
            dabs += dep.Host.MainMeshInUse();
        }
        for (int i = 0; i < 6 && down; ++i)
            Pose(0.0f, 0, 25, 0, 0);
        return std::pair{dabs, frames};
    };
    const auto [dabs, frames] = dabsOfStroke();
    EXPECT_GT(dabs, 0) << "the skins never took part";
    EXPECT_LT(dabs, frames) << "the skins took part after the brush left its dab";
    EXPECT_FALSE(dep.Host.MainMeshInUse()) << "skins in use with the brush lifted";
    // The "Main Mesh" check box turns them off.
    settings.SetBool(settings.Resolve("CheckBox_Tuft_Mesh"), false);
    EXPECT_EQ(dabsOfStroke().first, 0);
}

TEST(DryMaskFrameRate, CompensatesOnlyAMeasuredRate) {
    struct TCase {
        bool On;
        float FpsMod, PressMod, Pressure, Rate, Expected;
    } cases[] = {
        {false, 1, 0.45f, 1, 30, 1},        // off
        {true, 1, 0.45f, 1, 0, 1},          // no measured rate: nothing to compensate
        {true, 1, 0.45f, 1, 200, 1},        // 200 fps at F = 1
        {true, 1, 0.45f, 1, 50, 4},         // firm stroke at 50 fps
        {true, 1, 0.45f, 1, 2, 40},         // below 5 counts as 5
        {true, 1, 0.45f, 0, 50, 1},         // no pressure
        {true, 1, 0.45f, 0.225f, 50, 2.5f}, // half the pressure range: smoothstep 0.5
        {true, 0.5f, 0.45f, 1, 100, 1},
    };
    for (const TCase& c : cases)
        EXPECT_FLOAT_EQ(DryMaskFrameRateFactor(c.On, c.FpsMod, c.PressMod, c.Pressure, c.Rate), c.Expected)
            << c.On << " " << c.Pressure << " " << c.Rate;
}

TEST_F(SimIntegration, FrameRateCompensationAt200FramesPerSecondChangesNoDryMark) {
    // FPS Acc is checked by default; at 200 frames per second with F = 1 it is neutral, so a
    // drying brush's stroke leaves the same dry-brush marks as with the compensation off.
    const TSettingId acc = settings.Resolve("CheckBox_FPS_Acc_Mod");
    ASSERT_TRUE(settings.Bool(acc));
    EXPECT_GT(BrushHead->BrushLoading->MasterWetness().GetWetness(), 0.3f) << "easy level not set";
    settings.SetFloat(TBrushCtl::FrameSlider_Feibai, 1.0f);
    auto dryStroke = [this](double step) {
        SimStepper.FixedTimeStep = step;
        BrushHead->BrushLoading->MasterWetness().SetWetness(0.05f);
        Stroke(-2.5f, 2.0f);
    };
    dryStroke(1.0 / 200.0);
    const double on = DryMarks();
    ASSERT_GT(on, 1.0) << "the stroke left no marks";
    settings.SetBool(acc, false);
    Restart();
    dryStroke(1.0 / 200.0);
    // A fresh start over the same settings replays the stroke exactly.
    EXPECT_EQ(DryMarks(), on);
    // At 50 frames per second a firm stroke fills its gaps faster where it passes again.
    settings.SetBool(acc, true);
    Restart();
    dryStroke(1.0 / 50.0);
    EXPECT_LT(DryMarks(), on);
}

} // namespace
} // namespace lw
