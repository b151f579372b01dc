#pragma once
// The colour-loading window: the colour panel's loading bar repeated small (240 x 50 at 96 DPI) for
// the quick colour picker beside the canvas. Clear button, the base gradient over the applied one
// with the pen's pressure bar under them, the revert button and the adjustment label. It keeps no
// loading of its own: the colour panel pushes copies of its two gradients, its adjustment label and
// its revert button's state into it, and its commands act through the colour panel and the brush
// loading.
//
// Dragging the applied gradient adjusts lightness (up and down) and the shift (sideways), Ctrl or
// not; nothing in a lite mode. A click on the base bar raises OnClickOnBaseBar (the quick picker
// binds it to the panel's reset of the adjustments).
//
// Main thread only.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "uGradientRamp.h"
#include "uUIDragger.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace lw {

class TFrColors;
class TGradientEditor;

class TFormColorLoadingUI : public QWidget {
    Q_OBJECT
public:
    explicit TFormColorLoadingUI(QWidget* Parent = nullptr);
    ~TFormColorLoadingUI() override;

    // The colour panel the window acts through (nullptr: its commands act on nothing).
    void SetColorPanel(TFrColors* Panel);
    TFrColors* ColorPanel() const { return FPanel; }

    // ---- what the colour panel pushes
    void SetBaseGradient(const TGradientRamp& Ramp);
    void SetAppliedGradient(const TGradientRamp& Ramp);
    void SetAdjustmentLabel(const QString& Text, bool Visible);
    // The revert button shows exactly when V (and the colour panel's takes the same visibility).
    void SetRevertLoadingEnabled(bool V);
    bool RevertLoadingEnabled() const { return FRevertLoadingEnabled; }
    void SetPressure(int Percent);

    // ---- the user's commands
    // Nothing in a lite mode; unless UpdateLableOnly the colour panel's matching adjustment; then the
    // label shows the colour panel's adjustment text.
    void UserAdjustLightness(float Delta, bool UpdateLableOnly);
    void UserAdjustSaturation(float Delta, bool UpdateLableOnly);
    void UserAdjustHue(float Delta, bool UpdateLableOnly);
    void UserShiftAdjust(float Delta, bool UpdateLableOnly);
    void UserClearLoading();
    void RevertLoading();
    void ResetGradientEditorSelectedNode();
    // After the quick picker showed: the bars centred in their column again.
    void MyOnAfterShow();
    bool WithEditNodes() const { return FWithEditNodes; }
    void SetWithEditNodes(bool V);
    // The base editor's thick frame off once the mouse has left it (the settings window's 100 ms step).
    void GradientFrameOff();

    // A click on the base gradient's bar.
    std::function<void()> OnClickOnBaseBar;
    // The brush hint's pure-white mark after a clear (the main window's; empty: none).
    std::function<void()> ShowJustMadePureWhite;

    TGradientEditor* GradientEditor_Color_Base = nullptr;
    TGradientEditor* GradientEditor_Color = nullptr;
    QToolButton* Button_Loading_Clear = nullptr;
    QToolButton* Button_Revert_Loading_Change = nullptr;
    QProgressBar* PB_Pressure_Indicator = nullptr;
    QLabel* Label_Adjustment = nullptr;
    QWidget* GridPanel_Loading = nullptr;
    TGradientRamp& GradientBase() { return FBase; }
    TGradientRamp& GradientApplied() { return FApplied; }
    TUIDragger UIDragger;

protected:
    void mousePressEvent(QMouseEvent* E) override;

private:
    bool LiteMode() const;
    void AdjustDone(bool UpdateLableOnly, void (TFrColors::*Adjust)(float), float Delta);
    void BaseChanged();

    QPointer<TFrColors> FPanel;
    TGradientRamp FBase, FApplied;
    bool FRevertLoadingEnabled = false;
    bool FWithEditNodes = false;
    bool FUpdateGreadientEditorOnShowPending = false;
    bool FPushing = false;
    bool FMirroringBase = false;
};

} // namespace lw
