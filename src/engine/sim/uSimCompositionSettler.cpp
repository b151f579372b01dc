// The paint settler's and the paint lifter's part of the composition root, with the apart
// generator and the pigment blender.
#include <functional>

#include "uAlphaModeMan.h"
#include "uApartGenerator.h"
#include "uAutoSettler.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uPaintSettler.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPigmentBlender.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimFlowPasses.h"
#include "uSimStepper.h"
#include "uSimStrokeEvents.h"
#include "uUndoManager.h"
#include "uUndoRestore.h"

namespace lw {

void TSimComposition::BindSettlerAndLifter() {
    TModPaintSim& sim = FSim;
    if (TSimFlowPasses* f = sim.FlowPasses())
        f->Host.SettlerVector = [] { return PaintSettler ? PaintSettler->SettlerVector() : glm::vec4(0.0f); };
    SimStepper.Host.SettlerResetAutoRegional = [] {
        if (PaintSettler) PaintSettler->ResetAutoRegionalInitFlag();
    };
    if (TModuleFramePasses* p = sim.FramePasses())
        p->OnPaintLiftProgress = [](int32_t frame) {
            if (PaintLifter) PaintLifter->ProgressLift(frame);
        };
    if (TSimStrokeEvents* s = sim.StrokeEvents())
        s->Host.MaskOutSettledPaint = [](bool saveUndo) {
            if (PaintLifter) PaintLifter->FBMaskOutSettledPaint(saveUndo);
        };
    sim.LayerOps.SettleTopLayer = [] {
        if (PaintSettler) PaintSettler->SettlePaint(1.0f, false, false);
    };
    if (UndoManager) {
        UndoManager->OnDoSettlePaint = [](float degree) {
            if (PaintSettler) PaintSettler->SettlePaint(degree, false, false);
        };
        UndoManager->OnDoLiftPaint = [](float degree) {
            if (PaintLifter) PaintLifter->Rewet(true, degree, false);
        };
    }
    BindSettleOverlay();
    if (TPaintLifter* l = sim.Lifter())
        l->OnAfterLiftPaint = [&sim](TPaintLifter*) {
            if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
        };
    if (Paper) {
        TSimServices& services = Paper->LayerManager->Services;
        services.SettleActivePaint = [] {
            if (PaintSettler) PaintSettler->SettlePaint(1.0f, false, false);
        };
        services.StepOnce = [] { SimStepper.Step(0.0, false); };
    }

    // The apart generator: its settings re-run the pass they feed, then the view redraws.
    ApartGenerator.Bind(sim);
    using S = TSettingsCtl;
    TSettingsModel& m = sim.Settings;
    auto apart = [this, &sim](TSettingId id, std::function<void()> run) {
        FTokens.push_back(sim.Settings.OnChange(id, [&sim, run](TSettingId) {
            if (!sim.Initialized() || !Paper || !Paper->LayerManager->Initialized()) return;
            run();
            if (sim.Host.MarkCachesDirtyByContent) sim.Host.MarkCachesDirtyByContent();
        }));
    };
    apart(S::ComboBox_GenApart_Edge_Mode, [] { ApartGenerator.GeneratePass(3, true); });
    apart(S::FrBarSpinEdit_GenApart_laplace_mul, [&m] {
        if (m.Index(S::ComboBox_GenApart_Edge_Mode) == 2) ApartGenerator.GeneratePass(3, true);
    });
    apart(S::FrBarSpinEdit_GenApart_Mask_Range0, [] { ApartGenerator.GeneratePass(4, true); });
    apart(S::FrBarSpinEdit_GenApart_Mask_Range0_p2, [] { ApartGenerator.RunPass4(2); });
    apart(S::FrBarSpinEdit_GenApart_BlurSize, [&m] {
        ApartGenerator.GenerateDefault(m.Index(S::ComboBox_GenApart_Blur_Mode) != 0,
                                       m.Bool(S::CheckBox_GenApart_Blur_AutoUpdate_Edge));
    });

    // The pigment blender.
    if (TPigmentBlender* b = sim.Blender()) {
        if (Paper) b->Stroke2D.FCurrentPaperDim = Paper->PaintSimDimensons.GetDryMaskDim();
        FTokens.push_back(
            sim.Settings.OnChange(TBrushCtl::FrBarSpinEdit_Blender_FilterSize, [&sim](TSettingId id) {
                if (TPigmentBlender* p = sim.Blender()) p->FilterSize = sim.Settings.Float(id) * 0.002f;
            }));
    }
}

// The settle-paint overlay's engine side: the stepper ticks it once per simulated frame, the stroke
// events stop and start its countdown, the brush's wetness sets the count, lifting paint stops it,
// and it settles through the paint settler until the main window puts its own settle in place.
void TSimComposition::BindSettleOverlay() {
    TModPaintSim& sim = FSim;
    TBrushHead* head = BrushHead;
    TSettleOverlayLogic& o = SettleOverlay;
    SimStepper.Host.SettleOverlayTick = [&o] { o.Tick(); };
    if (TSimStrokeEvents* s = sim.StrokeEvents()) {
        s->Host.OverlayBrushDown = [&o, head](bool down) {
            o.OnBrushDown(down, head && head->BrushModeNeedsSettling());
        };
        s->Host.OverlayWetnessChange = [&o] { o.UpdateBrushStatus(true); };
    }
    if (PaintSettler) PaintSettler->ResetAutoSettlerPassCount = [&o] { o.AutoSettler().ResetPassCount(); };
    if (TPaintLifter* l = sim.Lifter()) l->OnBeforeLiftPaint = [&o](TPaintLifter*) { o.ReStartTimer(true); };
    // An undo or redo puts back paint the countdown was waiting for: it stops until the next stroke.
    if (TUndoRestoreHandlers* u = sim.UndoRestore()) u->Hooks.RestartSettleOverlayTimer = [&o] { o.ReStartTimer(true); };
    TSettleOverlayHost& h = o.Host;
    h.MasterWetness = [head] { return head ? head->BrushLoading->MasterWetness().GetWetness() : 0.0f; };
    h.BrushAbsoluteSize = [head] { return head ? head->AbsoluteSize() : 0.0f; };
    h.SettlerSettling = [] { return PaintSettler && PaintSettler->IsSettling(); };
    h.SettlerDegree = [] { return PaintSettler ? PaintSettler->LastUsedSetleDegree() : 0.0f; };
    h.BusyForSettle = [] { return (Paper && Paper->IsBusy()) || (UndoManager && UndoManager->IsBusy()); };
    h.MainSettlePaint = [](float degree, bool saveUndo, bool overrideRegional, bool) {
        if (!PaintSettler || PaintSettler->IsSettling()) return;
        PaintSettler->OverrideRegional = overrideRegional;
        PaintSettler->SettlePaint(degree, saveUndo, false);
    };
    // The colour panel's question when it is bound to the settler; else the settler's own rule.
    h.AskSwitchToRGBAMode = [](const std::string& feature) {
        if (PaintSettler && PaintSettler->AskSwitchToRGBAMode) return PaintSettler->AskSwitchToRGBAMode(feature);
        return AlphaModeMan.GetAlphaMode() != laAlphaFromRGB;
    };
    h.SetBrushAutoSettle = [head](bool on) {
        if (head) head->AutoSettleEnabled = on;
    };
    // The brush panel's switch is the settings row the panel shows.
    TSettingsModel& m = sim.Settings;
    h.BrushPanelSwitch = [&m](bool on) {
        if (m.Bool(TBrushCtl::Switch_AutoSettle) != on) m.SetBool(TBrushCtl::Switch_AutoSettle, on);
    };
}

} // namespace lw
