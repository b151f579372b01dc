// The brush head: a scripted stroke through the real tufts and solver, the undo action of a stroke,
// pressure and height, the bounding rectangles and the parameter records.
#include <gtest/gtest.h>

#include <cmath>

#include "BrushTestHead.h"

namespace lw {
namespace {

using test::HeadFixture;

TEST(BrushHead, ScriptedStrokeBendsAndLeavesAFootprintEveryTouchingFrame) {
    HeadFixture f(5);
    const float W = 10, H = 10; // paper plane, scene units
    f.Pose(0, 0, -0.3f, 0, 0);  // above the paper
    EXPECT_FALSE(f.Head->IsTouching());
    f.Head->OnStrokeDown(0.6f, true, W, H);
    int touching = 0;
    const int frames = 40;
    for (int k = 0; k <= frames; ++k) {
        // Press in over 5 frames, drag 2 scene units (200 texels of a 1000-texel map) tilted, lift.
        const float depth =
            k < 5 ? 0.04f * float(k) : (k > frames - 4 ? 0.2f - 0.08f * float(k - frames + 4) : 0.2f);
        f.Pose(-1 + 2 * float(k) / frames, 0, depth, 25, 0);
        if (!f.Head->IsTouching()) continue;
        ++touching;
        const TTexelRect fp = f.Head->BoundingRect.GetFootprintRect({1000, 1000}, W, H);
        EXPECT_FALSE(fp.Rect.IsEmpty()) << k;
        int footprints = 0;
        for (int i = 0; i < 5; ++i) {
            const TTuft& t = (*f.Head->Tufts)[i];
            footprints += t.Surface->LinkMesh->FCurrFootprint.Count() > 0;
            EXPECT_LE(t.Skeleton->GetMaxDistFromPaper(), 0.02f) << k << " tuft " << i;
        }
        if (k >= 5 && k <= frames - 4) {
            EXPECT_EQ(footprints, 5) << k; // fully pressed: every tuft
        }
        EXPECT_GT(footprints, 0) << k;
    }
    EXPECT_GE(touching, frames - 6);
    EXPECT_GT(f.Head->MainTuft().Skeleton->GetCurvature(), 0.1f);
    // The stroke rectangle spans the drag: about 200 texels plus the footprint.
    const TTexelRect sr = f.Head->BoundingRect.GetStrokeRect({1000, 1000}, W, H);
    EXPECT_GT(sr.Rect.Width(), 200);
    EXPECT_LT(sr.Rect.Width(), 320);
    f.Head->OnStrokeUp(false, W, H, 0.5f);
    EXPECT_FALSE(f.Head->IsStroking());
    ASSERT_EQ(f.Part2.size(), 1u);
}

TEST(BrushHead, FailedSolveIsNeitherDrawnNorDeposited) {
    HeadFixture f(1);
    f.Pose(0, 0, 0.15f, 30, 0); // pressed: the tuft is bent
    TTuft& t = f.Head->MainTuft();
    ASSERT_GT(t.Skeleton->GetCurvature(), 0.1f);
    // A constraint that stays violated whatever the angles: every run fails (singular system).
    f.Head->SQPSolver->Problem(0)->ObjectiveFunction = [&t](TSQPDataVector& g, const TSQPDataVector& x,
                                                            bool) {
        t.Skeleton->Update(x, false);
        g[0] = 1;
        return 0.0f;
    };
    f.Pose(0.1f, 0, 0.15f, 30, 0);
    ASSERT_GT(f.Head->LastAttempts(0), 2);
    // The skin is the straightened tuft's: rebuilding it from the skeleton changes nothing.
    const std::vector<TTuftMeshVertexData> drawn = t.Surface->LastMesh.Data();
    EXPECT_LT(t.Skeleton->GetCurvature(), 0.03f);
    t.UpdateSurfaceMesh();
    const auto& again = t.Surface->LastMesh.Data();
    ASSERT_EQ(drawn.size(), again.size());
    for (size_t i = 0; i < drawn.size(); i += 37)
        EXPECT_EQ(drawn[i].Vertex, again[i].Vertex) << i;
}

TEST(BrushHead, SimpleBendEffectorRebuildsItsSkin) {
    HeadFixture f(1);
    f.Head->SetEffectorType(etSimpleBendTuft);
    EXPECT_FALSE(f.Head->IsRigid());
    f.Pose(0, 0, 0.05f, 0, 0);
    const TVector3f before = f.Head->MainTuft().Surface->LastMesh.Data()[0].Vertex;
    f.Pose(0.5f, 0, 0.05f, 0, 0);
    const TVector3f after = f.Head->MainTuft().Surface->LastMesh.Data()[0].Vertex;
    EXPECT_NEAR(after.x - before.x, 0.5f, 1e-4);
}

TEST(BrushHead, UndoActionOfAStroke) {
    struct Case {
        const char* name;
        void (*setup)(TBrushHead&);
        TBrushUndoKind kind;
    };
    const Case cases[] = {
        {"paint", [](TBrushHead&) {}, buActiveLayerSanSP},
        {"eraser", [](TBrushHead& h) { h.Eraser.SetControl(ecErase); }, buActiveLayer},
        {"blender", [](TBrushHead& h) { h.SetBlenderMode(true); }, buActiveLayer},
        {"adjuster", [](TBrushHead& h) { h.SetPigmentAdjusterMode(paDarken); }, buActiveLayer},
        {"rewet", [](TBrushHead& h) { h.SetRewetting(true); }, buLift},
        {"settle", [](TBrushHead& h) { h.AutoSettleEnabled = true; }, buSettle},
    };
    for (const Case& c : cases) {
        HeadFixture f(1);
        c.setup(*f.Head);
        f.Head->OnStrokeDown(0.5f, true, 10, 10);
        ASSERT_EQ(f.Saved.size(), 1u) << c.name;
        EXPECT_EQ(f.Saved[0].Kind, c.kind) << c.name;
    }

    // Every settle stroke saves the whole dry mask: its settles are undone with it.
    HeadFixture f(1);
    f.Head->AutoSettleEnabled = true;
    auto stroke = [&] {
        f.Head->OnStrokeDown(0.5f, true, 10, 10);
        f.Head->OnStrokeUp(false, 10, 10, 0.5f);
        return f.Saved.back().WholeDryMask;
    };
    EXPECT_TRUE(stroke());
    EXPECT_TRUE(stroke());
    f.Head->AutoSettleEnabled = false;
    EXPECT_FALSE(stroke());
    f.Head->AutoSettleEnabled = true;
    EXPECT_TRUE(stroke());

    // Saved at stroke up instead; a disabled head keeps its stroke state.
    HeadFixture g(1);
    g.SaveAtUp = true;
    g.Head->OnStrokeDown(0.5f, true, 10, 10);
    EXPECT_TRUE(g.Saved.empty());
    g.Head->SetEnabled(false);
    g.Head->OnStrokeUp(false, 10, 10, 0.5f);
    EXPECT_TRUE(g.Head->IsStroking());
    g.Head->SetEnabled(true);
    g.Head->OnStrokeUp(false, 10, 10, 0.5f);
    EXPECT_EQ(g.Saved.size(), 1u);
    EXPECT_FALSE(g.Head->IsStroking());
}

TEST(BrushHead, StrokeRectangleMarginIsClippedToTheMap) {
    HeadFixture f(1);
    f.DryMask = {200, 200};
    f.Pose(-4.9f, 4.9f, -0.3f, 0, 0);
    f.Head->OnStrokeDown(0.5f, true, 10, 10);
    f.Pose(-4.9f, 4.9f, 0.1f, 0, 0); // at the paper's top-left corner
    f.Pose(-4.8f, 4.8f, 0.1f, 0, 0);
    const TMyRect raw = f.Head->BoundingRect.GetStrokeRect(f.DryMask, 10, 10).Rect;
    ASSERT_FALSE(raw.IsEmpty());
    f.Head->SetMasterWetness(1.0f);
    f.Head->OnStrokeUp(true, 10, 10, 0.5f);
    ASSERT_EQ(f.Part2.size(), 1u);
    const TMyRect r = f.Part2[0];
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Right, raw.Right + 42); // Round(1 x 84 x 0.5)
    EXPECT_EQ(r.Bottom, raw.Bottom + 42);

    // Exactly 0.8 adds no margin.
    HeadFixture g(1);
    g.Pose(0, 0, 0.1f, 0, 0);
    g.Head->OnStrokeDown(0.5f, true, 10, 10);
    g.Pose(0.1f, 0, 0.1f, 0, 0);
    g.Head->SetMasterWetness(0.8f);
    const TMyRect raw2 = g.Head->BoundingRect.GetStrokeRect(g.DryMask, 10, 10).Rect;
    g.Head->OnStrokeUp(false, 10, 10, 1.0f);
    EXPECT_EQ(g.Part2.at(0), raw2);

    // With easy levels the water is the level's percent, not the level's place on the scale:
    // level 10 of 12 is 40 % (no margin, though 10 / 12 is above 0.8), level 1 is 1 % (a dry stroke).
    HeadFixture e(1);
    TMasterWetness& m = e.Head->BrushLoading->MasterWetness();
    m.SetUseEasyLevel(true);
    m.SetEasyLevel(10);
    e.Pose(0, 0, 0.1f, 0, 0);
    e.Head->OnStrokeDown(0.5f, true, 10, 10);
    e.Pose(0.1f, 0, 0.1f, 0, 0);
    const TMyRect raw3 = e.Head->BoundingRect.GetStrokeRect(e.DryMask, 10, 10).Rect;
    e.Head->OnStrokeUp(false, 10, 10, 1.0f);
    EXPECT_EQ(e.Part2.at(0), raw3);
    m.SetEasyLevel(1);
    EXPECT_LT(e.Head->MasterWetnessOrStrength(), 0.06f);
    e.Head->AdjustMasterWetness(0.1f);
    EXPECT_NEAR(m.FValue, 0.11f, 1e-6f) << "an adjustment starts from the water on the brush";
}

TEST(BrushHead, BoundingRectangles) {
    HeadFixture f(1);
    f.Pose(0, 0, 0.1f, 0, 0);
    f.Pose(0.2f, 0, 0.1f, 0, 0);
    TBrushBoundingRect& b = f.Head->BoundingRect;
    const TDim2D map{1000, 1000};
    // Reading the deposit rectangle does not grow the stored one.
    const TTexelRect r1 = b.GetDepositRect(map, 10, 10, 2);
    const TTexelRect r2 = b.GetDepositRect(map, 10, 10, 2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1.Rect.Left, b.DepositRect.Rect.Left - 2);
    // The deposit region holds both footprints.
    EXPECT_LE(b.DepositRect.Rect.Left, b.FLastFootprintRect.AsTexelRect(map, 10, 10).Rect.Left);
    // A new map size alone forces a refresh.
    const TTexelRect half = b.GetFootprintRect({500, 500}, 10, 10);
    EXPECT_NEAR(half.Rect.Width(), b.GetFootprintRect(map, 10, 10).Rect.Width() / 2.0, 1.0);
    // An empty footprint enlarges nothing.
    const TSceneSpaceRect stroke = b.FStrokeRect;
    TSceneSpaceRect empty;
    empty.PrepareForUpdate();
    b.UpdateSceneRects(empty);
    EXPECT_EQ(b.FStrokeRect.Left, stroke.Left);
    EXPECT_EQ(b.FStrokeRect.Right, stroke.Right);

    // Aperture: 5 texels or more give 1 + 1/128; 2 texels 0.3598125; nothing 1/128.
    EXPECT_FLOAT_EQ(b.Aparture(), 1.0078125f);
    b.GetFootprintRect({4, 4}, 10, 10); // the main tuft's footprint spans under a texel here
    EXPECT_LT(b.Aparture(), 0.4f);
    TBrushBoundingRect unowned;
    EXPECT_THROW(unowned.UpdateSceneRects(empty), EAssertionFailed);
    EXPECT_FLOAT_EQ(f.Head->Aparture(), std::max(b.Aparture(), 0.5f));
}

TEST(BrushHead, PressureAndHeight) {
    HeadFixture f(1);
    f.Pose(0, 0, -0.3f, 0, 0);
    TBrushHead& h = *f.Head;
    const float down = h.GetDownHeight();
    EXPECT_FLOAT_EQ(down, -0.125f);
    const float up = h.GetUpHeight(0.3f, false); // the tip is 0.3 above the paper
    EXPECT_GT(up, down);
    EXPECT_EQ(h.GetPressureFromHeight(up), 0);
    EXPECT_FLOAT_EQ(h.GetPressureFromHeight(down), 0.75f);
    for (float p : {0.01f, 0.2f, 0.5f, 0.75f})
        EXPECT_NEAR(h.GetPressureFromHeight(h.GetHeightForPressure(p)), p, 1e-5) << p;
    EXPECT_EQ(h.GetPressureFromHeight(up - 0.00001f), 0); // below 0.001
    EXPECT_EQ(h.GetPressureFromHeight(std::nanf("")), 0);
    EXPECT_EQ(h.GetPressureFromHeight(down - 10), 1); // clamped
    // Without a positive up/down range there is no pressure.
    h.GetUpHeight(-0.3f - (up - down) - 1, false);
    EXPECT_EQ(h.GetPressureFromHeight(down - 0.05f), 0);

    // Hover contribution 0: the same height for every pressure; 1 with hover >= 0.8: pressure 0.
    EXPECT_EQ(h.GetHeightFromPressure(0.1f, 0, 0), h.GetHeightFromPressure(0.9f, 0, 0));
    EXPECT_EQ(TBrushHead::NormalizedPressureFromPressureHover(0.7f, 0.8f, 1), 0);
    // The mouse's relative mode: only a change of pressure moves the brush.
    h.SetPressure(0.5f);
    EXPECT_EQ(h.GetHeightFromPressureDelta(0, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(h.GetHeightFromPressureDelta(0.5f, 1.0f), 1.0f - 0.5f * h.StylusHeightRange());
}

TEST(BrushHead, SizesModesAndSmallRules) {
    HeadFixture f(1);
    TBrushHead& h = *f.Head;
    const std::pair<int, float> sizes[] = {{-1, 0.1f}, {0, 0.1f}, {4, 1}, {8, 4.5f}, {10, 8}, {11, 10}};
    for (auto [s, v] : sizes)
        EXPECT_EQ(TBrushHead::SizeToScale(s), v) << s;
    h.SetActiveTuftCount(0);
    h.SetActiveTuftCount(6);
    EXPECT_EQ(h.ActiveTuftCount(), 1);
    EXPECT_THROW(h.SetPaperRelativeScaleFactor(0), EAssertionFailed);
    h.SetSize(8);
    EXPECT_FLOAT_EQ(h.Width(), 0.2f * 4.5f);
    EXPECT_FLOAT_EQ(h.AbsoluteRadius(), 0.45f);
    EXPECT_FLOAT_EQ(h.MainTuft().EnergyEvaluator->MainEnergyWeights.FFrictWTMod, 1 - 3.5f / 4);

    int modeChanges = 0;
    h.OnDepositModeChange = [&](TBrushHead*) { ++modeChanges; };
    h.ToggleSprayer();
    EXPECT_TRUE(h.IsInSprayerMode());
    h.ToggleSprayer();
    EXPECT_EQ(h.DepositionMode(), dmNormal);
    EXPECT_EQ(modeChanges, 2);

    h.SetPigmentAdjusterMode(paLighten);
    EXPECT_EQ(h.Eraser.Control(), ecRub);
    h.SetPusherMode(true);
    EXPECT_EQ(h.PigmentAdjusterMode(), paOff);
    EXPECT_EQ(h.Eraser.Control(), ecOff);
    h.TogglePigmentAmountAdjusterInc();
    EXPECT_EQ(h.PigmentAdjusterMode(), paDarken);
    h.TogglePigmentAmountAdjusterInc();
    EXPECT_EQ(h.PigmentAdjusterMode(), paOff);

    // Initial dab: at exactly a third of the size still inside, beyond it never again.
    h.OnStrokeDown(0.5f, false, 10, 10);
    const float third = h.AbsoluteSize() / 3;
    f.Pose(0, 0, 0, 0, 0);
    f.Pose(third, 0, 0, 0, 0);
    EXPECT_FALSE(h.WithinInitialDab());
    f.Pose(third * 1.1f, 0, 0, 0, 0);
    EXPECT_FALSE(h.WithinInitialDab());
    f.Pose(0, 0, 0, 0, 0);
    EXPECT_FALSE(h.WithinInitialDab());
    h.SetPressure(0);
    EXPECT_FALSE(h.ShouldUseStripe({100, 100}, 10, 10, 1000, 0, 1).ShouldRenderStripe);
    h.SetPressure(0.5f);
    EXPECT_TRUE(h.ShouldUseStripe({100, 100}, 10, 10, 1000, 0, 1).ShouldRenderStripe);
}

TEST(BrushParams, Records) {
    TPressRange pr;
    pr.Init(0.25f, 0.34f, 0.5f, 0.7f);
    EXPECT_FLOAT_EQ(pr.GetPressRange(0.5f, 0), 0.25f);
    EXPECT_FLOAT_EQ(pr.GetPressRange(1, 0), 0.34f);
    EXPECT_FLOAT_EQ(pr.GetPressRange(0.3f, 1), 0.8f);

    TStrokeDistance sd;
    sd.OnStrokeProgress(0.001f);
    EXPECT_EQ(sd.Value(), 0);
    sd.OnStrokeProgress(0.002f);
    EXPECT_FLOAT_EQ(sd.Value(), 0.002f);

    TExpression ex;
    EXPECT_EQ(ex.SpeedModulated(1, 0.5f), 0.5f);
    ex.FSpeedModDegree = 1;
    EXPECT_EQ(ex.SpeedModulated(0.1f, 0), 0);
    EXPECT_EQ(ex.SpeedModulated(0, 0), 0);

    // The eraser tip: no change while the override already holds it on.
    LastEraserTipState = false;
    TEraser e;
    int fired = 0;
    e.FEraserTipModeChange = [&](bool) { ++fired; };
    e.SetEraserOverride(true);
    e.SetStylusTipMode(false);
    EXPECT_EQ(fired, 1);
    e.SetStylusTipMode(true);
    EXPECT_EQ(fired, 1);
    e.SetEraserOverride(false);
    EXPECT_EQ(fired, 1);
    e.SetStylusTipMode(false);
    EXPECT_EQ(fired, 2);
    LastEraserTipState = false;

    TDottedLine d;
    d.Init(0.1f);
    EXPECT_EQ(d.Modulate(0.7f), 0.7f);
    d.FEnabled = true;
    EXPECT_EQ(d.Modulate(0.7f), 0);
    d.Update(0.05f, 0);
    EXPECT_FALSE(d.FOn);
    d.Update(0.2f, 0); // squared steps summed: 0.0025 + 0.0225 > 0.01
    EXPECT_TRUE(d.FOn);
    EXPECT_EQ(d.Modulate(0.7f), 0.7f);

    TGroundLevel g;
    g.SetCollision(0.2f);
    EXPECT_EQ(g.GetCollision(), 0.2f);
}

TEST(BrushParams, FeibaiModulation) {
    HeadFixture f(1);
    TBrushHead& h = *f.Head;
    IBrushPaper* none = nullptr;
    ASSERT_EQ(h.Paper, none);
    h.SetMasterWetness(0.5f);
    EXPECT_EQ(h.Feibai.GetFeibaiModulation(0.6f), 1);
    h.SetMasterWetness(0.05f);
    EXPECT_LT(h.Feibai.GetFeibaiModulation(0.6f), 0.5f);
    h.Feibai.PressVarDeg = 1;
    EXPECT_LT(h.Feibai.BulkVariationOf(0.8f, 0), h.Feibai.BulkVariationOf(0.5f, 0));
}

} // namespace
} // namespace lw
