// The dry-mask fill modes, the rectify after a load and the removal of wet colour hidden under
// dry-brush marks, checked on the texels llvmpipe writes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimComposition.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

class DryMaskRepairTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        FatalGPUError = false;
        NewModule();
        sim->CreateSimulationObjects();
        composition = std::make_unique<TSimComposition>(*sim);
        composition->BindObjects();
        ASSERT_TRUE(sim->Init());
        composition->BindInitialised();
    }
    void TearDown() override {
        composition.reset();
        SimModuleTest::TearDown();
    }
    TLayerManager& LM() { return *Paper->LayerManager; }
    TActiveLayerMLPPSet Set() { return LM().ActiveMLPPSet(); }
    static TGLTexture& PingOf(TGLMatLibPingPong* p, const char* n) { return *p->PingTex(p->IndexOf(n)); }
    static TGLTexture& PongOf(TGLMatLibPingPong* p, const char* n) { return *p->PongTex(p->IndexOf(n)); }
    // Overwrites the texture in its own size and format.
    template <class F> static void Fill(TGLTexture& t, F f) {
        test::FillTexture(t, t.Width(), t.Height(), t.Format(), f);
    }
    static glm::vec4 At(TGLTexture& t, int x, int y) { return ReadTexels(t)[size_t(y) * t.Width() + x]; }
    std::unique_ptr<TSimComposition> composition;
};

// Left half of the dry mask: water reached (MaskMap g 0.9) and touched (b 1); right half: neither.
// Every texel carries marks g 0.2; the thresholds are the defaults 0.65 .. 0.7.
TEST_F(DryMaskRepairTest, FillModesFillWhereTheirSourceReachedAndFlipTheMask) {
    TGLTexture& mask = PingOf(Set().WetMask, "MaskMap");
    const int mw = mask.Width();
    Fill(mask, [mw](int x, int) { return glm::vec4(0.0f, x < mw / 2 ? 0.9f : 0.0f, 0.0f, 0.0f); });
    struct Case {
        TDryMaskFillMode Mode;
        float LeftG, RightG;
    };
    for (const Case c : {Case{dfFillFromMxRho, 1.0f, 0.2f}, Case{dfFillFromMxTch, 1.0f, 0.2f},
                         Case{dfJustRectify, 0.2f, 0.2f}}) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        TGLMatLibPingPong* dry = Set().DryPaint;
        TGLTexture& before = PingOf(dry, "DryMaskMap");
        const int w = before.Width();
        Fill(before, [w](int x, int) { return glm::vec4(0.5f, 0.2f, x < w / 2 ? 1.0f : 0.0f, 0.0f); });
        TGLTexture* pong = &PongOf(dry, "DryMaskMap");
        sim->DryMaskFix(c.Mode, false);
        TGLTexture& after = PingOf(dry, "DryMaskMap");
        ASSERT_EQ(&after, pong);
        const int h = after.Height();
        EXPECT_NEAR(At(after, w / 4, h / 2).g, c.LeftG, 1.0f / 255.0f);
        EXPECT_NEAR(At(after, 3 * w / 4, h / 2).g, c.RightG, 1.0f / 255.0f);
        EXPECT_NEAR(At(after, w / 4, h / 2).r, 0.5f, 1.0f / 255.0f); // the apart value stays
    }
    EXPECT_EQ(TakeGLErrors(), "");
}

// A touched block of alternating marks 0 / 1 evens out inside; untouched texels keep theirs.
TEST_F(DryMaskRepairTest, SmoothingEvensOutTheMarksOfTouchedTexelsOnly) {
    TGLMatLibPingPong* dry = Set().DryPaint;
    Fill(PingOf(dry, "DryMaskMap"), [](int x, int y) {
        const bool touched = x < 16 && y < 16;
        return glm::vec4(0.0f, float((x + y) % 2), touched ? 1.0f : 0.0f, 0.0f);
    });
    sim->DryMaskFix(dfMakeStrokeSmooth, false);
    TGLTexture& after = PingOf(dry, "DryMaskMap");
    EXPECT_NEAR(At(after, 8, 8).g, 4.0f / 9.0f, 1.0f / 255.0f);
    EXPECT_NEAR(At(after, 9, 8).g, 5.0f / 9.0f, 1.0f / 255.0f);
    EXPECT_EQ(At(after, 20, 8).g, 0.0f);
    EXPECT_EQ(At(after, 21, 8).g, 1.0f);
}

// After a load: each active dry map flipped once; an inactive layer's maps rectified in place.
TEST_F(DryMaskRepairTest, RectifyAfterLoadFlipsActiveMapsOnceAndKeepsInactiveLayersInPlace) {
    sim->UserSetLayerCount(2);
    ASSERT_EQ(LM().Count(), 2);
    TGLMatLibPingPong* dry = Set().DryPaint;
    const char* names[] = {"DryMaskMap", "DryPaintMap", "DryAttribMap"};
    TGLTexture* pongs[3];
    for (int i = 0; i < 3; ++i)
        pongs[i] = &PongOf(dry, names[i]);
    TGLTexture* paint = LM().Layer(1).PaintMap();
    Fill(*paint, [](int, int) { return glm::vec4(0.25f, 0.5f, 0.75f, 1.0f); });
    sim->RectifyDryMaskAfterLoad();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&PingOf(dry, names[i]), pongs[i]) << names[i];
    ASSERT_EQ(LM().Layer(1).PaintMap(), paint);
    const glm::vec4 kept = At(*paint, 1, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(kept[c], glm::vec4(0.25f, 0.5f, 0.75f, 1.0f)[c], 1.0f / 255.0f);
    EXPECT_EQ(TakeGLErrors(), "");
}

// The rectify mode on a float map: non-finite channels take the clear value, the rest 0..1.
TEST_F(DryMaskRepairTest, RectifyGivesNonFiniteChannelsTheClearValue) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TGLTexture map;
    test::FillTexture(map, 2, 1, tfRGBAFloat32, [&](int x, int) {
        return x == 0 ? glm::vec4(nan, inf, -2.0f, 3.0f) : glm::vec4(0.25f, -inf, 0.75f, 0.5f);
    });
    sim->FDryMaskFillMode = dfJustRectify;
    sim->FDryMaskFillClear = glm::vec4(0.125f, 0.25f, 0.375f, 0.5f);
    sim->DryMaskFillPass(map);
    EXPECT_EQ(sim->FDryMaskUpdateSrcTexture, nullptr);
    const std::vector<glm::vec4> t = ReadTexels(map);
    EXPECT_EQ(t[0], glm::vec4(0.125f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(t[1], glm::vec4(0.25f, 0.25f, 0.75f, 0.5f));
    EXPECT_EQ(TakeGLErrors(), "");
}

// Wet paint under full marks goes to the clear colour, beside them it stays; undo brings it back.
TEST_F(DryMaskRepairTest, CleanColorRemovesWetColourUnderMarksAndIsUndone) {
    const TActiveLayerMLPPSet s = Set();
    TGLTexture& paint = PingOf(s.PaintMap, "PaintMap");
    const int w = paint.Width();
    Fill(paint, [](int, int) { return glm::vec4(0.5f); });
    Fill(PingOf(s.WetMask, "MaskMap"), [](int, int) { return glm::vec4(1.0f, 1.0f, 0.0f, 0.0f); });
    TGLTexture& dryMask = PingOf(s.DryPaint, "DryMaskMap");
    const int dw = dryMask.Width();
    Fill(dryMask, [dw](int x, int) { return glm::vec4(0.0f, x < dw / 2 ? 1.0f : 0.0f, 0.0f, 0.0f); });
    const int undoBefore = UndoManager->UndoStack.Count();
    sim->CleanColorMaskedByFB(true);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1);
    const glm::vec4 clear = LM().Services.GetPaintMapClearColor();
    TGLTexture& cleaned = PingOf(Set().PaintMap, "PaintMap");
    EXPECT_EQ(At(cleaned, w / 8, 4), clear);
    EXPECT_EQ(At(cleaned, 7 * w / 8, 4), glm::vec4(0.5f));
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_EQ(At(PingOf(Set().PaintMap, "PaintMap"), w / 8, 4), glm::vec4(0.5f));
    EXPECT_EQ(TakeGLErrors(), "");
}

// A stroke end's request runs FixLastDab once, at the next consume.
TEST_F(DryMaskRepairTest, FixLastDabRequestIsConsumedOnce) {
    TGLMatLibPingPong* dry = Set().DryPaint;
    Fill(*dry->PingTex(0), [](int, int) { return glm::vec4(1.0f, 0.0f, 0.0f, 1.0f); });
    EXPECT_FALSE(sim->ConsumeFixLastDabRequest());
    sim->RequestFixLastDab();
    EXPECT_TRUE(sim->ConsumeFixLastDabRequest());
    EXPECT_FALSE(sim->ConsumeFixLastDabRequest());
    EXPECT_EQ(ReadTexels(*dry->PongTex(0))[0], glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

// Water stands on the left half only; the mask says wet everywhere with a wild highest-water value.
// The recovery frame rebuilds it from the water: wet on the left, dry with nothing seen on the right.
TEST_F(DryMaskRepairTest, RecoverWetMaskFollowsTheWaterPresent) {
    const TActiveLayerMLPPSet s = Set();
    TGLTexture& dist0 = PingOf(s.LBM, "Dist0Map");
    const int lw = dist0.Width();
    Fill(dist0, [lw](int x, int) { return glm::vec4(x < lw / 2 ? 0.5f : 0.0f, 0.0f, 0.0f, 0.0f); });
    Fill(PingOf(s.WetMask, "MaskMap"), [](int, int) { return glm::vec4(0.7f, 5.0f, 0.0f, 0.0f); });
    sim->RecoverArtworkWetMask();
    EXPECT_FALSE(sim->FRecoverWetMask);
    TGLTexture& mask = PingOf(Set().WetMask, "MaskMap");
    const int w = mask.Width(), h = mask.Height();
    const glm::vec4 wet = At(mask, w / 8, h / 2), dry = At(mask, 7 * w / 8, h / 2);
    EXPECT_EQ(wet.r, 1.0f);
    EXPECT_LT(wet.g, 1.0f);
    EXPECT_EQ(dry.r, 0.0f);
    EXPECT_EQ(dry.g, 0.0f);
    EXPECT_EQ(TakeGLErrors(), "");
}

// A wet-mask pass that fails: each repair raises, its flag is set while the pass runs and cleared
// afterwards, and the layers swapped for the second layer's fix are back in their places.
TEST_F(DryMaskRepairTest, FailingRepairsRaiseAndLeaveTheirFlagsCleared) {
    sim->UserSetLayerCount(2);
    TGLTexture* layer1Paint = LM().Layer(1).PaintMap();
    std::vector<int> seen;
    const auto fail = [&](TGLSLShader&) {
        seen.push_back(sim->FFixMaskValues * 10 + (sim->FRemoveLaidPureWater ? 1 : 0) +
                       (sim->FRecoverWetMask ? 2 : 0));
        throw std::runtime_error("injected");
    };
    sim->SetApplyHandler("ShMaskEvolveApply", fail);
    sim->SetApplyHandler("ShMaskEvolveSApply", fail);
    const std::pair<const char*, std::function<void()>> repairs[] = {
        {"shifted", [&] { sim->FixMaskMapShiftedValues(); }},
        {"mx_rho", [&] { sim->FixMaskMap_mx_rho(); }},
        {"recover", [&] { sim->RecoverArtworkWetMask(); }},
        {"pure water", [&] { sim->RemoveLaidPureWater(); }},
    };
    for (const auto& [name, run] : repairs) {
        SCOPED_TRACE(name);
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(sim->FFixMaskValues, 0);
        EXPECT_FALSE(sim->FRemoveLaidPureWater);
        EXPECT_FALSE(sim->FRecoverWetMask);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 2, 1}));
    EXPECT_EQ(LM().Layer(1).PaintMap(), layer1Paint);
}

// The clean-up reads the marks (through the paper's dry-sample remap, on by default) scaled by the
// apart value: 0 hides nothing, 5 lifts marks of 0.4 past the ramp's top (0.65).
TEST_F(DryMaskRepairTest, CleanColorScalesTheMarksByTheApartValue) {
    const glm::vec4 clear = LM().Services.GetPaintMapClearColor();
    for (const auto& [apart, cleared] : {std::pair{0.0f, false}, std::pair{5.0f, true}}) {
        SCOPED_TRACE(apart);
        const TActiveLayerMLPPSet s = Set();
        TGLTexture& paint = PingOf(s.PaintMap, "PaintMap");
        Fill(paint, [](int, int) { return glm::vec4(0.5f); });
        Fill(PingOf(s.WetMask, "MaskMap"), [](int, int) { return glm::vec4(1.0f, 1.0f, 0.0f, 0.0f); });
        Fill(PingOf(s.DryPaint, "DryMaskMap"), [](int, int) { return glm::vec4(0.0f, 0.4f, 0.0f, 0.0f); });
        settings.SetFloat(TSettingsCtl::FrBarSpinEdit_CleanFBApart, apart);
        sim->CleanColorMaskedByFB(false);
        EXPECT_EQ(At(PingOf(Set().PaintMap, "PaintMap"), 3, 3), cleared ? clear : glm::vec4(0.5f));
    }
}

// Settling fills the dry mask from the wet mask when "DryMaskFill on settling" is checked; leaving
// the sprayer fixes it the same way. Left half: water reached (MaskMap g 0.9); marks 0.2 everywhere.
TEST_F(DryMaskRepairTest, SettlingAndLeavingTheSprayerFillTheDryMask) {
    auto prepare = [this] {
        TGLTexture& mask = PingOf(Set().WetMask, "MaskMap");
        const int mw = mask.Width();
        Fill(mask, [mw](int x, int) { return glm::vec4(0.0f, x < mw / 2 ? 0.9f : 0.0f, 0.0f, 0.0f); });
        Fill(PingOf(Set().DryPaint, "DryMaskMap"),
             [](int, int) { return glm::vec4(0.5f, 0.2f, 0.0f, 0.0f); });
    };
    auto leftMarks = [this] {
        TGLTexture& m = PingOf(Set().DryPaint, "DryMaskMap");
        return At(m, m.Width() / 4, m.Height() / 2).g;
    };
    ASSERT_NE(PaintSettler, nullptr);
    for (bool fill : {false, true}) {
        SCOPED_TRACE(fill);
        prepare();
        settings.SetBool(TSettingsCtl::CheckBox_onSettling_DryMaskFill, fill);
        PaintSettler->SettlePaint(0.5f, false, false);
        EXPECT_NEAR(leftMarks(), fill ? 1.0f : 0.2f, 1.0f / 255);
    }
    settings.SetBool(TSettingsCtl::CheckBox_onSettling_DryMaskFill, false);

    prepare();
    BrushHead->SetIsInSprayerMode(true);
    EXPECT_NEAR(leftMarks(), 0.2f, 1.0f / 255) << "entering the sprayer fixes nothing";
    BrushHead->SetIsInSprayerMode(false);
    EXPECT_NEAR(leftMarks(), 1.0f, 1.0f / 255) << "leaving the sprayer fixes the dry mask";
    EXPECT_EQ(TakeGLErrors(), "");
}

// The supplementary map cleared but where water stands; the surface water cleared alone.
TEST_F(DryMaskRepairTest, ClearSupPaintLeavingWetBitsAndClearSurfaceWetness) {
    TGLTexture& sup = sim->Tex("MLPaintMap2", "SupPaintMap");
    TGLTexture& bar = sim->Tex("MLPaintMap2", "PaintMapBar");
    TGLTexture& d0 = PingOf(Set().LBM, "Dist0Map");
    const int w = sup.Width(), lw = d0.Width();
    Fill(sup, [](int, int) { return glm::vec4(0.2f, 0.4f, 0.6f, 1.0f); });
    Fill(bar, [](int, int) { return glm::vec4(0.0f); });
    Fill(d0,
         [lw](int x, int) { return glm::vec4(x < lw / 2 ? 0.5f : 0.0f, 0.0f, 0.3f * (x < lw / 2), 0.0f); });
    sim->ClearSupPaintMapLeavingWetBits();
    const glm::vec4 kept = At(sup, w / 4, 2);
    EXPECT_NEAR(kept.b, 0.6f, 1.0f / 255);
    EXPECT_EQ(kept.a, 1.0f);
    EXPECT_EQ(At(sup, 3 * w / 4, 2), glm::vec4(0.0f));
    sim->ClearSupPaintMap();
    EXPECT_EQ(At(sup, w / 4, 2), LM().Services.GetPaintMapClearColor());
    sim->ClearSurfaceWetness();
    const glm::vec4 t = At(PingOf(Set().LBM, "Dist0Map"), lw / 4, 2);
    EXPECT_EQ(t.b, 0.0f);
    EXPECT_EQ(t.r, 0.5f); // the flow's water stays
    sim->ClearDryMaskTemp();
    EXPECT_EQ(TakeGLErrors(), "");
}

} // namespace
} // namespace lw
