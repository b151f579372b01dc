#pragma once
// The panels' operations that the main window's keys, wheel, dial and menus run: one entry per
// operation, bound by the program's composition when the panel exists. An empty entry does nothing
// (a query answers false, or the default noted beside it); the start-up self-check lists the empty
// ones with the part that fills them. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lw {

struct TPanelCommands {
    // ---- colour panel
    std::function<void(float delta)> UserLightnessAdjust, UserSaturationAdjust, UserHueAdjust, UserShiftAdjust;
    std::function<void()> UserResetAdjustment;
    std::function<void(float delta)> UserMasterAlphaAdjust;
    std::function<void(int index, bool skipApplySavedParams)> SetCurrentProfile;
    std::function<void()> ToggleNoColor;
    std::function<bool()> NoColorDown;
    std::function<void()> CycleAlphaMode;
    std::function<void(bool more)> DepositionBlendStep;
    std::function<void()> ToggleEyeDropper;
    std::function<bool()> EyeDropperEnabled;
    std::function<void(bool enabled)> SetEyeDropperEnabled;
    std::function<int()> ColorSource; // 0
    std::function<void(int source)> SetColorSource;
    // The HUD colour picker: shown as a pop-up with a colour ($BBGGRR), visible, hidden.
    std::function<void(uint32_t color)> ShowHUDColorPicker;
    std::function<bool()> HUDColorPickerVisible;
    std::function<void()> HideHUDColorPicker;

    // ---- brush panel
    std::function<void(float delta)> SprayerRadiusDelta;
    std::function<void()> TogglePusher;
    std::function<bool()> PusherDown;
    std::function<void()> ToggleSprayer;
    std::function<void()> ToggleEraser; // the eraser button, as the user clicks it
    std::function<bool()> SmootherDown;
    std::function<void()> ReleaseSmoother; // released, with its click handler

    // ---- layers panel
    std::function<void(bool backward)> ToggleOverlayVisible;
    std::function<void(float delta)> SetStainDelta;

    // ---- paper operations
    std::function<void()> ToggleWetAreaLock;

    // ---- settings window
    std::function<void(int tab)> HotkeyToggleForm; // a TMainTabs value
    std::function<void()> CycleBrush;
    std::function<bool()> AidEnabled;
    std::function<void()> ReleaseAid; // the aid button released, with its click handler (the aid turns off)

    // The entries still empty, as "TPanelCommands.<name>".
    std::vector<std::string> EmptyEntries() const;
};

} // namespace lw
