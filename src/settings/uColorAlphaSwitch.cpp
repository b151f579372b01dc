#include "uColorAlphaSwitch.h"

#include "uConsole.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uHookCall.h"

namespace lw {

namespace {
using C = TColorsCtl;
using S = TSettingsCtl;
using P = TPaperMatCtl;

// Older artworks than this keep their paint in the RGB format and must be converted.
constexpr int kFirstRGBAFileVersion = 20;
} // namespace

TRGBAModeSwitch::TRGBAModeSwitch(TSettingsModel& m, TColorPanelValues& colors) : FModel(m), FColors(colors) {
    FTokens.push_back(m.OnChange(C::Switch_RGBAMode, [this](TSettingId id) { ApplyRGBAModeSwitch(FModel.Bool(id)); }));
    FTokens.push_back(m.OnChange(C::ComboBox_SourceAlphaMode, [this](TSettingId id) {
        if (Console) Console->Display("SourceAlphaMode := " + std::to_string(FModel.Index(id)));
    }));
    // "Paling" runs the deposition blend's handling; its own value goes nowhere.
    FTokens.push_back(m.OnChange(C::FrameImageSlider_Color_Paling,
                                 [this](TSettingId) { FModel.RunChangeHandlers(C::FrameImageSlider_Color_Blend); }));
}

TRGBAModeSwitch::~TRGBAModeSwitch() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

int TRGBAModeSwitch::CurrentMode() const {
    return Hooks.ArtworkAlphaMode ? Hooks.ArtworkAlphaMode() : ArtworkAlphaFromRGB;
}

std::string TRGBAModeSwitch::ConversionQuestion() {
    return std::string(_("We need to upgrade your artwork format in order to use this new features.")) + "\r\n\r\n" +
           _("The conversion is not reversible.") + "\r\n\r\n" + _("Do you want to proceed?");
}

bool TRGBAModeSwitch::ApplyRGBAModeSwitch(bool on) {
    // 1: the settings window's list shows the requested mode. Only shown: the record takes it below,
    // after the question, so nothing is switched or converted before the user has answered.
    FModel.SetValueSilently(S::ComboBox_ArtworkAlphaMode, on ? FDefaultRGBAMode : ArtworkAlphaFromRGB);
    const int requested = FModel.Index(S::ComboBox_ArtworkAlphaMode);
    // 2
    const int version = Hooks.FileVersion ? Hooks.FileVersion() : -1;
    const bool notNewBlank = Hooks.IsNewBlankArtwork ? !Hooks.IsNewBlankArtwork() : false;
    const bool result = SwitchToArtworkAlphaMode(requested, version, notNewBlank);
    // 3: once on, only the artwork's own mode turns the switch off again.
    FModel.SetEnabled(C::Switch_RGBAMode, !FModel.Bool(C::Switch_RGBAMode));
    FLastResult = result;
    return result;
}

bool TRGBAModeSwitch::SwitchToArtworkAlphaMode(int requested, int fileVersion, bool notNewBlank) {
    bool result = true;
    if (requested != CurrentMode()) {
        if (!notNewBlank || requested == ArtworkAlphaFromRGB || fileVersion >= kFirstRGBAFileVersion) {
            CallHook(Hooks.SetArtworkAlphaMode, requested);
            CallHook(Hooks.UpdateAllCache);
        } else {
            const std::string caption = std::string("Lumiwash - ") + _("Confirm");
            const std::string text = ConversionQuestion();
            const bool ok = Hooks.Confirm ? Hooks.Confirm(caption, text)
                                          : ShowMessageBox(TMsgKind::mkConfirmation, caption, text,
                                                           {mrOk, mrCancel}) == mrOk;
            if (ok) {
                CallHook(Hooks.UpdateToLatestVersion);
                CallHook(Hooks.ConvertToRGBA, FModel.Float(S::FrBarSpinEdit_ConvertRGBA_Opaque));
                CallHook(Hooks.SetArtworkAlphaMode, requested);
                if (Hooks.PaperHasContent && !Hooks.PaperHasContent())
                    CallHook(Hooks.ClearWetAndSettledPaint);
                else
                    CallHook(Hooks.UpdateAllCache);
            } else {
                FColors.MakeOldRGBCompatible();
                CallHook(Hooks.AutoSettleOff);
                result = false;
            }
        }
        // d
        if (CurrentMode() != ArtworkAlphaFromRGB) FColors.SetDepositionBlend(0.0f);
    }
    // e
    ApplyEnabling();
    return result;
}

void TRGBAModeSwitch::ApplyEnabling() {
    const bool on = FModel.Bool(C::Switch_RGBAMode);
    // The source-alpha group: the mode list, and with it the user alpha.
    FModel.SetEnabled(C::ComboBox_SourceAlphaMode, on);
    CallHook(Hooks.SetLayerBlendOptionsEnabled, !on);
    FModel.SetEnabled(P::Switch_GranulationPerLayer, on);
    ApplyMasterAlphaEnabling();
}

void TRGBAModeSwitch::ApplyMasterAlphaEnabling() {
    const bool on = FModel.Bool(C::Switch_RGBAMode);
    FModel.SetEnabled(C::FrameSlider_MasterAlpha, on);
    if (on)
        FModel.RunChangeHandlers(C::FrameSlider_MasterAlpha);
    else
        FModel.SetFloat(C::FrameSlider_MasterAlpha, 1.0f);
}

bool TRGBAModeSwitch::AskSwitchToRGBAMode(const std::string&) {
    if (!FModel.Bool(C::Switch_RGBAMode))
        FModel.SetBool(C::Switch_RGBAMode, true); // runs the switching
    else if (CurrentMode() == ArtworkAlphaFromRGB)
        ApplyRGBAModeSwitch(true);
    return FModel.Bool(C::Switch_RGBAMode) && CurrentMode() != ArtworkAlphaFromRGB;
}

bool TRGBAModeSwitch::ArtworkAlphaMode() const {
    return FModel.Bool(C::Switch_RGBAMode);
}

void TRGBAModeSwitch::SetArtworkAlphaMode(bool on) {
    FModel.SetBool(C::Switch_RGBAMode, on);
}

void TRGBAModeSwitch::ApplyRestored(bool storedValues) {
    // The source alpha mode is not kept and starts at "Auto alpha", which would set the user alpha
    // to 1; the switching of a new artwork would clear the deposition blend. Values that came from
    // the files stay: the user finds the alpha and the blend as they were left.
    const float alpha = FColors.UserAlpha();
    const float blend = FColors.DepositionBlend();
    FModel.RunChangeHandlers(C::ComboBox_SourceAlphaMode);
    FModel.RunChangeHandlers(C::Switch_RGBAMode);
    if (!storedValues) return;
    if (FColors.UserAlpha() != alpha) FColors.SetUserAlpha(alpha);
    if (FColors.DepositionBlend() != blend) FModel.SetValueSilently(C::FrameImageSlider_Color_Blend, blend);
}

} // namespace lw
