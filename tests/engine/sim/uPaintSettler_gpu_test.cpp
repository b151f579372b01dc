// The paint settler and lifter on llvmpipe, started through the program's start-up: whole and
// partial settles, regional settling and lifting, pigment kept by every settle and lift pair, a
// declined partial settle, the rest timer, the periodic lift and the undo replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uApartGenerator.h"
#include "uCacheManager.h"
#include "uClock.h"
#include "uConsole.h"
#include "uGLTexture.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uSimStepper.h"
#include "uUndoManager.h"

namespace lw {
namespace {

using test::ReadTexels;

// Width and height differ, so a mix-up of the axes shows. Both divide by 8, so the halves,
// quarters and eighths used below fall on whole texels.
constexpr int W = 128, H = 96;

// Each test writes known wet, mask and settled maps into the active layer, runs the settler or
// lifter, and reads the maps back. Pigment is measured as summed alpha, which lets a test compare
// what left one map with what reached the other.
class PaintSettlerTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        // GLTest::SetUp is named directly and the program's own start-up follows. The settler and
        // lifter under test are therefore the globals that start-up made, not objects built by the
        // test.
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup({W, H}));
        settler = PaintSettler;
        lifter = PaintLifter;
        ASSERT_NE(settler, nullptr);
        ASSERT_NE(lifter, nullptr);
        ASSERT_EQ(settler, sim->Settler());
    }
    TActiveLayerMLPPSet Set() { return Paper->LayerManager->ActiveMLPPSet(); }
    // Looks the texture up on every call, because a render can swap which texture of the pair is
    // current. A reference kept across a settle or lift may no longer be the current map.
    static TGLTexture& Ping(TGLMatLibPingPong* s, const char* n) { return *s->PingTex(s->IndexOf(n)); }
    TGLTexture& Wet() { return Ping(Set().PaintMap, "PaintMap"); }
    TGLTexture& Mask() { return Ping(Set().WetMask, "MaskMap"); }
    TGLTexture& Dry() { return Ping(Set().DryPaint, "DryPaintMap"); }
    TGLTexture& DryMask() { return Ping(Set().DryPaint, "DryMaskMap"); }
    // The pattern f receives the texel and the texture's own size, so one written in fractions of
    // the width fits both the paint map and the finer settled maps. Only the current texture of
    // the pair is filled.
    template <class F> static void Write(TGLTexture& t, F f) {
        std::vector<float> d(static_cast<size_t>(t.Width()) * t.Height() * 4);
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                const glm::vec4 c = f(x, y, t.Width(), t.Height());
                for (int k = 0; k < 4; ++k)
                    d[(static_cast<size_t>(y) * t.Width() + x) * 4 + k] = c[k];
            }
        t.WriteRegion(0, 0, t.Width(), t.Height(), ttFloat, d.data());
    }
    // Wet paint of varied colour and amount over the left three quarters, wet paper on the left
    // half only, and older settled paint everywhere (thicker at the bottom).
    void Fixture() {
        // Together with the mask below this makes three bands of columns: 0 to 63 hold paint on
        // wet paper, 64 to 95 paint on dried paper, and 96 to 127 no wet paint at all. Alpha rises
        // from 0.1 to about 0.55, so an error that depends on the amount shows up too.
        Write(Wet(), [](int x, int y, int w, int) {
            if (x >= w * 3 / 4) return glm::vec4(0.0f);
            return glm::vec4(0.8f, 0.3f + 0.4f * float(y % 5) / 5, 0.2f, 0.1f + 0.6f * float(x) / float(w));
        });
        Write(Mask(), [](int x, int, int w, int) { return glm::vec4(x < w / 2 ? 1.0f : 0.0f, 0, 0, 0); });
        Write(Dry(),
              [](int, int y, int, int h) { return glm::vec4(0.2f, 0.4f, 0.9f, y < h / 8 ? 0.3f : 0.25f); });
    }
    // Paint-map texels per settled texel (the settled maps may be finer).
    double Ratio() { return double(Dry().Width()) / Wet().Width() * double(Dry().Height()) / Wet().Height(); }
    // Pigment amount of the wet and the settled paint, in settled-texel units.
    double WetTotal() {
        double s = 0;
        for (const glm::vec4& t : ReadTexels(Wet()))
            s += t.a;
        // The loop adds up paint texels, but each covers several settled ones. With settled maps
        // twice as fine on both axes the factor is 2 x 2 = 4, so a wet alpha of 0.5 counts as 2.0
        // and can be added to DryTotal.
        return s * Ratio();
    }
    double DryTotal() {
        double s = 0;
        for (const glm::vec4& t : ReadTexels(Dry()))
            s += t.a;
        return s;
    }
    double Total() { return WetTotal() + DryTotal(); }

    TPaintSettler* settler = nullptr;
    TPaintLifter* lifter = nullptr;
};

TEST_F(PaintSettlerTest, WholeSettleClearsTheWetMapsAndDriesThePaperPartialKeepsWater) {
    // The degree 0.999 moves nearly all the pigment but must still count as partial: only exactly
    // 1 clears the maps and the wet flag.
    for (float degree : {1.0f, 0.999f}) {
        SCOPED_TRACE(degree);
        Fixture();
        // Set beforehand so that the flag's value after the settle shows what the settle did to
        // it.
        SimStepper.SetPaperWet(true);
        const double before = Total();
        settler->SettlePaint(degree, false, false);
        EXPECT_NEAR(Total(), before, before * 0.005);
        if (degree == 1.0f) {
            // Compared exactly, since a whole settle has to leave zeros and not a faint remainder.
            EXPECT_EQ(WetTotal(), 0.0);
            for (const glm::vec4& t : ReadTexels(Mask()))
                ASSERT_EQ(t.r, 0.0f);
            for (const glm::vec4& t : ReadTexels(sim->Tex("MLPaintMap2", "SupPaintMap")))
                ASSERT_EQ(t, glm::vec4(0.0f));
            EXPECT_FALSE(SimStepper.PaperWet);
        } else {
            EXPECT_GT(WetTotal(), 0.0);
            EXPECT_EQ(ReadTexels(Mask())[0].r, 1.0f); // the water stays
            EXPECT_TRUE(SimStepper.PaperWet);
        }
    }
}

TEST_F(PaintSettlerTest, EverySettleAndLiftPairMovesTheSamePigment) {
    struct TCase {
        const char* name;
        bool settle, regional;
        float degree;
    } cases[] = {{"partial settle", true, false, 0.3f},
                 {"regional partial settle", true, true, 0.75f},
                 {"whole settle", true, false, 1.0f},
                 {"global lift", false, false, 0.5f},
                 {"regional lift", false, true, 1.0f}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case changes the maps, so each starts again from the same paint.
        Fixture();
        const double wet = WetTotal(), dry = DryTotal();
        if (c.settle) {
            // The override means acting everywhere, hence the negation. Rewet's first argument has
            // the same sense: true lifts globally, false only in the wet area.
            settler->OverrideRegional = !c.regional;
            settler->SettlePaint(c.degree, false, false);
        } else {
            lifter->Rewet(!c.regional, c.degree, false);
        }
        const double moved = std::abs(DryTotal() - dry);
        // Without this check an operation that did nothing would pass the conservation test that
        // follows.
        EXPECT_GT(moved, 1.0) << "nothing moved";
        EXPECT_NEAR(WetTotal() + DryTotal(), wet + dry, 1e-3 * (wet + dry));
    }
}

TEST_F(PaintSettlerTest, RegionalSettlingTakesWhereThePaperDriedAndLiftingActsInTheWetArea) {
    Fixture();
    const auto dry0 = ReadTexels(Dry());
    settler->OverrideRegional = false;
    settler->SettlePaint(0.5f, false, false);
    auto dry1 = ReadTexels(Dry());
    const int dw = Dry().Width(), dh = Dry().Height();
    // Half height lies above the bottom eighth, so the settled alpha here is 0.25 and not 0.3.
    const int y = dh / 2; // a row of thin settled paint
    // The three columns probe the three bands. In paint texels they are 16 (paint on wet paper),
    // 80 (paint on dried paper) and 112 (dry paper without wet paint).
    EXPECT_EQ(dry1[size_t(y) * dw + dw / 8].a, dry0[size_t(y) * dw + dw / 8].a) << "wet paper settled";
    EXPECT_GT(dry1[size_t(y) * dw + dw * 5 / 8].a, dry0[size_t(y) * dw + dw * 5 / 8].a) << "dried paper kept";

    // The partial settle left the water in place, so this lift still finds the left half wet.
    lifter->Rewet(false, 1.0f, false);
    const auto dry2 = ReadTexels(Dry());
    EXPECT_LT(dry2[size_t(y) * dw + dw / 8].a, dry1[size_t(y) * dw + dw / 8].a) << "wet area not lifted";
    EXPECT_EQ(dry2[size_t(y) * dw + dw * 7 / 8].a, dry1[size_t(y) * dw + dw * 7 / 8].a) << "dry paper lifted";
}

TEST_F(PaintSettlerTest, ADeclinedPartialSettleChangesNothingAndTheNextIsAccepted) {
    Fixture();
    const auto wet0 = ReadTexels(Wet()), dry0 = ReadTexels(Dry());
    const int undo0 = UndoManager->TotalBufferUsed();
    // Answering no to the mode question must stop the settle before it touches the maps, the undo
    // buffer or the rest timer.
    settler->AskSwitchToRGBAMode = [](const std::string&) { return false; };
    settler->SettlePaint(0.5f, true, false);
    EXPECT_EQ(ReadTexels(Wet()), wet0);
    EXPECT_EQ(ReadTexels(Dry()), dry0);
    EXPECT_EQ(UndoManager->TotalBufferUsed(), undo0);
    EXPECT_FALSE(settler->IsSettling());
    EXPECT_FALSE(settler->SettleRestTimer().Enabled());

    // With no callback set there is nobody to ask, and the settle goes ahead.
    settler->AskSwitchToRGBAMode = nullptr;
    settler->SettlePaint(0.5f, true, false);
    EXPECT_NE(ReadTexels(Dry()), dry0);
    EXPECT_TRUE(settler->IsSettling());
    EXPECT_GT(UndoManager->TotalBufferUsed(), undo0);
    // The rest: 750 ms on the platform clock, then settling is allowed again.
    EXPECT_EQ(settler->SettleRestTimer().Interval(), 750u);
    EXPECT_TRUE(settler->SettleRestTimer().Enabled());
    // Fired by hand so that the test does not have to wait out the interval.
    settler->SettleRestTimer().Fire();
    EXPECT_FALSE(settler->IsSettling());
    EXPECT_FALSE(settler->SettleRestTimer().Enabled());
}

TEST_F(PaintSettlerTest, UndoAndRedoOfASettleReplayIt) {
    Fixture();
    const double dry0 = DryTotal();
    settler->SettlePaint(0.5f, true, false);
    const double dry1 = DryTotal();
    // The settle must move more than 1.0, twice the 0.5 tolerance below, so an undo that left the
    // paint settled could not pass.
    ASSERT_GT(dry1, dry0 + 1.0);
    ASSERT_TRUE(UndoManager->UserUndo());
    EXPECT_NEAR(DryTotal(), dry0, 0.5);
    ASSERT_TRUE(UndoManager->UserRedo());
    EXPECT_NEAR(DryTotal(), dry1, 0.5);
}

// The value goes from 1 right after a settle to 2 once flow steps have run, and to 0 when the mode
// is switched off. The settler's vector carries the 1 as a float in x.
TEST_F(PaintSettlerTest, TheAutoRegionalValueIsOneForOneFlowPassAfterASettle) {
    Fixture();
    settler->SettlePaint(0.5f, false, false);
    EXPECT_EQ(settler->GetAutoRegionalModeParam(), 1);
    EXPECT_EQ(settler->SettlerVector().x, 1.0f);
    // The paper is marked wet again before stepping, so that the steps run as flow on wet paper.
    SimStepper.SetPaperWet(true);
    for (int i = 0; i < 3; ++i)
        SimStepper.Step(0.0, true);
    EXPECT_EQ(settler->GetAutoRegionalModeParam(), 2);
    settler->SetAutoRegional(false);
    EXPECT_EQ(settler->GetAutoRegionalModeParam(), 0);
}

TEST_F(PaintSettlerTest, PeriodicLiftRunsOnIntervalFramesOnlyWhileRewetting) {
    Fixture();
    std::vector<int> lifted;
    int frame = 0;
    // Captures frame by reference, so each entry is the frame being processed when the lift began.
    // That is why frame is declared outside the loops.
    lifter->OnBeforeLiftPaint = [&](TPaintLifter*) { lifted.push_back(frame); };
    lifter->UpdateView = [] {};
    lifter->LiftDegree = 500;
    lifter->SetLiftInterval(2); // 20 frames
    for (bool rewetting : {false, true}) {
        lifter->BrushRewetting = [rewetting] { return rewetting; };
        for (frame = 1; frame <= 60; ++frame)
            lifter->ProgressLift(frame);
    }
    // Both runs append to the same list. One set of 20, 40 and 60 therefore shows that the run
    // without rewetting lifted nothing.
    EXPECT_EQ(lifted, (std::vector<int>{20, 40, 60}));
    EXPECT_FALSE(lifter->IsGlobalOp());
}

TEST_F(PaintSettlerTest, MaskingOutTakesSettledPaintUnderDryBrushMarksOnly) {
    Fixture();
    // The second channel holds the dry brush mark, set on the left half only. The first is the
    // same everywhere, so it cannot account for a difference between the halves.
    Write(DryMask(), [](int x, int, int w, int) { return glm::vec4(0.5f, x < w / 2 ? 1.0f : 0.0f, 0, 0); });
    const double wet0 = WetTotal();
    const auto dry0 = ReadTexels(Dry());
    lifter->FBMaskOutSettledPaint(false);
    EXPECT_FALSE(lifter->FBMaskSettledOnly);
    const auto dry1 = ReadTexels(Dry());
    const int dw = Dry().Width();
    // Column 2 lies under the marks and must be emptied completely; the column two from the right
    // edge has no mark and must keep its exact value.
    EXPECT_EQ(dry1[size_t(dw) * 4 + 2].a, 0.0f);
    EXPECT_EQ(dry1[size_t(dw) * 4 + dw - 2].a, dry0[size_t(dw) * 4 + dw - 2].a);
    // The masked paint is removed, not lifted: none of it may turn up in the wet map.
    EXPECT_EQ(WetTotal(), wet0);
    // The settled-paint mask pass does the same on its own.
    Fixture();
    // Fixture rewrites the settled paint but not the dry mask, so this pass works from the marks
    // written at the start of the test.
    settler->FBMaskSettledPaint();
    EXPECT_EQ(ReadTexels(Dry())[size_t(dw) * 4 + 2].a, 0.0f);
}

// Chains four operations, so small losses would add up; the total may drift by 1 percent. The last
// settle runs with OverrideRegional still set to false by the test, yet at degree 1 it must empty
// the wet map on wet paper as well.
TEST_F(PaintSettlerTest, PigmentIsKeptThroughSettleRewetRegionalLiftAndSettle) {
    Fixture();
    const double start = Total();
    settler->OverrideRegional = false;
    settler->SettlePaint(0.6f, false, false);
    lifter->Rewet(true, 0.4f, false);
    lifter->Rewet(false, 1.0f, false);
    settler->SettlePaint(1.0f, false, false);
    EXPECT_NEAR(Total(), start, 0.01 * start);
    EXPECT_EQ(WetTotal(), 0.0);
}

// Away from its edge: the settled paint lies between the paint texels' centres, so the texels along
// a wash's hard edge share their paint with their outer neighbours once settled.
TEST_F(PaintSettlerTest, ASettledDryWashLooksAsItDidWet) {
    // A wash that dried on the paper: paint without water, nothing settled yet.
    const auto in = [](int x, int y) { return x > W / 4 && x < 3 * W / 4 && y > H / 4 && y < 3 * H / 4; };
    // Outside the wash the colour is white with zero alpha, in both the wet and the settled map,
    // so bare paper contributes no tint of its own.
    Write(Wet(), [&](int x, int y, int w, int) {
        return in(x, y) ? glm::vec4(0.75f, 0.45f, 0.3f, 0.35f + 0.3f * float(x) / float(w))
                        : glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    });
    Write(Mask(), [](int, int, int, int) { return glm::vec4(0.0f); });
    Write(Dry(), [](int, int, int, int) { return glm::vec4(1.0f, 1.0f, 1.0f, 0.0f); });
    ASSERT_TRUE(ScreenCaching);
    TPixels32 wet, settled;
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(W, H, wet, false, false, false))
        << ScreenCaching->LastRenderError;
    settler->SettlePaint(1.0f, false, false);
    ASSERT_EQ(WetTotal(), 0.0);
    ASSERT_TRUE(ScreenCaching->RenderToBitmap(W, H, settled, false, false, false));
    int worst = 0, painted = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t a = wet.At(x, y), b = settled.At(x, y);
            painted += ((a >> 16) & 255) < 250;
            // The edge's texels and their neighbours (the picture's rows run top down).
            const int ty = H - 1 - y;
            // A texel is skipped when any of its eight neighbours lies on the other side of the
            // wash's outline, which leaves out one texel on each side of the edge.
            bool edge = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    edge = edge || in(x + i, ty + j) != in(x, ty);
            if (edge) continue;
            // Compares the three low bytes of the packed pixel; the top byte is left out.
            for (int sh : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
        }
    // The wash covers 63 x 47 = 2961 texels against a limit of 1536. This guards against two blank
    // pictures agreeing with each other.
    EXPECT_GT(painted, W * H / 8) << "the wash does not show";
    EXPECT_LE(worst, 2);
}

// A wet edge slanted across the paint texels (each texel holding the share of it the paint covers),
// settled into the finer settled maps, along either axis: the settled paint across the edge sums to
// a straight line, texel by texel. Copying each paint texel into its block of settled texels left a
// staircase of steps a paint texel wide.
TEST_F(PaintSettlerTest, ASettledEdgeKeepsTheWetOutlineNotThePaintTexels) {
    const double amount = 0.6, slope = 0.37;
    for (const bool acrossX : {true, false}) {
        SCOPED_TRACE(acrossX ? "edge rising along x" : "edge rising along y");
        // Covered share of a paint texel: the paint lies beyond e = 0.3 x extent + slope x along.
        Write(Wet(), [&](int x, int y, int w, int h) {
            const double along = acrossX ? x : y, across = acrossX ? y : x, extent = acrossX ? h : w;
            const double e = 0.3 * extent + slope * (along + 0.5);
            // Along the first column the edge is at 28.8 + 0.37 x 0.5 = 28.985. Row 28 is covered
            // by 0.015 and gets alpha 0.009, row 29 is full at 0.6, and row 27 clamps to 0.
            return glm::vec4(0.3f, 0.5f, 0.8f, float(amount * std::clamp(across + 1.0 - e, 0.0, 1.0)));
        });
        Write(Mask(), [](int, int, int, int) { return glm::vec4(0.0f); });
        Write(Dry(), [](int, int, int, int) { return glm::vec4(0.0f); });
        settler->SettlePaint(1.0f, false, false);
        const std::vector<glm::vec4> dry = ReadTexels(Dry());
        const int dw = Dry().Width(), dh = Dry().Height();
        const int lines = acrossX ? dw : dh, depth = acrossX ? dh : dw;
        ASSERT_GE(lines, 2 * (acrossX ? W : H)) << "the settled maps are finer than the paint map";
        // Settled pigment per settled line across the edge, fitted by a straight line over the middle.
        std::vector<double> sum(size_t(lines), 0.0);
        for (int i = 0; i < lines; ++i)
            for (int j = 0; j < depth; ++j)
                sum[size_t(i)] += dry[acrossX ? size_t(j) * dw + size_t(i) : size_t(i) * dw + size_t(j)].a;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        // The outer eighth at each end is left out, so the borders of the map do not bend the fit.
        const int i0 = lines / 8, i1 = lines * 7 / 8;
        for (int i = i0; i < i1; ++i)
            sx += i, sy += sum[size_t(i)], sxx += double(i) * i, sxy += i * sum[size_t(i)];
        // Ordinary least squares: b is the slope and a the intercept of the line through the sums.
        const double n = i1 - i0, b = (sxy - sx * sy / n) / (sxx - sx * sx / n), a = (sy - b * sx) / n;
        // Finer maps scale both axes alike, so the edge still moves 0.37 settled texels per
        // settled line. Each line then holds 0.6 x 0.37 = 0.222 less pigment than the one before,
        // hence the minus sign.
        EXPECT_NEAR(b, -amount * slope, 0.01) << "the edge's slope";
        double worst = 0;
        for (int i = i0; i < i1; ++i)
            worst = std::max(worst, std::abs(sum[size_t(i)] - (a + b * i)));
        // With maps twice as fine, block copies would give equal sums in pairs and jumps of 0.444
        // between them, about 0.11 off the line and well over this limit.
        EXPECT_LT(worst, 0.05) << "steps along the settled edge";
    }
}

TEST_F(PaintSettlerTest, UseGeneratedApartRegeneratesTheApartMapAfterASettle) {
    TGLTexture& attrib = Ping(Set().DryPaint, "DryAttribMap");
    for (bool use : {false, true}) {
        SCOPED_TRACE(use);
        Write(Wet(), [](int x, int y, int w, int h) {
            const bool in = std::hypot(x - w / 2.0f, y - h / 2.0f) < h / 3.0f;
            return in ? glm::vec4(0.3f, 0.5f, 0.8f, 0.9f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
        });
        Write(Dry(), [](int, int, int, int) { return glm::vec4(1.0f, 1.0f, 1.0f, 0.0f); });
        // An even starting value, so any texel that differs afterwards was written by the settle.
        Write(attrib, [](int, int, int, int) { return glm::vec4(0.5f, 0.0f, 0.0f, 0.0f); });
        settler->UseGeneratedApart = use;
        const int32_t before = ApartGenerator.PassNumber;
        settler->SettlePaint(1.0f, false, false);
        int changed = 0;
        // Fetched anew, because the settle may have swapped the pair since attrib was taken.
        // Differences of up to 2/255 are not counted as changes.
        for (const glm::vec4& t : ReadTexels(Ping(Set().DryPaint, "DryAttribMap")))
            changed += std::abs(t.r - 0.5f) > 2.0f / 255;
        if (use) {
            EXPECT_EQ(ApartGenerator.PassNumber, 4);
            EXPECT_EQ(ApartGenerator.Pass4Option, 1);
            EXPECT_GT(changed, 0);
        } else {
            // With the option off the generator must not run: its pass number keeps the value read
            // before the settle and the map stays even.
            EXPECT_EQ(ApartGenerator.PassNumber, before);
            EXPECT_EQ(changed, 0);
        }
    }
    settler->UseGeneratedApart = false;
}

TEST_F(PaintSettlerTest, ToDampWithoutTheDampMapRendersNothingAndSaysSo) {
    Fixture();
    const std::vector<glm::vec4> before = ReadTexels(Wet());
    // The address is kept because equal contents alone would not reveal that the pair had been
    // swapped.
    TGLTexture* ping = &Wet();
    TConsole console;
    TConsole* saved = Console;
    // The global points to a local console only during the call. It is put back before the checks,
    // since the local one is destroyed when the test ends and the pointer would dangle.
    Console = &console;
    sim->RenderDampPaintExchange();
    Console = saved;
    std::string text;
    for (const std::string& line : console.LineTexts())
        text += line + "\n";
    EXPECT_NE(text.find("To Damp: the paint maps have no DampPaintMap"), std::string::npos) << text;
    EXPECT_EQ(&Wet(), ping) << "the paint maps flipped";
    EXPECT_EQ(ReadTexels(Wet()), before);
}

} // namespace
} // namespace lw
