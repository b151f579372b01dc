// The brush panel on a brush head of its own (no window, no GPU): the mode buttons' derivation, the
// pusher's question, the size drag, the energy bars, the recording of size, stiffness and preset
// changes and their replay, the presets' extra values and thumbnails, and the panel's own storages.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "../engine/brush/BrushTestHead.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uBrushSettings.h"
#include "uEditGraph32.h"
#include "uExPanel.h"
#include "uFrBrush.h"
#include "uFrameProfileManager.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uStrokeRecorder.h"
#include "uTranslate.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using B = TBrushCtl;

// The fixture gives each test a panel joined to a settings model and to the brush head of
// HeadFixture, with its surroundings replaced by things a test can read. Questions go to a
// scripted prompter, the host callbacks collect hints and count rewets, and the global
// StrokeRecorder points at the fixture's own recorder. Tests drive either the panel or the model's
// rows and then check the head, the rows and the recorded frames against each other.
struct BrushPanelTest : ::testing::Test {
    test::HeadFixture f;
    TSettingsModel model;
    std::unique_ptr<TBrushSettingsBinding> binding;
    std::unique_ptr<TFrBrush> panel;
    TScriptedPrompter prompter;
    std::unique_ptr<TScopedPrompter> scope;
    TStrokeRecorder rec;
    TStrokeRecorder* savedRecorder = nullptr;
    std::vector<std::string> hints;
    int rewets = 0;

    // The order matters: Qt needs its application object before the first widget, and the model is
    // bound to the head before the panel is built on it. The old global recorder is kept so that
    // TearDown can put it back.
    void SetUp() override {
        test::QtApp();
        scope = std::make_unique<TScopedPrompter>(prompter);
        binding = BindBrushSettings(model, *f.Head);
        panel = std::make_unique<TFrBrush>(&model);
        panel->SetBrushHead(f.Head.get());
        panel->Host.ShowToolSwitchHint = [this](const std::string& h) { hints.push_back(h); };
        panel->Host.RewetStrokes = [this] { ++rewets; };
        savedRecorder = StrokeRecorder;
        StrokeRecorder = &rec;
    }
    // The panel is destroyed by hand because the recorder, the hints and the prompter are declared
    // after it and would otherwise go first, while its callbacks still refer to them. The global
    // is then restored, so it does not keep pointing at a recorder that dies with the fixture.
    void TearDown() override {
        panel.reset();
        StrokeRecorder = savedRecorder;
    }
    TBrushHead& H() { return *f.Head; }
    bool Down(B r) { return model.Bool(r); }
    // One character per recorded frame, in recording order, so a size change followed by a
    // stiffness change reads "Bf".
    std::string Letters() const {
        std::string s;
        for (int i = 0; i < rec.StrokeFrameList.Count(); ++i)
            s += rec.StrokeFrameList[i].Command;
        return s;
    }
    // Queues a single answer, so it has to be called before the click that raises the question.
    // The results used here are 100 for "Yes", 101 for "No, thanks" and 102 for cancel; mrCancel
    // stands for closing the box.
    void AnswerPusher(int result, bool dontAsk) {
        TScriptedAnswer a;
        a.Result = result;
        a.Verification = dontAsk;
        prompter.Push(a);
    }
};

// Most cases write the rows with SetValueSilently and then run the derivation or a click, so that
// each result follows from a known combination of buttons.
TEST_F(BrushPanelTest, ModeButtonsDeriveTheBrushMode) {
    // Tip only releases the four other mode buttons and lowers the pressure range; up again raises it.
    for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend, B::SpeedButton_Pusher})
        model.SetValueSilently(r, 1);
    panel->ClickModeButton(B::SpeedButton_Brush_Tip_Only);
    for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend, B::SpeedButton_Pusher})
        EXPECT_FALSE(Down(r)) << int(r);
    EXPECT_TRUE(Down(B::SpeedButton_Brush_Tip_Only));
    EXPECT_FLOAT_EQ(H().PressRange.RangeLo, 0.25f);
    panel->ClickModeButton(B::SpeedButton_Brush_Tip_Only);
    EXPECT_FLOAT_EQ(H().PressRange.RangeLo, 0.5f);

    // The eraser erases whatever the adjuster does; the adjuster rubs unless the sprayer is down.
    struct Case {
        const char* what;
        bool eraser, sprayer;
        TPigmentAdjusterMode adjuster;
        TEraserControl expect;
    };
    const Case cases[] = {
        {"eraser", true, false, paOff, ecErase},
        {"eraser over the adjuster", true, false, paLighten, ecErase},
        {"adjuster", false, false, paLighten, ecRub},
        {"adjuster with the sprayer", false, true, paLighten, ecOff},
        {"nothing", false, false, paOff, ecOff},
    };
    for (const Case& c : cases) {
        model.SetValueSilently(B::SpeedButton_Eraser, c.eraser);
        model.SetValueSilently(B::SpeedButton_Sprayer, c.sprayer);
        // The row tells only whether the adjuster is down; which way it works is kept in the head.
        // Both are set from the same case value so that they agree: paLighten gives row 1 and the
        // lighten mode, paOff gives row 0.
        model.SetValueSilently(B::Button_Pigment_Amount_Adjuster, c.adjuster != paOff);
        H().SetPigmentAdjusterMode(c.adjuster);
        // Called once all the inputs of the case are in place, since the eraser control depends on
        // the combination. With the adjuster at paLighten, for example, the sprayer alone decides
        // between ecRub and ecOff.
        panel->UpdateModeButtonStatus(true);
        EXPECT_EQ(H().Eraser.Control(), c.expect) << c.what;
        EXPECT_EQ(H().IsInSprayerMode(), c.sprayer) << c.what;
    }

    // One button of the group down at most; the smoother sets the blender, the eraser releases it.
    model.SetValueSilently(B::SpeedButton_Sprayer, 0);
    model.SetValueSilently(B::Button_Pigment_Amount_Adjuster, 0);
    panel->ClickModeButton(B::Button_Brush_Blend);
    EXPECT_TRUE(H().BlenderMode());
    panel->ClickModeButton(B::SpeedButton_Eraser);
    EXPECT_FALSE(Down(B::Button_Brush_Blend));
    EXPECT_FALSE(H().BlenderMode());
    EXPECT_EQ(H().Eraser.Control(), ecErase);
    // The buttons show the rows.
    EXPECT_TRUE(panel->ModeButton(B::SpeedButton_Eraser)->isChecked());
    EXPECT_FALSE(panel->ModeButton(B::Button_Brush_Blend)->isChecked());
    // The effector the simulation asks for: a 2-D stamp while the smoother or adjuster is down.
    EXPECT_EQ(panel->GetEffectorFromUserUI(), etDeformableTuft);
    // The row changes without a click and without UpdateModeButtonStatus, yet the next answer is
    // already the stamp: the effector is worked out from the rows at the moment of asking. The
    // eraser is still down here and does not prevent it.
    model.SetValueSilently(B::Button_Brush_Blend, 1);
    EXPECT_EQ(panel->GetEffectorFromUserUI(), etStamp2D);
}

// The prompter's record count runs through the whole test, so each stage depends on the ones
// before it: a fixed total shows that no further question was asked.
TEST_F(BrushPanelTest, PusherAsksFirstAndCanBeToldNotTo) {
    // Cancel: the pusher stays off and the canvas says "Paint".
    AnswerPusher(102, false);
    panel->ClickModeButton(B::SpeedButton_Pusher);
    ASSERT_EQ(prompter.Records().size(), 1u);
    const TPromptRecord& r = prompter.Records()[0];
    EXPECT_EQ(r.Kind, TPromptKind::pkTask);
    EXPECT_EQ(r.Caption, "Lumiwash");
    // Twelve characters cover the heading and its line break, so the wording of the body below may
    // change without breaking the test.
    EXPECT_EQ(r.Text.substr(0, 12), "Pusher Mode\n");
    EXPECT_EQ(r.Verification, "Don't ask again");
    ASSERT_EQ(r.Buttons.size(), 3u);
    EXPECT_EQ(r.Buttons[2].Result, 102);
    EXPECT_FALSE(Down(B::SpeedButton_Pusher));
    EXPECT_FALSE(H().PusherMode());
    EXPECT_EQ(hints.back(), "Paint");

    // Closing the box cancels too; "Yes" rewets first.
    AnswerPusher(mrCancel, false);
    panel->ClickModeButton(B::SpeedButton_Pusher);
    EXPECT_FALSE(H().PusherMode());
    AnswerPusher(100, false);
    panel->ClickModeButton(B::SpeedButton_Pusher);
    // The two cancelled attempts came first, so a count of exactly 1 also shows that cancelling
    // rewets nothing.
    EXPECT_EQ(rewets, 1);
    EXPECT_TRUE(H().PusherMode());
    EXPECT_EQ(hints.back(), "Pusher");
    panel->ClickModeButton(B::SpeedButton_Pusher); // off: no question
    EXPECT_EQ(prompter.Records().size(), 3u);

    // "No, thanks" with "Don't ask again": on without further questions, the menu item unchecked.
    AnswerPusher(101, true);
    panel->TogglePusher();
    EXPECT_TRUE(H().PusherMode());
    EXPECT_TRUE(panel->DontShowPusherHelpInfo());
    EXPECT_FALSE(panel->ShowHintForActionPusher()->isChecked());
    // Off and on again with no answer queued. The count stays at 4 (cancel, close, yes, no
    // thanks), so the second activation went through without asking.
    panel->TogglePusher();
    panel->TogglePusher();
    EXPECT_EQ(prompter.Records().size(), 4u);
    EXPECT_TRUE(H().PusherMode());
    // The menu item asks again.
    panel->ShowHintForActionPusher()->trigger();
    EXPECT_FALSE(panel->DontShowPusherHelpInfo());

    // Playback's control 4 runs the same activation; other controls do nothing.
    panel->CommandBrushMode(4, 0);
    // The pusher was still on from the stage above, so this shows that value 0 switches it off.
    EXPECT_FALSE(H().PusherMode());
    panel->CommandBrushMode(5, 1);
    EXPECT_FALSE(H().PusherMode());
    // Control 3 is handled too: it sets the adjuster, with the second argument as the mode, 2
    // giving paDarken.
    panel->CommandBrushMode(3, 2);
    EXPECT_EQ(H().PigmentAdjusterMode(), paDarken);
}

// A step is due once the summed movement reaches a tenth of 150 pixels times the scale, which is
// 15 pixels at scale 1 and 30 at scale 2. Upward movement lowers y and gives +1. From 200, a move
// to 186 is 14 pixels and returns 0; the next to 185 completes 15 and returns 1.
TEST(BrushPanelPure, SizeDragStepsOncePerTenthOf150Pixels) {
    struct Case {
        std::vector<int> moves; // y of each move after a press at 200
        float dpi;
        // The expected return value of each move, in the same order as the moves.
        std::vector<int> steps;
    };
    const Case cases[] = {
        {{185}, 1, {1}},               // 15 px up
        {{186, 185}, 1, {0, 1}},       // 14 px: nothing until the next move passes a tenth
        {{215}, 1, {-1}},              // 15 px down
        {{185, 170}, 1, {1, 1}},       // the sum starts again after a step
        {{185, 170}, 2, {0, 1}},       // twice the scale: twice the way
    };
    for (const Case& c : cases) {
        // Each case needs a drag of its own, because movement too small for a step is carried over
        // to the next move.
        TBrushSizeDrag d;
        d.Press(200);
        std::vector<int> got;
        for (int y : c.moves)
            got.push_back(d.Move(y, c.dpi));
        EXPECT_EQ(got, c.steps);
    }
    TBrushSizeDrag d;
    EXPECT_EQ(d.Move(0, 1), 0); // no press, no drag
}

// A whole of zero gives 0 percent, even when the part is 1. Percentages are rounded, not cut: 2 of
// 3 is 66.67 and shows as 67. A part of zero or next to it is written "~0", while a whole of zero
// is written out as 0.00000.
TEST(BrushPanelPure, EnergyBarsNeverDivideByZero) {
    struct Case {
        float part, whole;
        int percent;
        const char* hint;
    };
    const Case cases[] = {
        {0, 0, 0, "~0 / 0.00000"},
        {0.5f, 2, 25, "0.50000 / 2.00000"},
        {1e-14f, 1, 0, "~0 / 1.00000"},
        {1, 0, 0, "1.00000 / 0.00000"},
        {2, 3, 67, "2.00000 / 3.00000"},
    };
    for (const Case& c : cases) {
        const TEnergyBar b = EnergyProportion(c.part, c.whole);
        EXPECT_EQ(b.Percent, c.percent) << c.hint;
        EXPECT_EQ(b.Hint, c.hint);
    }
}

// The energies are written straight into the first tuft's evaluator, and the bars change only when
// the 100 timer's handler is called. A bend energy of 1 out of a total of 2 fills bar 0 to 50.
TEST_F(BrushPanelTest, EnergyBarsFollowTheFirstTuft) {
    TEnergyEvaluator& e = *(*H().Tufts)[0].EnergyEvaluator;
    e.TotalEnergy = 2;
    e.BendEn = 1;
    e.RawTurnEn = 0;
    e.AbsTurnEn = 0;
    panel->DoOnTimer100();
    EXPECT_EQ(panel->EnergyBarWidget(0)->value(), 50);
    EXPECT_EQ(panel->EnergyBarWidget(4)->value(), 0);
    EXPECT_EQ(panel->EnergyBarWidget(4)->toolTip().toStdString(), "~0 / 0.00000");
    // The hint's numbers as the interface language writes them.
    UseLanguage("de");
    panel->DoOnTimer100();
    EXPECT_EQ(panel->EnergyBarWidget(0)->toolTip().toStdString(), "1,00000 / 2,00000");
    // The language is set outside the panel and would outlive this test, so it is put back before
    // other tests compare numbers with a decimal point.
    UseLanguage("en_US");
    panel->EnableEnergyPorportionsGUI(false);
    // With the bars switched off, a bend energy of 2 out of 2 would show 100 if it were still
    // read; the value staying at 50 shows that the timer leaves them alone.
    e.BendEn = 2;
    panel->DoOnTimer100();
    EXPECT_EQ(panel->EnergyBarWidget(0)->value(), 50);
}

TEST_F(BrushPanelTest, SizeAndStiffnessAreRecordedOnlyWhileRecording) {
    panel->SetBrushSize(6);
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 0);
    EXPECT_EQ(Letters(), "");
    // The size and stiffness changes above this line left no frame, so the two letters that follow
    // come only from the changes made after recording starts.
    rec.State = srRecording;
    panel->SetBrushSize(3);
    model.SetFloat(B::FrameImageSlider_Brush_Stiffness, 0.5f);
    ASSERT_EQ(Letters(), "Bf");
    EXPECT_EQ(rec.StrokeFrameList[0].Params[0], float(H().Size()));
    EXPECT_EQ(H().Size(), 3);
    EXPECT_EQ(rec.StrokeFrameList[1].Params[0], 0.5f);
    EXPECT_EQ(panel->BrushStiffness(), 1);
    EXPECT_EQ(panel->SizeLabel()->text(), "3");

    // Rigid keeps "3D Rigid Stick" and the stiffness and plasticity it had.
    model.SetIndex(B::ComboBox_Effector_Type, etFixedStick);
    // Read beforehand, because the full stiffness set next must leave this value alone while the
    // fixed stick is chosen. The later call with 0 shows the contrast: there the stiffness drops
    // to 0 and the plasticity becomes 1.
    const float plasticity = model.Float(B::FrameSlider_Brush_Plasticity);
    panel->SetUserBrushStiffness(1);
    EXPECT_EQ(model.Index(B::ComboBox_Effector_Type), etFixedStick);
    EXPECT_EQ(panel->BrushStiffness(), 1);
    EXPECT_EQ(model.Float(B::FrameSlider_Brush_Plasticity), plasticity);
    EXPECT_EQ(panel->Control("FrameImageSlider_Brush_Stiffness")->toolTip().toStdString(), "Stiffness: Rigid");
    panel->SetUserBrushStiffness(0);
    EXPECT_EQ(panel->BrushStiffness(), 0);
    EXPECT_EQ(model.Float(B::FrameSlider_Brush_Plasticity), 1.0f);
}

// ---- presets ------------------------------------------------------------------------------------

struct BrushPresetTest : BrushPanelTest {
    fs::path dir;
    std::unique_ptr<TProfileManager> mgr;
    // The directory is emptied first so that exactly the three presets added here exist; the tests
    // rely on indices 0 to 2. The profile source is given to the panel before Init.
    void SetUp() override {
        BrushPanelTest::SetUp();
        dir = test::TempHome() / "brushpresets";
        fs::remove_all(dir);
        fs::create_directories(dir);
        mgr = std::make_unique<TProfileManager>("FrBrush.ProfileManager");
        mgr->AskForDefaultOnLoadingEmptySet = false;
        mgr->Init("Brush", dir, dir / "factory", "Data/Brush", true);
        panel->SetProfileSource(mgr.get());
        ASSERT_TRUE(panel->Init(0, 1));
        panel->MyOnAfterShow();
        for (const char* n : {"Round", "Flat", "Mop"})
            ASSERT_TRUE(mgr->AddProfile(n, true));
    }
    // The panel holds a plain pointer to the manager, so it has to go first. The base TearDown
    // resets the panel again, which does nothing on an empty pointer, and restores the global
    // recorder.
    void TearDown() override {
        panel.reset();
        mgr.reset();
        BrushPanelTest::TearDown();
    }
    std::string Stored(int preset, const std::string& key) {
        mgr->Flush();
        TIniFile ini(mgr->INIFilenameWithFullPath());
        return ini.ReadString("Profile " + std::to_string(preset), key, "<none>");
    }
    // Changes a preset behind the manager's back: the value goes into the file and the manager is
    // made to reload it, so that the next load of that preset sees it. A failed assertion here
    // ends only this helper, not the calling test.
    void Write(int preset, const std::string& key, const std::string& value) {
        mgr->SetPauseFlush(false);
        TIniFile ini(mgr->INIFilenameWithFullPath());
        ini.WriteString("Profile " + std::to_string(preset), key, value);
        ASSERT_TRUE(ini.UpdateFile());
        mgr->ReloadFromDisk(false);
    }
};

TEST_F(BrushPresetTest, PresetsKeepTheGraphTheBrushTypeAndRestoreInOrder) {
    ASSERT_EQ(mgr->ProfileCount(), 3);
    const int cur = mgr->CurrentProfile();
    EXPECT_EQ(Stored(cur, "NodeCount"), "6");
    for (int i = 0; i < 6; ++i) {
        EXPECT_NE(Stored(cur, "X" + std::to_string(i)), "<none>") << i;
        EXPECT_NE(Stored(cur, "Y" + std::to_string(i)), "<none>") << i;
    }
    EXPECT_NE(Stored(cur, "EffectorType"), "<none>");
    EXPECT_EQ(Stored(cur, "BrushType"), "0");

    // A preset with its own aspect and size: loading it applies both and leaves the mode buttons up.
    const int other = (cur + 1) % 3;
    Write(other, "BrushType", "2");
    Write(other, "FrameSlider_Brush_Size.Value", "2");
    for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend, B::SpeedButton_Pusher})
        model.SetValueSilently(r, 1);
    rec.State = srRecording;
    panel->UserSetBrushProfile(other);
    EXPECT_EQ(mgr->CurrentProfile(), other);
    for (B r : {B::Button_Pigment_Amount_Adjuster, B::SpeedButton_Sprayer, B::Button_Brush_Blend, B::SpeedButton_Pusher})
        EXPECT_FALSE(Down(r)) << int(r);
    EXPECT_EQ(model.Index(B::ComboBoxEx_BrushAspect), 2);
    // The expected length is 5.5 times the current brush width, from 1.1 / 0.2.
    EXPECT_FLOAT_EQ(H().BaseLength(), 1.1f / 0.2f * model.Float(B::FrameSlider_BrushWidth));
    EXPECT_EQ(H().Size(), 2);
    // One 'T' with the new index (the size change of the load is recorded too).
    int t = 0;
    for (int i = 0; i < rec.StrokeFrameList.Count(); ++i)
        if (rec.StrokeFrameList[i].Command == 'T') {
            ++t;
            EXPECT_EQ(rec.StrokeFrameList[i].Params[0], float(other));
        }
    EXPECT_EQ(t, 1);
    EXPECT_EQ(hints.back(), mgr->GetProfileName(other));

    // Out of range: nothing.
    panel->UserSetBrushProfile(3);
    panel->UserSetBrushProfile(-1);
    EXPECT_EQ(mgr->CurrentProfile(), other);

    // Cycling wraps from the last preset to the first, flagging the brush hint meanwhile.
    std::vector<bool> cycling;
    panel->Host.SetCyclingBrushProfile = [&cycling](bool c) { cycling.push_back(c); };
    // Starts from the last preset, so that a single step has to wrap.
    panel->UserSetBrushProfile(2);
    panel->CycleBrush();
    EXPECT_EQ(mgr->CurrentProfile(), 0);
    EXPECT_EQ(cycling, (std::vector<bool>{true, false}));
}

TEST_F(BrushPresetTest, UnreadableGraphAndValuesFallBackWithoutHarm) {
    const int cur = mgr->CurrentProfile();
    const int other = (cur + 1) % 3;
    // A node count out of range, then a coordinate that is no number: the default 6-node shape.
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {{"NodeCount", "40"}, {"NodeCount", "1"}, {"NodeCount", "six"}, {"Y2", "abc"}};
    for (const Case& c : cases) {
        // A sound graph is written before each bad key, so that only one thing is wrong per round
        // and nothing is left over from the round before.
        Write(other, "NodeCount", "6");
        Write(other, "Y2", "0.3");
        Write(other, c.key, c.value);
        // The node is put at a third value. The preset holds 0.3 and the default shape gives 0.8,
        // so finding 0.8 afterwards rules out both the file's value and a graph left untouched.
        panel->Graph()->Nodes[2].Coord.Y = 0.9f;
        panel->UserSetBrushProfile(other);
        EXPECT_EQ(panel->Graph()->NodeCount(), 6) << c.key << "=" << c.value;
        EXPECT_FLOAT_EQ(panel->Graph()->Nodes[2].Coord.Y, 1.0f - 0.5f * 0.4f) << c.key << "=" << c.value;
        panel->UserSetBrushProfile(cur);
    }
    // A sound graph comes back as written and reaches the spines (graph node i: spine node n-1-i).
    Write(other, "NodeCount", "6");
    Write(other, "Y2", "0.3");
    panel->UserSetBrushProfile(other);
    EXPECT_FLOAT_EQ(panel->Graph()->Nodes[2].Coord.Y, 0.3f);
    const TSpine& s = *(*H().Tufts)[0].Skeleton->Spine;
    EXPECT_FLOAT_EQ(s.Nodes[s.NodeCount() - 1 - 2].FRadiusFactor, 0.3f);

    // Values that are no numbers leave their rows as they were.
    panel->UserSetBrushProfile(cur);
    // Taken after going back to the first preset, so this is the width that must survive loading
    // the other one.
    const float width = model.Float(B::FrameSlider_BrushWidth);
    Write(other, "FrameSlider_BrushWidth.Value", "wide");
    Write(other, "EffectorType", "");
    EXPECT_NO_THROW(panel->UserSetBrushProfile(other));
    EXPECT_EQ(model.Float(B::FrameSlider_BrushWidth), width);
}

TEST_F(BrushPresetTest, QuickAccessRowsAreThreeOnAFirstRunElseAsLeft) {
    for (bool existed : {false, true}) {
        panel.reset();
        panel = std::make_unique<TFrBrush>(&model);
        panel->SetBrushHead(f.Head.get());
        auto* bar = new TFrameProfileManager(*mgr);
        panel->SetProfileManager(bar);
        // Set before Init, so that the panel has a remembered count to keep or override: 5 stays
        // when the storage existed, and a first run gets 3.
        bar->QuickAccessRowCountLastValue = 5; // what the main file kept
        panel->SetStorageFiles(nullptr, nullptr, existed);
        ASSERT_TRUE(panel->Init(0, 1));
        panel->MyOnAfterShow();
        EXPECT_EQ(bar->QuickAccessRowCount(), existed ? 5 : 3);
        EXPECT_EQ(bar->Label_Caption->text().toStdString(), "Preset");
        EXPECT_NE(panel->Splitter(), nullptr);
        // Editing a preset's name in place suspends the shortcuts until it ends.
        std::string calls;
        // Both callbacks append to one string, so the order is checked as well as the number of
        // calls: finishing an edit and cancelling it must each resume the shortcuts.
        panel->Host.HotkeysSuspend = [&calls] { calls += "s"; };
        panel->Host.HotkeysResume = [&calls] { calls += "r"; };
        bar->OnQuickAccessEditing();
        bar->OnQuickAccessEdited();
        bar->OnQuickAccessEditing();
        bar->OnQuickAccessEditCancelled();
        EXPECT_EQ(calls, "srsr");
    }
}

TEST_F(BrushPresetTest, ThumbnailsPadTheListAndFollowTheBrush) {
    // A new panel without a preset source starts with an empty picture list, so drawing index 5
    // has to create six entries. The five before it are filled with the same picture, and a
    // negative index adds nothing.
    panel.reset();
    panel = std::make_unique<TFrBrush>(&model);
    panel->SetBrushHead(f.Head.get());
    panel->DrawThumbnail(5);
    ASSERT_EQ(panel->Thumbnails().size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel->Thumbnails()[i], panel->Thumbnails()[5]) << i;
    EXPECT_EQ(panel->Thumbnails()[5].size(), QSize(69 + 24, 16));
    panel->DrawThumbnail(-1);
    EXPECT_EQ(panel->Thumbnails().size(), 6u);
    // The colour tag shows at the right edge.
    model.SetColor(B::FrameColorButton_Brush_Tag_Color, 0x0000FF); // red
    panel->DrawThumbnail(0);
    const QImage& t = panel->Thumbnails()[0];
    EXPECT_EQ(QColor(t.pixel(t.width() - 3, t.height() / 2)), QColor(255, 0, 0));
}

TEST_F(BrushPresetTest, ReplayedSizeStiffnessAndPresetGiveTheSameBrush) {
    rec.State = srRecording;
    panel->SetBrushSize(6);
    panel->SetUserBrushStiffness(0);
    panel->UserSetBrushProfile(1);
    panel->SetBrushSize(5);
    // Recording has to stop before the replay. The loop below calls the same entries that record,
    // so in the recording state it would append to the list it is walking and never reach the end.
    rec.State = srLoadedIdle;
    const int size = H().Size();
    const float stiffness = panel->UserBrushStiffness();
    const int preset = mgr->CurrentProfile();
    // Elsewhere, then the frames played through the entries playback binds.
    panel->UserSetBrushProfile(0);
    panel->SetBrushSize(1);
    panel->SetUserBrushStiffness(1);
    for (int i = 0; i < rec.StrokeFrameList.Count(); ++i) {
        const TStrokeFrame& fr = rec.StrokeFrameList[i];
        // Frame parameters are floats, so whole numbers are rounded to the nearest rather than
        // cut. The frames run in recorded order, which matters because loading a preset also
        // changes the size: the 5 set after it has to win.
        if (fr.Command == 'B') panel->SetBrushSize(static_cast<int>(std::nearbyint(fr.Params[0])));
        if (fr.Command == 'f') panel->SetUserBrushStiffness(fr.Params[0]);
        if (fr.Command == 'T') panel->UserSetBrushProfile(static_cast<int>(std::nearbyint(fr.Params[0])));
    }
    EXPECT_EQ(H().Size(), size);
    EXPECT_EQ(panel->UserBrushStiffness(), stiffness);
    EXPECT_EQ(mgr->CurrentProfile(), preset);
}

// ---- the panel's own storages ------------------------------------------------------------------------

TEST_F(BrushPanelTest, OwnStoragesBringBackStrengthAdjustmentScrollAndPusherChoice) {
    const fs::path dir = test::TempHome() / "brushstorages";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // The inner scope closes both files before they are opened again below, so the second
        // panel can only get its values from disk.
        TIniFile main(dir / "L.cfg"), casual(dir / "L_extra.cfg");
        panel->SetStorageFiles(&main, &casual, true);
        ASSERT_TRUE(panel->Init(0, 1));
        model.SetFloat(B::FrameSlider_Eraser_Strength, 0.3f);
        model.SetFloat(B::FrameImageSlider_Pressure_Adj, -0.5f);
        model.SetFloat(B::FrBarSpinEdit_Pressure_MinPoint, 0.1f);
        panel->SetDontShowPusherHelpInfo(true);
        panel->Group("scExPanel_Eraser")->SetRolledUp(true);
        panel->resize(260, 300);
        panel->show();
        // The scroll bar has no range until the panel has been shown and laid out. The assertion
        // after setValue makes sure that 200 was not clamped to a smaller maximum.
        QCoreApplication::processEvents();
        panel->ScrollBox()->verticalScrollBar()->setValue(200);
        ASSERT_EQ(panel->ScrollBox()->verticalScrollBar()->value(), 200);
        // Finalize puts the panel's state into the two file objects; the UpdateFile calls after it
        // write them to disk.
        panel->Finalize();
        ASSERT_TRUE(main.UpdateFile());
        ASSERT_TRUE(casual.UpdateFile());
        // The main file's keys are scrambled, the casual file's are not.
        EXPECT_FALSE(main.ValueExists("FrBrush", "FrameSlider_Eraser_Strength.Value"));
        EXPECT_TRUE(casual.ValueExists("FrBrush", "FrameSlider_Eraser_Strength.Value"));
    }
    panel.reset();
    TSettingsModel fresh;
    // The new model is bound to the same head, so a restored strength has to arrive in the head's
    // eraser as well as in the row.
    auto b2 = BindBrushSettings(fresh, *f.Head);
    TFrBrush again(&fresh);
    again.SetBrushHead(f.Head.get());
    TIniFile main(dir / "L.cfg"), casual(dir / "L_extra.cfg");
    again.SetStorageFiles(&main, &casual, true);
    ASSERT_TRUE(again.Init(0, 1));
    EXPECT_FLOAT_EQ(fresh.Float(B::FrameSlider_Eraser_Strength), 0.3f);
    EXPECT_FLOAT_EQ(H().Eraser.Strength, 0.3f);
    EXPECT_FLOAT_EQ(fresh.Float(B::FrameImageSlider_Pressure_Adj), -0.5f);
    EXPECT_FLOAT_EQ(fresh.Float(B::FrBarSpinEdit_Pressure_MinPoint), 0.1f);
    EXPECT_TRUE(again.DontShowPusherHelpInfo());
    EXPECT_FALSE(again.ShowHintForActionPusher()->isChecked());
    EXPECT_TRUE(again.Group("scExPanel_Eraser")->RolledUp());
    // This panel is never shown, so the remembered position is checked rather than the scroll
    // bar's own value.
    EXPECT_EQ(again.SavedScrollPos(), 200);

    // A file with values that are no numbers: those rows keep their defaults.
    TIniFile bad(dir / "bad_extra.cfg");
    // The bad values are only set in the file object and read back through it; nothing has to be
    // written to disk for this.
    bad.WriteString("FrBrush", "FrameSlider_Eraser_Strength.Value", "strong");
    bad.WriteString("FrBrush", "PageControl_Brush_Advanced_Params.TabIndex", "x");
    TSettingsModel third;
    TFrBrush p3(&third);
    p3.SetBrushHead(f.Head.get());
    p3.SetStorageFiles(nullptr, &bad, true);
    EXPECT_NO_THROW(p3.Init(0, 1));
    EXPECT_FLOAT_EQ(third.Float(B::FrameSlider_Eraser_Strength), 0.5f);
}

TEST_F(BrushPanelTest, UserLevelsShowTheGroupsFromTheirTag) {
    struct Case {
        int level;
        std::vector<std::string> shown;
    };
    panel->SetUserLevel(0);
    // The panel is not shown in this test, so isVisible would be false for every group.
    // isVisibleTo answers whether a group would appear if the panel were shown.
    EXPECT_TRUE(panel->Group("scExPanel_Brush_Size")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->Group("scExPanel_Pressing")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->Group("scExPanel_Structure_Adv")->isVisibleTo(panel.get()));
    panel->SetUserLevel(1);
    EXPECT_TRUE(panel->Group("scExPanel_Pressing")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->Group("scExPanel_Structure_Adv")->isVisibleTo(panel.get()));
    panel->SetUserLevel(3);
    for (const char* g : {"scExPanel_Brush_Size", "scExPanel_Brush_Mode", "scExPanel_Tip_Modeling",
                          "scExPanel_Controls", "scExPanel_Shape", "scExPanel_Brush_Deformation_Adv",
                          "scExPanel_Brushes_Feibai", "scExPanel_Cursor_Position", "scExPanel_Deposition_Advanced2",
                          "scExPanel_Pressing", "scExPanel_Pressing_Adv", "scExPanel_Structure_Adv"})
        EXPECT_TRUE(panel->Group(g)->isVisibleTo(panel.get())) << g;
    // Groups with rules of their own: the sprayer in sprayer mode, the eraser while erasing, the
    // blender never, the 2-D dab with the beta features.
    EXPECT_FALSE(panel->Group("scExPanel_Sprayer")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->Group("scExPanel_Blender")->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->Group("scExPanel_Dab2D")->isVisibleTo(panel.get()));
    // One call has to bring everything into line: the group appears, the button row goes down, the
    // deposition mode moves to index 1 and the canvas hint changes.
    panel->OnSprayerModeChange(true);
    EXPECT_TRUE(panel->Group("scExPanel_Sprayer")->isVisibleTo(panel.get()));
    EXPECT_TRUE(Down(B::SpeedButton_Sprayer));
    EXPECT_EQ(model.Index(B::ComboBoxEx_DepositionMode), 1);
    EXPECT_EQ(hints.back(), "Sprayer");
    panel->SetBetaFeature(3);
    EXPECT_TRUE(panel->Group("scExPanel_Dab2D")->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->ModeButton(B::Button_Blower)->isVisibleTo(panel.get()));
}

} // namespace
} // namespace lw
