#include "uBrushColourHooksBinding.h"

#include <QPointer>
#include <QToolButton>

#include "uBrushHead.h"
#include "uBrushVisuals.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrPaperOp.h"
#include "uInput.h"
#include "uMainWindowHUD.h"
#include "uPaintSim.h"
#include "uSimStrokeEvents.h"
#include "uSprayer.h"

namespace lw {

void BindBrushColourHooks(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim) {
    TMainWindow& w = Main.Logic();
    QPointer<TFrBrush> brush(qobject_cast<TFrBrush*>(Settings.Frame(mtBrush)));
    QPointer<TFrColors> colors(qobject_cast<TFrColors*>(Settings.Frame(mtColors)));
    QPointer<TFrPaperOp> paperOp(qobject_cast<TFrPaperOp*>(Settings.Frame(mtPaperOp)));
    TBrushHint* hint = w.HUD ? &w.HUD->BrushHint : nullptr;

    if (colors) {
        TFrColorsHost& c = colors->Host;
        // A pick releases the brush panel's eraser button through its click: the eraser goes off and
        // the hint names the tool that paints now.
        c.ResetFromEraser = [brush] {
            if (brush)
                brush->ResetFromEraser();
            else if (BrushHead)
                BrushHead->Eraser.SetControl(ecOff);
        };
        // After a pick the next press paints: the paper panel's "Translate" is released.
        c.OnIntendToPaint = [paperOp] {
            if (!paperOp || !paperOp->TranslateDown()) return;
            if (QToolButton* b = paperOp->Button("SpdBtn_Edit_Translate")) b->setChecked(false);
            paperOp->SpdBtn_Edit_TranslateClick();
        };
    }

    if (brush) {
        TFrBrushHost& b = brush->Host;
        // The tag colour ($BBGGRR) colours the brush's ring on the canvas.
        b.SetBrushRingColor = [&w](uint32_t color) {
            if (!w.BrushVisuals) return;
            w.BrushVisuals->SetBrushRingColor(glm::vec4(float(color & 0xFF) / 255.0f,
                                                        float((color >> 8) & 0xFF) / 255.0f,
                                                        float((color >> 16) & 0xFF) / 255.0f, 1.0f));
        };
        // Out of the sprayer the brush deposits the first colour of the colour panel's gradient.
        b.DepositColorFromGradient = [colors] {
            if (!colors || !BrushHead || colors->GradientApplied().GetColorsNumber() == 0) return;
            BrushHead->BrushLoading->UpdateDepositColor(colors->GradientApplied().GetColor(0), true);
        };
        if (hint) {
            // A size change shows through the size hint: "hints off" and preset cycling hold it back.
            b.ShowSizeChangeHint = [hint](const std::string& text) { hint->ShowSizeChangeHint(text); };
            b.SetCyclingBrushProfile = [hint](bool cycling) { hint->CyclingBrushProfile = cycling; };
        }
        // The sprayer's aim on the canvas follows the sprayer's dispersion.
        if (w.BrushVisuals)
            w.BrushVisuals->Host.SprayDispersion = [] { return Sprayer ? Sprayer->GetDispersion() : 0.0f; };
        // The tag colour stored from the last session colours the ring from the start.
        if (b.SetBrushRingColor && brush->Model())
            b.SetBrushRingColor(brush->Model()->Color(TBrushCtl::FrameColorButton_Brush_Tag_Color));
    }

    // Water: every change of the brush's master wetness shows near the brush, as the easy level
    // ("3") while the loading uses easy levels, else as a percentage ("60%"), and the input manager's
    // idle check takes the brush's time.
    if (TSimStrokeEvents* e = Sim.StrokeEvents()) {
        if (hint && BrushHead)
            hint->UseEasyWetnessLevels = BrushHead->BrushLoading->MasterWetness().FUseEasyLevel;
        auto before = e->Host.SettingsMasterWetnessChange;
        e->Host.SettingsMasterWetnessChange = [before, hint](float wetness) {
            if (before) before(wetness);
            if (!BrushHead) return;
            const TMasterWetness& m = BrushHead->BrushLoading->MasterWetness();
            if (hint) {
                hint->UseEasyWetnessLevels = m.FUseEasyLevel;
                hint->ShowLoadingHint(m.FUseEasyLevel ? float(m.FEasyLevel) : wetness);
            }
            if (InputManager)
                InputManager->SetIdleCheckTime(static_cast<int32_t>(BrushHead->GetIdleCheckTime()));
        };
    }
}

} // namespace lw
