// The paint settler and the paint lifter: wet paint of the active layer settles into its settled
// maps (wholly, partly, or where the paper has dried), and rewetting lifts settled paint back
// into the water. Both objects are made once by the simulation module's support-object step,
// initialised by its start-up and reached through PaintSettler and PaintLifter. Main thread only.
//
// The passes run through the texture-operation helper, which renders into the active layer's
// current pong textures at the time of the pass, so no renderer has to be re-targeted when a set
// flips. Each settle pair and each lift pair moves exactly the same pigment (see the programs'
// shared PaintSettleLift.glsl and docs/simulation.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

namespace lw {

class TModPaintSim;
class TTimer;
class TGLSLShader;

// The degree curve of settling and lifting: 2 d below 0.5, then 1 + 9.01 x 2 (d - 0.5) (up to
// 10.01 at degree 1); computed in double precision.
float DegreeProportion(float aDegree);
// Frames between periodic lifts for the settings' interval level: 0..4 give 5, 10, 20, 50, 100;
// any other level turns the periodic lift off (0).
int32_t LiftIntervalOfLevel(int32_t aIntervalLevel);

class TPaintSettler {
public:
    explicit TPaintSettler(TModPaintSim& sim);
    ~TPaintSettler();
    TPaintSettler(const TPaintSettler&) = delete;
    TPaintSettler& operator=(const TPaintSettler&) = delete;

    // Binds the pass handlers; automatic regional settling on.
    void Init();

    // Settles the active layer's wet paint with aDegree (1: wholly, then the wet maps are cleared
    // and the paper is dry). A partial settle asks AskSwitchToRGBAMode first; a refusal changes
    // nothing. With aUpdateSettledPaintOnly only the settled maps are rewritten (the masking run).
    void SettlePaint(float aDegree, bool aSaveUndo, bool aUpdateSettledPaintOnly);
    float GetSettleProportion() const { return DegreeProportion(FSettleDegree); }
    // 0: automatic regional settling off; 1: on, first flow pass after a settle; 2: on.
    int32_t GetAutoRegionalModeParam() const;
    void ResetAutoRegionalInitFlag();
    void DoInitArtwork();
    void DoOnStrokeDown() { FIsStroking = true; }
    void DoOnStrokeUp();
    // The settled paint under the dry-brush marks taken away (DryPaintMap).
    void FBMaskSettledPaint();
    // What the flow pass reads: (mode param, dry-up stroke masking threshold, applied dry-up
    // fall-off, flood-fill source threshold).
    glm::vec4 SettlerVector() const;

    float LastUsedSetleDegree() const { return FSettleDegree; }
    bool AutoRegional() const { return FAutoRegional; }
    void SetAutoRegional(bool v) { FAutoRegional = v; }
    bool AutoRegionalInitFlag() const { return FAutoRegionalInitFlag; }
    bool EffectiveAutoRegional() const { return FAutoRegional && !OverrideRegional; }
    float DryUpFlagFallOff() const { return FDryUpFlagFallOff; }
    void SetDryUpFlagFallOff(float v) { FDryUpFlagFallOff = v; }
    float AppliedDryUpFlagFallOff() const { return FIsStroking ? 1.0f : FDryUpFlagFallOff; }
    bool IsSettling() const { return FIsSettling; }
    // Settles run so far (a refused one not counted): the frame loop at rest learns from it that the
    // paint changed.
    uint64_t SettleCount() const { return FSettleCount; }
    // The rest timer (750 ms, the platform clock's), for tests and the settle command.
    TTimer& SettleRestTimer() { return *FSettleRestTimer; }

    bool OverrideRegional = false;
    float FloodFillSrcThres = 0.0f;
    bool UseGeneratedApart = false;

    // The colour panel's question before a partial settle; empty: yes only in an RGBA alpha mode.
    std::function<bool(const std::string& aReason)> AskSwitchToRGBAMode;
    // The automatic settler's pass count back to 0 at the end of a stroke; empty: nothing.
    std::function<void()> ResetAutoSettlerPassCount;

private:
    void ShPaintSettleToApply(TGLSLShader& s);
    void ShPaintSettleFrApply(TGLSLShader& s);
    void ShPaintSettleFr2Apply(TGLSLShader& s);
    void ShFBMaskDryPaintApply(TGLSLShader& s);
    // (degree, wet threshold, wet range, mask settled paint only) of the settle pair.
    glm::vec4 SettleVector(bool aMaskOnly) const;
    bool AskRGBA();
    void SettleFr2Step();

    TModPaintSim& FSim;
    float FSettleDegree = 0.0f;
    bool FAutoRegional = false;
    bool FAutoRegionalInitFlag = false;
    bool FIsStroking = false;
    float FDryUpFlagFallOff = 0.96f;
    bool FIsSettling = false;
    uint64_t FSettleCount = 0;
    std::unique_ptr<TTimer> FSettleRestTimer;
};

class TPaintLifter {
public:
    explicit TPaintLifter(TModPaintSim& sim);

    void Init();
    // Lifts settled paint of the active layer into its wet maps: the whole paper (aIsGlobalOp)
    // or, regionally, inside the wet area ramped by the wetness and distance thresholds.
    void Rewet(bool aIsGlobalOp, float aDegree, bool aSaveUndo);
    float GetLiftProportion() const { return DegreeProportion(FLiftDegree); }
    // Once per frame: a periodic lift every LiftInterval frames while the brush is rewetting.
    void ProgressLift(int32_t aFrameCount);
    void SetLiftInterval(int32_t aIntervalLevel) { FLiftInterval = LiftIntervalOfLevel(aIntervalLevel); }
    int32_t LiftInterval() const { return FLiftInterval; }
    bool IsGlobalOp() const { return FIsGlobalOp; }
    // The masking settle (settled paint under the dry-brush marks removed); FBMaskSettledOnly is
    // set only while it runs.
    void FBMaskOutSettledPaint(bool aSaveUndo);

    std::function<void(TPaintLifter*)> OnBeforeLiftPaint;
    std::function<void(TPaintLifter*)> OnAfterLiftPaint;
    // Whether the brush is in rewetting mode; empty: the brush head's.
    std::function<bool()> BrushRewetting;
    // Re-renders the view after a periodic lift; empty: the screen cache's bottom stack and layer.
    std::function<void()> UpdateView;

    float LiftDegreeInteractive = 0.0f;
    float LiftDegree = 0.0f;
    float InteractiveLift_Thres_Wetness0 = 0.5f;
    float InteractiveLift_Thres_Wetness1 = 0.7f;
    float InteractiveLift_Thres_SDF0 = 0.0f;
    float InteractiveLift_Thres_SDF1 = 0.0f;
    bool FBMaskSettledOnly = false;

private:
    void ShPaintLiftApply(TGLSLShader& s);

    TModPaintSim& FSim;
    float FLiftDegree = 0.0f;
    int32_t FLiftInterval = 0;
    bool FIsGlobalOp = false;
};

extern TPaintSettler* PaintSettler;
extern TPaintLifter* PaintLifter;

} // namespace lw
