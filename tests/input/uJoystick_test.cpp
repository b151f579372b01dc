// The game-controller handler over SDL's virtual joysticks (6 axes, 16 buttons, 1 hat): what is
// forwarded and when, the game-controller component's positions, device list and activation, the
// multimedia component's hat and idle, and a controller unplugged while in use.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <string>
#include <vector>

#include "uClock.h"
#include "uConsole.h"
#include "uJoystick.h"
#include "uPrompter.h"

using namespace lw;

namespace {

// Owns one attached virtual device and an open handle to it, so the device lasts as long as the
// object unless Detach ends it sooner.
struct TVirtualPad {
    int Index = -1;
    SDL_Joystick* J = nullptr;
    explicit TVirtualPad(const char* Name) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        d.naxes = 6;
        d.nbuttons = 16;
        d.nhats = 1;
        d.name = Name;
        // The result is a device index, negative on failure. It is only a place in the current
        // list and can shift when another device goes, which is why Detach does not rely on it.
        Index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(Index, 0) << SDL_GetError();
        J = SDL_JoystickOpen(Index);
        EXPECT_NE(J, nullptr) << SDL_GetError();
    }
    ~TVirtualPad() { Detach(); }
    void Detach() {
        // A null J means already detached. A test can unplug the pad itself and the destructor's
        // second call then does nothing.
        if (!J) return;
        // The instance ID must be read before the close, because J is no longer valid afterwards.
        // It stays the same for the connection, so the loop below can find the device wherever it
        // now stands in the list.
        const SDL_JoystickID id = SDL_JoystickInstanceID(J);
        SDL_JoystickClose(J);
        J = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    // SDL holds values set on a virtual joystick until its next joystick update, so a test sees
    // nothing of them until the handler has polled.
    void Axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(J, a, v); }
    void Button(int b, bool down) { SDL_JoystickSetVirtualButton(J, b, down ? 1 : 0); }
    void Hat(Uint8 h) { SDL_JoystickSetVirtualHat(J, 0, h); }
};

// Each Inputs entry holds X, Y, Z, R, U, V and, at index 6, the button mask as a float. Sixteen
// buttons need at most 65535, which a float holds exactly, so casting back loses nothing.
struct TSeen {
    std::vector<std::vector<float>> Inputs;
    std::vector<TJoyButtons> Downs, Ups;
    std::vector<float> POVs;
    int Idles = 0, Removed = 0;
};

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(StartSDLJoysticks(), "");
        // The tests select pads by position, so a real device in the list would shift them and add
        // input of its own.
        ASSERT_EQ(SDL_NumJoysticks(), 0) << "a real controller is connected";
        FPrevConsole = Console;
        Console = &FConsole;
        TJoystickSink& s = H.Relay.ShortcutSetup;
        s.Input = [this](float X, float Y, float Z, float R, float U, float V, TJoyButtons B) {
            Seen.Inputs.push_back({X, Y, Z, R, U, V, float(B)});
        };
        s.ButtonDown = [this](TJoyButtons B) { Seen.Downs.push_back(B); };
        s.ButtonUp = [this](TJoyButtons B) { Seen.Ups.push_back(B); };
        s.POV = [this](float D) { Seen.POVs.push_back(D); };
        s.Idle = [this] { ++Seen.Idles; };
        s.Removed = [this] { ++Seen.Removed; };
    }
    void TearDown() override { Console = FPrevConsole; }
    bool ConsoleHas(const std::string& Text) const {
        for (const auto& l : FConsole.Lines())
            if (l.Text.find(Text) != std::string::npos) return true;
        return false;
    }

    // Declaration order matters: the clock and its scope come before the handler, so the handler
    // is built under the manual clock and destroyed before that clock goes.
    TManualClock FClock;
    TScopedClock FScoped{FClock};
    TConsole FConsole;
    TConsole* FPrevConsole = nullptr;
    TJoystickHandler H;
    TSeen Seen;
};

// SDL would take SIGTERM for a quit event of its own, and the program would no longer end on it.
TEST(SDLStart, SigtermStillEndsTheProcess) {
    // The signal is raised in a child, so that the test runner survives it and can examine how the
    // child ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A child inherits ignored signals, so the default action is restored first; otherwise
        // SIGTERM might not end it whatever SDL does.
        std::signal(SIGTERM, SIG_DFL);
        // _exit skips the exit handlers and buffered output copied from the parent. Status 2 tells
        // a failed start from status 0, a signal that did not end the process.
        if (!StartSDLJoysticks().empty()) _exit(2);
        raise(SIGTERM);
        _exit(0); // reached only when something else took the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST_F(Joystick, DisabledHandlerForwardsNothingWhilePollingRuns) {
    TVirtualPad pad("Pad A");
    H.SetEnabled(false);
    H.CreateJoystickIfNeeded();
    H.SelectDXDevice(0);
    pad.Axis(0, 20000);
    pad.Button(2, true);
    pad.Hat(SDL_HAT_RIGHT);
    FClock.Advance(1000); // the 10 ms poll runs a hundred times
    EXPECT_TRUE(H.DxJoystick->Active());
    EXPECT_TRUE(H.NLDJoystick()->Open());
    EXPECT_TRUE(Seen.Inputs.empty());
    EXPECT_TRUE(Seen.Downs.empty());
    EXPECT_TRUE(Seen.POVs.empty());
    EXPECT_EQ(Seen.Idles, 0);

    H.SetEnabled(true);
    pad.Button(2, false);
    FClock.Advance(20);
    ASSERT_EQ(Seen.Ups.size(), 1u);
    // The callback's mask holds the buttons still down, here none, and not the one released. The
    // press made while disabled is not delivered late.
    EXPECT_EQ(Seen.Ups[0], 0u);
}

TEST_F(Joystick, GameControllerPositionsMapToAxesAndSliders) {
    TVirtualPad pad("Pad A");
    H.SetEnabled(true);
    H.SelectDXDevice(0);
    EXPECT_EQ(H.DxJoystick->Device, 1); // combo entry 0 is device 1
    ASSERT_TRUE(H.DxJoystick->Active());
    // Raw -1 and 0 are positions 32767 and 32768, the two middles of 0..65535.
    pad.Axis(0, -1);
    pad.Axis(1, 0);
    // A position is the raw value plus 32768, so -32768 gives 0 and 32767 gives 65535. Axes then
    // run from -1 to 1, but the sliders from 0 to 1.
    pad.Axis(2, -32768);
    pad.Axis(3, 32767);
    pad.Axis(4, 32767);
    pad.Axis(5, -32768);
    pad.Button(0, true);
    pad.Button(3, true);
    // Reports from activation are dropped, so what is checked below comes from this one poll.
    Seen.Inputs.clear();
    H.Poll();
    EXPECT_EQ(H.DxJoystick->PositionX(), 32767);
    EXPECT_EQ(H.DxJoystick->PositionY(), 32768);
    ASSERT_FALSE(Seen.Inputs.empty());
    // The multimedia component reports first; the game-controller component's report is the last.
    const std::vector<float>& in = Seen.Inputs.back();
    // One position step is about 1/32768, or 0.00003, so both middles fall within the tolerance
    // although neither need be exactly 0.
    EXPECT_LT(std::abs(in[0]), 0.0001f);
    EXPECT_LT(std::abs(in[1]), 0.0001f);
    EXPECT_FLOAT_EQ(in[2], -1.0f);
    EXPECT_FLOAT_EQ(in[3], 1.0f);
    EXPECT_FLOAT_EQ(in[4], 1.0f); // slider 65535
    EXPECT_FLOAT_EQ(in[5], 0.0f); // slider 0
    EXPECT_EQ(TJoyButtons(in[6]), 0b1001u);

    // Unchanged: no further report from it.
    const size_t n = Seen.Inputs.size();
    H.Poll();
    EXPECT_EQ(Seen.Inputs.size(), n);
}

TEST_F(Joystick, DevicesListedByNameAndActivationFailureReported) {
    TVirtualPad a("Pad A"), b("Pad B");
    // The old entry shows that Init replaces the list's content and does not append to it.
    std::vector<std::string> items{"stale"};
    H.Init(items);
    EXPECT_EQ(items, (std::vector<std::string>{"Pad A", "Pad B"}));
    EXPECT_FALSE(H.DxJoystick->Active()); // left inactive after the listing
    H.Poll();
    EXPECT_EQ(H.StatusText(), "Game controllers: Pad A, Pad B");

    H.SelectDXDevice(1);
    EXPECT_TRUE(H.DxJoystick->Active());
    EXPECT_EQ(H.DxJoystick->InstanceName(), "Pad B");

    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);
    // Two pads are attached, so entry 5 has no device behind it and activation must fail.
    H.SelectDXDevice(5);
    EXPECT_FALSE(H.DxJoystick->Active()); // the previous device is not restored
    ASSERT_EQ(prompter.Records().size(), 1u);
    // Finding the prefix at position 0 is a starts-with test; the reason after the colon is left
    // open.
    EXPECT_EQ(prompter.Records()[0].Text.rfind("Error setting DxJoystick active: ", 0), 0u)
        << prompter.Records()[0].Text;
    EXPECT_TRUE(ConsoleHas("Error setting DxJoystick active: "));
}

TEST_F(Joystick, HatButtonsAndIdleFromTheMultimediaComponent) {
    TVirtualPad pad("Pad A");
    H.SetEnabled(true);
    FClock.Advance(10);
    const struct {
        Uint8 Hat;
        float Degrees;
    } hats[] = {{SDL_HAT_UP, 0}, {SDL_HAT_RIGHT, 90}, {SDL_HAT_DOWN, 180}, {SDL_HAT_LEFT, 270},
                {SDL_HAT_CENTERED, 655.35f}};
    for (const auto& h : hats) {
        pad.Hat(h.Hat);
        FClock.Advance(10);
        ASSERT_FALSE(Seen.POVs.empty());
        EXPECT_FLOAT_EQ(Seen.POVs.back(), h.Degrees);
    }
    pad.Button(4, true);
    FClock.Advance(10);
    ASSERT_EQ(Seen.Downs.size(), 1u);
    EXPECT_EQ(Seen.Downs[0], 1u << 4);

    // Idle once after 500 ms without change, not again until something changes.
    Seen.Idles = 0;
    FClock.Advance(490);
    EXPECT_EQ(Seen.Idles, 0);
    FClock.Advance(20);
    EXPECT_EQ(Seen.Idles, 1);
    FClock.Advance(2000);
    EXPECT_EQ(Seen.Idles, 1);
    pad.Axis(0, 32767);
    FClock.Advance(10);
    ASSERT_FALSE(Seen.Inputs.empty());
    EXPECT_FLOAT_EQ(Seen.Inputs.back()[0], 1.0f);
    // The axis change started a new wait, so 600 ms brings exactly one more idle.
    FClock.Advance(600);
    EXPECT_EQ(Seen.Idles, 2);
}

TEST_F(Joystick, UnpluggedControllerGoesInactiveWithoutStaleEvents) {
    auto pad = std::make_unique<TVirtualPad>("Pad A");
    H.SetEnabled(true);
    H.SelectDXDevice(0);
    pad->Button(1, true);
    FClock.Advance(10);
    ASSERT_TRUE(H.DxJoystick->Active());
    EXPECT_TRUE(ConsoleHas("Game controllers: Pad A"));

    pad->Detach();
    FClock.Advance(10);
    EXPECT_FALSE(H.DxJoystick->Active());
    // An inactive component gives -1, which lies outside the 0..65535 of real positions.
    EXPECT_EQ(H.DxJoystick->PositionX(), -1);
    EXPECT_EQ(Seen.Removed, 1);
    EXPECT_EQ(H.StatusText(), "Game controllers: none connected");
    EXPECT_TRUE(ConsoleHas("Game controllers: none connected"));
    // The held button was let go; then nothing more comes.
    ASSERT_FALSE(Seen.Ups.empty());
    EXPECT_EQ(Seen.Ups.back(), 0u);
    // The counts are taken after the removal has been handled, so any later growth would be a
    // stale event from the lost device.
    const size_t inputs = Seen.Inputs.size(), ups = Seen.Ups.size();
    FClock.Advance(1000);
    EXPECT_EQ(Seen.Inputs.size(), inputs);
    EXPECT_EQ(Seen.Ups.size(), ups);
}

TEST_F(Joystick, MissingAxesReadAsCentre) {
    // TVirtualPad has six axes, so this test describes its own device; the zeroed descriptor
    // leaves it without a hat.
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = 2;
    d.nbuttons = 2;
    d.name = "Two axes";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0);
    SDL_Joystick* j = SDL_JoystickOpen(index);
    H.SetEnabled(true);
    H.SelectDXDevice(0);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    H.Poll();
    EXPECT_EQ(H.DxJoystick->PositionX(), 65535);
    // An absent axis reads as raw 0 would, 32768, and not as 0, which would mean fully deflected.
    EXPECT_EQ(H.DxJoystick->PositionZ(), 32768);
    EXPECT_EQ(H.DxJoystick->PositionSlider2(), 32768);
    // The component lets go of the device before the test closes its own handle and detaches it.
    H.DxJoystick->SetActive(false);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
}

} // namespace
