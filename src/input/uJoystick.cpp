/*
 * Turns SDL's joystick state into events by polling. A timer runs TJoystickHandler::Poll, which
 * pumps SDL once and then lets both components compare a new reading with their stored one and
 * raise events for the differences. These pass the handler's enabled check, go out through its
 * OnJoystick callbacks and by default reach the relay, which hands them to its sinks. Both
 * components depend on the one SDL start recorded in GSDLStarted, but each keeps its own device
 * handle and stored state.
 */
#include "uJoystick.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "uClock.h"
#include "uConsole.h"
#include "uPrompter.h"

namespace lw {

namespace {

bool GSDLStarted = false;

// SDL's -32768..32767 as -1..1.
double Unit(Sint16 v) {
    // Dividing by 32767 makes full positive deflection exactly 1; -32768 would come out just below
    // -1, which the clamp catches.
    return std::clamp(double(v) / 32767.0, -1.0, 1.0);
}

// SDL's -32768..32767 as 0..65535.
int Position(Sint16 v) {
    // Widened before the addition: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
    return int(v) + 32768;
}

// Degrees run clockwise from up. Combinations outside the eight directions, such as up and down
// together from D-pad buttons, read as centred.
double HatDegrees(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 45;
    case SDL_HAT_RIGHT:
        return 90;
    case SDL_HAT_RIGHTDOWN:
        return 135;
    case SDL_HAT_DOWN:
        return 180;
    case SDL_HAT_LEFTDOWN:
        return 225;
    case SDL_HAT_LEFT:
        return 270;
    case SDL_HAT_LEFTUP:
        return 315;
    default:
        return TNLDJoystick::kPOVCentred;
    }
}

} // namespace

const std::string& StartSDLJoysticks() {
    // The static's initialiser runs at the first call only, so a failed start is remembered too
    // and not tried again.
    static const std::string error = [] {
        // Before any start: SDL would otherwise take SIGINT and SIGTERM for its own quit event.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
            const char* e = SDL_GetError();
            // Callers take an empty text for success, so a failure without a message from SDL
            // still needs some words.
            return std::string(e && *e ? e : "unknown error");
        }
        GSDLStarted = true;
        return std::string();
    }();
    return error;
}

void PumpSDLJoysticks() {
    if (!GSDLStarted) return;
    SDL_PumpEvents();
    // Nobody reads SDL's event queue: its device and state events are dropped, the states stay.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_JoystickUpdate();
}

// ---- the multimedia joystick

TNLDJoystick::TNLDJoystick(std::string aName) : Name(std::move(aName)) {}

TNLDJoystick::~TNLDJoystick() {
    Close();
}

void TNLDJoystick::Close() {
    // Poll opens a plain joystick only when it has no controller, so at most one handle is set.
    // Clearing both makes a second Close harmless and lets Poll open a device again.
    if (FController) SDL_GameControllerClose(FController);
    if (FJoystick) SDL_JoystickClose(FJoystick);
    FController = nullptr;
    FJoystick = nullptr;
}

void TNLDJoystick::Read(TJoyPos& Pos, TJoyButtons& Buttons, double& Hat) const {
    // Everything starts at rest, so axes, buttons or a hat the device lacks keep these values.
    Pos = {};
    Buttons = 0;
    Hat = kPOVCentred;
    if (FController) {
        auto axis = [this](SDL_GameControllerAxis a) { return Unit(SDL_GameControllerGetAxis(FController, a)); };
        Pos.X = axis(SDL_CONTROLLER_AXIS_LEFTX);
        Pos.Y = axis(SDL_CONTROLLER_AXIS_LEFTY);
        // Each trigger rests at 0 and reaches 1 when pulled: right full and left half give 0.5,
        // and both pulled fully cancel to 0.
        Pos.Z = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), -1.0, 1.0);
        Pos.R = axis(SDL_CONTROLLER_AXIS_RIGHTY);
        Pos.U = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        Pos.V = 0;
        // Bit b is SDL's button b, and the limit of 32 keeps the shift inside the mask. The
        // D-pad's buttons are included here as well as in Hat.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
            if (SDL_GameControllerGetButton(FController, SDL_GameControllerButton(b))) Buttons |= 1u << b;
        // The D-pad is rebuilt as SDL hat bits so that one table serves both kinds of device: up
        // plus right becomes SDL_HAT_RIGHTUP, 45 degrees.
        Uint8 hat = SDL_HAT_CENTERED;
        if (SDL_GameControllerGetButton(FController, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
        if (SDL_GameControllerGetButton(FController, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
        if (SDL_GameControllerGetButton(FController, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
        if (SDL_GameControllerGetButton(FController, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
        Hat = HatDegrees(hat);
        return;
    }
    if (!FJoystick) return;
    const int axes = SDL_JoystickNumAxes(FJoystick);
    double* out[6] = {&Pos.X, &Pos.Y, &Pos.Z, &Pos.R, &Pos.U, &Pos.V};
    for (int a = 0; a < 6 && a < axes; ++a)
        *out[a] = Unit(SDL_JoystickGetAxis(FJoystick, a));
    const int buttons = std::min(SDL_JoystickNumButtons(FJoystick), 32);
    for (int b = 0; b < buttons; ++b)
        if (SDL_JoystickGetButton(FJoystick, b)) Buttons |= 1u << b;
    if (SDL_JoystickNumHats(FJoystick) > 0) Hat = HatDegrees(SDL_JoystickGetHat(FJoystick, 0));
}

void TNLDJoystick::Poll(int64_t NowMs) {
    if (!GSDLStarted) return;
    // A game controller wraps a joystick of its own, and whether it is still attached is asked of
    // that one.
    SDL_Joystick* js = FController ? SDL_GameControllerGetJoystick(FController) : FJoystick;
    if (js && !SDL_JoystickGetAttached(js)) {
        Close();
        // Whatever was held is let go, as the device last reported it.
        if (FButtons && OnButtonUp) OnButtonUp(0);
        if (FPos != TJoyPos{} && OnMove) OnMove(TJoyPos{}, 0);
        FPos = {};
        FButtons = 0;
        FHat = kPOVCentred;
    }
    // Also reached right after a loss, so a controller that has now become device 0 is taken over
    // in the same poll. The plain joystick is the fallback both for a device without a mapping and
    // for a controller that fails to open.
    if (!Open()) {
        if (SDL_NumJoysticks() < 1) return;
        if (SDL_IsGameController(0)) FController = SDL_GameControllerOpen(0);
        if (!FController) FJoystick = SDL_JoystickOpen(0);
        if (!Open()) return;
        FLastChangeMs = NowMs;
    }
    TJoyPos pos;
    TJoyButtons buttons;
    double hat;
    Read(pos, buttons, hat);
    bool changed = false;
    // The comparison is exact, so the slightest jitter of a stick counts as a change and puts off
    // OnIdle.
    if (pos != FPos) {
        FPos = pos;
        changed = true;
        if (OnMove) OnMove(pos, buttons);
    }
    if (buttons != FButtons) {
        // With 0011 stored and 0110 read, pressed is 0100 and released is 0001, so both events go
        // out. Each passes the whole current mask 0110, not the bits that changed.
        const TJoyButtons pressed = buttons & ~FButtons, released = FButtons & ~buttons;
        FButtons = buttons;
        changed = true;
        if (pressed && OnButtonDown) OnButtonDown(buttons);
        if (released && OnButtonUp) OnButtonUp(buttons);
    }
    if (hat != FHat) {
        FHat = hat;
        changed = true;
        if (OnPOVChanged) OnPOVChanged(hat);
    }
    // A change at 1000 ms arms the idle event, and the first poll at 1500 ms or later without
    // another change raises it. FIdleSent starts out true, so nothing is raised before a first
    // change.
    if (changed) {
        FLastChangeMs = NowMs;
        FIdleSent = false;
    } else if (!FIdleSent && NowMs - FLastChangeMs >= kIdleMs) {
        FIdleSent = true;
        if (OnIdle) OnIdle();
    }
}

// ---- the game-controller component

TDxJoystick::TDxJoystick(std::string aName) : Name(std::move(aName)) {}

TDxJoystick::~TDxJoystick() {
    SetActive(false);
}

int TDxJoystick::DeviceCount() const {
    // SDL reports an error as a negative count, which is taken as no devices.
    return GSDLStarted ? std::max(0, SDL_NumJoysticks()) : 0;
}

std::string TDxJoystick::InstanceName() const {
    if (Device < 1 || Device > DeviceCount())
        throw EJoystickError("no game controller number " + std::to_string(Device));
    // SDL counts devices from 0, Device from 1. The name is looked up by index, so the device need
    // not be open.
    const char* n = SDL_JoystickNameForIndex(Device - 1);
    if (!n) throw EJoystickError(SDL_GetError());
    return n;
}

void TDxJoystick::ResetState() {
    // The same value an axis at rest gives, so the first poll after opening raises OnStateChange
    // only if something is off centre or pressed.
    std::fill(std::begin(FPosition), std::end(FPosition), 32768);
    FButtons = 0;
}

// Activating while a device is open keeps that device, even if Device has changed since. To
// switch, deactivate first, as SelectDXDevice does.
void TDxJoystick::SetActive(bool Value) {
    if (!Value) {
        if (FJoystick) SDL_JoystickClose(FJoystick);
        FJoystick = nullptr;
        ResetState();
        return;
    }
    if (FJoystick) return;
    if (!GSDLStarted) throw EJoystickError("SDL: " + StartSDLJoysticks());
    if (Device < 1 || Device > DeviceCount())
        throw EJoystickError("no game controller number " + std::to_string(Device));
    FJoystick = SDL_JoystickOpen(Device - 1);
    if (!FJoystick) throw EJoystickError(SDL_GetError());
    ResetState();
}

void TDxJoystick::Poll() {
    if (!FJoystick) return;
    if (!SDL_JoystickGetAttached(FJoystick)) {
        // The readings return to centre without an OnStateChange; the loss is announced by
        // OnDeviceLost alone.
        SetActive(false);
        if (OnDeviceLost) OnDeviceLost();
        return;
    }
    int pos[6];
    const int axes = SDL_JoystickNumAxes(FJoystick);
    for (int a = 0; a < 6; ++a)
        pos[a] = a < axes ? Position(SDL_JoystickGetAxis(FJoystick, a)) : 32768;
    TJoyButtons buttons = 0;
    const int n = std::min(SDL_JoystickNumButtons(FJoystick), 32);
    for (int b = 0; b < n; ++b)
        if (SDL_JoystickGetButton(FJoystick, b)) buttons |= 1u << b;
    // OnStateChange carries no values and its listener reads the Position methods, so the new
    // reading is stored before the event is raised.
    if (std::equal(pos, pos + 6, FPosition) && buttons == FButtons) return;
    std::copy(pos, pos + 6, FPosition);
    FButtons = buttons;
    if (OnStateChange) OnStateChange();
}

// ---- the relay

template <class F> void TJoystickRelay::Each(F f) {
    // The box is asked again for every event, and an unset SystemInfoChecked counts as checked.
    // The other two sinks are not filtered.
    if (!SystemInfoChecked || SystemInfoChecked()) f(SystemInfo);
    f(ShortcutSetup);
    f(ControllerTab);
}

void TJoystickRelay::Input(float X, float Y, float Z, float R, float U, float V, TJoyButtons Buttons) {
    Each([&](TJoystickSink& s) {
        if (s.Input) s.Input(X, Y, Z, R, U, V, Buttons);
    });
}

void TJoystickRelay::ButtonDown(TJoyButtons Buttons) {
    Each([&](TJoystickSink& s) {
        if (s.ButtonDown) s.ButtonDown(Buttons);
    });
}

void TJoystickRelay::ButtonUp(TJoyButtons Buttons) {
    Each([&](TJoystickSink& s) {
        if (s.ButtonUp) s.ButtonUp(Buttons);
    });
}

void TJoystickRelay::POV(float Degrees) {
    Each([&](TJoystickSink& s) {
        if (s.POV) s.POV(Degrees);
    });
}

void TJoystickRelay::Idle() {
    Each([&](TJoystickSink& s) {
        if (s.Idle) s.Idle();
    });
}

void TJoystickRelay::Removed() {
    Each([&](TJoystickSink& s) {
        if (s.Removed) s.Removed();
    });
}

// ---- the handler

TJoystickHandler::TJoystickHandler() {
    // These are only defaults: assigning another function to one of them takes that event away
    // from the relay.
    OnJoystickInput = [this](float X, float Y, float Z, float R, float U, float V, TJoyButtons B) {
        Relay.Input(X, Y, Z, R, U, V, B);
    };
    OnJoystickButtonDown = [this](TJoyButtons B) { Relay.ButtonDown(B); };
    OnJoystickButtonUp = [this](TJoyButtons B) { Relay.ButtonUp(B); };
    OnJoystickPOV = [this](float D) { Relay.POV(D); };
    OnJoystickIdle = [this] { Relay.Idle(); };
    OnJoystickRemoved = [this] { Relay.Removed(); };
}

TJoystickHandler::~TJoystickHandler() {
    // The timer goes first, so no tick can reach Poll once the components are gone.
    FPollTimer.reset();
    FNLDJoystick.reset();
    DxJoystick.reset();
}

void TJoystickHandler::SetEnabled(bool Value) {
    // Disabling only stops the forwarding. The timer keeps running, so the stored states and the
    // status text stay current.
    FEnabled = Value;
    if (Value) CreateJoystickIfNeeded();
}

void TJoystickHandler::CreateJoystickIfNeeded() {
    if (FJoystickObjectsCreated) return;
    const std::string& error = StartSDLJoysticks();
    // Creation carries on after a failed start, so Init and SelectDXDevice can use DxJoystick
    // without a null test; its DeviceCount is then 0.
    if (!error.empty() && Console) Console->Display("Game controllers: SDL could not start: " + error);

    FNLDJoystick = std::make_unique<TNLDJoystick>("NLDJoystick");
    FNLDJoystick->Advanced = true;
    FNLDJoystick->RepeatButtonDelay = 0;
    FNLDJoystick->OnMove = [this](const TJoyPos& p, TJoyButtons b) {
        if (FEnabled && OnJoystickInput)
            OnJoystickInput(float(p.X), float(p.Y), float(p.Z), float(p.R), float(p.U), float(p.V), b);
    };
    FNLDJoystick->OnButtonDown = [this](TJoyButtons b) {
        if (FEnabled && OnJoystickButtonDown) OnJoystickButtonDown(b);
    };
    FNLDJoystick->OnButtonUp = [this](TJoyButtons b) {
        if (FEnabled && OnJoystickButtonUp) OnJoystickButtonUp(b);
    };
    FNLDJoystick->OnPOVChanged = [this](double d) {
        if (FEnabled && OnJoystickPOV) OnJoystickPOV(float(d));
    };
    FNLDJoystick->OnIdle = [this] {
        if (FEnabled && OnJoystickIdle) OnJoystickIdle();
    };

    DxJoystick = std::make_unique<TDxJoystick>("DxJoystick1");
    DxJoystick->CooperativeLevel = 0;
    DxJoystick->OnStateChange = [this] { DxStateChange(); };
    DxJoystick->OnDeviceLost = [this] {
        UpdateStatus();
        if (FEnabled && OnJoystickRemoved) OnJoystickRemoved();
    };
    // Set before the timer starts, because Poll does nothing while it is false.
    FJoystickObjectsCreated = true;

    if (error.empty()) {
        FPollTimer = Clock().CreateTimer();
        FPollTimer->SetInterval(10);
        FPollTimer->OnTimer = [this](TTimer&) { Poll(); };
        FPollTimer->SetEnabled(true);
    }
    // Gives the first status at once; after a failed start there is no timer to bring it later.
    UpdateStatus();
}

void TJoystickHandler::Poll() {
    if (!FJoystickObjectsCreated) return;
    // Pumping comes first, so the status and both components work from the same fresh device
    // states.
    PumpSDLJoysticks();
    UpdateStatus();
    FNLDJoystick->Poll(Clock().MonotonicMs());
    DxJoystick->Poll();
}

void TJoystickHandler::DxStateChange() {
    if (!FEnabled) return;
    const int x = DxJoystick->PositionX();
    if (x == -1) return;
    // Maps 0 to -1 and 65535 to 1. The centre 32768 comes out near 0.000015, so a test for exactly
    // 0 would miss a resting stick.
    auto axis = [](int p) { return float((double(p) / 65535.0 - 0.5) * 2.0); };
    const float X = axis(x), Y = axis(DxJoystick->PositionY()), Z = axis(DxJoystick->PositionZ()),
                RZ = axis(DxJoystick->PositionRZ());
    // Sliders go out as 0..1 instead of -1..1: one at its centre gives about 0.5.
    const float S1 = float(double(DxJoystick->PositionSlider1()) / 65535.0);
    const float S2 = float(double(DxJoystick->PositionSlider2()) / 65535.0);
    if (OnJoystickInput) OnJoystickInput(X, Y, Z, RZ, S1, S2, DxJoystick->Buttons());
}

void TJoystickHandler::Init(std::vector<std::string>& Items) {
    CreateJoystickIfNeeded();
    Items.clear();
    const int count = DxJoystick->DeviceCount();
    for (int i = 1; i <= count; ++i) {
        // The walk borrows DxJoystick itself: a device that was active is closed at the first step
        // and Device ends at the last number, so a selection has to be made again afterwards.
        DxJoystick->Device = i;
        try {
            DxJoystick->SetActive(true);
            Items.push_back(DxJoystick->InstanceName());
        } catch (const std::exception& e) {
            if (Console) Console->Display(std::string("Game controller ") + std::to_string(i) + ": " + e.what());
        }
        // Outside the try, so the device is closed even when reading its name failed, and the next
        // one can be opened.
        DxJoystick->SetActive(false);
    }
}

void TJoystickHandler::SelectDXDevice(int DeviceIndex) {
    CreateJoystickIfNeeded();
    // Without this, SetActive(true) would keep the device already open. An index of -1 makes
    // Device 0, which is refused and reported below.
    DxJoystick->SetActive(false);
    DxJoystick->Device = DeviceIndex + 1;
    try {
        DxJoystick->SetActive(true);
    } catch (const std::exception& e) {
        const std::string text = std::string("Error setting DxJoystick active: ") + e.what();
        if (Console) Console->Display(text, 0);
        ShowErrorBox("Lumiwash", text);
        DxJoystick->SetActive(false);
    }
}

std::string TJoystickHandler::StatusText() const {
    // This starts SDL if nothing has done so yet, so even a status request made before any
    // component exists gets a real answer.
    const std::string& error = StartSDLJoysticks();
    if (!error.empty()) return "Game controllers: not available (SDL: " + error + ")";
    std::string names;
    const int n = std::max(0, SDL_NumJoysticks());
    for (int i = 0; i < n; ++i) {
        const char* name = SDL_JoystickNameForIndex(i);
        if (!names.empty()) names += ", ";
        names += name ? name : "?";
    }
    return "Game controllers: " + (names.empty() ? std::string("none connected") : names);
}

int TJoystickHandler::ControllerCount() const {
    if (!StartSDLJoysticks().empty()) return 0;
    return std::max(0, SDL_NumJoysticks());
}

void TJoystickHandler::UpdateStatus() {
    std::string s = StatusText();
    // Runs at each poll, so only a changed text is reported. Swapping a controller for one of the
    // same name leaves the text equal and goes unreported.
    if (s == FStatus) return;
    FStatus = std::move(s);
    if (Console) Console->Display(FStatus);
    if (OnStatusChange) OnStatusChange(FStatus);
}

} // namespace lw
