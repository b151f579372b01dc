/*
 * Turns one display level number into a set of model switches and host calls. The combo and slider
 * handlers, forced display and the detail limit all end in SetBrushUILevel, which looks the level
 * up in a table and skips a level that is already applied. FLevel holds the applied level while
 * the combo row holds the chosen one, and forced display lets the two differ for a time.
 */
#include "uBrushUILevel.h"

#include <algorithm>
#include <cstdio>

#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

constexpr TBrushUILevelRow Rows[BrushUILevelCount] = {
    // name, force hidden, handle, indicative only, shadow, transparency, tuft shader, dot cursor
    {"None", true, false, true, false, false, btsSimple, false},
    {"Dot", true, false, true, false, false, btsSimple, true},
    {"Low", false, false, true, false, false, btsSimple, true},
    {"Mid", false, false, true, false, true, btsOutline, true},
    {"High", false, true, true, false, true, btsOutline, true},
    {"Full", false, true, false, false, true, btsOutline, true},
};
// What every level starts from (and all a level outside the table gets).
constexpr TBrushUILevelRow Common = {"", false, true, true, false, true, btsOutline, true};

template <class F, class... A>
void Run(const F& f, A&&... a) {
    // Host entries are optional: an empty one is skipped.
    if (f) f(std::forward<A>(a)...);
}

} // namespace

const TBrushUILevelRow& BrushUILevelRow(int Level) {
    return Level >= 0 && Level < BrushUILevelCount ? Rows[Level] : Common;
}

TBrushUILevel::TBrushUILevel(TSettingsModel& Model) : FModel(Model) {}

TBrushUILevel::~TBrushUILevel() {
    // The handlers capture this object, so they must leave the model before it goes.
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

void TBrushUILevel::Bind() {
    // A second Bind would subscribe the same handlers twice.
    if (!FTokens.empty()) return;
    FTokens.push_back(FModel.OnChange(S::ComboBox_BrushDetails, [this](auto) {
        const int index = FModel.Index(S::ComboBox_BrushDetails);
        FModel.SetFloat(S::FrameSlider_UI_Brush_Details, static_cast<float>(index));
        // Should the slider's handler have applied this level already, the call finds it equal to
        // FLevel and returns.
        SetBrushUILevel(index, true, false);
    }));
    FTokens.push_back(FModel.OnChange(S::FrameSlider_UI_Brush_Details,
                                      [this](auto) { SetBrushUILevel(ChosenLevel(), true, false); }));
}

int TBrushUILevel::ChosenLevel() const {
    return FModel.Index(S::ComboBox_BrushDetails);
}

void TBrushUILevel::SetBrushUILevel(int Level, bool MoveBrushToScreenCenter, bool ForceUpdate) {
    if (Level == FLevel && !ForceUpdate) return;
    const bool changed = Level != FLevel;
    // Set before the model is written, so a handler that asks for the same level again returns at
    // once.
    FLevel = Level;
    const bool known = Level >= 0 && Level < BrushUILevelCount;
    const TBrushUILevelRow& r = BrushUILevelRow(Level);
    Run(Host.SetDotCursorVisible, r.DotCursor);
    FModel.SetBool(S::CheckBox_Force_Hidden_Brush, r.ForceHiddenBrush);
    FModel.SetBool(S::CheckBox_Display_Handle, r.HandleShown);
    Run(Host.SetHandleIndicativeOnly, r.HandleIndicativeOnly);
    FModel.SetBool(S::CheckBox_Shadow, r.Shadow);
    // A level outside the table leaves the transparency switch, tuft shader and hint as they were.
    if (known) {
        FModel.SetBool(S::CheckBox_Brush_Correct_Transparency, r.CorrectTransparency);
        Run(Host.SetTuftShader, r.TuftShader);
        FHint = std::string(_("Brush display")) + ": " + _(r.Name);
        Run(Host.SetComboHint, FHint);
    }
    // Reads the switch back from the model, since an unknown level has not written it.
    Run(Host.UpdateUseBrushLayer, FModel.Bool(S::CheckBox_Brush_Correct_Transparency), Level);
    Run(Host.BrushParamChanged, Level, MoveBrushToScreenCenter);
    if (changed && Host.Console) {
        char head[48];
        std::snprintf(head, sizeof head, "BrushUI = %d | ", Level);
        Host.Console(head + FHint, 3);
    }
    const bool brushLayer = Level >= 3;
    Run(Host.SetFaderEnabled, Level >= 2);
    Run(Host.SetCacheNeedsBrushLayer, brushLayer);
    FModel.SetEnabled(S::CheckBox_Brush_Vis_Checker, Level == 2);
    FModel.SetEnabled(S::CheckBox_Brush_Correct_Transparency, brushLayer);
    FModel.SetEnabled(S::CheckBox_Brush_Vis_Tex, brushLayer);
}

void TBrushUILevel::ForceDisplayBrushUILevel(bool ForceDisplay) {
    // Ending a forced display that was not begun does nothing, so callers need not track it.
    if (!ForceDisplay && !FForcedDisplay) return;
    Run(Host.Console, std::string(ForceDisplay ? "Force Disp BrushHead ON" : "Force Disp BrushHead OFF"), 0);
    if (ForceDisplay) {
        // Forcing raises the level but does not lower it: chosen 2 gives 4, chosen 5 stays 5. The
        // combo keeps the choice for the way back.
        SetBrushUILevel(std::max(ChosenLevel(), 4), false, false);
        FForcedDisplay = true;
    } else {
        SetBrushUILevel(ChosenLevel(), false, false);
        FForcedDisplay = false;
    }
}

void TBrushUILevel::AvoidUsingDetailedBrushVis() {
    // A chosen 5 becomes 2, a chosen 1 stays and -1 becomes 0. The handlers are then run
    // explicitly, also when the index did not change.
    const int index = std::clamp(ChosenLevel(), 0, 2);
    FModel.SetValueSilently(S::ComboBox_BrushDetails, index);
    FModel.RunChangeHandlers(S::ComboBox_BrushDetails);
}

} // namespace lw
