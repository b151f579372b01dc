#pragma once
// A brush head of 5 tufts x 6 segments without the program around it: its undo, paper and panel
// calls go to a recording host. Poses are given as the tip position, the tilt and the depth below
// the paper.
#include <memory>
#include <vector>

#include "uBrushHead.h"

namespace lw::test {

struct HeadFixture {
    TTuftMesh MainMesh{"TuftMesh"}, LinkMesh{"TuftLinkMesh"};
    std::unique_ptr<TBrushHead> Head;
    std::vector<TBrushUndoStep> Saved;
    std::vector<TMyRect> Part2;
    bool SaveAtUp = false;
    TDim2D DryMask{512, 512};

    explicit HeadFixture(int ActiveTufts = 5) {
        Head = std::make_unique<TBrushHead>(5, 6, MainMesh, LinkMesh, nullptr, nullptr);
        TBrushHeadHost& h = Head->Host;
        h.UndoEnabled = [] { return true; };
        h.UndoSavesAtStrokeUp = [this] { return SaveAtUp; };
        h.SaveStrokeUndo = [this](const TBrushUndoStep& s) { Saved.push_back(s); };
        h.SaveToUndoPart2 = [this](const TMyRect& r) { Part2.push_back(r); };
        h.DryMaskDim = [this] { return DryMask; };
        h.DryMaskTextureDim = [this] { return DryMask; };
        h.Stamp2DEnabled = [] { return false; };
        h.CopyDryMaskPingToPong = [](const TMyRect&) {};
        h.ClearAfterErasing = [] {};
        Head->SetBaseWidth(0.2f); // main tuft radius 0.1
        // What the brush panel writes at start: the bone ratio of the brush tests and its default
        // "Friction" (0.32).
        for (int i = 0; i < 5; ++i) {
            (*Head->Tufts)[i].Skeleton->Spine->SetBoneLengthRatio(0.65f);
            (*Head->Tufts)[i].EnergyEvaluator->MainEnergyWeights.SetFrictWTRaw(0.32f);
        }
        Head->SetActiveTuftCount(ActiveTufts);
        Head->MotionVector.SetSmoothingFactor(0, 0.5f);
        Head->MotionVector.SetSmoothingFactor(1, 0.5f);
    }

    // The brush's tip at (x, -depth, z) when straight, the base one tuft length above it along the axis.
    void Pose(float x, float z, float depth, float pitchDeg, float rollDeg) {
        const T3DFrame f = BrushFrameFromAngles(pitchDeg, rollDeg, 0);
        const TVector3f tip(x, -depth, z);
        const TVector3f base = tip - f.e1 * Head->AbsoluteLength();
        Head->Update(f, tip, base, 0, false, 1, false);
    }
};

} // namespace lw::test
