#pragma once
// The colour panel's RGBA switch and what hangs on it, without widgets: switching an artwork to RGBA
// (asking first when an older saved artwork must be converted), the enabling of the source-alpha
// group, the master alpha, the layers panel's blend options and the per-layer granulation, and the
// "Paling" slider that only re-runs the deposition-blend handling. The switch is the settings row
// Switch_RGBAMode: whatever writes it (the user, an undo, the artwork loader through the alpha-mode
// record, a restore) runs ApplyRGBAModeSwitch.
//
//   TRGBAModeSwitch s(model, colors);   // installs the handlers
//   s.Hooks.ArtworkAlphaMode = ...;     // bound by the composition root
//   model.SetBool(TColorsCtl::Switch_RGBAMode, true); // the user turns RGBA on
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "uPanelValues.h"

namespace lw {

struct TRGBASwitchHooks {
    // The simulation's alpha-mode record: its mode, and taking a new one (its change event follows).
    std::function<int()> ArtworkAlphaMode;
    std::function<void(int)> SetArtworkAlphaMode;
    // Every layer converted to premultiplied RGBA as one undoable step (the record then takes
    // laPreMultipliedRGBA); the argument is the conversion's opacity.
    std::function<void(float)> ConvertToRGBA;
    std::function<bool()> PaperHasContent;
    std::function<void()> ClearWetAndSettledPaint; // on every layer
    std::function<void()> UpdateAllCache;
    // The current artwork file: its version (-1 for a new one), whether it is a new blank one, and
    // the move to the latest version.
    std::function<int()> FileVersion;
    std::function<bool()> IsNewBlankArtwork;
    std::function<void()> UpdateToLatestVersion;
    // The settle-paint overlay's automatic settling goes off.
    std::function<void()> AutoSettleOff;
    // The layers panel's own blend options.
    std::function<void(bool)> SetLayerBlendOptionsEnabled;
    // The question before a conversion; empty: the program's prompter (OK and Cancel).
    std::function<bool(const std::string& caption, const std::string& text)> Confirm;
};

class TRGBAModeSwitch {
public:
    TRGBAModeSwitch(TSettingsModel& m, TColorPanelValues& colors); // installs the handlers
    ~TRGBAModeSwitch();
    TRGBAModeSwitch(const TRGBAModeSwitch&) = delete;
    TRGBAModeSwitch& operator=(const TRGBAModeSwitch&) = delete;

    TRGBASwitchHooks Hooks;

    // The mode the switch moves an artwork to (laPreMultipliedRGBA from the panel's Init).
    int DefaultRGBAMode() const { return FDefaultRGBAMode; }
    void SetDefaultRGBAMode(int mode) { FDefaultRGBAMode = mode; }

    // The switch's change handling with its new state; false when the user declined the conversion.
    bool ApplyRGBAModeSwitch(bool on);
    // Steps a to e of a switch: the alpha-mode record takes `requested` (with the question and the
    // conversion of an older saved artwork), then the enabling follows the switch.
    bool SwitchToArtworkAlphaMode(int requested, int fileVersion, bool notNewBlank);
    // A feature that needs RGBA: the switching with the switch on; true when RGBA mode holds after.
    bool AskSwitchToRGBAMode(const std::string& featureName);
    // The switch as an undo step and the artwork loader see it.
    bool ArtworkAlphaMode() const;
    void SetArtworkAlphaMode(bool on);
    // After the casual storage is restored: the source alpha mode's and the switch's handling once.
    // With storedValues (the settings files existed) the restored user alpha and deposition blend
    // stay, which the start-up's "Auto alpha" and switching would otherwise reset.
    void ApplyRestored(bool storedValues = true);
    // The master alpha slider's enabling (after the panel is first shown).
    void ApplyMasterAlphaEnabling();
    // The result of the last switching.
    bool LastResult() const { return FLastResult; }

    // The confirmation text, each sentence translated.
    static std::string ConversionQuestion();

private:
    void ApplyEnabling();
    int CurrentMode() const;
    TSettingsModel& FModel;
    TColorPanelValues& FColors;
    int FDefaultRGBAMode = ArtworkPreMultipliedRGBA;
    bool FLastResult = true;
    std::vector<int> FTokens;
};

} // namespace lw
