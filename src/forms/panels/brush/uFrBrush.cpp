/*
 * Runs the brush panel between the settings model, the brush head and the host callbacks. User
 * input is written to model rows; the handlers from Subscribe and the mode functions then carry it
 * to the head, thumbnails, hints and stroke recorder. SetStorageFiles has to come before Init,
 * which restores the stored settings, and MyOnAfterShow restores the presets once on the first
 * show. Finalize writes everything back. FInitialized and FMyOwnInitRestoreDone hold back work
 * that needs those steps done.
 */
#include "uFrBrush.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SQP.h"
#include "uBrushHead.h"
#include "uBrushParams.h"
#include "uBrushSettings.h"
#include "uBrushSkeleton.h"
#include "uConsole.h"
#include "uDialogPressureCurve.h"
#include "uEditGraph32.h"
#include "uExPanel.h"
#include "uFactoryNames.h"
#include "uFormUtils.h"
#include "uFrBrushParts.h"
#include "uFrameProfileManager.h"
#include "uIniFile.h"
#include "uInput.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPanel.h"
#include "uSettingsPersistence.h"
#include "uShownNumber.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"
#include "uTuft.h"

namespace lw {

using namespace brushpanel;

namespace {

constexpr const char* kSection = "FrBrush";

// The groups the wheel scrolls the panel over once they take the focus.
constexpr const char* kWheelGroups[] = {"scExPanel_Brush_Size", "scExPanel_Brush_Mode", "scExPanel_Sprayer",
                                        "scExPanel_Shape",      "scExPanel_Pressing",   "scExPanel_Dab2D",
                                        "scExPanel_Blender"};

// The groups whose roll-up state the "_extra" file keeps, in its order.
constexpr const char* kCasualGroups[] = {
    "scExPanel_Brush_Deformation_Adv", "scExPanel_Brush_Mode",   "scExPanel_Brush_Size",
    "scExPanel_Brushes_Feibai",        "scExPanel_Controls",     "scExPanel_Cursor_Position",
    "scExPanel_Deposition_Advanced2",  "scExPanel_Eraser",       "scExPanel_Pressing",
    "scExPanel_Pressing_Adv",          "scExPanel_Shape",        "scExPanel_Sprayer",
    "scExPanel_Structure_Adv",         "scExPanel_Tip_Modeling", "scExPanel_Dab2D"};

} // namespace

// ---- pure helpers ---------------------------------------------------------------------------------

TEnergyBar EnergyProportion(float Part, float Whole) {
    TEnergyBar r;
    // Negative parts count as tiny too and show as 0 percent. A zero Whole also gives 0, which
    // avoids the division. For 0.25 of 2 the share is 12.5, which nearbyint in its default mode
    // rounds to the even 12; the hint reads "0.25000 / 2.00000".
    const bool tiny = Part < 1e-13f;
    const float part = (Whole == 0.0f || tiny) ? 0.0f : Part;
    r.Percent = Whole == 0.0f ? 0 : static_cast<int>(std::nearbyint(part / Whole * 100.0f));
    char b[96];
    if (tiny)
        std::snprintf(b, sizeof b, "~0 / %.5f", Whole);
    else
        std::snprintf(b, sizeof b, "%.5f / %.5f", Part, Whole);
    r.Hint = b;
    return r;
}

// Adds up vertical mouse travel and returns a size step of 1, -1 or 0. Screen Y grows downwards,
// so moving up gives a positive step. One step takes about 15 pixels at scale 1, since 15 / 150 is
// 0.1. A jump of 60 pixels in one event still gives one step, because the rest is dropped with the
// reset of Acc. DPIScale must not be zero.
int TBrushSizeDrag::Move(int Y, float DPIScale) {
    if (!Down) return 0;
    Acc += static_cast<float>(LastY - Y) / (150.0f * DPIScale);
    LastY = Y;
    int step = 0;
    if (Acc >= 0.1f)
        step = 1;
    else if (Acc <= -0.1f)
        step = -1;
    if (step != 0) Acc = 0;
    return step;
}

std::string StiffnessHint(float Value) {
    // Maps the slider to three steps: 0.25 gives 0 (nearbyint takes 0.5 to the even 0), 0.5 gives
    // 1 and 0.75 gives 2.
    const int k = static_cast<int>(std::nearbyint(Value * 2.0f));
    const char* name = k <= 0 ? "Flexible" : k == 1 ? "Medium" : "Rigid";
    return std::string(_("Stiffness: ")) + _(name);
}

// ---- preset storage ------------------------------------------------------------------------------

TBrushProfileStorage::TBrushProfileStorage(TSettingsModel& Model, TFrBrush& Panel)
    : TBrushPresetStorage(Model, [&Panel] { return Panel.Head(); }), FPanel(Panel) {}

int TBrushProfileStorage::AspectSelector() const {
    return FPanel.BrushAspectRatioSelector();
}

// Without a graph the stored Shape is left as it is.
void TBrushProfileStorage::ShapeFromView() {
    if (FPanel.Graph()) Shape = FPanel.GraphShape();
}

void TBrushProfileStorage::ApplyShape() {
    if (!FPanel.Graph()) return;
    // The graph has to take the shape first, because GraphToBrush reads the graph's nodes and not
    // Shape.
    FPanel.SetGraphShape(Shape);
    FPanel.GraphToBrush();
}

void TBrushProfileStorage::ApplyModes() {
    FPanel.UpdateModeButtonStatus(false);
}

// ---- model subscriptions ---------------------------------------------------------------------------

void TFrBrush::Subscribe() {
    TSettingsModel& m = *FModel;
    // Wraps a handler that does not need the setting's id and keeps its subscription token in
    // FTokens.
    auto on = [this, &m](TSettingId id, std::function<void()> fn) {
        FTokens.push_back(m.OnChange(id, [fn = std::move(fn)](TSettingId) { fn(); }));
    };
    on(B::FrameSlider_Brush_Size, [this] { OnSizeChange(); });
    on(B::FrameImageSlider_Brush_Stiffness, [this] { OnStiffnessChange(); });
    on(B::FrameSlider_Cursor_Shift, [this] { OnCursorShiftChange(); });
    on(B::FrameImageSlider_Pressure_Adj, [this] {
        GlobalPressureCurve.SetPressureAdjustmentSimple(FModel->Float(B::FrameImageSlider_Pressure_Adj));
    });
    on(B::FrBarSpinEdit_Pressure_MinPoint, [this] {
        if (InputManager && InputManager->Stylus)
            InputManager->Stylus->SetMinPressureThres(FModel->Float(B::FrBarSpinEdit_Pressure_MinPoint));
    });
    on(B::ComboBoxEx_BrushAspect, [this] {
        FBrushAspectRatioSelector = FModel->Index(B::ComboBoxEx_BrushAspect);
        DrawCurrentThumbnail();
    });
    // Width changes that arrive while Init is still restoring are ignored; Init refreshes the
    // display itself near its end.
    on(B::FrameSlider_BrushWidth, [this] {
        if (FInitialized && Head()) UpdateVisualFeedback(Head()->GetNormalizedSize(false));
    });
    on(B::FrameSlider_BoneProportion, [this] { BrushToGraph(); });
    on(B::FrameColorButton_Brush_Tag_Color, [this] {
        const uint32_t c = FModel->Color(B::FrameColorButton_Brush_Tag_Color);
        DrawCurrentThumbnail();
        if (Host.SetBrushRingColor) Host.SetBrushRingColor(c);
    });
    on(B::Switch_AutoSettle, [this] {
        if (Host.SetSettleSwitch) Host.SetSettleSwitch(FModel->Bool(B::Switch_AutoSettle));
    });
    // The split slider may be present in several of the settings panels, so its visibility is set
    // in each that has it.
    on(B::CheckBox_Tip_Split_Manual, [this] {
        for (TSettingsPanel* p : FPanels)
            if (QWidget* w = p->WidgetOf(B::FrameSlider_Tip_Split_Manual))
                w->setVisible(FModel->Bool(B::CheckBox_Tip_Split_Manual));
    });
    // The tuft count can be edited by hand only while automatic splitting is off.
    on(B::CheckBox_Splitting_Auto,
       [this] { FModel->SetEnabled(B::JvSpinEdit_Tuft_Count, !FModel->Bool(B::CheckBox_Splitting_Auto)); });
    on(B::CheckBox_ConstrainTip, [this] {
        if (Console && Head() && Head()->SQPSolver)
            Console->Display("Problem Size: " + std::to_string(Head()->SQPSolver->ProblemSize()), 0);
    });
    on(B::FrameImageSlider_Feibai_Easy, [this] {
        if (QWidget* w = Control("FrameImageSlider_Feibai_Easy")) {
            char b[96];
            std::snprintf(b, sizeof b, _("(Hotkey: %s)"), "A S");
            w->setToolTip(Tr("Scratchiness") + "\n" + QString::fromUtf8(b));
        }
    });
    // No change has run yet at this point, so the split slider's visibility is set once here from
    // the current value.
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(B::FrameSlider_Tip_Split_Manual))
            w->setVisible(m.Bool(B::CheckBox_Tip_Split_Manual));
}

// Writes one command with one parameter into a running recording and does nothing otherwise. This
// file uses 'B' for the size, 'f' for the stiffness and 'T' for the preset index.
void TFrBrush::Record(char Command, float Param) const {
    if (StrokeRecorder && StrokeRecorder->IsRecording()) StrokeRecorder->RecordCommand(Command, {Param});
}

// Goes through the model row, so the follow-up work happens in its change handlers, OnSizeChange
// among them.
void TFrBrush::SetBrushSize(int Size) {
    FModel->SetValue(B::FrameSlider_Brush_Size, Size);
}

void TFrBrush::OnSizeChange() {
    // The engine binding has set the head's size, the spread, the stripe size and the physics.
    TBrushHead* h = Head();
    if (!h) return;
    UpdateVisualFeedback(h->GetNormalizedSize(false), FModel->Int(B::FrameSlider_Brush_Size));
    // The recording takes the head's own size, not the slider's value.
    Record('B', static_cast<float>(h->Size()));
    if (InputManager) InputManager->SetIdleCheckTime(static_cast<int32_t>(h->GetIdleCheckTime()));
}

void TFrBrush::UpdateVisualFeedback(float NormalizedSize) {
    UpdateVisualFeedback(NormalizedSize, FModel->Int(B::FrameSlider_Brush_Size));
}

// Refreshes what shows the brush size: the sample circle, the current thumbnail, the label and the
// hint. The hint waits until the main window is initialised, whereas BrushParamChange is called
// before that as well.
void TFrBrush::UpdateVisualFeedback(float NormalizedSize, int Size) {
    if (auto* c = static_cast<TSampleCircle*>(FSampleCircle)) {
        // The circle's side is a share of the panel's height: 80 pixels and a normalised size of
        // 0.5 give 40. The clamp keeps larger sizes inside the panel.
        c->Side =
            static_cast<int>(std::nearbyint(FPanelSize->height() * std::clamp(NormalizedSize, 0.0f, 1.0f)));
        c->update();
    }
    DrawCurrentThumbnail();
    const QString text = Tr("Size ") + QString::number(Size);
    if (FLabelSize) {
        FLabelSize->setText(QString::number(Size));
        FLabelSize->setToolTip(text);
    }
    if (Host.MainWindowInitialized && Host.MainWindowInitialized() && Host.ShowSizeChangeHint)
        Host.ShowSizeChangeHint(text.toStdString());
    if (Host.BrushParamChange) Host.BrushParamChange();
}

// Writes the derived value to the model row, so the row's own handlers pass it on.
void TFrBrush::UpdateFeibai(float Scratchiness, float MasterWetness) {
    FModel->SetFloat(B::FrameSlider_Feibai, FeibaiFromScratchiness(Scratchiness, MasterWetness));
}

void TFrBrush::OnStiffnessChange() {
    // The binding has set the effector type and the plasticity.
    const float v = FModel->Float(B::FrameImageSlider_Brush_Stiffness);
    const int k = static_cast<int>(std::nearbyint(v * 2.0f));
    // The rigid step is not remembered: moving from 0.5 to 1.0 leaves FBrushStiffness at 1, the
    // last step that was not rigid.
    if (k != 2) FBrushStiffness = k;
    if (QWidget* w = Control("FrameImageSlider_Brush_Stiffness"))
        w->setToolTip(QString::fromUtf8(StiffnessHint(v)));
    Record('f', v);
}

void TFrBrush::OnCursorShiftChange() {
    const float v = FModel->Float(B::FrameSlider_Cursor_Shift);
    if (InputManager && InputManager->Stylus) InputManager->Stylus->StylusShift = v;
    PlaceCursorDot();
    if (QWidget* w = Control("FrameSlider_Cursor_Shift")) {
        char b[64];
        std::snprintf(b, sizeof b, _("Cursor Shift: %.1f"), v);
        w->setToolTip(ShownNumbersIn(QString::fromUtf8(b)));
    }
}

void TFrBrush::PlaceCursorDot() {
    if (!FTuftImage || !FDotImage) return;
    const float shift = FModel->Float(B::FrameSlider_Cursor_Shift);
    const QRect t = FTuftImage->geometry();
    const int top = t.top() + t.height() / 2 - FDotImage->height() / 2;
    // The dot's centre travels between points 4 pixels inside the image's left and right edges.
    // With an image 108 wide and a shift of 0.5, the centre lies 100 * 0.5 + 4 = 54 pixels from
    // the left edge.
    const int left =
        t.left() + static_cast<int>(std::nearbyint((t.width() - 8) * shift)) - FDotImage->width() / 2 + 4;
    FDotImage->move(left, top);
}

// ---- brush mode ---------------------------------------------------------------------------------

bool TFrBrush::Down(TSettingId Id) const {
    return FModel->Bool(Id);
}

void TFrBrush::SetMode(TSettingId Id, bool On) {
    // An unchanged value is not written, so it does not set off the row's handlers again.
    if (FModel->Bool(Id) != On) FModel->SetBool(Id, On);
}

QToolButton* TFrBrush::ModeButton(TSettingId Id) const {
    const auto it = FModeButtons.find(Id.Index);
    return it == FModeButtons.end() ? nullptr : it->second;
}

// Flips a mode row and brings the rest in line. Pressing a grouped button releases the other
// grouped ones, while releasing a button leaves them alone. The rows are settled first because the
// branches below, through UpdateModeButtonStatus or PusherActivation, read them.
void TFrBrush::ClickModeButton(TSettingId Id) {
    const bool down = !FModel->Bool(Id);
    SetMode(Id, down);
    // The exclusive group: one button down at most.
    if (down)
        for (const TModeButtonInfo& info : kModeButtons)
            if (info.Grouped && TSettingId(info.Row) != Id &&
                std::any_of(std::begin(kModeButtons), std::end(kModeButtons),
                            [&](const TModeButtonInfo& i) { return TSettingId(i.Row) == Id && i.Grouped; }))
                SetMode(info.Row, false);
    TBrushHead* h = Head();
    if (Id == TSettingId(B::SpeedButton_Pusher)) {
        PusherActivation();
    } else if (Id == TSettingId(B::SpeedButton_Sprayer)) {
        // The head leaves blending and pigment adjusting before the rows are applied, so the
        // sprayer does not start on top of either.
        if (down && h) {
            h->SetBlenderMode(false);
            h->DisablePigmentAmountAdjuster();
        }
        UpdateModeButtonStatus(false);
    } else if (Id == TSettingId(B::SpeedButton_Eraser)) {
        UpdateModeButtonStatus(false);
    } else if (Id == TSettingId(B::SpeedButton_Brush_Tip_Only)) {
        // Tip-only painting excludes these four modes; they are released on both press and release
        // of the button.
        for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend,
                    B::SpeedButton_Pusher})
            SetMode(r, false);
        UpdateModeButtonStatus(false);
    } else if (Id == TSettingId(B::Button_Brush_Blend)) {
        UpdateModeButtonStatus(false);
    } else if (Id == TSettingId(B::Button_Pigment_Amount_Adjuster)) {
        // The button's own action is the adjuster: down starts lightening, up ends it.
        if (down && h && h->PigmentAdjusterMode() == paOff) h->SetPigmentAdjusterMode(paLighten);
        // Passing the pressed state tells ApplyBrushModes whether the change comes from the
        // adjuster being switched on. A head that was already lightening or darkening keeps its
        // mode.
        UpdateModeButtonStatus(down);
    }
}

// Carries the mode rows from the model to the head, then refreshes the panel parts that depend on
// them. It is the common last step of the mode changes, so the rows must hold their final values
// before the call.
void TFrBrush::UpdateModeButtonStatus(bool FromPigmentAdjuster) {
    ApplyBrushModes(*FModel, Head(), FromPigmentAdjuster, {Host.BrushParamChange, Host.DepositColorFromGradient});
    UpdateUIMode();
}

void TFrBrush::UpdateUIMode() {
    // The choice of which paint to act on is shown for the eraser and the pigment adjuster.
    const bool visible = Down(B::SpeedButton_Eraser) || Down(B::Button_Pigment_Amount_Adjuster);
    if (FApplyTarget) FApplyTarget->setVisible(visible);
}

void TFrBrush::UpdatePigmentAdjusterButton(TPigmentAdjusterMode Mode) {
    // The mode is already set when this is called, so the button follows silently; running the
    // row's handlers would feed the change back. The caption tells lightening, darkening and off
    // apart.
    FModel->SetValueSilently(B::Button_Pigment_Amount_Adjuster, Mode != paOff);
    if (QToolButton* b = ModeButton(B::Button_Pigment_Amount_Adjuster))
        b->setText(Mode == paLighten ? Tr("Pigment -") : Mode == paDarken ? Tr("Pigment +") : Tr("Rubber"));
    UpdateUIMode();
}

// Works out the effector from the panel's state. The 2D stamp of the adjuster and of blending
// takes precedence over the stiffness. Otherwise a slider value of 0.75 rounds to step 2 and gives
// the fixed tuft, while 0.7 rounds to step 1 and gives the deformable one.
int TFrBrush::GetEffectorFromUserUI() const {
    if (Down(B::Button_Pigment_Amount_Adjuster) || Down(B::Button_Brush_Blend)) return etStamp2D;
    if (std::nearbyint(FModel->Float(B::FrameImageSlider_Brush_Stiffness) * 2.0f) == 2.0f) return etFixedTuft;
    return etDeformableTuft;
}

void TFrBrush::ApplyBrushType() {
    // The handlers are run directly because neither row need have changed, for instance after a
    // restore.
    FModel->RunChangeHandlers(B::ComboBox_Effector_Type);
    FModel->RunChangeHandlers(B::FrameImageSlider_Brush_Stiffness);
}

// Completes a pusher change after the row has been written. It may ask the user about rewetting
// first, and the answer can take the pusher back, so the head is switched only at the end. While
// the host reports a tool change in progress, nothing is done.
void TFrBrush::PusherActivation() {
    if (Host.ToolChanging && Host.ToolChanging()) return;
    TBrushHead* h = Head();
    if (Down(B::SpeedButton_Pusher) && h) {
        h->DisablePigmentAmountAdjuster();
        h->SetBlenderMode(false);
    }
    if (Down(B::SpeedButton_Pusher) && !FDontShowPusherHelpInfo) {
        TTaskRequest r;
        r.Title = "Lumiwash";
        r.Instruction = _("Pusher Mode");
        r.Content =
            std::string(_("Pusher is affected by wetness of paper. The wetter the more you can push colors "
                          "around.")) +
            " " + _("Would you like to rewet strokes before proceeding?");
        r.Icon = TMsgKind::mkInformation;
        r.Buttons = {{_("Yes, please rewet"), 100}, {_("No, thanks"), 101}, {_("Cancel"), 102}};
        r.VerificationText = _("Don't ask again");
        r.VerificationChecked = false;
        r.AllowCancel = true;
        const TTaskResult a = Prompter().TaskBox(r);
        // The tick is kept whatever button closed the box, Cancel included.
        FDontShowPusherHelpInfo = a.VerificationChecked;
        // 100 rewets and keeps the pusher, 101 keeps it without rewetting, and another result,
        // such as 102 for Cancel, releases the button.
        if (a.Result == 100) {
            if (Host.RewetStrokes) Host.RewetStrokes();
        } else if (a.Result != 101) {
            SetMode(B::SpeedButton_Pusher, false);
        }
    }
    if (FShowHintForActionPusher) FShowHintForActionPusher->setChecked(!FDontShowPusherHelpInfo);
    // Read again, because the answer above may have released the button.
    const bool on = Down(B::SpeedButton_Pusher);
    if (on) {
        SetMode(B::SpeedButton_Sprayer, false);
        UpdateModeButtonStatus(false);
    }
    if (h) h->SetPusherMode(on);
    // The hint follows the head's actual mode and not the button; without a head it names
    // painting.
    if (Host.ShowToolSwitchHint) Host.ShowToolSwitchHint(h && h->PusherMode() ? _("Pusher") : _("Paint"));
}

void TFrBrush::SetDontShowPusherHelpInfo(bool V) {
    FDontShowPusherHelpInfo = V;
    // The action is ticked while the question is still to be shown, so it holds the opposite of V.
    if (FShowHintForActionPusher) FShowHintForActionPusher->setChecked(!V);
}

void TFrBrush::ToggleSprayer() {
    ClickModeButton(B::SpeedButton_Sprayer);
}

void TFrBrush::TogglePusher() {
    // The row is flipped directly, without ClickModeButton's exclusive group; PusherActivation
    // then releases the sprayer.
    SetMode(B::SpeedButton_Pusher, !Down(B::SpeedButton_Pusher));
    PusherActivation();
}

void TFrBrush::ToggleEraser() {
    ClickModeButton(B::SpeedButton_Eraser);
}

void TFrBrush::ResetFromEraser() {
    // Acts only on a pressed eraser, so a repeated call cannot switch it on.
    if (Down(B::SpeedButton_Eraser)) ClickModeButton(B::SpeedButton_Eraser);
}

void TFrBrush::SprayerRadiusDelta(float Delta) {
    FModel->SetFloat(B::FrameImageSlider_Sprayer_Dispersion,
                     FModel->Float(B::FrameImageSlider_Sprayer_Dispersion) + Delta);
}

// Plays a recorded mode command back. Ctrl 3 sets the pigment adjuster on the head, Ctrl 4 sets
// the pusher, where 1 means on and other numbers off; other Ctrl values are ignored.
void TFrBrush::CommandBrushMode(int Ctrl, float Value) {
    // A played value may be any number a line holds; only small whole ones name a mode.
    const int v = static_cast<int>(std::nearbyint(std::clamp(Value, -1e6f, 1e6f)));
    if (Ctrl == 3) {
        // The range is checked before the cast, so a number outside the enumeration leaves the
        // head's mode alone.
        if (Head() && v >= paOff && v <= paDarken)
            Head()->SetPigmentAdjusterMode(static_cast<TPigmentAdjusterMode>(v));
    } else if (Ctrl == 4) {
        SetMode(B::SpeedButton_Pusher, v == 1);
        PusherActivation();
    }
}

void TFrBrush::OnHWStylusTipChange(int NewMode) {
    // Any non-zero tip mode erases. The head is set directly and the eraser button's row is not
    // touched here.
    if (Head()) Head()->Eraser.SetControl(NewMode != 0 ? ecErase : ecOff);
}

void TFrBrush::OnSprayerModeChange(bool Sprayer) {
    if (Host.ShowToolSwitchHint) Host.ShowToolSwitchHint(Sprayer ? _("Sprayer") : _("Stroking"));
    // Both rows are set silently: they mirror a mode that has already changed, and their handlers
    // would try to change it again.
    FModel->SetValueSilently(B::ComboBoxEx_DepositionMode, Sprayer ? 1 : 0);
    FModel->SetValueSilently(B::SpeedButton_Sprayer, Sprayer ? 1 : 0);
    if (TExPanel* g = Group("scExPanel_Sprayer")) g->setVisible(Sprayer);
}

void TFrBrush::ShowRenderDab(const std::string& Text) {
    if (FLabelRenderDab) FLabelRenderDab->setText(ShownNumbersIn(QString::fromStdString(Text)));
}

void TFrBrush::ShowEraserGroupFor(int EraserControl) {
    // Three conditions must hold together: the host reports a user level, that level is at least 3
    // and the eraser is erasing.
    if (TExPanel* g = Group("scExPanel_Eraser"))
        g->setVisible(Host.UserLevel && Host.UserLevel() >= 3 && EraserControl == ecErase);
}

void TFrBrush::SetUserBrushStiffness(float V) {
    FModel->SetFloat(B::FrameImageSlider_Brush_Stiffness, V);
}
float TFrBrush::UserBrushStiffness() const {
    return FModel->Float(B::FrameImageSlider_Brush_Stiffness);
}
void TFrBrush::SetUserBrushScratchiness(float V) {
    FModel->SetFloat(B::FrameImageSlider_Feibai_Easy, V);
}
float TFrBrush::UserBrushScratchiness() const {
    return FModel->Float(B::FrameImageSlider_Feibai_Easy);
}
void TFrBrush::SetSpeedModIndicator(float X) {
    // The bar counts in percent, so 0.5 shows as 50.
    if (FWetnessModBar) FWetnessModBar->setValue(static_cast<int>(std::nearbyint(X * 100.0f)));
}
bool TFrBrush::AutoSettleEnabled() const {
    return FModel->Bool(B::Switch_AutoSettle);
}
bool TFrBrush::ApplyToActivePaint() const {
    return FModel->Bool(B::Switch_Brush_ApplyTo_ActivePaint);
}
bool TFrBrush::ApplyToSettledPaint() const {
    return FModel->Bool(B::Switch_Brush_ApplyTo_SettledPaint);
}

// ---- energy bars ----------------------------------------------------------------------------------

void TFrBrush::EnableEnergyPorportionsGUI(bool Enabled) {
    EnergyProportionsGUIEnabled = Enabled;
    for (QProgressBar* b : FEnergyBars)
        if (b) b->setVisible(Enabled);
}

void TFrBrush::DoOnTimer100() {
    // Skips the work while the bars are hidden or when there is no tuft to read; the values come
    // from the first tuft alone.
    if (!EnergyProportionsGUIEnabled || !Head() || Head()->Tufts->Count() == 0) return;
    const TEnergyEvaluator& e = *(*Head()->Tufts)[0].EnergyEvaluator;
    // The order must match FEnergyBars and FEnergySliders. The first four parts are measured
    // against the total, the next three against the raw turning energy and the last three against
    // the raw lateral energy.
    const std::pair<float, float> parts[10] = {{e.BendEn, e.TotalEnergy},        {e.TurnEn, e.TotalEnergy},
                                               {e.LatEn, e.TotalEnergy},         {e.FrictEn, e.TotalEnergy},
                                               {e.AbsTurnEn, e.RawTurnEn},       {e.DeltaTurnEn, e.RawTurnEn},
                                               {e.RootDeltaTurnEn, e.RawTurnEn}, {e.LatTwistEn, e.RawLatEn},
                                               {e.StretchEn, e.RawLatEn},        {e.SideBendEn, e.RawLatEn}};
    for (int i = 0; i < 10; ++i) {
        const TEnergyBar bar = EnergyProportion(parts[i].first, parts[i].second);
        if (!FEnergyBars[i]) continue;
        // A part can exceed the whole it is compared with, so the bar is limited to 0..100 while
        // the hint shows the real numbers.
        FEnergyBars[i]->setValue(std::clamp(bar.Percent, 0, 100));
        const QString hint = ShownNumbersIn(QString::fromStdString(bar.Hint));
        FEnergyBars[i]->setToolTip(hint);
        if (FEnergySliders[i]) FEnergySliders[i]->setToolTip(hint);
    }
}

// ---- tuft-shape graph ----------------------------------------------------------------------------

TTuftCurve TFrBrush::GraphShape() const {
    TTuftCurve shape;
    if (!FGraph) return shape;
    for (int i = 0; i < FGraph->NodeCount(); ++i)
        shape.push_back({FGraph->Nodes[i].Coord.X, FGraph->Nodes[i].Coord.Y});
    return shape;
}

void TFrBrush::SetGraphShape(const TTuftCurve& Shape) {
    if (!FGraph) return;
    // The node count is matched first, since the loop below writes to nodes by index.
    if (FGraph->NodeCount() != static_cast<int>(Shape.size())) FGraph->SetNodeCount(static_cast<int>(Shape.size()));
    for (size_t i = 0; i < Shape.size(); ++i)
        FGraph->Nodes[i].Coord = {Shape[i].X, Shape[i].Y};
    FGraph->update();
}

// Sends the drawn curve to the head. The physics update and the wake-up call wait until the main
// window is initialised, so a shape applied during start-up only sets the brush.
void TFrBrush::GraphToBrush() {
    TBrushHead* h = Head();
    if (!h || !FGraph) return;
    TuftCurveToBrush(GraphShape(), *h);
    if (Host.MainWindowInitialized && Host.MainWindowInitialized()) {
        h->PhysicsUpdate(false);
        if (Host.Activity) Host.Activity();
    }
}

void TFrBrush::BrushToGraph() {
    TBrushHead* h = Head();
    if (!h || !FGraph || h->Tufts->Count() == 0) return;
    // Starts from the graph's own nodes. The curve must not come back longer than the node list,
    // because the loop below writes each point to the node of the same index.
    TTuftCurve shape = GraphShape();
    BrushToTuftCurve(*h, shape);
    for (size_t i = 0; i < shape.size(); ++i)
        FGraph->Nodes[i].Coord = {shape[i].X, shape[i].Y};
    FGraph->update();
}

void TFrBrush::ResetGraph() {
    SetGraphShape(DefaultTuftCurve());
}

// ---- thumbnails ---------------------------------------------------------------------------------

QSize TFrBrush::ThumbnailSize() const {
    // The two widths are rounded separately before they are added. Scale 1 gives 93 x 16; scale
    // 1.5 gives 104 + 36 = 140 by 24.
    const float s = DPIScale();
    return QSize(static_cast<int>(std::nearbyint(69 * s)) + static_cast<int>(std::nearbyint(24 * s)),
                 static_cast<int>(std::nearbyint(16 * s)));
}

void TFrBrush::DrawThumbnail(int Index) {
    // No picture is drawn for "no preset" or while the manager is updating its list.
    if (Index < 0 || (FProfiles && FProfiles->Updating())) return;
    const QSize sz = ThumbnailSize();
    const int W = sz.width(), H = sz.height();
    QImage img(W, H, QImage::Format_RGB888);
    img.fill(palette().color(QPalette::Base));
    {
        // This block ends the painter before the image is copied into the list.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(QColor(0xA0, 0xA0, 0xA4));
        const float n = Head() ? Head()->GetNormalizedSize(false) : 0.5f;
        // Rounds the diameter first and halves it upwards: n = 0.5 and H = 16 give 10, and (10 +
        // 1) / 2 is a radius of 5.
        const int r = (static_cast<int>(std::nearbyint(n * H * 1.25f)) + 1) / 2;
        DrawCircleMarker(p, QPoint(H / 2, H / 2), r);
        // The aspect picture: a bar as long as the aspect's ratio.
        static constexpr float ratios[] = {0.5f, 0.75f, 1.1f, 1.5f};
        // The selector indexes a table of four, so an empty combo's -1 must be caught here.
        const int a = std::clamp(FBrushAspectRatioSelector, 0, 3);
        // The bar starts to the right of the marker's area. At scale 1 that is 21, so the longest
        // bar, 1.5 * 28 = 42, ends at 63, well before the tag strip at 85.
        const int x = static_cast<int>(std::nearbyint(H * 1.25f)) + 1;
        const int ph = std::max(2, H / 3);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        p.drawRoundedRect(QRect(x, H / 2 - ph / 2, static_cast<int>(ratios[a] * 28 * DPIScale()), ph), 2, 2);
        const QColor tag = TagColor(FModel->Color(B::FrameColorButton_Brush_Tag_Color));
        p.setPen(tag);
        p.setBrush(tag);
        const int m = static_cast<int>(std::nearbyint(1 * DPIScale()));
        p.drawRect(
            QRect(QPoint(W - static_cast<int>(std::nearbyint(8 * DPIScale())), m), QPoint(W - 1, H - m - 1)));
    }
    // Thumbnails may be drawn out of order. Missing entries before Index are filled with this
    // picture until their own is drawn: Index 3 on an empty list adds four copies.
    while (static_cast<int>(FThumbs.size()) < Index + 1)
        FThumbs.push_back(img);
    FThumbs[Index] = img;
    if (ProfileManager()) {
        // The manager takes a complete icon list, so it is rebuilt from the stored images after
        // each drawing.
        std::vector<QIcon> icons;
        for (const QImage& t : FThumbs)
            icons.emplace_back(QPixmap::fromImage(t));
        ProfileManager()->SetThumbnailImageList(std::move(icons));
    }
}

void TFrBrush::DrawCurrentThumbnail() {
    if (FProfiles) DrawThumbnail(FProfiles->CurrentProfile());
}

void TFrBrush::ItemCallback(int Index) {
    DrawThumbnail(Index);
}

// ---- presets ---------------------------------------------------------------------------------------

void TFrBrush::BindPresetBar() {
    TFrameProfileManager* bar = ProfileManager();
    if (bar) {
        bar->SetCaption(Tr("Preset"));
        bar->setToolTip(Tr("Brush"));
        // Hotkeys are suspended during the edit, so that keys typed into it do not trigger
        // commands.
        bar->OnQuickAccessEditing = [this] {
            if (Host.HotkeysSuspend) Host.HotkeysSuspend();
        };
        bar->OnQuickAccessEdited = [this] {
            if (Host.HotkeysResume) Host.HotkeysResume();
        };
        // Copies the handler, so it must follow the assignment above. A cancelled edit needs it as
        // well, or the hotkeys would stay suspended.
        bar->OnQuickAccessEditCancelled = bar->OnQuickAccessEdited;
        // The preset bar above a splitter, the groups below it.
        if (!FSplitter) {
            // Built once, even if the bar is bound again. Bar and scroll box leave the layout
            // before they move into the splitter, which then takes their place there.
            FSplitter = new QSplitter(Qt::Vertical, this);
            FSplitter->setObjectName("JvOutlookSplitter");
            FSplitter->setToolTip(Tr("Drag to Resize Quick Access Panel"));
            FSplitter->setAccessibleName(Tr("Drag to Resize Quick Access Panel"));
            FSplitter->setChildrenCollapsible(false);
            auto* l = static_cast<QVBoxLayout*>(layout());
            l->removeWidget(bar);
            l->removeWidget(ScrollBox());
            FSplitter->addWidget(bar);
            FSplitter->addWidget(ScrollBox());
            FSplitter->setStretchFactor(1, 1);
            l->addWidget(FSplitter, 1);
            // The handles (the first one, before the bar, never shows) read by what they do.
            for (int i = 0; i < FSplitter->count(); ++i)
                if (QSplitterHandle* hnd = FSplitter->handle(i)) {
                    hnd->setToolTip(Tr("Drag to Resize Quick Access Panel"));
                    hnd->setAccessibleName(hnd->toolTip());
                }
        }
    }
    // A manager that is already set is kept; the bar's own is the fallback.
    if (!FProfiles && bar) FProfiles = &bar->Manager();
    if (!FProfiles) return;
    FProfiles->HintCaption = _("Brush");
    FProfiles->OnAfterProfileChange = [this](int i) { AfterProfileChange(i); };
}

void TFrBrush::AfterProfileChange(int Index) {
    DrawCurrentThumbnail();
    if (Index >= 0 && FProfiles && Host.ShowToolSwitchHint)
        Host.ShowToolSwitchHint(ShownName(FProfiles->GetProfileName(Index)));
    // The recording takes the manager's current index, also when Index is negative and no hint is
    // shown.
    if (FProfiles) Record('T', static_cast<float>(FProfiles->CurrentProfile()));
}

void TFrBrush::CycleBrush() {
    if (Host.SetCyclingBrushProfile) Host.SetCyclingBrushProfile(true);
    // Clears the cycling flag when the function is left, by an exception too; otherwise the size
    // hint would stay held back.
    struct TReset {
        TFrBrush& F;
        ~TReset() {
            if (F.Host.SetCyclingBrushProfile) F.Host.SetCyclingBrushProfile(false);
        }
    } reset{*this};
    if (FProfiles) FProfiles->CycleProfile(false);
}

void TFrBrush::UserSetBrushProfile(int ProfileIndex) {
    if (FProfiles) SelectPresetByIndex(*FProfiles, ProfileIndex);
}

// ---- life cycle -------------------------------------------------------------------------------------

bool TFrBrush::Init(int BetaFeature, float Scale) {
    Count("Init");
    if (!FModel) return true;
    SetDPIScale(Scale);
    if (FWetnessModBar) FWetnessModBar->hide();
    BindPresetBar();
    SetBetaFeature(BetaFeature);
    // Defaults for values the files may not hold. They are set silently because RestoreStorages
    // runs the stiffness handlers itself afterwards.
    FModel->SetValueSilently(B::FrameImageSlider_Brush_Spread_Easy, 0.5);
    FModel->SetValueSilently(B::FrameImageSlider_Brush_Stiffness, 0.5);
    RestoreStorages();
    FModel->RunChangeHandlers(B::FrameSlider_HideTip_Thres_Feibai);
    FModel->RunChangeHandlers(B::FrameSlider_HideTip_Thres_Angle);
    // The shift starts at 0.05 whatever was stored. The handlers are also run explicitly, so
    // stylus, dot and tooltip are set even if the value was 0.05 already.
    FModel->SetFloat(B::FrameSlider_Cursor_Shift, 0.05f);
    FModel->RunChangeHandlers(B::FrameSlider_Cursor_Shift);
    FModel->SetIndex(B::ComboBoxEx_DepositionMode, 0);
    // The slider's upper end comes from the head, so it can be set only once there is one.
    if (TBrushHead* h = Head()) FModel->SetRange(B::FrameSlider_Brush_Size, 0, h->MaxSize);
    // Keeps the ramp between 2 and 6 pixels: scale 0.25 gives 2, scale 1 gives 6 and scale 2 still
    // gives 6.
    if (FRamp) FRamp->setFixedHeight(std::max(2, std::min(static_cast<int>(std::nearbyint(6 * Scale)), 6)));
    FModel->RunChangeHandlers(B::FrBarSpinEdit_Blender_FilterSize);
    FBrushAspectRatioSelector = std::max(0, FModel->Index(B::ComboBoxEx_BrushAspect));
    if (TBrushHead* h = Head()) {
        BrushToGraph();
        UpdateVisualFeedback(h->GetNormalizedSize(false), FModel->Int(B::FrameSlider_Brush_Size));
    }
    OnStiffnessChange();
    PlaceCursorDot();
    UpdateUIMode();
    // Set last, so width changes during the steps above do not refresh the display.
    FInitialized = true;
    return true;
}

// Does the work that needs a laid-out panel: the saved scroll position and the first restore of
// the presets. It runs once. Without a preset manager it stops early, and FMyOwnInitRestoreDone
// stays false.
void TFrBrush::MyOnAfterShow() {
    Count("MyOnAfterShow");
    if (FMyOnAfterShowCalled || !FModel) return;
    FMyOnAfterShowCalled = true;
    // Gives the content its real size first; a scroll value set before that would be cut to the
    // old range.
    ScrollBox()->widget()->adjustSize();
    if (FMyOwnInitRestoreDone || !FProfiles) return;
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    FProfiles->InitialRestoreProfiles(
        FPresetStorage.get(), [this](TProfileManager&, int i) { ItemCallback(i); }, true, true);
    // The second argument tells the bar whether this is a start without an existing main file; 3
    // is the row count handed over with it.
    if (TFrameProfileManager* bar = ProfileManager()) bar->RestoreQuickAccessRow(3, !FMainFileExisted);
    FMyOwnInitRestoreDone = true;
    DrawCurrentThumbnail();
}

void TFrBrush::MyOnRollUp() {
    if (!FMyOwnInitRestoreDone) return;
    // Returns to the position loaded at start, as FSavedScrollPos is not updated while scrolling.
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrBrush::RefreshUI() {
    Count("RefreshUI");
    if (TExPanel* g = Group("scExPanel_Shape")) g->update();
}

void TFrBrush::SetBetaFeature(int Level) {
    // Kept because SetUserLevel needs it later to decide on the 2D dab group.
    FBetaFeature = Level;
    if (!FModel) return;
    if (QToolButton* b = ModeButton(B::Button_Blower)) b->setVisible(Level > 2);
    if (QToolButton* b = ModeButton(B::Button_Brush_Rewet)) b->setVisible(Level > 2);
    if (TExPanel* g = Group("scExPanel_Dab2D")) g->setVisible(Level > 2);
    UpdateUIMode();
}

void TFrBrush::SetDPIScale(float Scale) {
    if (Scale == DPIScale()) return;
    TToolFrame::SetDPIScale(Scale);
    // Thumbnail size depends on the scale, so the images are discarded and redrawn. Before the
    // presets are restored there is nothing to redraw.
    if (FMyOwnInitRestoreDone && FProfiles) {
        FThumbs.clear();
        for (int i = 0; i < FProfiles->ProfileCount(); ++i)
            DrawThumbnail(i);
    }
}

void TFrBrush::SetUserLevel(int Level) {
    if (!FModel) return;
    // The general rule runs first because it may show groups that the lines below must hide again,
    // or the reverse.
    TExPanel::SetUserLevel(ScrollContent(), Level);
    // The groups with rules of their own.
    if (TExPanel* g = Group("scExPanel_Sprayer")) g->setVisible(Head() ? Head()->IsInSprayerMode() : false);
    if (TExPanel* g = Group("scExPanel_Eraser"))
        g->setVisible(Level >= 3 && Head() && Head()->Eraser.IsErasing());
    if (TExPanel* g = Group("scExPanel_Dab2D")) g->setVisible(FBetaFeature > 2);
    if (TExPanel* g = Group("scExPanel_Blender")) g->hide();
}

void TFrBrush::SetSystemMode(TSystemMode Mode) {
    // The pigment adjuster's button is offered in the full system mode alone.
    if (QToolButton* b = ModeButton(B::Button_Pigment_Amount_Adjuster)) b->setVisible(Mode == smFull);
}

void TFrBrush::DoOnShutDown() {
    // Leaves the adjuster through the head, so the program does not shut down with the temporary
    // mode still on.
    if (FModel && Down(B::Button_Pigment_Amount_Adjuster) && Head()) Head()->DisablePigmentAmountAdjuster();
}

// ---- the panel's own storages -------------------------------------------------------------------

void TFrBrush::SetStorageFiles(TIniFile* Main, TIniFile* Casual, bool MainFileExistedAtStart) {
    // Both files are kept as plain pointers, used again by Finalize, so they must stay alive until
    // then. A null file makes its restore and save do nothing.
    FMainIni = Main;
    FCasualIni = Casual;
    FMainFileExisted = MainFileExistedAtStart;
}

void TFrBrush::RestoreStorages() {
    // The main file goes first; the follow-up steps at the end of RestoreStorage run after both,
    // so the second pass sees the values of the two files together.
    RestoreStorage(false);
    RestoreStorage(true);
}

void TFrBrush::RestoreStorage(bool Casual) {
    TIniFile* ini = Casual ? FCasualIni : FMainIni;
    if (!ini || !FModel) return;
    // Main-file keys go through ScramblePropertyName and the casual file's do not. SaveStorage
    // must use the same rule, or stored values would no longer be found.
    auto key = [Casual](const std::string& k) { return Casual ? k : ScramblePropertyName(k); };
    auto read = [&](const std::string& k) -> std::optional<std::string> {
        if (!ini->ValueExists(kSection, key(k))) return std::nullopt;
        return ini->ReadString(kSection, key(k), "");
    };
    TSettingValues values;
    const TSettingStore store = Casual ? TSettingStore::stExtra : TSettingStore::stMain;
    // Save serves here as the list of known names; its values are ignored. Names absent from the
    // file are left out of what Restore receives.
    for (const auto& [k, v] : FModel->Save(TSettingOwner::soBrush, store))
        if (auto t = read(k)) values[k] = *t;
    const TRestoreReport report = FModel->Restore(TSettingOwner::soBrush, store, values);
    if (Console)
        for (const std::string& e : report.Errors)
            Console->Display("FrBrush: " + e, 1);
    auto tab = [&](QTabWidget* t, const char* name) {
        // The stored page must exist: with four pages, 0 to 3 are accepted and anything else
        // leaves the page as it is.
        if (auto v = ParsePresetNumber(read(std::string(name) + ".TabIndex")))
            if (*v >= 0 && *v < t->count()) t->setCurrentIndex(static_cast<int>(*v));
    };
    tab(FAdvancedPages, "PageControl_Brush_Advanced_Params");
    tab(FStructurePages, "PageControl_Brush_Structure_Advanced");
    if (!Casual) {
        if (auto v = ParsePresetNumber(read("ScrollPos"))) {
            // Remembered as well as applied, because MyOnAfterShow sets it again once the content
            // has its size.
            FSavedScrollPos = static_cast<int>(*v);
            ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
        }
        if (auto v = ParsePresetNumber(read("ProfileManagerHeight")))
            if (TFrameProfileManager* bar = ProfileManager())
                bar->QuickAccessRowCountLastValue = std::clamp(static_cast<int>(*v), 0, 20);
    } else {
        for (const char* g : kCasualGroups)
            if (auto t = read(std::string(g) + ".RollUpState"))
                if (TExPanel* p = Group(g)) p->SetRolledUp(*t == "TRUE" || *t == "1");
        if (auto t = read("DontInformPusherMode")) SetDontShowPusherHelpInfo(*t == "TRUE" || *t == "1");
    }
    // After either restore: the energy bars, the side streak, the brush type.
    EnableEnergyPorportionsGUI(FModel->Bool(B::CheckBox_Show_Realtime_EnergyPorportions));
    // The side streak is derived from the easy streak slider and not taken from the file: 0.8
    // there gives 0.6 here. It therefore has to follow the restore.
    FModel->SetFloat(B::FrameSlider_Feibai_SideStroke_Streak,
                     FModel->Float(B::FrameImageSlider_Brush_Streak_Easy) * 0.75f);
    ApplyBrushType();
}

// Writes the counterpart of RestoreStorage. Key names and the "TRUE"/"FALSE" spelling must stay in
// step with the reading side.
void TFrBrush::SaveStorage(bool Casual) {
    TIniFile* ini = Casual ? FCasualIni : FMainIni;
    if (!ini || !FModel) return;
    auto write = [&](const std::string& k, const std::string& v) {
        ini->WriteString(kSection, Casual ? k : ScramblePropertyName(k), v);
    };
    const TSettingStore store = Casual ? TSettingStore::stExtra : TSettingStore::stMain;
    for (const auto& [k, v] : FModel->Save(TSettingOwner::soBrush, store))
        write(k, v);
    write("PageControl_Brush_Advanced_Params.TabIndex", std::to_string(FAdvancedPages->currentIndex()));
    write("PageControl_Brush_Structure_Advanced.TabIndex", std::to_string(FStructurePages->currentIndex()));
    if (!Casual) {
        write("ScrollPos", std::to_string(ScrollBox()->verticalScrollBar()->value()));
        write("ProfileManagerHeight",
              std::to_string(ProfileManager() ? ProfileManager()->QuickAccessRowCount() : 3));
    } else {
        for (const char* g : kCasualGroups)
            if (TExPanel* p = Group(g))
                write(std::string(g) + ".RollUpState", p->RolledUp() ? "TRUE" : "FALSE");
        // In the casual file these two are plain zeros; RestoreStorage takes both values from the
        // main file alone.
        write("ScrollPos", "0");
        write("ProfileManagerHeight", "0");
        write("DontInformPusherMode", FDontShowPusherHelpInfo ? "TRUE" : "FALSE");
    }
}

void TFrBrush::Finalize() {
    if (!FModel) return;
    SaveStorage(false);
    SaveStorage(true);
    // Flushes only while the manager still uses this panel's storage and a preset is selected;
    // otherwise the flush would go to a different storage or have no preset to write.
    if (FProfiles && FProfiles->Storage() == FPresetStorage.get() && FProfiles->CurrentProfile() >= 0)
        FProfiles->Flush();
}

// ---- parts and events ---------------------------------------------------------------------------------

TExPanel* TFrBrush::Group(const char* Name) const {
    const auto it = FGroups.find(Name);
    return it == FGroups.end() ? nullptr : it->second;
}

QWidget* TFrBrush::Control(const char* Name) const {
    // Searches by object name through all levels below the panel, and gives null when there is no
    // such widget, so callers check.
    return findChild<QWidget*>(QString::fromUtf8(Name));
}

// Lays the visible mode buttons out in as many equal columns as fit, four at most. It runs from
// the grid's own resize, show and layout events, so it must do nothing when the result would be
// the same.
void TFrBrush::ReflowModeGrid() {
    auto* grid = static_cast<QGridLayout*>(FModeGrid->layout());
    std::vector<QToolButton*> shown;
    uint32_t key = 0; // which buttons show, and (below) in how many columns
    int widest = 1, bit = 0;
    for (const TModeButtonInfo& info : kModeButtons) {
        // The pointer is used unchecked, so each row of kModeButtons needs a button in the map
        // before the first layout event.
        QToolButton* b = FModeButtons[TSettingId(info.Row).Index];
        ++bit;
        if (b->isHidden()) continue; // a button the user level hides leaves no gap
        // Visible buttons use the bits from 1 up and the column count starts at bit 16, so the
        // table may hold at most 15 buttons before the two overlap.
        key |= 1u << bit;
        shown.push_back(b);
        widest = std::max(widest, b->sizeHint().width());
    }
    const QMargins m = grid->contentsMargins();
    const int room = FModeGrid->width() - m.left() - m.right();
    // One spacing is added because the last column has no gap after it. With buttons 70 wide and a
    // spacing of 6, room for 200 gives 206 / 76 = 2 columns, and 300 gives 306 / 76 = 4.
    const int cols = std::clamp((room + grid->spacing()) / (widest + grid->spacing()), 1, 4);
    key |= static_cast<uint32_t>(cols) << 16;
    // Moving buttons raises another layout request; the unchanged key ends that cycle here.
    if (key == FModeGridKey) return;
    FModeGridKey = key;
    for (size_t i = 0; i < shown.size(); ++i) {
        grid->removeWidget(shown[i]);
        grid->addWidget(shown[i], static_cast<int>(i) / cols, static_cast<int>(i) % cols);
    }
    // Columns left over from a wider arrangement get no stretch, or they would keep taking a share
    // of the width.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, c < cols ? 1 : 0);
}

// Watches the mode grid, the groups and the size and mode labels. Events used for size dragging or
// mode stepping are consumed by returning true; the others go on to the base class, including
// those that only caused a reflow or a focus change.
bool TFrBrush::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type t = E->type();
    if (Watched == FModeGrid && (t == QEvent::Resize || t == QEvent::LayoutRequest || t == QEvent::Show))
        ReflowModeGrid();
    if (t == QEvent::MouseMove || t == QEvent::Enter) {
        if (Host.Activity) Host.Activity();
        // The groups that take the wheel give the scroll box the focus.
        if (auto* g = qobject_cast<TExPanel*>(Watched))
            for (const char* n : kWheelGroups)
                if (g->objectName() == n && (!Host.AppInForeground || Host.AppInForeground())) {
                    // Focus is moved only when the box lacks it, since mouse moves arrive here
                    // constantly.
                    if (!ScrollBox()->hasFocus()) ScrollBox()->setFocus(Qt::MouseFocusReason);
                    break;
                }
    }
    const bool sizeControl = Watched == FLabelSize || Watched == FSampleCircle || Watched == FPanelSize;
    const bool mouse =
        t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease;
    if (sizeControl && mouse) {
        auto* me = static_cast<QMouseEvent*>(E);
        if (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            // Global coordinates let the drag carry on over the three size widgets, whose local
            // positions differ.
            FSizeDrag.Press(static_cast<int>(me->globalPosition().y()));
            return true;
        }
        if (t == QEvent::MouseMove && FSizeDrag.Down) {
            const int step = FSizeDrag.Move(static_cast<int>(me->globalPosition().y()), DPIScale());
            // The step is added to the row's current value, so the drag works from whatever size
            // is set at that moment.
            if (step != 0) SetBrushSize(FModel->Int(B::FrameSlider_Brush_Size) + step);
            return true;
        }
        if (t == QEvent::MouseButtonRelease && FSizeDrag.Down) {
            FSizeDrag.Release();
            return true;
        }
    }
    if (Watched == FLabelMode && t == QEvent::MouseButtonRelease) {
        // The "Mode" label steps the mode combo to its next item.
        const int n = SettingItemCount(TSettingsModel::Def(B::ComboBoxEx_DepositionMode));
        // Wraps round at the end: with two items, index 1 goes back to 0. The item count must not
        // be zero.
        FModel->SetIndex(B::ComboBoxEx_DepositionMode, (FModel->Index(B::ComboBoxEx_DepositionMode) + 1) % n);
        return true;
    }
    return TToolFrame::eventFilter(Watched, E);
}

} // namespace lw
