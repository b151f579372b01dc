/*
 * Shows the brush's loading as two gradient bars with a pressure bar and buttons to clear and
 * revert it. FBase and FApplied are this widget's own copies of the colour panel's gradients, so
 * the panel's changes show only once they are passed to SetBaseGradient and SetAppliedGradient.
 * User actions go the other way: a drag on the applied bar runs through UIDragger and AdjustDone
 * into the panel, whose label text is then copied back. Without a panel, adjustments do nothing
 * and clearing acts on the brush directly.
 */
#include "uFormColorLoadingUI.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uFrColors.h"
#include "uGradientEditor.h"
#include "uLoadingBarParts.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Null while there is no brush head or it has no loading, so callers test the result.
TBrushLoading* Loading() {
    return BrushHead ? BrushHead->BrushLoading.get() : nullptr;
}

} // namespace

TFormColorLoadingUI::TFormColorLoadingUI(QWidget* Parent) : QWidget(Parent) {
    setObjectName("FormColorLoadingUI");
    resize(240, 61);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    GridPanel_Loading = new QWidget(this);
    GridPanel_Loading->setObjectName("GridPanel_Loading");
    outer->addWidget(GridPanel_Loading, 0, Qt::AlignVCenter);
    auto* grid = new QGridLayout(GridPanel_Loading);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    // Three columns of 17.5 %, 65 % and 17.5 %.
    grid->setColumnStretch(0, 175);
    grid->setColumnStretch(1, 650);
    grid->setColumnStretch(2, 175);

    Button_Loading_Clear =
        NewLoadingBarButton(GridPanel_Loading, "Button_Loading_Clear", "\u2715", N_("Clear loading"));
    connect(Button_Loading_Clear, &QToolButton::clicked, this, [this] { UserClearLoading(); });
    Button_Revert_Loading_Change =
        NewLoadingBarButton(GridPanel_Loading, "Button_Revert_Loading_Change", "\u21B6", N_("Revert"));
    Button_Revert_Loading_Change->hide();
    connect(Button_Revert_Loading_Change, &QToolButton::clicked, this, [this] { RevertLoading(); });

    auto* bars = new QWidget(GridPanel_Loading);
    bars->setObjectName("Panel_LoadingBars");
    auto* bl = new QVBoxLayout(bars);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    auto makeEditor = [bars](const char* Name, const char* AccName) {
        TGradientEditor* e = NewLoadingRampEditor(bars, Name, AccName);
        e->setFixedHeight(14);
        e->SetAllowNodeEditColorOnly(true);
        return e;
    };
    GradientEditor_Color_Base = makeEditor("GradientEditor_Color_Base", "Base loading");
    GradientEditor_Color_Base->setToolTip(Tr("Click to reset adjustment"));
    GradientEditor_Color = makeEditor("GradientEditor_Color", "Color gradient applied to brush");
    GradientEditor_Color->setToolTip(
        Tr("Color Gradient to be mapped onto the Brush. Drag up and down to adjust lightness."));
    GradientEditor_Color->SetSkipBottomLine(true);
    GradientEditor_Color->setCursor(Qt::PointingHandCursor);
    // The editors get pointers to members of this widget, not copies; the destructor has to take
    // them back.
    GradientEditor_Color_Base->SetGradient(&FBase);
    GradientEditor_Color->SetGradient(&FApplied);
    PB_Pressure_Indicator = new QProgressBar(bars);
    PB_Pressure_Indicator->setObjectName("PB_Pressure_Indicator");
    PB_Pressure_Indicator->setAccessibleName(Tr("Pressure"));
    PB_Pressure_Indicator->setRange(0, 100);
    PB_Pressure_Indicator->setValue(0);
    PB_Pressure_Indicator->setTextVisible(false);
    PB_Pressure_Indicator->setFixedHeight(4);
    bl->addWidget(GradientEditor_Color_Base);
    bl->addWidget(GradientEditor_Color);
    bl->addSpacing(1);
    bl->addWidget(PB_Pressure_Indicator);

    Label_Adjustment = new QLabel(QStringLiteral("+0.0"), GridPanel_Loading);
    Label_Adjustment->setObjectName("Label_Adjustment");
    Label_Adjustment->setToolTip(Tr("Adjustment"));
    Label_Adjustment->setAccessibleName(Tr("Adjustment"));
    Label_Adjustment->setAlignment(Qt::AlignCenter);
    Label_Adjustment->hide();

    grid->addWidget(Button_Loading_Clear, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(bars, 0, 1, 2, 1, Qt::AlignVCenter);
    grid->addWidget(Button_Revert_Loading_Change, 0, 2, Qt::AlignCenter);
    grid->addWidget(Label_Adjustment, 1, 2, Qt::AlignCenter);

    // The base bar: a click on the bar (the quick picker resets the adjustments); moving over it
    // draws its thick frame. The applied gradient adjusts by dragging.
    GradientEditor_Color_Base->OnClickOnBar = [this] {
        if (OnClickOnBaseBar) OnClickOnBaseBar();
    };
    GradientEditor_Color_Base->OnEnterOrLeave = [this] {
        // The frame follows the pointer's actual position, so one handler serves both entering and
        // leaving.
        GradientEditor_Color_Base->SetThickFrame(GradientEditor_Color_Base->underMouse());
    };
    FBase.OnChange = [this] { BaseChanged(); };
    GradientEditor_Color->OnMouseDown = [this](QMouseEvent* E) {
        if (E->button() != Qt::LeftButton) return;
        // Global coordinates keep the drag's measure the same when the pointer leaves the 14-pixel
        // bar.
        const QPoint g = E->globalPosition().toPoint();
        // Ctrl does not switch to saturation and hue here.
        UIDragger.UIOnMouseDown(g.x(), g.y(), dIDLoading);
    };
    GradientEditor_Color->OnMouseMove = [this](QMouseEvent* E) {
        const QPoint g = E->globalPosition().toPoint();
        UIDragger.UIOnMouseMove(g.x(), g.y());
    };
    GradientEditor_Color->OnMouseUp = [this](QMouseEvent* E) {
        if (E->button() == Qt::LeftButton) UIDragger.UIOnMouseUp();
    };
    TUIDraggerColorHooks& h = UIDragger.ColorHooks;
    // The hooks pass false for UpdateLableOnly, so a drag changes the panel's colours as well as
    // the label.
    h.UserLightnessAdjust = [this](float d) { UserAdjustLightness(d, false); };
    h.UserSaturationAdjust = [this](float d) { UserAdjustSaturation(d, false); };
    h.UserHueAdjust = [this](float d) { UserAdjustHue(d, false); };
    h.UserShiftAdjust = [this](float d) { UserShiftAdjust(d, false); };
    h.LiteMode = [this] { return LiteMode(); };
    UIDragger.Init(1);
}

TFormColorLoadingUI::~TFormColorLoadingUI() {
    // The editors are children: they go after this, and must not reach the ramps then.
    GradientEditor_Color_Base->SetGradient(nullptr);
    // Members are destroyed before the QWidget base deletes its children, so without these two
    // calls the editors would outlive the ramps they point to.
    GradientEditor_Color->SetGradient(nullptr);
}

// Takes over the panel's present state at once instead of waiting for its next push. Passing null
// detaches the panel and leaves the bars as they last were.
void TFormColorLoadingUI::SetColorPanel(TFrColors* Panel) {
    FPanel = Panel;
    if (FPanel) {
        SetBaseGradient(FPanel->GradientBase());
        SetAppliedGradient(FPanel->GradientApplied());
        SetRevertLoadingEnabled(FPanel->RevertLoadingEnabled());
    }
}

bool TFormColorLoadingUI::LiteMode() const {
    return FPanel && FPanel->LiteMode();
}

// ---- what the colour panel pushes ---------------------------------------------------------------------

void TFormColorLoadingUI::SetBaseGradient(const TGradientRamp& Ramp) {
    // A copy of the colour panel's gradient: the panel keeps the brush's deposit colour itself, and
    // the applied gradient here may not have followed yet.
    FMirroringBase = true;
    // The flag is up during Assign so that a change report from FBase does not make BaseChanged
    // send a deposit colour from an applied gradient that may be out of date.
    FBase.Assign(Ramp);
    FMirroringBase = false;
}

void TFormColorLoadingUI::SetAppliedGradient(const TGradientRamp& Ramp) {
    FApplied.Assign(Ramp);
}

void TFormColorLoadingUI::BaseChanged() {
    // The brush's deposit colour follows the applied gradient's first node.
    if (FMirroringBase) return;
    // Reached for a change that did not come from the panel, such as an edit in the base bar. An
    // applied gradient without stops has no first colour, so nothing is sent.
    if (TBrushLoading* l = Loading(); l && FApplied.StopCount() > 0)
        l->UpdateDepositColor(FApplied.GetColor(0), false);
}

void TFormColorLoadingUI::SetAdjustmentLabel(const QString& Text, bool Visible) {
    Label_Adjustment->setText(Text);
    Label_Adjustment->setVisible(Visible);
}

// Shows or hides the button and keeps the panel's flag equal. The panel is called only when its
// value differs, and FPushing stops a call back from the panel from being pushed to it again. When
// the panel itself reports true and already holds true, only the button changes.
void TFormColorLoadingUI::SetRevertLoadingEnabled(bool V) {
    FRevertLoadingEnabled = V;
    Button_Revert_Loading_Change->setVisible(V);
    if (FPushing || !FPanel || FPanel->RevertLoadingEnabled() == V) return;
    FPushing = true;
    FPanel->SetRevertLoadingEnabled(V);
    FPushing = false;
}

void TFormColorLoadingUI::SetPressure(int Percent) {
    // Readings outside 0 to 100 are clamped, so 130 shows as 100 and -5 as 0; an unchanged value
    // leaves the bar alone.
    const int v = std::clamp(Percent, 0, 100);
    if (PB_Pressure_Indicator->value() != v) PB_Pressure_Indicator->setValue(v);
}

// ---- adjustments --------------------------------------------------------------------------------------

void TFormColorLoadingUI::AdjustDone(bool UpdateLableOnly, void (TFrColors::*Adjust)(float), float Delta) {
    // Lite mode ignores the adjustment altogether, the label included.
    if (LiteMode()) return;
    // Adjust points to the panel method for one kind of change, which lets the four UserAdjust
    // methods share this body. It runs before the label is read, so the copied text can reflect
    // the new value. With UpdateLableOnly set, the panel's colours stay put and only the text is
    // fetched.
    if (!UpdateLableOnly && FPanel) (FPanel->*Adjust)(Delta);
    if (FPanel) SetAdjustmentLabel(FPanel->AdjustmentLabel()->text(), true);
}

void TFormColorLoadingUI::UserAdjustLightness(float Delta, bool UpdateLableOnly) {
    AdjustDone(UpdateLableOnly, &TFrColors::UserLightnessAdjust, Delta);
}

void TFormColorLoadingUI::UserAdjustSaturation(float Delta, bool UpdateLableOnly) {
    AdjustDone(UpdateLableOnly, &TFrColors::UserSaturationAdjust, Delta);
}

void TFormColorLoadingUI::UserAdjustHue(float Delta, bool UpdateLableOnly) {
    AdjustDone(UpdateLableOnly, &TFrColors::UserHueAdjust, Delta);
}

void TFormColorLoadingUI::UserShiftAdjust(float Delta, bool UpdateLableOnly) {
    AdjustDone(UpdateLableOnly, &TFrColors::UserShiftAdjust, Delta);
}

// ---- clear and revert ---------------------------------------------------------------------------------

void TFormColorLoadingUI::UserClearLoading() {
    // The panel clears the loading, marks it revertible (which reaches this window's button too)
    // and redraws the selected preset's thumbnail.
    if (FPanel)
        FPanel->UserClearLoading();
    else if (TBrushLoading* l = Loading())
        l->Clear();
    // Runs after the loading has been cleared, by the panel or directly; the hook is optional.
    if (ShowJustMadePureWhite) ShowJustMadePureWhite();
    // With a panel that has already marked the loading revertible, this call finds equal values
    // and pushes nothing back.
    SetRevertLoadingEnabled(true);
}

void TFormColorLoadingUI::RevertLoading() {
    // The panel restores the loading first; then the button is hidden and the panel's flag is
    // lowered if it is still up.
    if (FPanel) FPanel->RevertLoading();
    SetRevertLoadingEnabled(false);
}

void TFormColorLoadingUI::ResetGradientEditorSelectedNode() {
    FBase.Deselect();
}

void TFormColorLoadingUI::mousePressEvent(QMouseEvent* E) {
    // A click on the grid (off its controls).
    ResetGradientEditorSelectedNode();
    // The base class still gets the press, so it can be passed on to the parent as usual.
    QWidget::mousePressEvent(E);
}

// ---- layout -------------------------------------------------------------------------------------------

void TFormColorLoadingUI::SetWithEditNodes(bool V) {
    // Remembered so that MyOnAfterShow can apply the same choice again.
    FWithEditNodes = V;
    GradientEditor_Color_Base->SetRenderNodes(V);
    GradientEditor_Color->SetUseWidthOfRenderNodes(V);
    // The base bar grows to make room for its nodes and returns to the 14 pixels it was built
    // with. The applied bar keeps its height in both cases.
    GradientEditor_Color_Base->setFixedHeight(V ? GradientEditor_Color_Base->HeightWithRenderNode() : 14);
}

void TFormColorLoadingUI::MyOnAfterShow() {
    // A pending update is applied once here by repeating the last choice, which measures the base
    // bar's height afresh now that the window is shown.
    if (FUpdateGreadientEditorOnShowPending) SetWithEditNodes(FWithEditNodes);
    FUpdateGreadientEditorOnShowPending = false;
    // Activating the layout settles the new heights now instead of at the next event.
    if (layout()) layout()->activate();
}

void TFormColorLoadingUI::GradientFrameOff() {
    // Clears the frame only when the pointer is off the bar, so a bar still being hovered keeps
    // it.
    if (!GradientEditor_Color_Base->underMouse()) GradientEditor_Color_Base->SetThickFrame(false);
}

} // namespace lw
