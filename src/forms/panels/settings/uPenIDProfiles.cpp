/*
 * Saves and brings back what belongs to each pen: rows of the settings model, two named values
 * reached through Host, and a brush tilt. The constructor hooks the storage's save and restore
 * steps; Attach then binds that storage to the profile manager and the switcher's events to the
 * handlers. The apply handler reads the display name and the tilt labels from the model, so the
 * profile's rows have to be restored before it runs. Host callbacks are tested at each call and
 * may be filled in after construction.
 */
#include "uPenIDProfiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "uConsole.h"
#include "uPenID.h"
#include "uProfileManager.h"
#include "uUtilsText.h"

namespace lw {

using S = TSettingsCtl;
using B = TBrushCtl;

namespace {

constexpr int kMouseOnly = 2; // TBrushTiltControl::tcMouseOnly

// The whole trimmed text has to be one number: "7" gives 7, while "7a", an empty text or a value
// too large for int gives nothing.
std::optional<int> ParseInt(const std::string& Text) {
    const std::string_view t = TrimText(Text);
    int v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace

// The hooks set here capture this object, so it must stay at one address for as long as the
// storage can call them.
TPenIDProfiles::TPenIDProfiles(TSettingsModel& Model, std::function<bool()> MultiPenMode)
    : FModel(Model), FMultiPenMode(std::move(MultiPenMode)), FStorage(Model, PenIDProfileRows()) {
    // The wetness level and the adjustment mode are kept with every pen, and given back only while
    // pens switch (one pen alone keeps what the user set).
    TPresetNamedValue wetness;
    wetness.Key = "WetnessLevel";
    wetness.Save = [this] { return std::to_string(Host.EasyWetnessLevel ? Host.EasyWetnessLevel() : 0); };
    wetness.Restore = [this](const std::string& Text) {
        const std::optional<int> v = ParseInt(Text);
        if (!v || *v < 0 || *v > 11) return false;
        // A valid level counts as restored even when it is not applied: outside multi-pen mode "7"
        // returns true and leaves the brush alone, while "12" returns false in either mode.
        if (FMultiPenMode && FMultiPenMode() && Host.SetEasyWetnessLevel) Host.SetEasyWetnessLevel(*v);
        return true;
    };
    TPresetNamedValue adjustment;
    adjustment.Key = "AdjustmentMode";
    adjustment.Save = [this] { return std::to_string(Host.AdjustmentMode ? Host.AdjustmentMode() : 0); };
    adjustment.Restore = [this](const std::string& Text) {
        const std::optional<int> v = ParseInt(Text);
        if (!v || *v < 0 || *v > 2) return false;
        if (FMultiPenMode && FMultiPenMode() && Host.SetAdjustmentMode) Host.SetAdjustmentMode(*v);
        return true;
    };
    FStorage.NamedValues = {wetness, adjustment};
    // A pen without tilt of its own keeps the brush's tilt in its profile.
    FStorage.BeforeSave = [this] {
        // When the pen supplies the tilt itself, the labels keep their earlier text, so a passing
        // pen angle is not stored as the kept one.
        if (!KeepsOwnTilt() || !Host.BrushPitch || !Host.BrushRoll) return;
        FModel.SetText(S::Label_PenID_TiltX, FormatAngle(Host.BrushPitch()));
        FModel.SetText(S::Label_PenID_TiltY, FormatAngle(Host.BrushRoll()));
    };
    // The sprayer's state goes to the brush again after a pen's values came back.
    FStorage.AfterRestore = [this] {
        if (FModel.Bool(B::SpeedButton_Sprayer)) FModel.RunChangeHandlers(B::SpeedButton_Sprayer);
    };
}

void TPenIDProfiles::Attach(TProfileManager& Manager, TPenIDSwitcher& Switcher) {
    Manager.AskForDefaultOnLoadingEmptySet = false;
    Manager.AddToBottom = true;
    Manager.InitialRestoreProfiles(&FStorage, nullptr, false, false);
    Switcher.Init(&Manager);
    // Both events capture this object, so it has to live as long as the switcher can raise them.
    Switcher.OnCreateIDAssociation = [this](const TPenIDAssociation& a) { OnCreateIDAssociation(a); };
    Switcher.OnApplyIDAssociation = [this](const TPenIDAssociation& a) { OnApplyIDAssociation(a); };
}

bool TPenIDProfiles::KeepsOwnTilt() const {
    const bool penTilt = Host.StylusHasTilt && Host.StylusHasTilt();
    const int control = Host.BrushTiltControl ? Host.BrushTiltControl() : 0;
    // Without a StylusHasTilt callback the pen counts as reporting no tilt, and the result is
    // true.
    return !penTilt || control == kMouseOnly;
}

void TPenIDProfiles::OnCreateIDAssociation(const TPenIDAssociation& Association) {
    if (Console) Console->DebugMsg("OnCreateIDAssociation " + Association.DisplayProfileName, 3);
    FModel.SetText(S::Edit_PenID_DisplayName, Association.DisplayProfileName);
}

void TPenIDProfiles::OnApplyIDAssociation(const TPenIDAssociation&) {
    // The name comes from the restored row and not from the association, so a display name that
    // was edited decides which presets are looked up.
    const std::string name = FModel.Text(S::Edit_PenID_DisplayName);
    if (Host.ApplyBrushPreset) Host.ApplyBrushPreset(name);
    if (Host.ApplyColorPreset) Host.ApplyColorPreset(name);
    FModel.RunChangeHandlers(B::SpeedButton_Eraser);
    FModel.RunChangeHandlers(B::SpeedButton_Sprayer);
    if (!KeepsOwnTilt() || !Host.SetBrushPitchRoll) return;
    // A label that is no number keeps that angle as it is.
    const std::optional<float> pitch = ParseAngle(FModel.Text(S::Label_PenID_TiltX));
    const std::optional<float> roll = ParseAngle(FModel.Text(S::Label_PenID_TiltY));
    if (!pitch || !roll) {
        if (Console) Console->Display("Pen profile tilt is no number: \"" + FModel.Text(S::Label_PenID_TiltX) + "\", \"" +
                                      FModel.Text(S::Label_PenID_TiltY) + "\"", 1);
    }
    // Both angles go out in one call, so an unreadable one is filled from the brush: "12,5" and
    // "abc" set pitch 12.5 and the current roll, or 0 without a BrushRoll callback.
    Host.SetBrushPitchRoll(pitch ? *pitch : (Host.BrushPitch ? Host.BrushPitch() : 0.0f),
                           roll ? *roll : (Host.BrushRoll ? Host.BrushRoll() : 0.0f));
}

std::optional<float> TPenIDProfiles::ParseAngle(const std::string& Text) {
    std::string s(TrimText(Text));
    for (char& c : s)
        if (c == ',') c = '.';
    // std::from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+') s.erase(0, 1);
    float v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // "1,234.5" has become "1.234.5" by now; parsing stops at the second point and the text is
    // refused. std::from_chars also reads "inf" and "nan", hence the finite test.
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string TPenIDProfiles::FormatAngle(float Degrees) {
    char buf[32];
    // One decimal is kept: 12.34 is stored as "12.3" and comes back as 12.3.
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(Degrees));
    // "%.1f" follows the C locale's decimal point; the profile always keeps a ".".
    for (char* p = buf; *p; ++p)
        if (*p == ',') *p = '.';
    return buf;
}

} // namespace lw
