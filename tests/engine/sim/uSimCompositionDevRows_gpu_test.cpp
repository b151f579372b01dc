// The developer page's rows that reach the simulation, through the program's composition root on
// the real GL path: the settler's and the lifter's fields, the imprint transit, the paint precision
// (which drops the undo history), the stamp's Gaussian, the clean-colour mipmaps, the brush stripe.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uBrushHead.h"
#include "uEffectorManager.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimLayers.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"

namespace lw {
namespace {

using S = TSettingsCtl;

// Writes developer rows into the settings model of a started simulation and checks the live
// objects they steer: a field, a flag, the undo history or the texels of a texture. The fixture
// starts the module with a 256 x 256 size and gives up if a global the tests dereference is
// missing. The tests render no frame between a write and its check, so a row has to take effect
// within the call that sets it.
class DevRowsTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({256, 256}));
        // A failed ASSERT in SetUp keeps googletest from running the test body, so the tests use
        // these four without checking again.
        ASSERT_TRUE(PaintSettler && PaintLifter && UndoManager && BrushHead);
    }
    // Looks the texture up afresh at each call, since a flip makes the other texture of the pair
    // the current one.
    TGLTexture& PaintMap() {
        TGLMatLibPingPong& p = *Paper->LayerManager->ActiveMLPPSet().PaintMap;
        return *p.PingTex(p.IndexOf("PaintMap"));
    }
};

TEST_F(DevRowsTest, SettlerAndLifterTakeTheirRows) {
    struct {
        TSettingId Row;
        double Value;
        // A function, because the value has to be fetched after the row is written, not while the
        // table is built.
        std::function<float()> Field;
        float Expected;
    } cases[] = {
        {S::FrBarSpinEdit_FllodFillSrcThres, 1.0, [] { return PaintSettler->FloodFillSrcThres; }, 0.02f},
        {S::FrBarSpinEdit_FllodFillSrcThres, 0.5, [] { return PaintSettler->FloodFillSrcThres; }, 0.01f},
        {S::FrBarSpinEdit_DryUpFlagFallOff, 0.5, [] { return PaintSettler->DryUpFlagFallOff(); }, 0.5f},
        {S::CheckBox_Settle_Auto_Regional, 0, [] { return PaintSettler->AutoRegional() ? 1.0f : 0.0f; }, 0.0f},
        {S::FrBarSpinEdit_InteractiveLift_Thres_Wetness0, 0.3, [] { return PaintLifter->InteractiveLift_Thres_Wetness0; }, 0.3f},
        {S::FrBarSpinEdit_InteractiveLift_Thres_Wetness1, 0.4, [] { return PaintLifter->InteractiveLift_Thres_Wetness1; }, 0.4f},
        {S::FrBSE_InteractiveLift_Thres_SDF0, 0.2, [] { return PaintLifter->InteractiveLift_Thres_SDF0; }, 0.2f},
        {S::FrBSE_InteractiveLift_Thres_SDF1, 0.9, [] { return PaintLifter->InteractiveLift_Thres_SDF1; }, 0.9f},
    };
    // The first two cases pin the scale of the flood-fill threshold, 0.02 x the row (0.5 gives
    // 0.01); the other rows arrive unscaled.
    for (const auto& c : cases) {
        settings.SetValue(c.Row, c.Value);
        EXPECT_NEAR(c.Field(), c.Expected, 1e-6f) << SettingDef(c.Row).Name << " = " << c.Value;
    }
}

TEST_F(DevRowsTest, ImprintTransitSplitsIntoGraininessAndSoftness) {
    // Half of the transit goes to softness and the rest of 1 to graininess: 0.4 gives 0.2 and 1 -
    // 0.2 = 0.8.
    const struct {
        float Transit, Graininess, Softness;
    } cases[] = {{1, 0.5f, 0.5f}, {0, 1, 0}, {0.4f, 0.8f, 0.2f}};
    for (const auto& c : cases) {
        settings.SetFloat(S::FrameSlider_Imprint_Transit, c.Transit);
        EXPECT_NEAR(settings.Float(S::FrameSlider_Graininess), c.Graininess, 1e-6f) << c.Transit;
        EXPECT_NEAR(settings.Float(S::FrameSlider_Softness), c.Softness, 1e-6f) << c.Transit;
    }
}

TEST_F(DevRowsTest, APrecisionSwitchEmptiesUndoAndRedo) {
    const auto step = [] {
        UndoManager->SaveToUndo(true, MakeUndoOperation(uaActiveLayer, TMyRect{}, true, qtUndefined, 0), true);
    };
    // Two saved steps and one undo leave an entry on either side, so both histories have something
    // to lose when the precision changes.
    step();
    step();
    ASSERT_TRUE(UndoManager->UserUndo());
    ASSERT_TRUE(UndoManager->CanUndo() && UndoManager->CanRedo());
    settings.SetIndex(S::ComboBox_Texture_Precision, 0);
    EXPECT_FALSE(sim->HighPrecisionTexture());
    EXPECT_FALSE(UndoManager->CanUndo());
    EXPECT_FALSE(UndoManager->CanRedo());
    settings.SetIndex(S::ComboBox_Texture_Precision, 1);
    EXPECT_TRUE(sim->HighPrecisionTexture());
}

TEST_F(DevRowsTest, AFallOffChangeRegeneratesTheStamp) {
    ASSERT_TRUE(EffectorManager && EffectorManager->Stamp2D);
    TGLTexture& hf = EffectorManager->Stamp2D->HeightFieldTexture();
    settings.SetValue(S::Button_GenGuassian, 1);
    EXPECT_FALSE(settings.Bool(S::Button_GenGuassian)) << "the button springs back";
    // Read after the button press, so that the fall-off is the only row changed between the two
    // readings.
    const std::vector<glm::vec4> before = test::ReadTexels(hf);
    settings.SetFloat(S::FrBarSpinEdit_FallOffP0, 0.5f); // a flatter spot: the rim brighter
    const std::vector<glm::vec4> after = test::ReadTexels(hf);
    ASSERT_EQ(before.size(), after.size());
    const size_t side = static_cast<size_t>(std::lround(std::sqrt(double(before.size()))));
    // The product runs from the left and gives the start of the middle row: a side of 256 would
    // give 128 * 256 + 32 = 32800.
    const size_t rim = side / 2 * side + side / 8; // a quarter of the way in, on the middle row
    EXPECT_GT(after[rim].r, before[rim].r + 0.05f);
}

TEST_F(DevRowsTest, TheCleanColourApartSwitchesThePaintMapToMipmaps) {
    EXPECT_NE(PaintMap().MinFilter(), miLinearMipmapLinear);
    settings.SetFloat(S::FrBarSpinEdit_CleanFBApart, 2.0f);
    EXPECT_EQ(PaintMap().MinFilter(), miLinearMipmapLinear);
    settings.SetFloat(S::FrBarSpinEdit_CleanFBLOD, 3.0f);
}

TEST_F(DevRowsTest, TheStripeComboDrivesTheStripe) {
    TTuftSurface& s = *BrushHead->MainTuft().Surface;
    settings.SetIndex(S::ComboBox_BrushStripe, 1); // on wherever the master switch allows
    // Compared with the master switch instead of true, as that switch may be off.
    EXPECT_EQ(s.StripeEnabled(), BrushHead->TipStripeManager.FMasterStripeEnabled);
    settings.SetIndex(S::ComboBox_BrushStripe, 0);
    EXPECT_FALSE(s.StripeEnabled());
    // With the master switch off the surface reads false for either index, so the mode itself is
    // checked too.
    EXPECT_EQ(BrushHead->TipStripeManager.FStripeEnableMode, seDisabled);
}

} // namespace
} // namespace lw
