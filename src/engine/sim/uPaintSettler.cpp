// The paint settler and the paint lifter (see uPaintSettler.h).
#include "uPaintSettler.h"

#include <chrono>
#include <cstdio>

#include "GLMatLibPingPong.h"
#include "uAlphaModeMan.h"
#include "uApartGenerator.h"
#include "uBrushHead.h"
#include "uCacheManager.h"
#include "uClock.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSDFGenerator.h"
#include "uSettingsModel.h"
#include "uSimBase.h"
#include "uSimStepper.h"
#include "uUndoManager.h"
#include "uUndoOperation.h"

namespace lw {

// Moves paint between the active layer's wet paint maps and its settled maps, in both directions,
// by running shader programs into pong textures and bringing the results back to ping. SettlePaint
// first adds wet paint to the settled maps and then takes it out of the wet ones; Rewet runs the
// opposite pair. The programs get their inputs from handlers registered in Init, which read the
// ping maps and the degree stored in a member, so the degree must be set before a pass and each
// result copied to ping before the next pass reads it. The two classes reach each other through
// the global pointers set by their constructors.
TPaintSettler* PaintSettler = nullptr;
TPaintLifter* PaintLifter = nullptr;

namespace {

// How long FIsSettling stays true after a settle has ended, in milliseconds.
constexpr uint32_t kSettleRestMs = 750;
constexpr uint8_t kGreen = 2;

// A caller may use DryPaint and WetMask without a null test; the other sets, PaintMap among them,
// are not covered by this check.
TActiveLayerMLPPSet Active() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.IsSet() || !set.DryPaint || !set.WetMask) throw ELumiwash("The active layer has no maps");
    return set;
}
TGLTexture& Ping(TGLMatLibPingPong* set, const char* name) {
    return *set->PingTex(set->IndexOf(name));
}
TGLTexture& Pong(TGLMatLibPingPong* set, const char* name) {
    return *set->PongTex(set->IndexOf(name));
}
TTextureOp& Op() {
    if (!TexOp) throw ELumiwash("No texture operations");
    return *TexOp;
}
// A missing brush head or an unset hook counts as debug mode off.
bool DebugMode() {
    return BrushHead && BrushHead->Host.DebugMode && BrushHead->Host.DebugMode();
}
void Say(const std::string& text, int colour = 0) {
    if (Console) Console->Display(text, static_cast<uint8_t>(colour));
}
// The undo entry covers the whole texture and carries the degree in FloatParam, so settling and
// lifting share one form of record.
TUndoOperation DegreeUndo(TUndoAction action, float degree) {
    TUndoOperation u = MakeUndoOperation(action, kWholeTextureRect, true, qtUndefined, 0);
    u.FloatParam = degree;
    return u;
}

} // namespace

// Two straight pieces that meet at 0.5, where both give 1. Below it the slope is 2, so 0.25 gives
// 0.5; above it the rise is much steeper: 0.75 gives 1 + 9.01 x 0.5 = 5.505 and 1 gives 10.01. The
// input is not clamped, so a degree outside 0 to 1 continues along the nearest piece.
float DegreeProportion(float aDegree) {
    const double d = aDegree;
    if (d < 0.5) return static_cast<float>(2.0 * d);
    return static_cast<float>(1.0 + static_cast<double>(9.01f) * 2.0 * (d - 0.5));
}

// Level 0 gives 5 frames and level 4 gives 100. A level outside the table gives 0, and
// ProgressLift does nothing at an interval of 0 or less.
int32_t LiftIntervalOfLevel(int32_t aIntervalLevel) {
    static constexpr int32_t kFrames[5] = {5, 10, 20, 50, 100};
    return aIntervalLevel >= 0 && aIntervalLevel < 5 ? kFrames[aIntervalLevel] : 0;
}

// ---------------------------------------------------------------------------------------------------
// Settler

TPaintSettler::TPaintSettler(TModPaintSim& sim) : FSim(sim), FSettleRestTimer(Clock().CreateTimer()) {
    FSettleRestTimer->SetEnabled(false);
    FSettleRestTimer->SetInterval(kSettleRestMs);
    // The timer switches itself off when it fires, so each settle gets a single rest, at whose end
    // FIsSettling drops.
    FSettleRestTimer->OnTimer = [this](TTimer& t) {
        FIsSettling = false;
        t.SetEnabled(false);
    };
    PaintSettler = this;
}

TPaintSettler::~TPaintSettler() {
    // The global is cleared only if it still points here, so destroying an older settler does not
    // unhook a newer one.
    if (PaintSettler == this) PaintSettler = nullptr;
}

void TPaintSettler::Init() {
    FAutoRegional = true;
    FSim.SetApplyHandler("ShPaintSettleToApply", [this](TGLSLShader& s) { ShPaintSettleToApply(s); });
    FSim.SetApplyHandler("ShPaintSettleFrApply", [this](TGLSLShader& s) { ShPaintSettleFrApply(s); });
    FSim.SetApplyHandler("ShPaintSettleFr2Apply", [this](TGLSLShader& s) { ShPaintSettleFr2Apply(s); });
    FSim.SetApplyHandler("ShFBMaskDryPaintApply", [this](TGLSLShader& s) { ShFBMaskDryPaintApply(s); });
    // The high-resolution pass and the damp-paint exchange: no pass renders them (their programs
    // pass the state through); their handlers hand what the programs read.
    FSim.SetApplyHandler("ShPaintHR1Apply", [](TGLSLShader& s) {
        TActiveLayerMLPPSet set = Active();
        s.SetTexture("uDryAttribMap", Ping(set.DryPaint, "DryAttribMap"));
        s.SetTexture("uSource", Ping(set.DryPaint, "DryPaintMap"));
        const TDim2D in = Paper->PaintSimDimensons.GetDryMaskDim(),
                     out = Paper->PaintSimDimensons.GetDryMaskSRDim();
        s.SetUniform("uSizes",
                     glm::vec4(float(in.Width), float(in.Height), float(out.Width), float(out.Height)));
    });
    FSim.SetApplyHandler("ShDampPaintExchangeApply", [this](TGLSLShader& s) {
        TActiveLayerMLPPSet set = Active();
        s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
        s.SetTexture("uDist0Map", Ping(set.LBM, "Dist0Map"));
        // The damp map may have been removed from the set. Asking for its index first avoids
        // looking up a texture with a negative one.
        if (set.PaintMap->IndexOf("DampPaintMap") >= 0)
            s.SetTexture("uDampPaintMap", Ping(set.PaintMap, "DampPaintMap"));
        s.SetUniform("uDampExchange", FSim.DampExchange);
    });
}

// The hook, when set, decides alone. Without it, partial settling is refused while the artwork
// takes its alpha from RGB.
bool TPaintSettler::AskRGBA() {
    if (AskSwitchToRGBAMode) return AskSwitchToRGBAMode("partial paint settling");
    return AlphaModeMan.GetAlphaMode() != laAlphaFromRGB;
}

// 0 means auto-regional is off, 1 that the init flag is set, 2 that it has been cleared.
// DoInitArtwork and a finished settle set the flag; ResetAutoRegionalInitFlag clears it.
int32_t TPaintSettler::GetAutoRegionalModeParam() const {
    if (!FAutoRegional) return 0;
    return FAutoRegionalInitFlag ? 1 : 2;
}

void TPaintSettler::ResetAutoRegionalInitFlag() {
    if (FAutoRegional) FAutoRegionalInitFlag = false;
}

void TPaintSettler::DoInitArtwork() {
    if (FAutoRegional) FAutoRegionalInitFlag = true;
}

void TPaintSettler::DoOnStrokeUp() {
    FIsStroking = false;
    if (ResetAutoSettlerPassCount) ResetAutoSettlerPassCount();
}

glm::vec4 TPaintSettler::SettlerVector() const {
    return {static_cast<float>(GetAutoRegionalModeParam()),
            FSim.Settings.Float(TSettingsCtl::FrBarSpinEdit_DryUpStrokeMaskingThress),
            AppliedDryUpFlagFallOff(), FloodFillSrcThres};
}

// Rewrites the settled dry mask from the wet mask and the wet paint that its handler binds. It
// therefore has to run while those two still hold their content, before any clearing of the layer.
void TPaintSettler::SettleFr2Step() {
    TActiveLayerMLPPSet set = Active();
    Op().ProcessTexture(Pong(set.DryPaint, "DryMaskMap"), FSim.Sh("ShPaintSettleFr2"), false);
    set.DryPaint->CopyPongToPing("DryMaskMap");
}

// With aUpdateSettledPaintOnly the wet maps keep their paint: the dry-mask fill and the passes
// that take paint out are skipped, and just the settled paint and attributes are rewritten.
void TPaintSettler::SettlePaint(float aDegree, bool aSaveUndo, bool aUpdateSettledPaintOnly) {
    if (DebugMode()) Say("TPaintSettler.SettlePaint() starts");
    FIsSettling = true;
    FSettleDegree = aDegree;
    // Any degree below 1 needs an alpha mode that allows partial settling; a full settle never
    // asks. A refusal resets FIsSettling by hand, because the guard that starts the rest timer
    // does not exist yet.
    if (aDegree < 1.0f && !AskRGBA()) {
        FIsSettling = false;
        return;
    }
    ++FSettleCount; // counted before the passes: one that fails part-way has changed the maps too
    // The rest starts however the settle ends: a failed pass must not lock settling for good.
    struct TRest {
        TTimer& Timer;
        ~TRest() {
            Timer.SetEnabled(false);
            Timer.SetEnabled(true);
        }
    } rest{*FSettleRestTimer};

    // Saved before the dry-mask fill, which is the first step that can alter the maps.
    if (aSaveUndo && UndoManager) UndoManager->SaveToUndo(true, DegreeUndo(uaSettle, aDegree), true);
    if (!aUpdateSettledPaintOnly && FSim.Settings.Bool(TSettingsCtl::CheckBox_onSettling_DryMaskFill))
        FSim.DryMaskFill();

    TActiveLayerMLPPSet set = Active();
    // One pass writes paint and attributes together. Both are copied to ping before the wet side
    // is processed, because ShPaintSettleFrApply hands the settled maps as they are after this
    // step.
    Op().ProcessTexture({&Pong(set.DryPaint, "DryPaintMap"), &Pong(set.DryPaint, "DryAttribMap")},
                        FSim.Sh("ShPaintSettleTo"));
    set.DryPaint->CopyPongToPing("DryPaintMap");
    set.DryPaint->CopyPongToPing("DryAttribMap");

    if (!aUpdateSettledPaintOnly) {
        // A full settle clears the wet content outright instead of computing a remainder. The mask
        // step comes first because it still reads the wet paint and mask that ClearContent is
        // about to wipe.
        if (aDegree == 1.0f) {
            SettleFr2Step();
            set.ClearContent(true, false, Paper->LayerManager->Services);
            FSim.ClearSupPaintMap();
        } else {
            // In a partial settle the dry mask changes only when auto-regional is in effect;
            // otherwise it stays as it was.
            if (EffectiveAutoRegional()) SettleFr2Step();
            TGLTexture& sup = FSim.Tex("MLPaintMap2", "SupPaintMap");
            // SupPaintMap is a target of the next pass and so cannot be sampled in it; the handler
            // binds PaintMapBar for reading instead. The copy between the two must therefore come
            // before the pass.
            Op().CopyTexture(FSim.Tex("MLPaintMap2", "PaintMapBar"), sup);
            Op().ProcessTexture({&Pong(set.PaintMap, "PaintMap"), &sup}, FSim.Sh("ShPaintSettleFr"));
            set.PaintMap->CopyPongToPing("PaintMap");
        }
    }
    // Puts GetAutoRegionalModeParam back to 1 until ResetAutoRegionalInitFlag is called.
    if (FAutoRegional) FAutoRegionalInitFlag = true;
    if (UseGeneratedApart) {
        ApartGenerator.GenerateDefault(
            FSim.Settings.Index(TSettingsCtl::ComboBox_GenApart_Blur_Mode) != 0,
            FSim.Settings.Bool(TSettingsCtl::CheckBox_GenApart_Blur_AutoUpdate_Edge));
        ApartGenerator.RunPass4(1);
    }
    // Only a full settle marks the paper as no longer wet; at 0.99, for instance, the wet state is
    // left alone.
    if (FSettleDegree == 1.0f) SimStepper.SetPaperWet(false);
    if (Paper) Paper->SetHasContent(true);
    if (DebugMode()) Say("TPaintSettler.SettlePaint() ends");
}

// Flips DryPaintMap by name, so the mask and attributes in the same set keep their current ping
// textures.
void TPaintSettler::FBMaskSettledPaint() {
    TActiveLayerMLPPSet set = Active();
    Op().ProcessTexture(Pong(set.DryPaint, "DryPaintMap"), FSim.Sh("ShFBMaskDryPaint"), false);
    set.DryPaint->Flip("DryPaintMap");
}

void TPaintSettler::ShPaintSettleToApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = Active();
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    s.SetTexture("uDryAttribMap", Ping(set.DryPaint, "DryAttribMap"));
    s.SetUniform("uSettleProportion", GetSettleProportion());
    s.SetUniform("uAutoRegional", EffectiveAutoRegional() ? 1.0f : 0.0f);
    // The last component of uSettle is 1 while FBMaskOutSettledPaint is running. The lifter may
    // not exist, hence the null test.
    s.SetUniform("uSettle", SettleVector(PaintLifter && PaintLifter->FBMaskSettledOnly));
}

glm::vec4 TPaintSettler::SettleVector(bool aMaskOnly) const {
    return {FSettleDegree, FSim.Settings.Float(TSettingsCtl::FrBarSpinEdit_SP_WetThres),
            FSim.Settings.Float(TSettingsCtl::FrBarSpinEdit_SP_WetRange), aMaskOnly ? 1.0f : 0.0f};
}

void TPaintSettler::ShPaintSettleFrApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = Active();
    s.SetTexture("uPaintMapBar", FSim.Tex("MLPaintMap2", "PaintMapBar"));
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    s.SetTexture("uDryAttribMap", Ping(set.DryPaint, "DryAttribMap"));
    s.SetUniform("uSettleProportion", GetSettleProportion());
    s.SetUniform("uAutoRegional", EffectiveAutoRegional() ? 1.0f : 0.0f);
    // The mask-only flag is a fixed false here: FBMaskOutSettledPaint settles with
    // aUpdateSettledPaintOnly, and that path never reaches this program.
    s.SetUniform("uSettle", SettleVector(false));
}

void TPaintSettler::ShPaintSettleFr2Apply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = Active();
    s.SetTexture("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    // With the setting unticked the threshold is handed as 0, whatever number the spin edit holds.
    const float thres =
        FSim.Settings.Bool(TSettingsCtl::CheckBox_ClearFBOnSettlingWetPaint)
            ? FSim.Settings.Float(TSettingsCtl::FrBarSpinEdit_ClearFB_onsettlingWetPaint_Thres)
            : 0.0f;
    s.SetUniform("uFr2", glm::vec2(EffectiveAutoRegional() ? 1.0f : 0.0f, thres));
}

void TPaintSettler::ShFBMaskDryPaintApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = Active();
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    s.SetTexture("uDryMaskMap", Ping(set.DryPaint, "DryMaskMap"));
}

// ---------------------------------------------------------------------------------------------------
// The module's damp-paint exchange

void TModPaintSim::RenderDampPaintExchange() {
    // The start-up removes "DampPaintMap" from the paint-map set; without it there is nothing to
    // exchange with, and rendering would write into a texture that is not there.
    TActiveLayerMLPPSet set = Active();
    if (!set.PaintMap || set.PaintMap->IndexOf("DampPaintMap") < 0) {
        Say("To Damp: the paint maps have no DampPaintMap; nothing rendered");
        return;
    }
    FBODampPaintExchange.OnBeforeRender = [this](TGLFBORenderer&) {
        SetSimShaders(&Sh("ShDampPaintExchange"), nullptr, bcNone);
    };
    // The callbacks fetch the active set themselves when they run, so they keep no pointer into
    // the set tested above.
    FBODampPaintExchange.OnSetTextureTargets = [](TGLFBORenderer&, TGLTextureArray& t) {
        TActiveLayerMLPPSet s = Active();
        t.push_back(&Pong(s.PaintMap, "PaintMap"));
        t.push_back(&Pong(s.PaintMap, "DampPaintMap"));
    };
    FBODampPaintExchange.OnAfterRender = [](TGLFBORenderer&) { Active().PaintMap->Flip(); };
    FBODampPaintExchange.Render();
}

// ---------------------------------------------------------------------------------------------------
// Lifter

TPaintLifter::TPaintLifter(TModPaintSim& sim) : FSim(sim) {
    PaintLifter = this;
}

void TPaintLifter::Init() {
    // Both lift directions share one handler, so they work from the same degree, thresholds and
    // distance map; the one input that differs is chosen by asking the program for its uniform.
    FSim.SetApplyHandler("ShPaintLiftToApply", [this](TGLSLShader& s) { ShPaintLiftApply(s); });
    FSim.SetApplyHandler("ShPaintLiftFrApply", [this](TGLSLShader& s) { ShPaintLiftApply(s); });
}

void TPaintLifter::ShPaintLiftApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = Active();
    s.SetTexture("uDryPaintMap", Ping(set.DryPaint, "DryPaintMap"));
    // Lifting back from the settled paint reads its attributes; lifting into it does not.
    if (s.HasUniform("uDryAttribMap")) s.SetTexture("uDryAttribMap", Ping(set.DryPaint, "DryAttribMap"));
    s.SetTexture("uPaintMap", Ping(set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(set.WetMask, "MaskMap"));
    s.SetTexture("uSDFMap", ActiveDistanceMap(FSim));
    s.SetUniform("uLiftProportion", GetLiftProportion());
    // The second component tells the program whether the lift is local (1) or global (0).
    s.SetUniform("uLiftCommon", glm::vec4(0.0f, FIsGlobalOp ? 0.0f : 1.0f, 0.0f, 0.0f));
    s.SetUniform("uLiftThres", glm::vec4(InteractiveLift_Thres_Wetness0, InteractiveLift_Thres_Wetness1,
                                         InteractiveLift_Thres_SDF0, InteractiveLift_Thres_SDF1));
}

// Runs a settle at degree 0 on the settled maps alone, with the flag telling the settle program to
// mask only. Being below 1, it passes through the alpha-mode question and does nothing if that is
// refused. It also overwrites the settler's stored degree with 0.
void TPaintLifter::FBMaskOutSettledPaint(bool aSaveUndo) {
    if (!PaintSettler) return;
    FBMaskSettledOnly = true;
    // Lowers the flag even when the settle throws; left set, it would turn the next ordinary
    // settle into a mask-only one.
    struct TClear {
        bool& Flag;
        ~TClear() { Flag = false; }
    } clear{FBMaskSettledOnly};
    PaintSettler->SettlePaint(0.0f, aSaveUndo, true);
}

void TPaintLifter::Rewet(bool aIsGlobalOp, float aDegree, bool aSaveUndo) {
    if (OnBeforeLiftPaint) OnBeforeLiftPaint(this);
    // Both members are read by the handler and by the undo record below, so they must be set
    // before either is used.
    FIsGlobalOp = aIsGlobalOp;
    FLiftDegree = aDegree;
    const int64_t t0 = Clock().MonotonicMs();
    if (aSaveUndo && UndoManager)
        UndoManager->SaveToUndo(true, DegreeUndo(FIsGlobalOp ? uaLiftGlobal : uaLift, aDegree), true);
    // Passes false because this rewet has already saved its own undo entry; a second one would
    // split a single action into two undo steps.
    if (FIsGlobalOp) FBMaskOutSettledPaint(false);

    TActiveLayerMLPPSet set = Active();
    // The wet paint receives its share first and is copied to ping; the pass that takes paint out
    // of the settled maps then reads the updated wet paint.
    Op().ProcessTexture(Pong(set.PaintMap, "PaintMap"), FSim.Sh("ShPaintLiftTo"), false);
    set.PaintMap->CopyPongToPing("PaintMap");
    Op().ProcessTexture({&Pong(set.DryPaint, "DryPaintMap"), &Pong(set.DryPaint, "DryAttribMap")},
                        FSim.Sh("ShPaintLiftFr"));
    set.DryPaint->CopyPongToPing("DryPaintMap");
    set.DryPaint->CopyPongToPing("DryAttribMap");

    char text[64];
    std::snprintf(text, sizeof text, "Rewet (SaveUndo %d) %d ms", aSaveUndo ? 1 : 0,
                  static_cast<int>(Clock().MonotonicMs() - t0));
    Say(text, kGreen);
    // Reached only when every pass succeeded; an exception leaves the after-lift hook uncalled
    // although the before-lift hook ran.
    if (OnAfterLiftPaint) OnAfterLiftPaint(this);
}

// Lifts a little at regular frame counts while the brush is rewetting. At an interval of 10 it
// acts on frames 0, 10, 20 and so on. The BrushRewetting hook, when set, replaces the question to
// the brush head.
void TPaintLifter::ProgressLift(int32_t aFrameCount) {
    const bool rewetting = BrushRewetting ? BrushRewetting() : (BrushHead && BrushHead->Rewetting());
    if (!rewetting) return;
    if (FLiftInterval <= 0 || aFrameCount % FLiftInterval != 0) return;
    // LiftDegree counts thousandths, so 50 lifts at a degree of 0.05. The lift is local and saves
    // no undo, which keeps a long stroke from adding an entry at every interval.
    Rewet(false, LiftDegree / 1000.0f, false);
    // The hook takes the place of the screen-cache update; the two are not both run.
    if (UpdateView)
        UpdateView();
    else if (ScreenCaching && ScreenCaching->Initialized())
        ScreenCaching->UpdateLayer(1);
}

} // namespace lw
