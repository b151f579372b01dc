#pragma once
// A small deformation energy for driving the skeleton through the solver in tests and benchmarks:
// bend, turn, twist and stretch against the plastic shape, scaled like the brush's default weights,
// with the depth below the paper as constraint 0.
#include <cmath>

#include "BrushTestTuft.h"
#include "SQP.h"

namespace lw::test {

inline float TestTuftEnergy(const TTuftSkeleton& sk) {
    const TSpine& s = *sk.Spine;
    float e = 0;
    for (int i = 0; i <= s.ActRootIndex(); ++i) {
        const TSpineNode& n = s.Nodes[i];
        const TNodeOptVariables& c = n.OptData.Current;
        const TNodeOptVariables& p = n.OptData.Plastic;
        const float db = c.BendAngle - p.BendAngle, dt = c.TurnAngle - p.TurnAngle;
        const float dl = c.LatLineAngle - p.LatLineAngle;
        e += 0.04f * n.SpringCoeff.BendCoef * n.FWeakenFactor * db * db;
        e += 0.27f * 0.41f * n.SpringCoeff.TurnCoef * dt * dt;
        e += 0.12f * 0.53f * dl * dl * dl * dl;
        e += 0.12f * 6.0f * n.FBoneRatio *
             (c.LtLatDelta * c.LtLatDelta * c.LtLatDelta * c.LtLatDelta +
              c.RtLatDelta * c.RtLatDelta * c.RtLatDelta * c.RtLatDelta);
    }
    return e;
}

// Binds problem `pr` to the tuft's skeleton (constraint 0: depth below the paper; 1: the tip lead when
// the problem has two constraints).
inline void BindTestObjective(TSQPProblem& pr, TTuftSkeleton& sk, const TPoreParameters* Pore = nullptr) {
    pr.ObjectiveFunction = [&sk, Pore](TSQPDataVector& g, const TSQPDataVector& x, bool first) {
        sk.Update(x, first);
        g[0] = sk.GetMaxDistFromPaper();
        if (Pore) g[1] = sk.GetTipConstraintLead(*Pore);
        return TestTuftEnergy(sk);
    };
}

// One frame of one tuft as the brush head runs it: place the base, solve, take the result.
inline int SolveTuftFrame(TSQPProblem& pr, TTuftSkeleton& sk, const T3DFrame& Frame, bool FirstFrame) {
    sk.SetBaseFrame(Frame);
    sk.Update(true);
    sk.UpdateSQPDataArray();
    const int attempts = pr.Solve(sk.SQPDataArray, !pr.ContinuousUpdate() || FirstFrame);
    sk.Update(sk.SQPDataArray, false);
    sk.PostPhysicsUpdate();
    return attempts;
}

// A brush leaning a little towards +x.
inline T3DFrame LeaningFrame(float Lean) {
    const float s = std::sin(Lean), c = std::cos(Lean);
    return T3DFrame{{c, s, 0}, {s, -c, 0}, {0, 0, 1}};
}

} // namespace lw::test
