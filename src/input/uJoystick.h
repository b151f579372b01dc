#pragma once
// Game controllers over SDL2's joystick and game-controller API (no video):
// - TNLDJoystick: the first controller as a whole (sticks, triggers, buttons, hat), with move,
//   button, hat and idle events;
// - TDxJoystick: one controller chosen by number, raw axes as 0..65535 positions, with a
//   state-change event;
// - TJoystickHandler: owns both, forwards their events while enabled (through TJoystickRelay to
//   whoever listens) and reports the controllers present.
// SDL is started once for the process, without its signal handlers (the program keeps ending on
// SIGTERM) and with background events allowed (the windows are Qt's, SDL has none to focus).
//
// Main thread only: a 10 ms timer of the platform clock pumps SDL and compares the states.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uErrors.h"

struct _SDL_Joystick;
struct _SDL_GameController;

namespace lw {

class TTimer;

// The controller's 32 buttons as bits (button 1 is bit 0).
using TJoyButtons = uint32_t;

// A stick position, each axis in -1..1.
struct TJoyPos {
    double X = 0, Y = 0, Z = 0, R = 0, U = 0, V = 0;
    bool operator==(const TJoyPos&) const = default;
};

class EJoystickError : public ELumiwash {
public:
    using ELumiwash::ELumiwash;
};

// Starts SDL's joystick and game-controller subsystems once; the error text of a failed start
// (empty once started). Later calls give the first call's answer.
const std::string& StartSDLJoysticks();
// Lets SDL read the devices (hot plugging included); nothing before a successful start.
void PumpSDLJoysticks();

// The multimedia joystick: SDL device 0, as a game controller when SDL has a mapping for it
// (X, Y = left stick, Z = right minus left trigger, R = right stick y, U = right stick x, V = 0),
// else its raw axes 0..5 (missing axes read as centre).
class TNLDJoystick {
public:
    // The hat's reading while centred (read by the indicators as "centre").
    static constexpr double kPOVCentred = 655.35;
    // Unchanged this long, the component raises OnIdle once.
    static constexpr int64_t kIdleMs = 500;

    explicit TNLDJoystick(std::string aName = "NLDJoystick");
    ~TNLDJoystick();
    TNLDJoystick(const TNLDJoystick&) = delete;
    TNLDJoystick& operator=(const TNLDJoystick&) = delete;

    std::string Name;
    bool Advanced = false;
    int RepeatButtonDelay = 0;

    std::function<void(const TJoyPos& Pos, TJoyButtons Buttons)> OnMove;
    std::function<void(TJoyButtons Buttons)> OnButtonDown, OnButtonUp;
    std::function<void(double Degrees)> OnPOVChanged;
    std::function<void()> OnIdle;

    // One look at the device at NowMs (the clock's monotonic milliseconds): opens device 0 when
    // none is open, lets go of one that went away, raises the events of what changed.
    void Poll(int64_t NowMs);
    bool Open() const { return FJoystick || FController; }
    bool IsGameController() const { return FController != nullptr; }

private:
    void Close();
    void Read(TJoyPos& Pos, TJoyButtons& Buttons, double& Hat) const;

    _SDL_Joystick* FJoystick = nullptr;
    _SDL_GameController* FController = nullptr;
    TJoyPos FPos;
    TJoyButtons FButtons = 0;
    double FHat = kPOVCentred;
    int64_t FLastChangeMs = 0;
    bool FIdleSent = true;
};

// The game-controller component: devices 1..DeviceCount by SDL's order, one of them active.
class TDxJoystick {
public:
    explicit TDxJoystick(std::string aName = "DxJoystick1");
    ~TDxJoystick();
    TDxJoystick(const TDxJoystick&) = delete;
    TDxJoystick& operator=(const TDxJoystick&) = delete;

    std::string Name;
    int CooperativeLevel = 0;
    // The device number (1-based) that Active opens.
    int Device = 1;

    int DeviceCount() const;
    // SDL's name of device Device; raises EJoystickError when there is no such device.
    std::string InstanceName() const;
    bool Active() const { return FJoystick != nullptr; }
    // Opens or closes device Device; opening raises EJoystickError with SDL's message and leaves
    // the component inactive.
    void SetActive(bool Value);

    // 0..65535 (centre 32768); PositionX is -1 while inactive.
    int PositionX() const { return Active() ? FPosition[0] : -1; }
    int PositionY() const { return FPosition[1]; }
    int PositionZ() const { return FPosition[2]; }
    int PositionRZ() const { return FPosition[3]; }
    int PositionSlider1() const { return FPosition[4]; }
    int PositionSlider2() const { return FPosition[5]; }
    TJoyButtons Buttons() const { return FButtons; }

    std::function<void()> OnStateChange;
    // The active device went away (the component is inactive by then).
    std::function<void()> OnDeviceLost;

    // Reads the active device; raises OnStateChange after a changed reading.
    void Poll();

private:
    void ResetState();
    _SDL_Joystick* FJoystick = nullptr;
    int FPosition[6] = {32768, 32768, 32768, 32768, 32768, 32768};
    TJoyButtons FButtons = 0;
};

// Where the handler's events go: the system-information page (while its box is checked), the
// Shortcut Setup dialog and the settings window's controller tab. An empty sink is left out.
struct TJoystickSink {
    std::function<void(float X, float Y, float Z, float R, float U, float V, TJoyButtons Buttons)> Input;
    std::function<void(TJoyButtons Buttons)> ButtonDown, ButtonUp;
    std::function<void(float Degrees)> POV;
    std::function<void()> Idle;
    // The controller went away: every held state released.
    std::function<void()> Removed;
    // Bound (its owner's entry points are set).
    explicit operator bool() const { return bool(Input); }
};

struct TJoystickRelay {
    TJoystickSink SystemInfo;
    std::function<bool()> SystemInfoChecked; // its "Game controller" box
    TJoystickSink ShortcutSetup;
    TJoystickSink ControllerTab;

    void Input(float X, float Y, float Z, float R, float U, float V, TJoyButtons Buttons);
    void ButtonDown(TJoyButtons Buttons);
    void ButtonUp(TJoyButtons Buttons);
    void POV(float Degrees);
    void Idle();
    void Removed();

private:
    template <class F> void Each(F f);
};

class TJoystickHandler {
public:
    TJoystickHandler();
    ~TJoystickHandler();
    TJoystickHandler(const TJoystickHandler&) = delete;
    TJoystickHandler& operator=(const TJoystickHandler&) = delete;

    bool JoystickObjectsCreated() const { return FJoystickObjectsCreated; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Starts SDL (once) and creates both components with their 10 ms poll.
    void CreateJoystickIfNeeded();
    // The controllers' names, one item each (the component left inactive after each).
    void Init(std::vector<std::string>& Items);
    // Activates the combo entry DeviceIndex (device DeviceIndex + 1); a failure goes to the console
    // and an error box, and leaves the component inactive.
    void SelectDXDevice(int DeviceIndex);

    // "Game controllers: <names>", "Game controllers: none connected" or
    // "Game controllers: not available (SDL: <error>)".
    std::string StatusText() const;
    // The controllers connected now (0 when SDL could not start).
    int ControllerCount() const;
    // The status changed (a controller came or went, SDL failed to start).
    std::function<void(const std::string& Status)> OnStatusChange;

    // The forwarded events (bound to Relay by default).
    std::function<void(float X, float Y, float Z, float R, float U, float V, TJoyButtons Buttons)>
        OnJoystickInput;
    std::function<void(TJoyButtons Buttons)> OnJoystickButtonDown, OnJoystickButtonUp;
    std::function<void(float Degrees)> OnJoystickPOV;
    std::function<void()> OnJoystickIdle;
    std::function<void()> OnJoystickRemoved;
    TJoystickRelay Relay;

    // One poll of both components (the timer's work; tests call it).
    void Poll();

    std::unique_ptr<TDxJoystick> DxJoystick;
    TNLDJoystick* NLDJoystick() const { return FNLDJoystick.get(); }

private:
    void DxStateChange();
    void UpdateStatus();

    bool FJoystickObjectsCreated = false;
    bool FEnabled = false;
    std::unique_ptr<TNLDJoystick> FNLDJoystick;
    std::unique_ptr<TTimer> FPollTimer;
    std::string FStatus;
};

} // namespace lw
