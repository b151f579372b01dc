// The dial, the colour capturer and hand tracking's connection over scripted stand-ins of their
// libraries, copied into a temporary program folder as the program finds them there.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "uColorCapture.h"
#include "uConsole.h"
#include "uLeapHandState.h"
#include "uLeapMotionLib.h"
#include "uLibLoading.h"
#include "uPrompter.h"
#include "uSurfaceDial.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// A program folder of its own with the given libraries in Lib/x64 (target name <- built fake).
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        folder = test::TempHome() / ("prog" + std::to_string(++n));
        fs::create_directories(folder / "Lib/x64");
        previous = ProgramFolder();
        SetProgramFolder(folder.string() + "/");
    }
    void TearDown() override {
        for (void* h : handles) dlclose(h);
        SetProgramFolder(previous);
    }
    fs::path Install(const char* built, const char* name) {
        const fs::path to = folder / "Lib/x64" / name;
        fs::copy_file(built, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // The script calls of a library the program has loaded (the same loaded copy).
    template <class F> F Script(const fs::path& lib, const char* name) {
        void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(h, nullptr) << lib << " is not loaded";
        if (!h) return nullptr;
        handles.push_back(h);
        return reinterpret_cast<F>(dlsym(h, name));
    }

    fs::path folder;
    std::string previous;
    std::vector<void*> handles;
    TScriptedPrompter prompter;
    TScopedPrompter scopedPrompter{prompter};
};

// ---- dial

class Dial : public ProgramFolderTest {
protected:
    void Start(const char* built = LW_FAKE_DIAL) {
        lib = Install(built, "DialBridge64.so");
        ASSERT_EQ(dial.Init(0), "");
        press = Script<void (*)()>(lib, "Fake_Press");
        turn = Script<void (*)(float)>(lib, "Fake_Turn");
        control = Script<void (*)(bool)>(lib, "Fake_Control");
        stateCalls = Script<int32_t (*)()>(lib, "Fake_StateCalls");
        dial.OnBeforeProcess = [this](TSurfaceDial&) { events.push_back("before"); };
        dial.OnAfterProcess = [this](TSurfaceDial&) { events.push_back("after"); };
        dial.OnClick = [this](TSurfaceDial&) { events.push_back("click"); };
        dial.OnRotate = [this](float d) { events.push_back("rotate " + std::to_string(int(d))); };
    }
    std::vector<std::string> Poll() {
        events.clear();
        result = dial.ProcessInput();
        return events;
    }
    fs::path lib;
    TSurfaceDial dial;
    void (*press)() = nullptr;
    void (*turn)(float) = nullptr;
    void (*control)(bool) = nullptr;
    int32_t (*stateCalls)() = nullptr;
    std::vector<std::string> events;
    bool result = false;
};

TEST_F(Dial, PressesAndTurnsBecomeOneClickThenTheRotationWhileInControl) {
    Start();
    ASSERT_TRUE(dial.Present());
    // Not in control: only the frame around the poll, nothing read.
    control(false);
    press();
    EXPECT_EQ(Poll(), (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(result);
    EXPECT_EQ(stateCalls(), 0);
    // The bridge takes control from a thread of its own; two presses counted between frames are one
    // click, and a turn in the same frame follows the click.
    control(true);
    EXPECT_TRUE(TSurfaceDial::InControl());
    press();
    turn(3.0f);
    EXPECT_EQ(Poll(), (std::vector<std::string>{"before", "click", "rotate 3", "after"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(Poll(), (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(result);
    // The property query answers 14.5 whatever the identifier.
    auto property = Script<bool (*)(uint32_t, float*)>(lib, "Fake_Property");
    for (uint32_t id : {0u, 7u, 0xFFFFFFFFu}) {
        float v = 0;
        EXPECT_TRUE(property(id, &v));
        EXPECT_FLOAT_EQ(v, 14.5f);
    }
    control(false);
}

TEST_F(Dial, ResolutionIsTwoUntilTheFirstHandledRotationAndAConsoleLinePausesIt) {
    Start();
    control(true);
    auto resolution = Script<float (*)()>(lib, "Fake_Resolution");
    dial.SetRotationResolution(2.0f); // as the input manager does after Init
    EXPECT_FLOAT_EQ(resolution(), 2.0f);
    turn(1.0f);
    Poll();
    dial.OnMenuVisibleToggle(false, 0); // the main window after the rotation it handled
    EXPECT_FLOAT_EQ(resolution(), 1.0f);
    // A console line is written while the dial is paused: a poll meanwhile waits for the next frame.
    TConsole console;
    PauseDialAroundConsoleLines(console, dial);
    std::vector<std::string> during;
    console.SetOnChange([&](TConsoleChange) { during = Poll(); });
    press();
    console.Display("a line", 0);
    EXPECT_TRUE(during.empty());
    EXPECT_FALSE(dial.TempDisable());
    EXPECT_EQ(Poll(), (std::vector<std::string>{"before", "click", "after"}));
    control(false);
}

TEST_F(Dial, AbsentFailingAndIncompleteBridges) {
    // No bridge: absent without a box; Init has nothing to report and polls stop at their first step.
    ASSERT_EQ(dial.Init(0), "");
    EXPECT_FALSE(dial.Present());
    EXPECT_EQ(dial.AbsentReason(), "no dial bridge on this system");
    bool before = false;
    dial.OnBeforeProcess = [&](TSurfaceDial&) { before = true; };
    EXPECT_FALSE(dial.ProcessInput());
    EXPECT_FALSE(before);
    EXPECT_TRUE(prompter.Records().empty());

    // "Init" fails: the bridge is unloaded and OnInitFail is raised.
    TSurfaceDial failing;
    lib = Install(LW_FAKE_DIAL, "DialBridge64.so");
    {
        void* h = dlopen(lib.c_str(), RTLD_NOW);
        reinterpret_cast<void (*)(int32_t)>(dlsym(h, "Fake_SetInitResult"))(-1);
        int fails = 0;
        failing.OnInitFail = [&](TSurfaceDial&) { ++fails; };
        EXPECT_EQ(failing.Init(0), "");
        EXPECT_EQ(fails, 1);
        EXPECT_FALSE(failing.LibLoaded());
        EXPECT_FALSE(failing.Enabled());
        dlclose(h);
    }

    // A bridge without "AddMenuItem": the error box, and the dial stays disabled.
    TSurfaceDial incomplete;
    Install(LW_FAKE_DIAL_NO_MENU, "DialBridge64.so");
    EXPECT_EQ(incomplete.Init(0), "");
    EXPECT_FALSE(incomplete.Enabled());
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text,
              "Error loading SurfaceDial.dll functions (Procedure AddMenuItem failed to load properly.)\n"
              "You may need to update Windows to get proper Surface Dial support.");
}

// ---- colour capture

class ColourCapture : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        file = folder / "ColorCapture.txt";
        cap.ExchangeFile = file.string();
        cap.ViaFileEnabled = true;
        cap.OnCapture = [this](int r, int g, int b) { captured.push_back({r, g, b}); };
    }
    void Write(const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
        cap.FileReadPending = true;
    }
    fs::path file;
    TColorCapturer cap;
    std::vector<std::vector<int>> captured;
};

TEST_F(ColourCapture, ExchangeFileLines) {
    struct Case {
        std::string bytes;
        std::vector<int> rgb;
    } cases[] = {
        {"FF8000", {255, 128, 0}},
        {"abcdefFF8000", {255, 128, 0}},
        {"FF8000\r\nnext line", {255, 128, 0}},
        {"#FF8000", {0, 0, 0}},
        {"ff8000", {0, 0, 0}},
        {std::string("\0\x01\xFF\x80", 4) + "FF8000", {0, 0, 0}},
        {std::string(100000, 'F'), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Write(c.bytes);
        int r = -1, g = -1, b = -1;
        EXPECT_TRUE(ReadColorExchangeFile(file.string(), r, g, b)) << c.bytes.substr(0, 20);
        EXPECT_EQ((std::vector<int>{r, g, b}), c.rgb) << c.bytes.substr(0, 20);
    }
    int r, g, b;
    EXPECT_FALSE(ReadColorExchangeFile((folder / "missing.txt").string(), r, g, b));
    EXPECT_FALSE(ReadColorExchangeFile(folder.string(), r, g, b));
}

TEST_F(ColourCapture, ReportsAChangedColourOncePerPendingRead) {
    // A first capture of black equals the initial colour: nothing is reported.
    Write("000000");
    EXPECT_FALSE(cap.ProcessInput());
    // Several changes between frames: one read, of what the file holds then.
    Write("123456");
    Write("FF8000");
    EXPECT_TRUE(cap.ProcessInput());
    EXPECT_FALSE(cap.FileReadPending);
    EXPECT_FALSE(cap.ProcessInput());
    // The same colour again: no second report.
    Write("FF8000");
    EXPECT_FALSE(cap.ProcessInput());
    EXPECT_EQ(captured, (std::vector<std::vector<int>>{{255, 128, 0}}));
    // While paused the poll does nothing and the read waits.
    Write("0000FF");
    cap.TempDisable = true;
    EXPECT_FALSE(cap.ProcessInput());
    EXPECT_TRUE(cap.FileReadPending);
    cap.TempDisable = false;
    EXPECT_TRUE(cap.ProcessInput());
    EXPECT_EQ(captured.back(), (std::vector<int>{0, 0, 255}));
    // A file that vanished: no colour and no message.
    fs::remove(file);
    cap.FileReadPending = true;
    EXPECT_FALSE(cap.ProcessInput());
    EXPECT_TRUE(prompter.Records().empty());
}

TEST_F(ColourCapture, TheLibraryWinsAFrameWithBothSources) {
    // Neither source on: the poll stops at its first step.
    cap.ViaFileEnabled = false;
    bool before = false;
    cap.OnBeforeProcess = [&](TColorCapturer&) { before = true; };
    EXPECT_FALSE(cap.ProcessInput());
    EXPECT_FALSE(before);
    cap.ViaFileEnabled = true;
    // Without the library: absent, no box, and the API switch cannot turn on.
    EXPECT_EQ(cap.Init(0), -1);
    cap.SetViaAPIEnabled(true);
    EXPECT_FALSE(cap.ViaAPIEnabled());
    EXPECT_EQ(cap.AbsentReason(), "no colour-capture library on this system");
    EXPECT_TRUE(prompter.Records().empty());

    const fs::path lib = Install(LW_FAKE_COLOR_CAPTURE, "ColorCapture64.so");
    const fs::path cwd = fs::current_path();
    EXPECT_EQ(cap.Init(0), 0);
    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_TRUE(cap.ViaAPIEnabled());
    EXPECT_EQ(Script<int32_t (*)()>(lib, "Fake_DoMathArgs")(), 1203);
    auto capture = Script<void (*)(int32_t, int32_t, int32_t)>(lib, "Fake_Capture");
    Write("FF8000");
    capture(10, 20, 30);
    EXPECT_TRUE(cap.ProcessInput());
    EXPECT_EQ(captured, (std::vector<std::vector<int>>{{10, 20, 30}}));
}

// ---- hand tracking

class HandTracking : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
        UnloadLeapMotionLibrary();
    }
    void TearDown() override {
        UnloadLeapMotionLibrary();
        ProgramFolderTest::TearDown();
    }
    void Load() {
        lib = Install(LW_FAKE_LEAPC, "libLeapC.so");
        ASSERT_TRUE(LoadLeapMotionLibrary(LeapMotionLibraryPath()));
        push = Script<void (*)(eLeapEventType, const void*)>(lib, "Fake_Push");
        pending = Script<int (*)()>(lib, "Fake_Pending");
    }
    // Runs the event loop until the condition holds (the hand-over comes through it).
    template <class C> bool Until(C cond) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cond() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return cond();
    }
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    fs::path lib;
    void (*push)(eLeapEventType, const void*) = nullptr;
    int (*pending)() = nullptr;
};

TEST_F(HandTracking, MessagesReachTheirEventsOnTheMainThreadAndBadOnesAreIgnored) {
    Load();
    TLeapMotionLib leap;
    ASSERT_TRUE(leap.Polling());
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    leap.OnDeviceEvent = [&](const LEAP_DEVICE_EVENT& e) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        seen.push_back("device " + std::to_string(e.status));
    };
    leap.OnTrackingEvent = [&](const LEAP_TRACKING_EVENT& e) { seen.push_back("hands " + std::to_string(e.nHands)); };
    LEAP_DEVICE_EVENT device{};
    device.status = 5;
    LEAP_TRACKING_EVENT tracking{};
    push(eLeapEventType_Device, nullptr);    // no event record
    push(0x777, &device);                    // unknown type
    push(eLeapEventType_ImageComplete, &device);
    push(eLeapEventType_Device, &device);
    push(eLeapEventType_Tracking, &tracking);
    ASSERT_TRUE(Until([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"device 5", "hands 0"}));
}

TEST_F(HandTracking, FreeingTheOwnerStopsItsThreadWithinAPollTimeout) {
    Load();
    auto leap = std::make_unique<TLeapMotionLib>();
    ASSERT_TRUE(leap->Polling());
    // A message handed over but not yet served when the owner goes: it is served while stopping.
    int devices = 0;
    leap->OnDeviceEvent = [&](const LEAP_DEVICE_EVENT&) { ++devices; };
    LEAP_DEVICE_EVENT device{};
    push(eLeapEventType_Device, &device);
    ASSERT_TRUE(Until([&] { return pending() == 0; }));
    leap.reset();
    EXPECT_EQ(devices, 1);
    auto counts = Script<void (*)(int*, int*, int*, int*, int*, uint64_t*)>(lib, "Fake_Counts");
    int c, o, cl, d, polls;
    uint64_t policy;
    counts(&c, &o, &cl, &d, &polls, &policy);
    EXPECT_EQ((std::vector<int>{c, o, cl, d}), (std::vector<int>{1, 1, 1, 1}));
    // An owner whose thread waits in an idle poll: it ends within about one poll time-out.
    leap = std::make_unique<TLeapMotionLib>();
    const int before = polls;
    ASSERT_TRUE(Until([&] {
        counts(&c, &o, &cl, &d, &polls, &policy);
        return polls > before;
    }));
    const auto start = std::chrono::steady_clock::now();
    leap.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST_F(HandTracking, WithoutARuntimeNothingIsCalled) {
    EXPECT_FALSE(LoadLeapMotionLibrary(LeapMotionLibraryPath()));
    EXPECT_FALSE(LeapCRuntimeFound());
    EXPECT_TRUE(prompter.Records().empty());
    TLeapMotionLib leap;
    EXPECT_FALSE(leap.Polling());
    leap.SetPolicyFlags(eLeapPolicyFlag_Images, 0);
}

LEAP_HAND Hand(eLeapHandType type, float grab, float pinch, LEAP_VECTOR pos = {}, LEAP_VECTOR normal = {}) {
    LEAP_HAND h{};
    h.type = type;
    h.grab_strength = grab;
    h.pinch_strength = pinch;
    h.palm.position = pos;
    h.palm.normal = normal;
    return h;
}

TEST(HandState, TriggersByMode) {
    struct Case {
        uint8_t mode;
        float grab, pinch;
        bool triggered;
    } cases[] = {
        {ltmGrab, 0.9f, 1.0f, false}, {ltmGrab, 0.91f, 0.0f, true},  {ltmPinch, 1.0f, 0.9f, false},
        {ltmPinch, 0.0f, 0.95f, true}, {ltmFlat, 0.5f, 0.5f, false}, {ltmFlat, 0.49f, 0.49f, true},
        {ltmAny, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeapHandTriggered(Hand(eLeapHandType_Right, c.grab, c.pinch), c.mode), c.triggered)
            << int(c.mode) << " " << c.grab << " " << c.pinch;
}

TEST(HandState, TrackingEventsSetTheStateAndBadOnesAreRefused) {
    TLeapHandState s;
    s.XYScale = 0.1f;
    s.ZScale = 0.2f;
    s.LeftHandAction = llaTiltPaper;
    LEAP_HAND hands[2] = {Hand(eLeapHandType_Left, 1.0f, 0.0f, {}, {0.25f, 0.5f, 0.75f}),
                          Hand(eLeapHandType_Right, 1.0f, 0.0f, {10, 20, 30}, {0.5f, 0.0f, -0.5f})};
    LEAP_TRACKING_EVENT e{};
    e.nHands = 2;
    e.pHands = hands;
    ASSERT_TRUE(ApplyLeapTrackingEvent(e, s));
    EXPECT_TRUE(s.HandsPresent);
    EXPECT_TRUE(s.RightHandTriggered());
    EXPECT_TRUE(s.LeftHandActionTriggered());
    EXPECT_FLOAT_EQ(s.Pos.x, 1.0f);
    EXPECT_FLOAT_EQ(s.Pos.y, 4.0f);
    EXPECT_FLOAT_EQ(s.Pos.z, 3.0f);
    EXPECT_FLOAT_EQ(s.LeftPalmNormal.z, 0.75f);
    // More hands than an event can carry, or hands without their array: refused, nothing changes.
    e.nHands = kLeapMaxHands + 1;
    EXPECT_FALSE(ApplyLeapTrackingEvent(e, s));
    e.nHands = 1;
    e.pHands = nullptr;
    EXPECT_FALSE(ApplyLeapTrackingEvent(e, s));
    EXPECT_TRUE(s.HandsPresent);
    // No hands: nothing triggered, no hands present.
    e.nHands = 0;
    ASSERT_TRUE(ApplyLeapTrackingEvent(e, s));
    EXPECT_FALSE(s.HandsPresent);
    EXPECT_FALSE(s.RightHandTriggered());
    EXPECT_FALSE(s.LeftHandActionTriggered());
}

TEST(HandState, DeviceStatusBoxes) {
    bool fresh[kLeapStatusBoxes] = {};
    ApplyLeapDeviceStatus(0xE8010002u, fresh); // bad firmware alone
    EXPECT_EQ(std::vector<bool>(fresh, fresh + kLeapStatusBoxes),
              (std::vector<bool>{false, false, false, false, false, false, false, true, false, false}));
    bool boxes[kLeapStatusBoxes] = {};
    ApplyLeapDeviceStatus(0x5, boxes); // streaming and robust
    EXPECT_EQ(std::vector<bool>(boxes, boxes + kLeapStatusBoxes),
              (std::vector<bool>{true, false, false, true, false, false, false, false, false, false}));
    ApplyLeapDeviceStatus(0xE8010002u, boxes); // bad firmware; the flags keep what they showed
    EXPECT_EQ(std::vector<bool>(boxes, boxes + kLeapStatusBoxes),
              (std::vector<bool>{true, false, false, true, false, false, false, true, false, false}));
}

} // namespace
} // namespace lw
