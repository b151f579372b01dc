// The brush-pen manager over the stand-in library: loading, the app-message seam, the message and
// frame steps with their events, and the rules of size, orientation and idling.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "AllocCounter.h"
#include "uAppMessages.h"
#include "uBrushPen.h"
#include "uClock.h"
#include "uLibLoading.h"
#include "uPrompter.h"

using namespace lw;

namespace {

// Variant names are appended straight to this string, so any separator it needs must already be in
// the macro's value.
const std::string kFakeDir = LW_FAKE_BRUSHPEN_DIR;

// The default axes of 20 by 10 count as a large brush when a lone contact goes down, which is why
// such a contact draws its ellipse at 0.50. Region, velocity, time and scores are not set here, so
// tests should not depend on them.
TCONTACT_DATA Contact(int id, double x, double y, int status, double l = 20, double s = 10,
                      int type = otBrushBig) {
    TCONTACT_DATA c;
    c.id = id;
    c.x = x;
    c.y = y;
    c.axis_l = l;
    c.axis_s = s;
    c.radian = 0.25;
    c.Status = status;
    c.ObjectType = type;
    c.age = 2;
    return c;
}

// The manager with the stand-in loaded from a program folder's Lib/x64/, registered for its app
// messages, enabled, and every event written to Events.
struct TRig {
    // Members are built top to bottom and destroyed in reverse, so the clock and the prompter
    // exist before the manager and outlive it. Keep them above m.
    TManualClock clock;
    TScopedClock scopedClock{clock};
    TScriptedPrompter prompter;
    TScopedPrompter scopedPrompter{prompter};
    // Read before the constructor body changes the program folder, so the destructor can put the
    // earlier one back.
    std::string oldFolder = ProgramFolder();
    TBrushPenManager m;
    uint32_t token = 0;
    void* fake = nullptr;
    // Test exports of the fake library. They are null until Load has succeeded, so Post and the
    // call counts must not be used before that.
    void (*PostSet)(const TCONTACT_DATA*, uint32_t) = nullptr;
    void (*SetScript)(const TCONTACT_DATA*, const uint32_t*, uint32_t, uint32_t) = nullptr;
    int (*Calls)(const char*) = nullptr;
    std::vector<std::string> Events, Log;
    bool OverGUI = false;

    // Sets the folder and the callbacks but loads nothing, so a test can examine a failing LoadLib
    // itself. OnLog is in place first, which lets Log catch the lines written while loading.
    explicit TRig(const std::string& variant = "whole") {
        SetProgramFolder(kFakeDir + variant + "/");
        m.OnLog = [this](const std::string& s, bool, uint8_t) { Log.push_back(s); };
        // Records both the count passed to the callback and the size of the array, so a
        // disagreement between them shows up: two contacts give "data2/2".
        m.OnGetInputData = [this](const TCONTACTS& b, int n) {
            Events.push_back("data" + std::to_string(n) + "/" + std::to_string(b.size()));
        };
        m.OnPointerDown = [this](const TCONTACT_DATA& c, int) {
            Events.push_back("down" + std::to_string(c.id));
        };
        m.OnPointerMove = [this](const TCONTACT_DATA& c, int) {
            Events.push_back("move" + std::to_string(c.id));
        };
        m.OnPointerUp = [this](const TCONTACT_DATA& c, int) {
            Events.push_back("up" + std::to_string(c.id));
        };
        m.OnMultiTouchDown = [this](int, int, int id, int, bool) {
            Events.push_back("mtdown" + std::to_string(id));
        };
        m.OnMultiTouchMove = [this](int, int, int id, int, bool) {
            Events.push_back("mtmove" + std::to_string(id));
        };
        m.OnMultiTouchUp = [this](int, int, int id, int, bool) {
            Events.push_back("mtup" + std::to_string(id));
        };
        m.OnCheckOnGUI = [this](int, int) { return OverGUI; };
        // The enum's integer value indexes the names, so their order must match TMouseSimulation.
        // A press at 40,30 is recorded as "leftdown 40,30".
        m.SimulateMouse = [this](TMouseSimulation what, int x, int y) {
            const char* names[] = {"cursor", "leftdown", "leftup"};
            Events.push_back(std::string(names[int(what)]) + " " + std::to_string(x) + "," +
                             std::to_string(y));
        };
        // Keeps just the x position and the scale, which is enough to tell which contact was drawn
        // and at what size: "ellipse 100 k 0.50".
        m.OnSceneEllipse = [this](float x, float, float, float, float, float scale) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "ellipse %.0f k %.2f", x, scale);
            Events.push_back(buf);
        };
    }
    // Returns false at once if the library cannot be loaded, leaving token and fake at zero so
    // that the destructor skips them. Tests assert the result before they post anything.
    bool Load() {
        if (!m.LoadLib()) return false;
        // Registration comes before Init because Init needs the token; the fake library puts that
        // token into each message it posts.
        token = TAppMessages::Register(
            [this](uint32_t msg, uintptr_t w, intptr_t l) { m.OnWacomBrushPenMessage(msg, w, l); });
        m.Init(token, TBrushPenManager::kWM_APP);
        m.SetEnabled(true);
        // RTLD_NOLOAD gives a handle to the copy already in the process instead of loading one, so
        // the test exports act on the same state the manager drives. The handle holds its own
        // reference, which the destructor gives back.
        fake = dlopen(m.LibPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        PostSet = reinterpret_cast<decltype(PostSet)>(dlsym(fake, "WBPFake_PostSet"));
        SetScript = reinterpret_cast<decltype(SetScript)>(dlsym(fake, "WBPFake_SetScript"));
        Calls = reinterpret_cast<decltype(Calls)>(dlsym(fake, "WBPFake_Calls"));
        return PostSet && SetScript && Calls;
    }
    // The order matters. Unregistering first detaches the handler that captures this rig; the
    // manager then stops and lets go of the library, and the rig's own handle, closed after that,
    // keeps the code mapped until both are done.
    ~TRig() {
        if (token) TAppMessages::Unregister(token);
        m.Stop();
        m.UnloadLib();
        if (fake) dlclose(fake);
        SetProgramFolder(oldFolder);
    }
    // One contact set through the library and the seam, delivered as the event loop would.
    void Post(const std::vector<TCONTACT_DATA>& set) {
        // Posts from the test's thread and delivers before returning, so the events of the message
        // step are in Events when Post comes back. Those of the frame step need a separate
        // ProcessInput.
        PostSet(set.data(), static_cast<uint32_t>(set.size()));
        TAppMessages::DeliverPending();
    }
    // Empties the list as it reads it, so each check covers just what happened since the previous
    // Take.
    std::vector<std::string> Take() { return std::exchange(Events, {}); }
    bool Logged(const std::string& part) const {
        for (const auto& l : Log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST(BrushPenRecord, WireLayoutMatchesTheFixture) {
    // x 100.5, y 200.25, axes 40 and 20, angle 0.5, region (1, 2, 3, 4), id 7, velocity (1.5, -2.5),
    // time 1234, age 3, Brush BIG, DOWN, scores 0.1 .. 0.6.
    const char* hex = "0000000000205940000000000008694000000000000044400000000000003440000000000000e03f"
                      "010000000200000003000000040000000700000000000000000000000000f83f00000000000004c0"
                      "d2040000030000000100000001000000cdcccc3dcdcc4c3e9a99993ecdcccc3e0000003f9a99193f";
    // 240 hex digits make 120 bytes. The zeroes after the id fill bytes 60 to 63, so that the
    // velocity doubles start at byte 64; a changed field order or packing would shift the values
    // checked below.
    ASSERT_EQ(std::strlen(hex), 2 * sizeof(TCONTACT_DATA));
    unsigned char bytes[sizeof(TCONTACT_DATA)];
    // Two digits make one byte, in little-endian order: 07000000 becomes the id 7.
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<unsigned char>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    TCONTACT_DATA c;
    std::memcpy(&c, bytes, sizeof c);
    EXPECT_EQ(c.x, 100.5);
    EXPECT_EQ(c.y, 200.25);
    EXPECT_EQ(c.axis_l, 40.0);
    EXPECT_EQ(c.axis_s, 20.0);
    EXPECT_EQ(c.radian, 0.5);
    EXPECT_EQ(c.rgn.lt_x, 1);
    EXPECT_EQ(c.rgn.height, 4);
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(c.velo_x, 1.5);
    EXPECT_EQ(c.velo_y, -2.5);
    EXPECT_EQ(c.time, 1234u);
    EXPECT_EQ(c.age, 3);
    EXPECT_EQ(c.ObjectType, otBrushBig);
    EXPECT_EQ(c.Status, csDown);
    EXPECT_FLOAT_EQ(c.Score.ary_value[0], 0.1f);
    EXPECT_FLOAT_EQ(c.Score.ary_value[5], 0.6f);
    EXPECT_EQ(c.GetBrushSize(), 20);
    EXPECT_EQ(TBrushPenManager::ObjectTypeToString(c.ObjectType), "Brush BIG");
    EXPECT_EQ(TBrushPenManager::ObjectTypeToString(9), "");
    EXPECT_EQ(TBrushPenManager::StatusToString(7), "");
}

TEST(BrushPenLoading, WithoutTheFileItSaysSoAndStaysOff) {
    const auto empty = std::filesystem::temp_directory_path() / "lw-brushpen-none";
    std::filesystem::create_directories(empty);
    // The rig is built first because its constructor sets a folder too; the empty folder then
    // replaces it. The rig's destructor restores the one from before the test.
    TRig rig("none");
    SetProgramFolder(empty.string() + "/");
    EXPECT_FALSE(rig.m.LoadLib());
    EXPECT_FALSE(rig.m.BrushPenDLLPresent);
    // Compares the whole log, so a second line would fail the test as well.
    EXPECT_EQ(rig.Log, std::vector<std::string>{"DLL not found: wcBrushPenDLL_x64_Release.so"});
    rig.m.SetEnabled(true);
    EXPECT_FALSE(rig.m.Enabled());
    EXPECT_TRUE(rig.prompter.Records().empty()) << "a missing library is no error box";
    // Unloaded, the readers answer neutral values and call nothing.
    double m[6];
    rig.m.GetMappingMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    // The neutral matrix is the identity as two rows of three: 1, 0, 0 and 0, 1, 0. The scales sit
    // at positions 0 and 4.
    EXPECT_EQ(std::vector<double>(m, m + 6), (std::vector<double>{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(rig.m.GetThresholdBin(), 0.0);
    EXPECT_EQ(rig.m.st_min_age_to_send(), 0);
    EXPECT_EQ(rig.m.MappingMatrixAsString(), "");
    EXPECT_EQ(rig.m.ObjectRecognitionInputRangeAsString(), "");
    // Nothing is asserted for these two setters: the test passes if they return without calling
    // through an entry point that was not bound.
    rig.m.SetMappingMatrix(2, 0, 0, 0, 2, 0);
    rig.m.SetObjectRecognitionInputRange(1, 2);
    EXPECT_EQ(rig.m.OnWacomBrushPenMessage(TBrushPenManager::kWM_APP, 0, 0), 0);
}

// The file exists here, so BrushPenDLLPresent is true although LoadLib fails. That flag tells a
// missing library from one that cannot be bound, and the log line names the entry point at fault.
TEST(BrushPenLoading, AMissingEntryPointFailsTheLoad) {
    TRig rig("broken");
    EXPECT_FALSE(rig.m.LoadLib());
    EXPECT_TRUE(rig.m.BrushPenDLLPresent);
    EXPECT_TRUE(
        rig.Logged("Error loading brush pen DLL: Procedure WBP_GetMappingMatrix failed to load properly."));
}

TEST(BrushPenLoading, TheWholeLibraryLoadsAndInitialises) {
    TRig rig;
    // Switched on before Load because the lines looked for below are written while Load runs.
    rig.m.LoggingEnabled = true;
    ASSERT_TRUE(rig.Load());
    EXPECT_TRUE(rig.m.Initialized());
    EXPECT_TRUE(rig.Logged("BrushPenManager init'ed"));
    EXPECT_TRUE(rig.Logged("sizeof(TCONTACT_DATA) = 120 bytes"));
    EXPECT_EQ(rig.m.LibPath(),
              std::filesystem::path(kFakeDir + "whole/Lib/x64/wcBrushPenDLL_x64_Release.so"));
    // The forwarding setters reach the library once it is bound.
    rig.m.Setst_min_age_to_send(5);
    EXPECT_EQ(rig.m.st_min_age_to_send(), 5);
    rig.m.SetThresholdBin(0.75);
    EXPECT_EQ(rig.m.GetThresholdBin(), 0.75);
    // The library's setter takes both limits together, so changing one has to pass on the other.
    // Reading back "10, 90" shows that setting the maximum kept the minimum.
    rig.m.SetRecogRangeMin(10);
    rig.m.SetRecogRangeMax(90);
    EXPECT_EQ(rig.m.ObjectRecognitionInputRangeAsString(), "10, 90");
}

TEST(BrushPenMessages, FirstMessageAsksTheSensorSizeOnceAndSendsTheMatrix) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    // A null name clears all the counts, which removes the calls made by Load.
    rig.Calls(nullptr);
    rig.m.UpdateMappingScale(2, 3);
    // Cleared again so that calls made by UpdateMappingScale itself are left out; the single
    // matrix call counted below then belongs to the first message.
    rig.Calls(nullptr);
    rig.Post({Contact(1, 10, 10, csDown)});
    EXPECT_EQ(rig.Calls("WBP_GetSensorSize"), 1);
    EXPECT_EQ(rig.Calls("WBP_SetMappingMatrix"), 1);
    EXPECT_EQ(rig.m.SensorWidth(), 1920u);
    EXPECT_NEAR(rig.m.st_aspect_ratio, 1920.0 / 1080.0, 1e-5);
    EXPECT_EQ(rig.m.MappingMatrixAsString(), "2.00, 0.00, 0.00, 0.00, 3.00, 0.00");
    rig.m.ProcessInput();
    // Two more messages, with no frame between them, must neither ask for the size nor send the
    // matrix again, yet both still raise MessageCount.
    rig.Post({Contact(1, 12, 10, csMoved)});
    rig.Post({Contact(1, 14, 10, csMoved)});
    EXPECT_EQ(rig.Calls("WBP_GetSensorSize"), 1);
    EXPECT_EQ(rig.Calls("WBP_SetMappingMatrix"), 1);
    EXPECT_EQ(rig.m.MessageCount(), 3u);
}

// Each case lists the events of the message step apart from those of the next frame. The data
// comes first; for a single contact the pointer events precede the multi-touch ones, a down is
// followed by a move, and an up is preceded by one.
TEST(BrushPenMessages, EventsFollowTheContactCount) {
    struct TCase {
        const char* name;
        std::vector<TCONTACT_DATA> set;
        std::vector<std::string> onMessage, onFrame;
    };
    const std::vector<TCase> cases = {
        {"three contacts: the data only, the frame draws the first one's ellipse",
         {Contact(1, 100, 50, csDown), Contact(2, 300, 50, csDown), Contact(3, 500, 50, csDown)},
         {"data3/3"},
         {"ellipse 100 k 1.50"}},
        {"two contacts: multi-touch only",
         {Contact(1, 100, 50, csDown), Contact(2, 300, 50, csDown)},
         {"data2/2", "mtdown1", "mtmove1", "mtdown2", "mtmove2"},
         {"ellipse 100 k 1.50"}},
        {"one contact down: down then move, and multi-touch",
         {Contact(4, 100, 50, csDown)},
         {"data1/1", "down4", "move4", "mtdown4", "mtmove4"},
         {"ellipse 100 k 0.50"}},
        {"one contact up: move then up",
         {Contact(4, 100, 50, csUp)},
         {"data1/1", "move4", "up4", "mtmove4", "mtup4"},
         {"ellipse 100 k 1.50"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that no stroke or brush size carries over from the one
        // before.
        TRig rig;
        ASSERT_TRUE(rig.Load());
        rig.Post(c.set);
        EXPECT_EQ(rig.Take(), c.onMessage);
        EXPECT_TRUE(rig.m.ProcessInput());
        EXPECT_EQ(rig.Take(), c.onFrame);
        // The array is consumed: the next frames give nothing, not even the grown previous records.
        EXPECT_FALSE(rig.m.ProcessInput());
        EXPECT_FALSE(rig.m.ProcessInput());
        EXPECT_EQ(rig.Take(), std::vector<std::string>{});
    }
}

// Over the interface the message step moves the cursor and reports the data, without pointer or
// multi-touch events. The button press and release wait for ProcessInput, and the frames draw no
// ellipse.
TEST(BrushPenMessages, AContactOverTheInterfaceClicksThereInstead) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    rig.OverGUI = true;
    rig.Post({Contact(1, 40, 30, csDown)});
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"cursor 40,30", "data1/1"}));
    EXPECT_TRUE(rig.m.ProcessInput());
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"leftdown 40,30", "move1"}));
    EXPECT_TRUE(rig.m.IsStroking());
    rig.Post({Contact(1, 42, 30, csUp)});
    EXPECT_TRUE(rig.m.ProcessInput());
    // The message and its frame are taken together here: the first two entries come from the
    // message step, the last two from the frame. The move to 42,30 precedes the release, so the
    // button comes up at the final position.
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"cursor 42,30", "data1/1", "move1", "leftup 42,30"}));
    EXPECT_FALSE(rig.m.IsStroking());
    EXPECT_FALSE(rig.m.GUICursorDown());
}

// Two ways for ProcessInput to return false: an empty array still uses up the pending input and
// flips the buffers, while an array already processed leaves the buffers and the frame count
// alone.
TEST(BrushPenFrames, EmptyAndProcessedArrays) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    // An empty set: false, yet the buffers flip and the pending flags clear.
    rig.Post({});
    EXPECT_TRUE(rig.m.InputPending());
    const int cur = rig.m.Buffer.FCurid;
    EXPECT_FALSE(rig.m.ProcessInput());
    EXPECT_NE(rig.m.Buffer.FCurid, cur);
    EXPECT_FALSE(rig.m.InputPending());
    // A processed array: false after the quiet-frame count, nothing else moves.
    rig.Post({Contact(1, 10, 10, csDown)});
    EXPECT_TRUE(rig.m.ProcessInput());
    rig.m.Buffer.FlipContactBufferIndices(); // the processed array is current again
    // Sampled after the manual flip, so a change found below can come from the second ProcessInput
    // alone.
    const int id = rig.m.Buffer.FCurid;
    const uint64_t frames = rig.m.ProcessedFrameCount();
    const int quiet = rig.m.NoInputPendingFrameCount();
    EXPECT_FALSE(rig.m.ProcessInput());
    EXPECT_EQ(rig.m.Buffer.FCurid, id);
    EXPECT_EQ(rig.m.ProcessedFrameCount(), frames);
    EXPECT_EQ(rig.m.NoInputPendingFrameCount(), quiet + 1);
}

// The reset comes on the 30th quiet frame and does not repeat within the spell: 45 quiet frames
// give one. A processed contact starts the count again, so 29 further frames add nothing and the
// next one brings the second reset.
TEST(BrushPenFrames, QuietFramesResetTheManipulationOncePerSpell) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    int resets = 0;
    rig.m.OnResetManipulation = [&] { ++resets; };
    for (int i = 0; i < 45; ++i)
        rig.m.ProcessInput();
    EXPECT_EQ(resets, 1);
    rig.Post({Contact(1, 10, 10, csMoved)});
    rig.m.ProcessInput();
    for (int i = 0; i < 29; ++i)
        rig.m.ProcessInput();
    EXPECT_EQ(resets, 1);
    rig.m.ProcessInput();
    EXPECT_EQ(resets, 2);
}

// A 40 by 20 contact is taken as a large brush and drawn at 0.50; 10 by 8 and 14 by 12 are not and
// get 1.50.
TEST(BrushPenFrames, ContactSizeChoosesTheEllipseScale) {
    struct TCase {
        double l, s;
        bool large;
        const char* ellipse;
    } cases[] = {{40, 20, true, "ellipse 100 k 0.50"},
                 {10, 8, false, "ellipse 100 k 1.50"},
                 {14, 12, false, "ellipse 100 k 1.50"}};
    for (const TCase& c : cases) {
        TRig rig;
        ASSERT_TRUE(rig.Load());
        rig.Post({Contact(1, 100, 50, csDown, c.l, c.s)});
        // Checked before ProcessInput, because the size is judged when the message arrives and the
        // frame then uses the result.
        EXPECT_EQ(rig.m.DetectedLargeBrushForThisStroke(), c.large) << c.l << " x " << c.s;
        rig.Take();
        rig.m.ProcessInput();
        EXPECT_EQ(rig.Take(), std::vector<std::string>{c.ellipse}) << c.l << " x " << c.s;
    }
    TBrushPenManager m;
    EXPECT_FLOAT_EQ(m.EllipseScaleFor(22.5f, 40.0f), 2.0f); // half-way from 15 to 30 px
}

TEST(BrushPenFrames, AMessageDuringProcessingIsDropped) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    rig.Post({Contact(1, 100, 50, csDown)});
    // The frame's own events pump the event loop: a set arrives meanwhile.
    rig.m.OnSceneEllipse = [&](float, float, float, float, float, float) {
        const TCONTACT_DATA late = Contact(9, 700, 70, csMoved);
        rig.PostSet(&late, 1);
        TAppMessages::DeliverPending();
    };
    rig.Take();
    EXPECT_TRUE(rig.m.ProcessInput());
    // The dropped message is still counted, but its contact 9 must not reach the buffers: the
    // previous contacts keep the one with id 1.
    EXPECT_EQ(rig.m.MessageCount(), 2u);
    EXPECT_EQ(rig.Take(), std::vector<std::string>{}) << "no event for the dropped set";
    ASSERT_EQ(rig.m.PreviousContacts().size(), 1u);
    EXPECT_EQ(rig.m.PreviousContacts()[0].id, 1);
}

TEST(BrushPenMessages, BadInputIsContained) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    // Above 64 contacts: clamped, with a line.
    std::vector<TCONTACT_DATA> many;
    // Ids run from 0 to 69 and the first contact lies at x 0, hence the "ellipse 0" expected from
    // the frame.
    for (int i = 0; i < 70; ++i)
        many.push_back(Contact(i, 10 * i, 10, csMoved));
    rig.Post(many);
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"data64/64"});
    EXPECT_TRUE(rig.Logged("Contact count 70 clamped to 64"));
    rig.m.ProcessInput();
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"ellipse 0 k 1.50"});
    // A null handle reads no contacts.
    rig.m.OnWacomBrushPenMessage(TBrushPenManager::kWM_APP, 3, 0);
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"data0/0"});
    EXPECT_FALSE(rig.m.ProcessInput());
    // Non-finite numbers: the record is dropped with a line; the others go on.
    TCONTACT_DATA nan = Contact(5, std::numeric_limits<double>::quiet_NaN(), 10, csDown);
    TCONTACT_DATA inf = Contact(6, 10, 10, csDown);
    // Its x and y are finite, so this record shows that the angle is tested too, although the log
    // line speaks of coordinates.
    inf.radian = std::numeric_limits<double>::infinity();
    rig.Post({nan, inf});
    EXPECT_EQ(rig.Take(), std::vector<std::string>{"data0/0"});
    EXPECT_TRUE(rig.Logged("Dropped 2 contact(s) with non-finite coordinates"));
    EXPECT_FALSE(rig.m.ProcessInput());
    // Unknown classes and statuses are neither down nor up.
    TCONTACT_DATA odd = Contact(7, 10, 10, 9, 20, 10, 42);
    rig.Post({odd});
    EXPECT_EQ(rig.Take(), (std::vector<std::string>{"data1/1", "move7", "mtmove7"}));
    EXPECT_FALSE(rig.m.IsStroking());
    rig.m.ProcessInput();
    // A post with a token nobody registered is dropped.
    const uint64_t dropped = TAppMessages::DroppedCount(), messages = rig.m.MessageCount();
    lw_post_app_message(rig.token + 1000, TBrushPenManager::kWM_APP, 1, 0);
    TAppMessages::DeliverPending();
    EXPECT_EQ(TAppMessages::DroppedCount(), dropped + 1);
    EXPECT_EQ(rig.m.MessageCount(), messages);
}

TEST(BrushPenIdle, IdlingStopsTheLibraryOnlyWhenAllowed) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    // Load has already started the library; clearing the counts here lets the later check see
    // exactly the one WBP_Start made by OnResetIdle.
    rig.Calls(nullptr);
    EXPECT_TRUE(rig.m.DLLStarted());
    // Without permission to idle, OnIdle must leave the library running.
    rig.m.OnIdle();
    EXPECT_EQ(rig.Calls("WBP_Stop"), 0);
    EXPECT_TRUE(rig.m.DLLStarted());
    rig.m.SetAllowIdleState(true);
    rig.m.OnIdle();
    EXPECT_EQ(rig.Calls("WBP_Stop"), 1);
    EXPECT_FALSE(rig.m.DLLStarted());
    EXPECT_TRUE(rig.m.JustStopped());
    // JustStopped holds for a limited time after the stop. The manual clock is moved on by 500 to
    // end it, so the test does not wait.
    rig.clock.Advance(500);
    EXPECT_FALSE(rig.m.JustStopped());
    rig.m.OnResetIdle();
    EXPECT_EQ(rig.Calls("WBP_Start"), 1);
    EXPECT_TRUE(rig.Logged("BrushPenManager Started"));
    EXPECT_TRUE(rig.Logged("BrushPenManager Stopped"));
}

// Here the sets come from the library's own thread, so delivery depends on real timing. The test
// therefore checks the start, the end and the single up of the stroke, not the full list of
// events.
TEST(BrushPenSeam, TheLibraryThreadPostsAScriptedStroke) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    const std::vector<TCONTACT_DATA> stroke = {Contact(1, 100, 50, csDown), Contact(1, 120, 52, csMoved),
                                               Contact(1, 140, 54, csMoved), Contact(1, 160, 56, csUp)};
    // One record per set: the four contacts play as four messages, 1 ms apart.
    const std::vector<uint32_t> counts(stroke.size(), 1);
    rig.m.Start();
    rig.SetScript(stroke.data(), counts.data(), uint32_t(counts.size()), 1);
    // Each delivered message is processed as a frame would; the thread posts at its own pace.
    std::vector<std::string> frames;
    // Uses the real clock because the rig's manual one stands still while the library's thread
    // runs. The limit turns a lost stroke into a failure instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // StrokeCount covers the wait for the stroke to begin, IsStroking the wait for it to end;
    // either one alone could stop the loop too early or not at all.
    while (rig.m.StrokeCount() == 0 || rig.m.IsStroking()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the scripted stroke did not arrive";
        TAppMessages::DeliverPending();
        if (rig.m.InputPending()) rig.m.ProcessInput();
        std::this_thread::yield();
    }
    const auto events = rig.Take();
    EXPECT_EQ(events.front(), "data1/1");
    EXPECT_NE(std::find(events.begin(), events.end(), "down1"), events.end());
    // The loop tests its condition after ProcessInput, so the frame for the up contact at x 160
    // has been drawn by the time it ends.
    EXPECT_EQ(events.back(), "ellipse 160 k 1.50");
    EXPECT_EQ(std::count(events.begin(), events.end(), "up1"), 1);
}

TEST(BrushPenRules, OrientationAndTextureScale) {
    TBrushPenManager m;
    // The cases sit on both sides of each edge: 135 is turned to 135 - 180 = -45 while 136 stays,
    // and 314 stays while 315 becomes 315 - 180 = 135.
    const std::pair<float, float> cases[] = {{0, -180},  {135, -45}, {136, 136},
                                             {314, 314}, {315, 135}, {360, 180}};
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(m.PreferredOrientationInit(in), out) << in;
        EXPECT_FLOAT_EQ(m.PreferredOrientationSubsequence(10), 10 + m.TurnAngleDelta()) << in;
    }
    // The scale falls as the first argument rises: with the limits 1 and 4, 0.5 gives 4 and 3.5
    // gives 1.
    EXPECT_FLOAT_EQ(TBrushPenManager::GetTexScale(0.5f, 1.0f, 4.0f), 4.0f);
    EXPECT_FLOAT_EQ(TBrushPenManager::GetTexScale(3.5f, 1.0f, 4.0f), 1.0f);
    int size = 0;
    m.OnSwitchBrushSize = [&](int t) { size = t; };
    m.SwitchToBrushSmall();
    EXPECT_EQ(size, otBrushSmall);
    EXPECT_TRUE(m.SmallBrushMode);
    m.SwitchToBrushBig();
    EXPECT_EQ(size, otBrushBig);
}

TEST(BrushPenAlloc, AMessageAndAFrameAllocateNothingAfterWarmUp) {
    TRig rig;
    ASSERT_TRUE(rig.Load());
    // The rig's recorders build strings, which would be counted. These four are the callbacks a
    // single moved contact reaches, so each gets an empty body.
    rig.m.OnGetInputData = [](const TCONTACTS&, int) {};
    rig.m.OnPointerMove = [](const TCONTACT_DATA&, int) {};
    rig.m.OnMultiTouchMove = [](int, int, int, int, bool) {};
    rig.m.OnSceneEllipse = [](float, float, float, float, float, float) {};
    std::vector<TCONTACT_DATA> set = {Contact(1, 10, 10, csMoved)};
    for (int i = 0; i < 80; ++i) { // every slot of the stand-in once
        rig.Post(set);
        rig.m.ProcessInput();
    }
    long total = 0;
    for (int i = 0; i < 50; ++i) {
        set[0].x = 10 + i;
        rig.PostSet(set.data(), 1); // the stand-in's copy is not the manager's
        // Reset each round and switched off right after the frame, so the total covers the
        // delivery and ProcessInput but not the test's own work.
        test::alloc::Count = 0;
        test::alloc::Counting = true;
        TAppMessages::DeliverPending();
        rig.m.ProcessInput();
        test::alloc::Counting = false;
        total += test::alloc::Count.load();
    }
    EXPECT_EQ(total, 0);
    // 80 warm-up frames and 50 counted ones: this shows that each set was really processed, so a
    // total of zero does not come from frames that did nothing.
    EXPECT_EQ(rig.m.ProcessedFrameCount(), 130u);
}
