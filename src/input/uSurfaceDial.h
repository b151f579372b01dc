#pragma once
// The rotary dial, reached through its bridge library (Lib/x64/DialBridge64.so beside the program):
// the bridge counts the rotation and the presses and calls back when the dial takes or loses control
// of this application; the frame loop polls it once per frame and turns what it counted into
// OnRotate and OnClick.
//
// All calls come from the main thread. The bridge may call its control callbacks from any thread:
// they only set or clear one atomic flag, read at the next poll.
#include <cstdint>
#include <functional>
#include <string>

#include "uLibLoading.h"

namespace lw {

class TSurfaceDial {
public:
    // The bridge's entry points (C calls; HRESULT results are 32-bit, 0 is success).
    using TSimpleCallback = void (*)();
    using TGetProperty = bool (*)(uint32_t device_identifier, float* value);
    using TInitFunc = int32_t (*)(uintptr_t hWnd, bool MultiThread);
    using TFinalizeFunc = int32_t (*)();
    using TRegisterCallbackFunc = bool (*)(TGetProperty GetProperty, TSimpleCallback OnControlAcquired,
                                           TSimpleCallback OnControlLost);
    using TSetRotResFunc = int32_t (*)(float res);
    using TGetDialStatusFunc = void (*)(float* AccDelta, int32_t* ClickCount, int32_t* LastSelectedItem);
    using TAddMenuItemFunc = int32_t (*)(const char16_t* PNGFilename, const char16_t* ItemText,
                                         TSimpleCallback MenuCallBack);
    using TNotifyEvent = std::function<void(TSurfaceDial& Sender)>;

    TSurfaceDial() = default;
    // Finalizes the bridge when it is loaded.
    ~TSurfaceDial();
    TSurfaceDial(const TSurfaceDial&) = delete;
    TSurfaceDial& operator=(const TSurfaceDial&) = delete;

    // Binds the six entry points. A missing file is no error here (the dial is absent: no box); a
    // file that does not load, or lacks an entry point, shows its box. Enabled tells the outcome.
    void LoadDLL(const std::string& aDLLNameWithFullPath);
    void UnLoadDLL();
    bool LibLoaded() const { return FLib.Loaded(); }
    // Loads the bridge from the program folder and binds it to the window: empty on success (also
    // when there is no bridge), else the error message.
    std::string Init(uintptr_t aHWnd);
    // One poll: true when the dial was pressed or turned.
    bool ProcessInput();
    // After each rotation the main window handled: the menu's state.
    void OnMenuVisibleToggle(bool HUDMenuVisible, int HUDMenuSelect);
    void AddMenuItem(const std::string&, const std::string&) {}

    bool Present() const { return LibLoaded(); }
    // Why the dial is absent (empty while present), for the device status.
    const std::string& AbsentReason() const { return FAbsentReason; }

    bool Enabled() const { return FEnabled && !FTempDisable; }
    void SetEnabled(bool v) { FEnabled = v && LibLoaded(); }
    bool TempDisable() const { return FTempDisable; }
    void SetTempDisable(bool v) { FTempDisable = v; }
    int32_t SelectedItem() const { return FSelectedItem; }
    float RotationResolution() const { return FRotationResolution; }
    void SetRotationResolution(float v);
    // Whether the dial controls this application now (the bridge's callbacks).
    static bool InControl();

    TNotifyEvent OnClick, OnBeforeProcess, OnAfterProcess, OnInitFail;
    std::function<void(float Delta)> OnRotate;
    std::function<void(bool InControl)> OnInControlChange; // never raised

    // The bridge's property query (14.5 for any identifier) and its control callbacks.
    static bool GetPropertyCallback(uint32_t device_identifier, float* value);
    static void ControlAcquiredCallback();
    static void ControlLostCallback();

private:
    void ApplySelectedItem(int32_t Item);

    uintptr_t FWindowHandle = 0;
    TDynLib FLib;
    bool FEnabled = false;
    TSimpleCallback FMenuCallBack = nullptr;
    TInitFunc FInit = nullptr;
    TFinalizeFunc FFinalize = nullptr;
    TRegisterCallbackFunc FRegisterCallback = nullptr;
    TSetRotResFunc FSetRotationResolution = nullptr;
    TGetDialStatusFunc FGetDialState = nullptr;
    TAddMenuItemFunc FAddMenuItem = nullptr;
    float FRotationResolution = 0.0f;
    int32_t FSelectedItem = 0;
    bool FTempDisable = false;
    std::string FAbsentReason;
};

class TConsole;
// The console pauses the dial around each line it writes, so that a line never interleaves with
// the dial's processing.
void PauseDialAroundConsoleLines(TConsole& Console, TSurfaceDial& Dial);

} // namespace lw
