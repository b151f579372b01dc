// The colour panel's colour-loading bar: the base gradient the brush carries (picks, presets and
// replayed commands change it), the applied gradient (the base with lightness, saturation, hue and
// shift laid over it, which the brush uses), dragging the applied gradient to adjust, the loading
// modes (mono, flip, no colour), clearing and reverting, the adjustment label and hints, the bar's
// menu, and the commands the loading records and replays ('a', 'l').
#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uColorPreview.h"
#include "uExPanel.h"
#include "uFrColors.h"
#include "uGradientEditor.h"
#include "uLoadingBarParts.h"
#include "uProfileSets.h"
#include "uQtTranslate.h"
#include "uSettingsModel.h"
#include "uShownNumber.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Looks the loading up afresh at each call and gives null when there is no brush head or the head
// has no loading. Callers must test the result.
TBrushLoading* Loading() {
    return BrushHead ? BrushHead->BrushLoading.get() : nullptr;
}

// Tenths of the sensitivity: 5 stands for 0.5. The order must match the captions in
// BuildLoadingBar and the indexes chosen in InitLoadingBar, because menu items are found by
// position.
constexpr int kSensitivityTags[] = {5, 10, 15}; // High, Medium, Low
// Heights before DPI scaling. The largest and smallest are also the limits that
// SetLoadingBarHeight clamps to, and the order matters as it does for the sensitivities.
constexpr int kBarHeightTags[] = {15, 12, 10};  // High, Medium, Low

} // namespace

// ---- building ------------------------------------------------------------------------------------

void TFrColors::BuildLoadingBar(QVBoxLayout* L) {
    // Only widgets, menu and handlers are made here, with default states. The stored sensitivity,
    // height and edit permission arrive in InitLoadingBar, which finds the submenus by the object
    // names given below.
    QWidget* client = FPanelLoading->Client();
    FLoadingGrid = new QWidget(client);
    FLoadingGrid->setObjectName("GridPanel_Loading");
    auto* grid = new QGridLayout(FLoadingGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);

    FButtonClear = NewLoadingBarButton(FLoadingGrid, "Button_Loading_Clear", "\u2715", N_("Clear loading"), false);
    connect(FButtonClear, &QToolButton::clicked, this, [this] { UserClearLoading(); });

    auto* bars = new QWidget(FLoadingGrid);
    bars->setObjectName("Panel_LoadingBars");
    auto* bl = new QVBoxLayout(bars);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    FEditorColorBase = NewLoadingRampEditor(bars, "GradientEditor_Color_Base", "Base loading");
    FEditorColor = NewLoadingRampEditor(bars, "GradientEditor_Color", "Color gradient applied to brush");
    FEditorColor->SetSkipBottomLine(true);
    // The applied gradient is adjusted by dragging; its nodes are never edited with the mouse.
    FEditorColor->SetAllowNodeEditColorOnly(true);
    FEditorColor->setCursor(Qt::SizeAllCursor);
    // Each editor receives the address of the panel's own gradient. The handlers set further down
    // are on those same two objects, so edits in the base bar and replayed nodes run through the
    // same code.
    FEditorColorBase->SetGradient(&FGradientBase);
    FEditorColor->SetGradient(&FGradient);
    bl->addWidget(FEditorColorBase);
    bl->addWidget(FEditorColor);

    FButtonLoadingBarMenu = NewLoadingBarButton(FLoadingGrid, "Button_LoadingBarMenu", "\u25BE", N_("Loading bar"), false);
    FButtonLoadingBarMenu->setPopupMode(QToolButton::InstantPopup);
    FLoadingBarMenu = new QMenu(FButtonLoadingBarMenu);
    FLoadingBarMenu->setObjectName("PM_LoadingBar");
    FButtonLoadingBarMenu->setMenu(FLoadingBarMenu);

    auto* modes = new QWidget(FLoadingGrid);
    modes->setObjectName("Panel_LoadingModes");
    auto* ml = new QHBoxLayout(modes);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(1);
    FButtonMono = NewLoadingBarButton(modes, "SpeedButton_Mono", "\u25CF", N_("Mono (Tip Color)"), true);
    FButtonFlip = NewLoadingBarButton(modes, "SpeedButton_ColorLoading_Flip", "\u21C4", N_("Flip"), true);
    FButtonNoColor = NewLoadingBarButton(modes, "SpeedButton_NoColor", "\u2205", N_("No Color (O)"), true);
    FButtonRevert = NewLoadingBarButton(modes, "Button_Revert_Loading_Change", "\u21B6", N_("Revert"), false);
    // Stays hidden until SetRevertLoadingEnabled finds something to revert.
    FButtonRevert->hide();
    FLabelAdjustment = new QLabel(QStringLiteral("+0.0"), modes);
    FLabelAdjustment->setObjectName("Label_Adjustment");
    FLabelAdjustment->setToolTip(Tr("Adjustment"));
    FLabelAdjustment->setAccessibleName(Tr("Adjustment"));
    FLabelAdjustment->hide();
    for (QWidget* w : {static_cast<QWidget*>(FButtonMono), static_cast<QWidget*>(FButtonFlip),
                       static_cast<QWidget*>(FButtonNoColor), static_cast<QWidget*>(FButtonRevert)})
        ml->addWidget(w);
    ml->addStretch(1);
    ml->addWidget(FLabelAdjustment);
    // Mono and Flip listen to toggled, which also fires when code changes the button, so
    // setChecked alone is enough to reach the brush.
    connect(FButtonMono, &QToolButton::toggled, this, [](bool down) {
        if (TBrushLoading* l = Loading()) l->SetColorMode(down ? cmMonoFromGradient : mcGradient);
    });
    connect(FButtonFlip, &QToolButton::toggled, this, [](bool down) {
        if (TBrushLoading* l = Loading()) l->SetFlipped(down);
    });
    // This one listens to clicked, which setChecked does not emit. Code that changes the button
    // must call SpeedButton_NoColorClick itself, as ToggleNoColor and UserResetAdjustment do.
    connect(FButtonNoColor, &QToolButton::clicked, this, [this] { SpeedButton_NoColorClick(); });
    connect(FButtonRevert, &QToolButton::clicked, this, [this] { RevertLoading(); });

    grid->addWidget(FButtonClear, 0, 0, Qt::AlignVCenter);
    grid->addWidget(bars, 0, 1);
    grid->addWidget(FButtonLoadingBarMenu, 0, 2, Qt::AlignVCenter);
    grid->addWidget(modes, 1, 1);
    // The column of the two bars takes all spare width; the buttons on either side keep their own.
    grid->setColumnStretch(1, 1);
    L->addWidget(FLoadingGrid);

    // The bar's menu.
    QMenu* m = FLoadingBarMenu;
    QAction* clear = m->addAction(Tr("Clear"));
    clear->setObjectName("Clear1");
    connect(clear, &QAction::triggered, this, [this] { UserClearLoading(); });
    QAction* revert = m->addAction(Tr("Revert"));
    revert->setObjectName("Revert1");
    connect(revert, &QAction::triggered, this, [this] { RevertLoading(); });
    QMenu* nodes = m->addMenu(Tr("Nodes"));
    nodes->setObjectName("Nodes1");
    QAction* toggle = nodes->addAction(Tr("Toggle nodes"));
    toggle->setObjectName("Togglenodes1");
    connect(toggle, &QAction::triggered, this, [this] { SetWithEditNodes(!FWithEditNodes); });
    FActionAllowEdit = nodes->addAction(Tr("Allow edit"));
    FActionAllowEdit->setObjectName("Allownodeedit1");
    FActionAllowEdit->setToolTip(Tr("Click to add, drag away to delete node"));
    FActionAllowEdit->setCheckable(true);
    // Matches the unchecked action: an action that starts unchecked sends no toggled signal that
    // would set this.
    FEditorColorBase->SetAllowNodeEditColorOnly(true);
    connect(FActionAllowEdit, &QAction::toggled, this, [this](bool on) {
        // The editor's flag is the opposite of the menu item: allowing edits means that it is not
        // limited to colours.
        FEditorColorBase->SetAllowNodeEditColorOnly(!on);
        if (FModel) FModel->SetValueSilently(TColorsCtl::Allownodeedit1, on ? 1 : 0);
    });
    QMenu* sens = m->addMenu(Tr("Adjustment sensitivity"));
    sens->setObjectName("Adjustmentsensitivity1");
    // An action group is exclusive by default, so checking one level unchecks the others.
    // InitLoadingBar relies on this when it checks a single item.
    auto* sensGroup = new QActionGroup(sens);
    const char* levels[] = {"High", "Medium", "Low"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = sens->addAction(Tr(levels[i]));
        // Built from the untranslated level, for example SensitivityHigh, so the name does not
        // depend on the interface language.
        a->setObjectName(QString("Sensitivity%1").arg(levels[i]));
        a->setCheckable(true);
        a->setChecked(i == 1);
        a->setData(kSensitivityTags[i]);
        sensGroup->addAction(a);
        // Triggered fires for a choice by the user and not for setChecked. InitLoadingBar can
        // therefore mark the nearest level without replacing a stored number that lies between
        // levels.
        connect(a, &QAction::triggered, this, [this, i] {
            const float v = float(kSensitivityTags[i]) / 10.0f;
            UIDragger.SetSensitivity(v);
            if (FModel) FModel->SetValueSilently(TColorsCtl::DragSensitivity, v);
        });
    }
    QMenu* height = m->addMenu(Tr("Bar height"));
    height->setObjectName("Barheight1");
    auto* heightGroup = new QActionGroup(height);
    for (int i = 0; i < 3; ++i) {
        QAction* a = height->addAction(Tr(levels[i]));
        a->setObjectName(QString("BarHeight%1").arg(levels[i]));
        a->setCheckable(true);
        a->setChecked(i == 1);
        a->setData(kBarHeightTags[i]);
        heightGroup->addAction(a);
        // SetLoadingBarHeight stores the value and redraws as well, so unlike the sensitivity
        // items this handler has nothing to write itself.
        connect(a, &QAction::triggered, this, [this, i] { SetLoadingBarHeight(kBarHeightTags[i]); });
    }
    QAction* refresh = m->addAction(Tr("Refresh UI"));
    refresh->setObjectName("RefreshUI1");
    connect(refresh, &QAction::triggered, this, [this] { LoadingBarLayout(); });

    // The base gradient: a bar click resets the adjustments, a node click shows the node's colour.
    FEditorColorBase->OnClickOnBar = [this] { UserResetAdjustment(); };
    FEditorColorBase->OnClickOnNode = [this] { ShowNodeColor(); };
    FEditorColorBase->OnDoubleClick = [this] { ResetGradientEditorSelectedNode(); };
    // The same callback serves entering and leaving; underMouse tells which of the two it was.
    FEditorColorBase->OnEnterOrLeave = [this] { FEditorColorBase->SetThickFrame(FEditorColorBase->underMouse()); };
    FGradientBase.OnChange = [this] { GradientEditor_Color_BaseChange(); };
    // During playback LoadColorLoadingNode updates the adjustment itself, once the applied
    // gradient has been replaced. The flag stops an earlier update here that would work on the old
    // applied gradient.
    FGradientBase.OnNodeColorChange = [this] {
        if (TBrushLoading* l = Loading(); l && !FReplayingNode) l->UpdateAdjustment(false);
        SetRevertLoadingEnabled(true);
    };
    // The preview follows the applied gradient only while one of its nodes is selected; the quick
    // picker, if connected, hears of each change.
    FGradient.OnChange = [this] {
        if (FGradient.HasSelection()) FPreview->SetColor(Color32ToWinColor(FGradient.SelectedColor()));
        if (QuickPicker.AppliedChanged) QuickPicker.AppliedChanged(FGradient);
    };

    // The applied gradient: a drag adjusts (Ctrl: saturation and hue).
    FEditorColor->OnMouseDown = [this](QMouseEvent* E) {
        if (E->button() != Qt::LeftButton) return;
        const QPoint g = E->globalPosition().toPoint();
        // Ctrl is read at the press alone and picks one of two drag identities. The moves pass no
        // modifiers, so this code does not change the mode in the middle of a drag.
        UIDragger.UIOnMouseDown(g.x(), g.y(), (E->modifiers() & Qt::ControlModifier) ? dIDLoading2 : dIDLoading);
    };
    FEditorColor->OnMouseMove = [this](QMouseEvent* E) {
        // Global coordinates do not depend on where the widget sits, so the distance dragged stays
        // right if the layout moves under the pointer.
        const QPoint g = E->globalPosition().toPoint();
        UIDragger.UIOnMouseMove(g.x(), g.y());
    };
    FEditorColor->OnMouseUp = [this](QMouseEvent* E) {
        if (E->button() == Qt::LeftButton) UIDragger.UIOnMouseUp();
    };
    TUIDraggerColorHooks& h = UIDragger.ColorHooks;
    // The dragger turns mouse travel into these calls, each with an amount for one of the four
    // adjustments. The methods then change the loading, show the numbers and record the command.
    h.UserLightnessAdjust = [this](float d) { UserLightnessAdjust(d); };
    h.UserSaturationAdjust = [this](float d) { UserSaturationAdjust(d); };
    h.UserHueAdjust = [this](float d) { UserHueAdjust(d); };
    h.UserShiftAdjust = [this](float d) { UserShiftAdjust(d); };
    h.LiteMode = [this] { return LiteMode(); };
    UIDragger.Init(1);
    // May still be null at this point; InitLoadingBar assigns it again.
    UIDragger.BrushLoading = Loading();

    FTimer1000 = new QTimer(this);
    FTimer1000->setObjectName("Timer_Loading1000");
    // Only prepared here. InitLoadingBar starts it, so the label is not refreshed before the panel
    // has its restored values.
    FTimer1000->setInterval(1000);
    connect(FTimer1000, &QTimer::timeout, this, [this] { DoOnTimer1000(); });
}

// Restored values and the first layout (from Init, after the storages were read).
void TFrColors::InitLoadingBar() {
    // A scale of zero or less is replaced by 1, as in LoadingBarLayout, so that sizes and drag
    // distances stay usable.
    UIDragger.SetDPIScale(DPIScale() > 0 ? DPIScale() : 1.0f);
    UIDragger.BrushLoading = Loading();
    // These three values apply when there is no model: medium sensitivity, medium height and no
    // node editing.
    float sens = 1;
    int height = 12;
    bool allowEdit = false;
    if (FModel) {
        sens = FModel->Float(TColorsCtl::DragSensitivity);
        height = FModel->Int(TColorsCtl::LoadingBarHeight);
        allowEdit = FModel->Bool(TColorsCtl::Allownodeedit1);
    }
    // The dragger takes the stored number (one that is not positive makes it work at 1); the menu
    // shows the nearest level.
    UIDragger.SetSensitivity(std::isfinite(sens) ? sens : 1.0f);
    // For example 0.5 gives High, 1.0 Medium and 1.5 Low. A value that is not a number fails both
    // comparisons and lands on Medium, which agrees with the 1.0 given to the dragger.
    const int sensIndex = sens < 0.6f ? 0 : sens > 1.4f ? 2 : 1;
    // The result of findChild is used without a test, so the object name must stay the same as in
    // BuildLoadingBar.
    const QList<QAction*> sensItems = FLoadingBarMenu->findChild<QMenu*>("Adjustmentsensitivity1")->actions();
    if (sensIndex < sensItems.size()) sensItems[sensIndex]->setChecked(true);
    FActionAllowEdit->setChecked(allowEdit);
    // Repeated by hand because setChecked sends no signal when the action already has that state.
    FEditorColorBase->SetAllowNodeEditColorOnly(!allowEdit);
    // This also runs the first layout, or a fresh one, and writes the clamped height back to the
    // model.
    SetLoadingBarHeight(std::clamp(height, 10, 15));
    UpdateHintLanguage();
    FTimer1000->start();
}

// ---- layout -----------------------------------------------------------------------------------------

void TFrColors::SetLoadingBarHeight(int H) {
    // A height of 20 becomes 15 and one of 3 becomes 10. The clamped number is what gets stored,
    // so a bad setting is replaced on first use.
    FLoadingBarHeight = std::clamp(H, 10, 15);
    if (FModel) FModel->SetValueSilently(TColorsCtl::LoadingBarHeight, FLoadingBarHeight);
    const QList<QAction*> items = FLoadingBarMenu->findChild<QMenu*>("Barheight1")->actions();
    // Values between the levels go to the outer ones: 13 is shown as High and 11 as Low, while
    // only 12 itself is Medium.
    const int index = FLoadingBarHeight > 12 ? 0 : FLoadingBarHeight < 12 ? 2 : 1;
    if (index < items.size()) items[index]->setChecked(true);
    FEditorColorBase->SetRampHeight(FLoadingBarHeight);
    FEditorColor->SetRampHeight(FLoadingBarHeight);
    LoadingBarLayout();
}

// Before the panel has been shown, the choice is only remembered and the layout put off. The
// second half of the test lets a call with an unchanged value through while that layout is still
// owed.
void TFrColors::SetWithEditNodes(bool V) {
    if (V == FWithEditNodes && !FUpdateGreadientEditorOnShowPending) return;
    FWithEditNodes = V;
    if (!FMyOnAfterShowCalled) {
        FUpdateGreadientEditorOnShowPending = true;
        return;
    }
    LoadingBarLayout();
}

// Carries out the layout that SetWithEditNodes put off; with nothing pending it does nothing.
void TFrColors::InitFixPressureBarWidth() {
    if (FUpdateGreadientEditorOnShowPending) LoadingBarLayout();
}

// The one place that turns bar height, DPI scale and the node choice into widget sizes. It can be
// repeated freely, since each size is computed from the fields and not from the previous size.
void TFrColors::LoadingBarLayout() {
    FUpdateGreadientEditorOnShowPending = false;
    const float s = DPIScale() > 0 ? DPIScale() : 1.0f;
    const int h = FLoadingBarHeight;
    const bool v = FWithEditNodes;
    FEditorColorBase->SetDPIScale(s);
    FEditorColor->SetDPIScale(s);
    FEditorColorBase->SetRenderNodes(v);
    FEditorColor->SetUseWidthOfRenderNodes(v);
    // Two units more than the ramp: height 12 gives 14 at scale 1. The applied bar keeps this
    // height with nodes on; only the base bar grows to make room for them.
    FEditorColor->setFixedHeight(int(std::lround(s * (h + 2))));
    FEditorColorBase->setFixedHeight(v ? FEditorColorBase->HeightWithRenderNode() : int(std::lround(s * (h + 2))));
    // The constants fit bar height 12, and each step away from it counts twice because there are
    // two bars. At scale 1 without nodes, height 12 gives 61 and height 10 gives 57; with nodes,
    // height 15 gives 69 + 6 = 75.
    FLoadingGrid->setFixedHeight(int(std::lround(s * (v ? 69 : 61))) + int(std::lround(s * 2 * (h - 12))));
    UpdateGradientBaseHint();
    FLoadingGrid->updateGeometry();
    FLoadingGrid->update();
}

// ---- changes of the two gradients ---------------------------------------------------------------------

void TFrColors::GradientEditor_Color_BaseChange() {
    if (QuickPicker.BaseChanged) QuickPicker.BaseChanged(FGradientBase);
    if (!FInitialized) return;
    // Only marks the loading as changed; RecordColorLoading writes the nodes and clears the mark.
    RecordingColorLoadingPending = true;
    // With node editing on, nodes may have been added, moved or removed, so the whole base is
    // copied over. The copy holds no adjustments, which is why UpdateAdjustment must come after
    // it. Changes of colour alone go through OnNodeColorChange.
    if (!FEditorColorBase->AllowNodeEditColorOnly()) {
        FGradient.Assign(FGradientBase);
        if (TBrushLoading* l = Loading()) l->UpdateAdjustment(false);
    }
}

void TFrColors::ShowNodeColor() {
    const TColor32 c = FGradientBase.SelectedColor();
    FPreview->SetColor(Color32ToWinColor(c));
    // Alpha is the top byte of the colour: 0x80 is 128, and 128 / 255 gives about 0.5. Without a
    // selected node the user's alpha is left alone, although the preview is still set.
    if (SetUserAlpha && FGradientBase.HasSelection()) SetUserAlpha(float((c >> 24) & 0xFF) / 255.0f);
}

void TFrColors::ResetGradientEditorSelectedNode() {
    FGradientBase.Deselect();
}

// Covers both drag identities, plain and with Ctrl.
bool TFrColors::IsUserMakingAdjustment() const {
    return UIDragger.IsDown(dIDLoading) || UIDragger.IsDown(dIDLoading2);
}

// ---- adjustments --------------------------------------------------------------------------------------

void TFrColors::AdjustmentDone(int Type, const std::string& Text) {
    TBrushLoading* l = Loading();
    // The numbers with the interface language's separator.
    const QString shown = ShownNumbersIn(QString::fromStdString(Text));
    FLabelAdjustment->setText(shown);
    FLabelAdjustment->setVisible(true);
    if (ShowBrushHint) ShowBrushHint(shown.toStdString());
    UpdateAjustmentHint();
    if (!l) return;
    const TValueAdjustment* a[] = {&l->AdjustmentLightness, &l->AdjustmentSaturation, &l->AdjustmentHue,
                                   &l->AdjustmentShift};
    // Records the value read from the adjustment after the change, not the amount of the drag. The
    // loading must therefore be adjusted before this method is called.
    l->RecordCommand('a', {float(Type), a[Type]->FAdjustmentRounded});
}

// Delta changes sign on its way to the loading, as in the other three methods. In lite mode or
// without a loading nothing is changed, shown or recorded.
void TFrColors::UserLightnessAdjust(float Delta) {
    TBrushLoading* l = Loading();
    if (LiteMode() || !l) return;
    l->AdjustColorGrdient(-Delta);
    AdjustmentDone(0, l->GetAdjustmentLightnessShiftHintString());
}

void TFrColors::UserSaturationAdjust(float Delta) {
    TBrushLoading* l = Loading();
    if (LiteMode() || !l) return;
    // The flag covers the change, the label and the recording. It is raised after the early
    // return, since leaving with it set would make later changes look like the user's.
    FUserAdjustingLoading = true;
    l->AdjustColorGrdientSaturation(-Delta);
    AdjustmentDone(1, l->GetAdjustmentSatHueString());
    FUserAdjustingLoading = false;
}

void TFrColors::UserHueAdjust(float Delta) {
    TBrushLoading* l = Loading();
    if (LiteMode() || !l) return;
    l->AdjustColorGrdientHue(-Delta);
    // Hue and saturation share one text, so a change of either shows both numbers.
    AdjustmentDone(2, l->GetAdjustmentSatHueString());
}

void TFrColors::UserShiftAdjust(float Delta) {
    TBrushLoading* l = Loading();
    if (LiteMode() || !l) return;
    FUserAdjustingLoading = true;
    l->AdjustColorGrdientShift(-Delta);
    // Shift shares its text with lightness, and is recorded as type 3.
    AdjustmentDone(3, l->GetAdjustmentLightnessShiftHintString());
    FUserAdjustingLoading = false;
}

// Sets the four adjustments back and also turns No Color off. Unlike the drags, it is not held
// back by lite mode.
void TFrColors::UserResetAdjustment() {
    TBrushLoading* l = Loading();
    if (!l) return;
    FUserAdjustingLoading = true;
    l->ResetAdjustment(false);
    // A passing sign of the reset: the next run of the one-second timer replaces or hides it
    // through UpdateAdjustmentLabel.
    FLabelAdjustment->setText(QStringLiteral("---"));
    FLabelAdjustment->setVisible(true);
    if (ShowBrushHint) ShowBrushHint(std::string("Adj ") + "---");
    FButtonNoColor->setChecked(false);
    // Unchecking the button from code emits no clicked, so the loading has to be told explicitly.
    SpeedButton_NoColorClick();
    UpdateAjustmentHint();
    // The reset is recorded as four ordinary adjustments, types 0 to 3 with the value 0, so
    // playback needs no separate reset command.
    for (int k = 0; k < 4; ++k)
        l->RecordCommand('a', {float(k), 0.0f});
    FUserAdjustingLoading = false;
}

// Shows all adjustments together and hides the label when they are all zero. The quick picker gets
// the same text and the same visibility.
void TFrColors::UpdateAdjustmentLabel() {
    TBrushLoading* l = Loading();
    if (!l) return;
    FLabelAdjustment->setText(QString::fromStdString(l->ConsolidatedAdjustmentAsString()).trimmed());
    FLabelAdjustment->setVisible(!l->AdjustmentsAreAllZeros());
    if (QuickPicker.AdjustmentLabel)
        QuickPicker.AdjustmentLabel(FLabelAdjustment->text(), !l->AdjustmentsAreAllZeros());
}

void TFrColors::DoOnTimer1000() {
    // During a drag the label shows the text set by AdjustmentDone, and the timer must not
    // overwrite it.
    if (!IsUserMakingAdjustment()) UpdateAdjustmentLabel();
}

// ---- loading modes, clear and revert -----------------------------------------------------------------

bool TFrColors::NoColorDown() const {
    return FButtonNoColor->isChecked();
}

void TFrColors::SpeedButton_NoColorClick() {
    if (TBrushLoading* l = Loading()) l->SetTempNoColor(FButtonNoColor->isChecked());
}

void TFrColors::ToggleNoColor() {
    // Changes the button first, because the call after it passes on the button's new state.
    FButtonNoColor->setChecked(!FButtonNoColor->isChecked());
    SpeedButton_NoColorClick();
}

// Shared by the button and the menu item. Revert is offered afterwards, so a loading cleared by
// mistake can be brought back from its profile.
void TFrColors::UserClearLoading() {
    if (TBrushLoading* l = Loading()) l->Clear();
    SetRevertLoadingEnabled(true);
    if (UpdateLoadingThumbnail) UpdateLoadingThumbnail();
}

void TFrColors::RevertLoading() {
    // Reapplied before Revert is switched off: a node colour changed by the profile turns Revert
    // on again through OnNodeColorChange, so the opposite order could leave it showing.
    if (ProfileSets) ProfileSets->Colors().ReApplyProfile();
    SetRevertLoadingEnabled(false);
}

// Lite mode hides only the button on the bar. The field and the quick picker still receive the
// real state.
void TFrColors::SetRevertLoadingEnabled(bool V) {
    FRevertLoadingEnabled = V;
    if (FButtonRevert) FButtonRevert->setVisible(V && !LiteMode());
    if (QuickPicker.RevertLoadingEnabled) QuickPicker.RevertLoadingEnabled(V);
}

// ---- recording and playback ---------------------------------------------------------------------------

void TFrColors::RecordColorLoading() {
    TBrushLoading* l = Loading();
    if (!l) return;
    for (int i = 0; i < FGradientBase.StopCount(); ++i) {
        const TColor32 c = FGradientBase.GetColor(i);
        l->RecordCommand('l', {float(i), float((c >> 16) & 0xFF), float((c >> 8) & 0xFF), float(c & 0xFF)});
    }
    // Reached only when a loading exists. Without one the mark stays set and the nodes are still
    // due.
    RecordingColorLoadingPending = false;
}

// Writes the present state of all four adjustments, using the type numbers of AdjustmentDone,
// whether or not they have changed.
void TFrColors::RecordAdjustments() {
    TBrushLoading* l = Loading();
    if (!l) return;
    l->RecordCommand('a', {0.0f, l->AdjustmentLightness.FAdjustmentRounded});
    l->RecordCommand('a', {1.0f, l->AdjustmentSaturation.FAdjustmentRounded});
    l->RecordCommand('a', {2.0f, l->AdjustmentHue.FAdjustmentRounded});
    l->RecordCommand('a', {3.0f, l->AdjustmentShift.FAdjustmentRounded});
}

void TFrColors::LoadColorLoadingNode(int aStop, int R, int G, int B, int A) {
    // The played gradient is the recorded one, whatever the panel held: the applied gradient and the
    // brush follow it as they follow a stroke file played without the panel.
    auto byte = [](int v) { return TColor32(std::clamp(v, 0, 255)); };
    // Each part is clamped to a byte first, so a value out of range cannot spill into its
    // neighbour. A 255, R 300, G 128, B -5 becomes 0xFFFF8000.
    const TColor32 color = (byte(A) << 24) | (byte(R) << 16) | (byte(G) << 8) | byte(B);
    // Raised just for the change of the node, so that OnNodeColorChange leaves the adjustment to
    // the end of this method.
    FReplayingNode = true;
    const bool loaded = TBrushLoading::LoadRecordedNode(FGradientBase, aStop, color);
    FReplayingNode = false;
    // A node that was not accepted leaves the applied gradient, the thumbnail and the adjustment
    // as they were.
    if (!loaded) return;
    // The plain base must be in place before UpdateAdjustment lays the adjustments over it.
    FGradient.Assign(FGradientBase);
    if (UpdateLoadingThumbnail) UpdateLoadingThumbnail();
    if (TBrushLoading* l = Loading()) l->UpdateAdjustment(false);
}

// Plays an 'a' command. It is not recorded again here and the label is not set; the one-second
// timer picks up the new numbers.
void TFrColors::PerformAdjustComand(int aType, float aValue) {
    if (TBrushLoading* l = Loading()) l->PerformAdjustment(aType, aValue);
}

// ---- hints --------------------------------------------------------------------------------------------

void TFrColors::UpdateTranslation() {
    UpdateHintLanguage();
    FitSourceTabs();
}

// Builds the parts of the hint that depend on the language and keeps them in two fields.
// UpdateAjustmentHint, which runs at each step of a drag, then adds only the current numbers.
void TFrColors::UpdateHintLanguage() {
    Towel()->setToolTip(Tr("Reduce Wetness (Q)"));
    WaterSource()->setToolTip(Tr("Increase Wetness (W)"));
    FAjustmentHintPart1 = _("Color gradient applied to brush");
    const char* lines[] = {N_("Drag up/down : Lightness"), N_("Drag left/right : Shift"),
                           N_("Ctrl + drag up/down : Saturation"), N_("Ctrl + drag left/right : Hue")};
    // Goes by position with the lines above: the first pair of keys belongs to lightness, the last
    // to hue.
    const char* keys[] = {", .", "Alt + , .", "Ctrl + , .", "Ctrl + Alt + , ."};
    std::string p2 = std::string(_("Adjustment")) + ":";
    for (int i = 0; i < 4; ++i) {
        std::string hot = _("(Hotkey: %s)");
        const size_t at = hot.find("%s");
        // The two characters of the placeholder are replaced, so "(Hotkey: %s)" becomes "(Hotkey:
        // , .)". A translation without the placeholder is used as it stands.
        if (at != std::string::npos) hot.replace(at, 2, keys[i]);
        p2 += "\r\n" + std::string(_(lines[i])) + " " + hot;
    }
    std::string reset = _("(Reset Hotkey: %s)");
    const size_t at = reset.find("%s");
    if (at != std::string::npos) reset.replace(at, 2, "/");
    FAjustmentHintPart2 = p2 + "\r\n" + reset;
    // Must follow the assignment of both parts, or the tooltip would show the previous language.
    UpdateAjustmentHint();
    UpdateGradientBaseHint();
}

// Without a loading both number texts are empty and only the brackets with three spaces remain, so
// the hint can be built before a brush exists.
void TFrColors::UpdateAjustmentHint() {
    TBrushLoading* l = Loading();
    const std::string ls = l ? l->GetAdjustmentLightnessShiftHintString() : "";
    const std::string sh = l ? l->GetAdjustmentSatHueString() : "";
    std::string adj = std::string(_("Adjustment")) + ": (" + ls + "   " + sh + ")";
    const std::string hint = FAjustmentHintPart1 + "\r\n" + adj + "\r\n\r\n" + FAjustmentHintPart2;
    // The text is joined with carriage return and line feed and turned into plain line feeds for
    // the tooltip. The numbers then get the separator of the interface language, as on the label.
    FEditorColor->setToolTip(ShownNumbersIn(QString::fromStdString(hint).replace("\r\n", "\n")));
}

void TFrColors::UpdateGradientBaseHint() {
    std::string hint = std::string(_("Base loading")) + "\r\n" + _("Click on base gradient bar to reset adjustment");
    // The help on nodes is added only while they are drawn, which is why LoadingBarLayout calls
    // this method each time.
    if (FWithEditNodes) {
        hint += std::string("\r\r") + _("Node editing:") + "\r" + _("Click below gradient bar to add a new node.") +
                "\r" + _("Drag node to adjust its position.") + "\r" + _("Drag node away to delete it.") + "\r" +
                _("Click on empty space to deselect node.");
    }
    // The pairs must be replaced before the single carriage returns; the other way round, each
    // pair would turn into two line breaks.
    FEditorColorBase->setToolTip(QString::fromStdString(hint).replace("\r\n", "\n").replace('\r', '\n'));
}

} // namespace lw
