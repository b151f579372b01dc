#include "BrushPlayer.h"

#include <algorithm>

#include "uPaper.h"

namespace lw {

std::vector<TPoseSample> ScriptedStroke(int paperTexels, int texels, int dragFrames) {
    const float len = float(texels) / float(paperTexels) * TBrushPlayer::PaperScene;
    const float x0 = -len / 2;
    std::vector<TPoseSample> s;
    auto add = [&](float x, float p) {
        TPoseSample q;
        q.X = x;
        q.Pitch = 25;
        q.Pressure = p;
        s.push_back(q);
    };
    for (int i = 0; i < 3; ++i)
        add(x0, 0);
    for (int i = 1; i <= 5; ++i)
        add(x0, 0.6f * float(i) / 5);
    for (int i = 1; i <= dragFrames; ++i)
        add(x0 + len * float(i) / float(dragFrames), 0.6f);
    for (int i = 3; i >= 0; --i)
        add(x0 + len, 0.6f * float(i) / 4);
    add(x0 + len, 0);
    return s;
}

TBrushPlayer::TBrushPlayer(int paperTexels) : FSize(paperTexels) {
    FSim = std::make_unique<TModPaintSim>();
    FSim->Settings = &FSettings;
    FSim->CreateSimulationObjects();
    FSim->Init();
    FSim->SetPaintSimDimensons(FSize, FSize, 1, 2, 1, 1.0f);

    FHead = std::make_unique<TBrushHead>(5, 6, FMainMesh, FLinkMesh, nullptr, Paper);
    TBrushHead& h = *FHead;
    h.SetBaseWidth(0.2f);
    for (int i = 0; i < 5; ++i) {
        // What the brush panel writes at start: the brush tests' bone ratio and the default friction.
        (*h.Tufts)[i].Skeleton->Spine->SetBoneLengthRatio(0.65f);
        (*h.Tufts)[i].EnergyEvaluator->MainEnergyWeights.SetFrictWTRaw(0.32f);
    }
    h.SetActiveTuftCount(5);
    h.SetMeshInUse(uhBackAndFront);
    h.MotionVector.SetSmoothingFactor(0, 0.5f);
    h.MotionVector.SetSmoothingFactor(1, 0.5f);
    h.SetMasterWetness(0.6f);
    h.BrushLoading->Init(&FGradient, &FGradientBase);
    h.BrushLoading->SetInitialized(true);
    h.BrushLoading->UserSetSingleColor(TVector4f(0.15f, 0.3f, 0.75f, 1.0f));
    h.Host.Stamp2DEnabled = [] { return false; };

    // The simulation scissors to the head's deposit rectangle.
    FSim->Host.GetBrushDepositRect = [this](TDim2D mapDim, int margin) {
        return FHead->BoundingRect.GetDepositRect(mapDim, PaperScene, PaperScene, margin).Rect;
    };
    FDep = std::make_unique<TSimDeposition>(*FSim);
    FDep->Bind();
    FDep->FootprintMesh().Mesh = &FLinkMesh; // footprint hulls, links and tip stripes
    TDepositionHost& d = FDep->Host;
    d.Wetness = [&h] { return h.WetnessOrStrengthAsSimInput(); };
    d.MasterWetness = [&h] { return h.BrushLoading->MasterWetness().GetWetness(); };
    d.Pressure = [&h] { return h.Pressure(); };
    d.MotionAlpha = [&h] { return h.MotionAlpha(); };
    d.FeibaiModulation = [&h] { return h.Feibai.GetFeibaiModulation(0.2f); };
    d.GroundLevel = [&h] { return h.GroundLevel.GetCollision(); };
    d.MotionVector = [&h] {
        return glm::vec2(h.MotionVector.FSmoothed[0].Vector.x, h.MotionVector.FSmoothed[0].Vector.z);
    };
    d.FirstFrameOfStroke = [&h] { return h.IsFirstFrameOfStroke(); };
    d.RenderingLinkMesh = [] { return true; };
    d.LowestPointColorIndex = [&h] { return h.MainTuft().Surface->LowestPtColorIndex(); };
    d.ColorAt = [&h](float t) { return h.BrushLoading->GetColorAt(t); };
    d.DepositColor = [&h] { return h.BrushLoading->DepositColorRGBA(); };
    d.PaperPlaneSize = [] { return TVector2f(PaperScene, PaperScene); };
    FFlow = std::make_unique<TSimFlowPasses>(*FSim);
    FFlow->Bind();

    FStepper.Init(FSim.get());
    FPasses = std::make_unique<TModuleFramePasses>(*FSim);
    FStepper.Passes = FPasses.get();
    FStepper.Settings = &FSettings;
    FStepper.FixedTimeStep = 1.0 / 60.0;
    TSimStepperHost& s = FStepper.Host;
    s.BrushStroking = [&h] { return h.IsStroking(); };
    s.BrushTouching = [&h] { return h.IsTouching(); };
    s.BrushSimWetness = [&h] { return h.WetnessOrStrengthAsSimInput(); };
    s.MotionLength = [&h] { return HorizontalLength(h.MotionVector.FVector); };
    s.OnStrokeProgress = [&h](float len) { h.BrushLoading->OnStrokeProgress(len); };
    s.TickExpression = [&h] { h.Expression.Tick(); };
    s.UpdateFeibai = [&h] { h.Feibai.UpdateFeibaiVariation(); };
    s.FeibaiKeepLast = [&h] { h.Feibai.SaveLastFeibaiVariation(); };
    s.ResetUpdating = [&h] { h.BrushLoading->ResetUpdating(); };
    s.StrokeRect = [&h](TDim2D dim) {
        return h.BoundingRect.GetStrokeRect(dim, PaperScene, PaperScene).Rect;
    };
    s.PaperPlaneSize = [] { return TDim2D{int(PaperScene), int(PaperScene)}; };
    ConnectSimStepper(FStepper, *FSim, *FDep, FFlow.get());

    // Hover height: the brush's lowest point a little above the paper; the down height below.
    const T3DFrame f = BrushFrameFromAngles(25, 0, 0);
    const TVector3f tip(0, 0.3f, 0);
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    h.GetUpHeight(0.3f, false);
    h.GetDownHeight();
}

TBrushPlayer::~TBrushPlayer() {
    FDep.reset();
    FFlow.reset();
    FHead.reset();
    FSim.reset();
}

void TBrushPlayer::Play(const TPoseSample& p) {
    TBrushHead& h = *FHead;
    const float y = p.Pressure > 0 ? h.GetHeightForPressure(p.Pressure) : h.UpHeight() + 0.05f;
    const T3DFrame f = BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
    const TVector3f tip(p.X, y, p.Z);
    if (p.Pressure > 0 && !FDown) {
        FDown = true;
        h.OnStrokeDown(p.Pressure, true, PaperScene, PaperScene);
        FDep->RestartSmoothedColor();
    }
    h.SetPressure(p.Pressure);
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, false, 1, false);
    FStepper.Step(0.0, true);
    if (p.Pressure <= 0 && FDown && !h.IsTouching()) {
        FDown = false;
        h.OnStrokeUp(false, PaperScene, PaperScene, Paper ? Paper->Absorbance : 0.5f);
    }
}

void TBrushPlayer::Steps(int n) {
    for (int i = 0; i < n; ++i)
        FStepper.Step(0.0, true);
}

} // namespace lw
